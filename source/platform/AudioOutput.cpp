#include "platform/AudioOutput.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{

// One output stream. The device thread reads only the atomics; the rest changes on the main thread.
struct Stream
{
    bool in_use = false;
    bool opened = false;
    AudioDeviceID id = 0; // slot number in the low bits, a generation above, so stale ids never match
    SDL_AudioDeviceID sdl_device = 0;
    uint32_t buffer_bytes = 0;
    std::atomic<AudioOutputCallback> callback { nullptr };
    std::atomic<void*> client_data { nullptr };
    std::atomic<bool> running { false };
    std::atomic<bool> release_requested { false };
    std::atomic<uint64_t> callbacks { 0 };
};

constexpr unsigned kMaxStreams = 8;
Stream gStreams[kMaxStreams];
std::mutex gStreamsLock; // the table, on the main thread
bool gAudioReady = false;
uint32_t gGeneration = 0;

// The stream whose callback runs on this thread, if any.
thread_local Stream* tCallbackStream = nullptr;

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) { }
void QuietSdlLog(void*, int, SDL_LogPriority, const char*) { }

bool EnsureAudio()
{
    if (gAudioReady)
        return true;
    // The libraries must not print to the terminal when there is no device.
    snd_lib_error_set_handler(QuietAlsaError);
    SDL_LogSetOutputFunction(QuietSdlLog, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Orb Vault");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    gAudioReady = true;
    return true;
}

Stream* Find(AudioDeviceID device)
{
    const uint32_t slot = device & 15;
    if (slot == 0 || slot > kMaxStreams)
        return nullptr;
    Stream* stream = &gStreams[slot - 1];
    return stream->in_use && stream->id == device ? stream : nullptr;
}

void SDLCALL Trampoline(void* userData, Uint8* bytes, int length)
{
    Stream* stream = static_cast<Stream*>(userData);
    std::memset(bytes, 0, size_t(length));
    if (!stream->running.load())
        return;
    AudioOutputCallback callback = stream->callback.load();
    if (callback == nullptr)
        return;
    AudioBuffer buffer { kAudioOutputChannels, uint32_t(length), reinterpret_cast<float*>(bytes) };
    AudioBufferList list { 1, &buffer };
    tCallbackStream = stream;
    callback(&list, stream->client_data.load());
    tCallbackStream = nullptr;
    stream->callbacks.fetch_add(1);
}

// Waits for a callback in progress on another thread; returns at once on the stream's own thread.
void Synchronize(Stream* stream)
{
    if (stream->opened && tCallbackStream != stream)
    {
        SDL_LockAudioDevice(stream->sdl_device);
        SDL_UnlockAudioDevice(stream->sdl_device);
    }
}

void Close(Stream* stream)
{
    if (stream->opened)
        SDL_CloseAudioDevice(stream->sdl_device);
    stream->opened = false;
    stream->sdl_device = 0;
    stream->buffer_bytes = 0;
    stream->callback = nullptr;
    stream->client_data = nullptr;
    stream->running = false;
    stream->release_requested = false;
    stream->callbacks = 0;
    stream->id = 0;
    stream->in_use = false;
}

void ReleaseStoppedLocked()
{
    for (Stream& stream : gStreams)
    {
        if (!stream.in_use)
            continue;
        if (stream.release_requested || (stream.opened && !stream.running && stream.callback == nullptr))
            Close(&stream);
    }
}

} // namespace

AudioDeviceID AudioOutput_GetDefaultDevice()
{
    std::lock_guard<std::mutex> lock(gStreamsLock);
    ReleaseStoppedLocked();
    if (!EnsureAudio())
        return 0;
    for (unsigned i = 0; i < kMaxStreams; ++i)
    {
        if (!gStreams[i].in_use)
        {
            gStreams[i].in_use = true;
            gStreams[i].buffer_bytes = 1024 * kAudioOutputChannels * sizeof(float);
            gGeneration = (gGeneration + 1) & 0x0FFFFFFF;
            gStreams[i].id = (gGeneration << 4) | (i + 1);
            return gStreams[i].id;
        }
    }
    return 0;
}

bool AudioOutput_SetBufferSize(AudioDeviceID device, uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(gStreamsLock);
    Stream* stream = Find(device);
    const uint32_t frameBytes = kAudioOutputChannels * sizeof(float);
    if (stream == nullptr || stream->opened || bytes == 0 || bytes % frameBytes != 0
        || bytes / frameBytes > 32768)
        return false;
    stream->buffer_bytes = bytes;
    return true;
}

bool AudioOutput_AddCallback(AudioDeviceID device, AudioOutputCallback callback, void* clientData)
{
    std::lock_guard<std::mutex> lock(gStreamsLock);
    Stream* stream = Find(device);
    if (stream == nullptr || callback == nullptr || stream->opened)
        return false;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kAudioOutputSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioOutputChannels;
    want.samples = Uint16(stream->buffer_bytes / (kAudioOutputChannels * sizeof(float)));
    want.callback = Trampoline;
    want.userdata = stream;
    stream->callback = callback;
    stream->client_data = clientData;
    SDL_AudioSpec have;
    // Nothing may change: SDL converts whatever the device wants to float stereo at 44 100 Hz.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0)
    {
        stream->callback = nullptr;
        stream->client_data = nullptr;
        return false;
    }
    stream->sdl_device = id;
    stream->opened = true;
    return true;
}

bool AudioOutput_Start(AudioDeviceID device)
{
    Stream* stream = Find(device);
    if (stream == nullptr || !stream->opened)
        return false;
    // Unpaused first: the device then runs for good, and the running flag alone decides whether the
    // callback is called, so stopping never has to wait on the device from inside its own callback.
    SDL_PauseAudioDevice(stream->sdl_device, 0);
    stream->running = true;
    return true;
}

bool AudioOutput_Stop(AudioDeviceID device)
{
    Stream* stream = Find(device);
    if (stream == nullptr)
        return false;
    stream->running = false;
    Synchronize(stream);
    return true;
}

bool AudioOutput_RemoveCallback(AudioDeviceID device, AudioOutputCallback callback)
{
    Stream* stream = Find(device);
    if (stream == nullptr || stream->callback.load() != callback)
        return false;
    stream->callback = nullptr;
    Synchronize(stream);
    return true;
}

void AudioOutput_ReleaseDevice(AudioDeviceID device)
{
    Stream* stream = Find(device);
    if (stream == nullptr)
        return;
    if (tCallbackStream != nullptr)
    {
        // Closing joins the device thread: never from a callback.
        stream->running = false;
        stream->callback = nullptr;
        stream->release_requested = true;
        return;
    }
    std::lock_guard<std::mutex> lock(gStreamsLock);
    Close(stream);
}

void AudioOutput_ReleaseStoppedDevices()
{
    std::lock_guard<std::mutex> lock(gStreamsLock);
    ReleaseStoppedLocked();
}

uint64_t AudioOutput_GetCallbackCount(AudioDeviceID device)
{
    Stream* stream = Find(device);
    return stream == nullptr ? 0 : stream->callbacks.load();
}
