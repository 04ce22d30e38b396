// Waiting for what another thread, the display server or a window manager does in its own time.
#pragma once

#include <chrono>
#include <thread>

// Checks the condition until it holds or the seconds have passed, calling `between` after every check
// that failed; returns whether the condition held. Bounds are generous: they only stop a broken test.
template <typename Condition, typename Between>
bool WaitFor(Condition condition, double seconds, Between between)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        between();
    }
    return true;
}

// Checks the condition every 2 ms until it holds or the seconds have passed; returns whether it held.
template <typename Condition> bool WaitFor(Condition condition, double seconds = 10.0)
{
    return WaitFor(condition, seconds, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
}
