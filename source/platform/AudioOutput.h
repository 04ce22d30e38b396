// Audio output: output streams on the default device, each filled by a callback on the device's own thread.
//
// A stream goes through the steps of a hardware audio layer: get a device, ask it for a buffer size,
// install a callback, start; then stop, remove the callback and release it. Every stream delivers
// 32-bit float, 2-channel, 44 100 Hz interleaved buffers, zero-filled before the callback adds into them.
#pragma once

#include <cstdint>

// One buffer handed to an output callback: interleaved 32-bit float samples.
struct AudioBuffer
{
    uint32_t channels; // samples per frame
    uint32_t bytes; // size of data in bytes
    float* data; // channels * frames samples
};

// The buffers of one output callback, each the next stretch of time.
struct AudioBufferList
{
    uint32_t count;
    AudioBuffer* buffers;
};

// An output stream on the default device; 0 is none.
typedef uint32_t AudioDeviceID;

// Called on the device thread for every buffer; returns 0 for success.
typedef int (*AudioOutputCallback)(AudioBufferList* list, void* clientData);

enum : uint32_t
{
    kAudioOutputSampleRate = 44100,
    kAudioOutputChannels = 2,
};

// A new output stream on the default output device, not yet opened (or a kept device of a released
// stream); 0 when the audio system has no device. Main thread only.
AudioDeviceID AudioOutput_GetDefaultDevice();
// The same for a stream that the desktop's volume mixer shows under this name; a kept device is handed
// out again only to a stream of the same name.
AudioDeviceID AudioOutput_GetNamedDevice(const char* name);
// Asks for buffers of this many bytes (a whole number of frames); false if the size cannot be used.
bool AudioOutput_SetBufferSize(AudioDeviceID device, uint32_t bytes);
// Installs the callback and opens the device; false (stream unusable) when the device cannot be opened.
bool AudioOutput_AddCallback(AudioDeviceID device, AudioOutputCallback callback, void* clientData);
// Starts calling the callback; false for an unknown or unopened stream.
bool AudioOutput_Start(AudioDeviceID device);
// Stops calling the callback. From the callback itself it returns at once; from another thread it waits
// for a callback in progress, so the caller must not hold a lock that the callback takes.
bool AudioOutput_Stop(AudioDeviceID device);
// Removes the callback; the same waiting rule as AudioOutput_Stop. A stream stopped with its callback
// removed is released by the next AudioOutput_GetDefaultDevice or AudioOutput_ReleaseStoppedDevices.
bool AudioOutput_RemoveCallback(AudioDeviceID device, AudioOutputCallback callback);
// Stops the stream and releases it; its device is kept open for the next stream. From the stream's own
// callback the release is finished by the next call on the main thread.
void AudioOutput_ReleaseDevice(AudioDeviceID device);
// Releases every stopped stream and closes every kept device. Main thread only.
void AudioOutput_ReleaseStoppedDevices();
// Number of buffers the stream's callback has been called for (for tests and diagnostics).
uint64_t AudioOutput_GetCallbackCount(AudioDeviceID device);
