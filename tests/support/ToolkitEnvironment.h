// The toolkit for a whole test program, started as the game starts it.
#pragma once

#include <gtest/gtest.h>

// Starts the toolkit before the first test and ends it after the last: an application object under
// the game's name with the game's picture format. A toolkit assertion, or a message the toolkit would
// show the player in a box of its own, fails the running test instead of popping up. Programs that
// need more (an engine, settings, resources) derive from it and call its SetUp and TearDown.
class ToolkitEnvironment : public ::testing::Environment
{
public:
    // Starts the toolkit; a failure to start fails the program.
    void SetUp() override;
    // Closes the settings store, if one is open, and ends the toolkit.
    void TearDown() override;
};

// Lets pending events, focus changes and simulated input arrive and be handled (about 25 ms).
void Pump();
