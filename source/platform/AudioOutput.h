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

// A new output stream on the default output device, not yet opened; 0 when the audio system has no device.
// Also releases the streams that were stopped from their own callback. Main thread only.
AudioDeviceID AudioOutput_GetDefaultDevice();
// Asks for buffers of this many bytes (a whole number of frames); false if the size cannot be used.
bool AudioOutput_SetBufferSize(AudioDeviceID device, uint32_t bytes);
// Installs the callback and opens the device; false (stream unusable) when the device cannot be opened.
bool AudioOutput_AddCallback(AudioDeviceID device, AudioOutputCallback callback, void* clientData);
// Starts calling the callback; false for an unknown or unopened stream.
bool AudioOutput_Start(AudioDeviceID device);
// Stops calling the callback. From the callback itself it returns at once; from another thread it waits
// for a callback in progress, so the caller must not hold a lock that the callback takes.
bool AudioOutput_Stop(AudioDeviceID device);
// Removes the callback; the same waiting rule as AudioOutput_Stop.
bool AudioOutput_RemoveCallback(AudioDeviceID device, AudioOutputCallback callback);
// Closes the stream and frees it. From its own callback the release is put off until the next call on
// the main thread (AudioOutput_GetDefaultDevice or AudioOutput_ReleaseStoppedDevices).
void AudioOutput_ReleaseDevice(AudioDeviceID device);
// Closes and frees every stream that is stopped with no callback installed. Main thread only.
void AudioOutput_ReleaseStoppedDevices();
// Number of buffers the stream's callback has been called for (for tests and diagnostics).
uint64_t AudioOutput_GetCallbackCount(AudioDeviceID device);
