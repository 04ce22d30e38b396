#include "AudioOutput.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{

// One output stream. The device thread touches only the atomics; the rest changes on the main thread.
// A stopped stream is kept open, parked, and handed out again: closing and reopening a device costs
// the main thread a wait on some sound servers, and the reopened stream starts late.
struct Stream
{
    std::atomic<bool> in_use { false };
    std::atomic<AudioDeviceID> id {
        0
    }; // slot number in the low bits, a generation above: stale ids never match
    bool opened = false;
    bool parked = false;
    SDL_AudioDeviceID sdl_device = 0;
    uint32_t buffer_bytes = 0;
    std::atomic<AudioOutputCallback> callback { nullptr };
    std::atomic<void*> client_data { nullptr };
    std::atomic<bool> running { false };
    std::atomic<bool> release_requested { false };
    std::atomic<uint64_t> callbacks { 0 };
    char name[64] = {}; // what the desktop's volume mixer calls the stream; fixed when the device opens
};

constexpr unsigned kMaxStreams = 8;
constexpr uint32_t kDefaultBufferBytes = 1024 * kAudioOutputChannels * sizeof(float);
Stream gStreams[kMaxStreams];
std::mutex gStreamsLock; // the table, on the main thread
bool gAudioReady = false;
uint32_t gGeneration = 0;

// The stream whose callback runs on this thread, if any.
thread_local Stream* tCallbackStream = nullptr;

const char kStreamProperties[] = "media.role=game application.id=net.amberlantern.OrbVault "
                                 "application.icon_name=orbvault";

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
    // The desktop's volume mixer shows the game's streams as a game, with its name and icon. SDL
    // passes the role on; the sound servers' client libraries read the rest from their environment
    // (a player's own setting there is kept).
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
    setenv("PULSE_PROP", kStreamProperties, 0);
    setenv("PIPEWIRE_PROPS", kStreamProperties, 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    gAudioReady = true;
    return true;
}

Stream* Find(AudioDeviceID device)
{
    const uint32_t slot = device & 15;
    if (device == 0 || slot == 0 || slot > kMaxStreams)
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
    stream->parked = false;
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

// Stops a stream for good and keeps its device for the next one (main thread).
void Park(Stream* stream)
{
    stream->running = false;
    stream->callback = nullptr;
    Synchronize(stream);
    stream->client_data = nullptr;
    stream->release_requested = false;
    stream->id = 0;
    if (stream->opened)
        stream->parked = true;
    else
        Close(stream);
}

// Streams stopped from their own callback, or released there, are parked here on the main thread.
void CollectStoppedLocked()
{
    for (Stream& stream : gStreams)
    {
        if (!stream.in_use || stream.parked)
            continue;
        if (stream.release_requested || (stream.opened && !stream.running && stream.callback == nullptr))
            Park(&stream);
    }
}

AudioDeviceID NewId(unsigned slot)
{
    gGeneration = (gGeneration + 1) & 0x0FFFFFFF;
    if (gGeneration == 0)
        gGeneration = 1;
    return (gGeneration << 4) | (slot + 1);
}

} // namespace

AudioDeviceID AudioOutput_GetDefaultDevice()
{
    return AudioOutput_GetNamedDevice("");
}

AudioDeviceID AudioOutput_GetNamedDevice(const char* name)
{
    if (name == nullptr)
        name = "";
    std::lock_guard<std::mutex> lock(gStreamsLock);
    CollectStoppedLocked();
    if (!EnsureAudio())
        return 0;
    // A kept device carries the name it was opened with: only a stream of the same name takes it.
    for (unsigned i = 0; i < kMaxStreams; ++i)
    {
        Stream& stream = gStreams[i];
        if (stream.in_use && stream.parked && std::strncmp(stream.name, name, sizeof stream.name - 1) == 0)
        {
            stream.parked = false;
            stream.callbacks = 0;
            stream.id = NewId(i);
            return stream.id;
        }
    }
    int slot = -1;
    for (unsigned i = 0; i < kMaxStreams && slot < 0; ++i)
        if (!gStreams[i].in_use)
            slot = int(i);
    for (unsigned i = 0; i < kMaxStreams && slot < 0; ++i)
        if (gStreams[i].parked)
        {
            // No free slot: a kept device of another name is closed to make room.
            Close(&gStreams[i]);
            slot = int(i);
        }
    if (slot < 0)
        return 0;
    Stream& stream = gStreams[slot];
    stream.in_use = true;
    stream.buffer_bytes = kDefaultBufferBytes;
    std::snprintf(stream.name, sizeof stream.name, "%s", name);
    stream.id = NewId(unsigned(slot));
    return stream.id;
}

bool AudioOutput_SetBufferSize(AudioDeviceID device, uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(gStreamsLock);
    Stream* stream = Find(device);
    const uint32_t frameBytes = kAudioOutputChannels * sizeof(float);
    if (stream == nullptr || stream->callback != nullptr || bytes == 0 || bytes % frameBytes != 0
        || bytes / frameBytes > 32768)
        return false;
    if (stream->opened && stream->buffer_bytes != bytes)
    {
        // A kept device with buffers of another size: open a new one.
        SDL_CloseAudioDevice(stream->sdl_device);
        stream->opened = false;
        stream->sdl_device = 0;
    }
    stream->buffer_bytes = bytes;
    return true;
}

bool AudioOutput_AddCallback(AudioDeviceID device, AudioOutputCallback callback, void* clientData)
{
    std::lock_guard<std::mutex> lock(gStreamsLock);
    Stream* stream = Find(device);
    if (stream == nullptr || callback == nullptr || stream->callback != nullptr)
        return false;
    if (stream->opened)
    {
        // A kept device: it runs already, silent until the stream starts.
        stream->client_data = clientData;
        stream->callback = callback;
        return true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kAudioOutputSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioOutputChannels;
    want.samples = Uint16(stream->buffer_bytes / (kAudioOutputChannels * sizeof(float)));
    want.callback = Trampoline;
    want.userdata = stream;
    stream->client_data = clientData;
    stream->callback = callback;
    SDL_AudioSpec have;
    // The sound server shows each stream by this name (PulseAudio and PipeWire read it at open time).
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, stream->name[0] != '\0' ? stream->name : "Orb Vault");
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
    // Unpaused at once: a paused device keeps queueing silence ahead of the sound server (more than a
    // second of it with some servers), which would delay the start. Until the stream starts, the
    // running flag keeps the callback out and the buffers silent.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

bool AudioOutput_Start(AudioDeviceID device)
{
    Stream* stream = Find(device);
    if (stream == nullptr || !stream->opened)
        return false;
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
        // Nothing that waits on a device may run inside a callback: the main thread finishes this.
        stream->running = false;
        stream->callback = nullptr;
        stream->release_requested = true;
        return;
    }
    std::lock_guard<std::mutex> lock(gStreamsLock);
    Park(stream);
}

void AudioOutput_ReleaseStoppedDevices()
{
    std::lock_guard<std::mutex> lock(gStreamsLock);
    CollectStoppedLocked();
    for (Stream& stream : gStreams)
        if (stream.in_use && stream.parked)
            Close(&stream);
}

uint64_t AudioOutput_GetCallbackCount(AudioDeviceID device)
{
    Stream* stream = Find(device);
    return stream == nullptr ? 0 : stream->callbacks.load();
}
