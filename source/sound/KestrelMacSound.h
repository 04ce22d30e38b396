// Sound: WAV effects mixed in software into the audio device, MIDI music, and the calls the game makes.
#pragma once

#include "AudioOutput.h"
#include "ui/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/thread.h>

class CMusicSequence;
class CMusicPlayer;

// Flags of KestrelSound_PlaySound and KestrelSound_PlayMusic. An effect plays in one of two volume
// groups (its low four bits); with kSoundStopGroup the effects of its group, or of every group for
// group 0, stop first. kSoundLoop repeats an effect or the music until stopped.
enum : unsigned
{
    kSoundGroupMask = 15,
    kSoundGroupEffects = 1, // drops, pops and freed stars
    kSoundGroupBounces = 2,
    kSoundLoop = 16,
    kSoundStopGroup = 32,
};

// The format block of a WAV file: its first 16 bytes, in file order.
struct WAVEFORMATEX
{
    uint16_t wFormatTag; // 1 = PCM
    uint16_t nChannels;
    uint32_t nSamplesPerSec; // not used
    uint32_t nAvgBytesPerSec; // not used
    uint16_t nBlockAlign; // not used
    uint16_t wBitsPerSample; // 8 or 16
};

// One sound effect: mono float samples, one per output frame; shared by reference count.
class CSoundData : public CRefCountedObject
{
public:
    // Converts PCM data (8-bit unsigned or 16-bit signed; channels mixed down to their mean) to floats.
    CSoundData(const WAVEFORMATEX* format, const void* data, unsigned dataSize);
    // Frees the samples.
    ~CSoundData() override;

    float* mSamples; // mFrameCount samples, nominally -1 to +1
    uint32_t mFrameCount;
};

// One loaded piece of music; owns its sequence.
class CMusicData
{
public:
    // Takes ownership of a loaded sequence.
    explicit CMusicData(CMusicSequence* sequence);
    // Disposes the sequence.
    ~CMusicData();

    CMusicSequence* mSequence;
    // The game's own music (a resource) is levelled for the SoundFont in use before it first plays; other
    // music plays as it is.
    bool mLevelPending;
    float mLevel; // the synthesizer's gain correction for it, 1 = none

private:
    CMusicData(const CMusicData&) = delete;
    CMusicData& operator=(const CMusicData&) = delete;
};

// The software mixer of up to eight effects in two volume groups under a master volume.
class CSoundEngine
{
public:
    // One sounding effect.
    struct PlayingSound
    {
        CSoundData* sound; // holds one reference
        uint32_t flags; // low four bits: group; kSoundLoop
        uint32_t start_frame; // clock value of the first sample of the current pass
        bool is_finished; // last sample mixed; removed after this buffer
        float left; // gains of the two sides of a stereo buffer: 1 and 1 when the effect is centred
        float right;
    };

    enum : uint32_t
    {
        kMaxPlaying = 8,
        kGroupMask = kSoundGroupMask,
        kLoopFlag = kSoundLoop,
        kStopFlag = kSoundStopGroup,
        kBufferBytes = 8192,
    };
    // Volume change per frame: 1.0 in an eighth of a second at 44 100 frames per second.
    static constexpr double kRampStep = 1.0 / 5512.5;
    // The effects bus's ceiling (just under -1 dBFS), how far a place moves an effect from the centre
    // (a modest width: the far side 7.7 dB under the near one at the view's edges), and the limiter's
    // gain fall per frame ahead of a peak (within 1.5 ms) and its release toward 1 (80 ms time constant).
    static constexpr float kLimitLevel = 0.88f;
    static constexpr double kPanWidth = 0.5;
    static constexpr float kLimitAttackStep = 1.0f / 66.0f;
    static constexpr float kLimitRelease = 1.0f / 3528.0f;

    // Channel closed, clock 0, no sounds, every volume 1.0.
    CSoundEngine();
    // Closes the channel if still open and releases every sounding effect.
    ~CSoundEngine();

    // Starts a sound (and first stops a group with kSoundStopGroup); call with gSoundEngineLock held.
    void Play(CSoundData* sound, unsigned flags);
    // Starts a sound with a gain and a place (-1 left edge, 0 centre, +1 right edge of the view); gain 1
    // at the centre plays exactly as Play(sound, flags).
    void Play(CSoundData* sound, unsigned flags, double gain, double pan);
    // Keeps the effects' sum at or under kLimitLevel with a smooth gain; untouched while under it.
    void LimitBuffer(AudioBuffer& buffer);
    // Opens the device channel and fades every group in from silence; stays closed on any failure.
    void OpenChannel();
    // Stops the device and removes the callback; may run on the device thread.
    void CloseChannel();
    // The device callback: mixes one buffer list under gSoundEngineLock; clientData is the engine.
    static int AudioCallbackFunction(AudioBufferList* list, void* clientData);
    // Closes the channel once a requested fade-out has reached 0; otherwise fills the buffers.
    void Callback(AudioBufferList* list);
    // Mixes every sound into each buffer of the list and advances the clock and volumes.
    void FillBuffer(AudioBufferList* list);
    // Mixes one sound into one buffer, looping as needed; true if it mixed any frame.
    bool AddSoundToBuffer(AudioBuffer& buffer, PlayingSound& sound);
    // Mixes one pass of one sound into one buffer; true if it mixed any frame.
    bool RawAddSoundToBuffer(AudioBuffer& buffer, PlayingSound& sound);
    // Adds the music that has no stream of its own into one buffer, after the effects.
    void AddMusicToBuffer(AudioBuffer& buffer);

    std::atomic<bool> mIsOpen; // the callback is installed and the device started
    bool mIsClosing; // close as soon as the master volume has faded to 0
    uint32_t mClock; // frame number of the first frame of the next buffer
    float mCurrentVolume[3]; // master, group 1, group 2
    float mTargetVolume[3];
    uint32_t mPlayingCount;
    PlayingSound mPlaying[kMaxPlaying]; // in the order they were started
    AudioDeviceID mDevice;
    // Music rendered into this stream when a second stream could not be opened; not owned. Set and
    // cleared by the music engine under gSoundEngineLock.
    CMusicPlayer* mMusic;
    float mMusicBuffer[2 * 1024]; // the music's frames before they are added
    bool mLimiting; // the effects bus goes through the limiter (on; off shows the raw sums)
    double mLimitGain; // the limiter's gain at the end of the last buffer; 1 when it is not acting
    std::vector<float> mLimitScratch; // the limiter's per-frame gains
};

// Plays one Standard MIDI File at a time, once or looped, resuming where output was stopped.
class CMusicEngine
{
public:
    // Inactive, no music, not playing.
    CMusicEngine();
    // Stops the player if it plays.
    ~CMusicEngine();

    // Chooses a music (or none) with its flags, from the beginning; call with gMusicEngineLock held.
    void Play(CMusicData* music, unsigned flags);
    // Starts the chosen music from mPosition, looping all tracks when the flags ask; no-op if playing.
    void InternalStart();
    // Saves the position and stops the player, if playing; its fade-out goes on without a wait.
    void InternalStop();
    // Frees the stopped players whose fade-out is done (all of them when told so).
    void ReleaseFadedPlayers(bool all);

    bool mIsActive; // sound output is started
    CMusicData* mMusic; // not owned
    uint32_t mFlags; // kSoundLoop or 0
    double mPosition; // beats, where playback resumes
    bool mIsPlaying;
    CMusicPlayer* mPlayer; // the player of the current run, or null
    std::vector<CMusicPlayer*> mFading; // stopped players still fading out, freed once silent
};

extern CSoundEngine* gSoundEngineInternal;
extern CMusicEngine* gMusicEngineInternal;
extern wxCriticalSection gSoundEngineLock;
extern wxCriticalSection gMusicEngineLock;
extern int gSoundMusicEngineInitCount;
extern int gSoundEngineActiveCount;
extern int gMusicEngineActiveCount;

// Creates the mixer and the music engine on the first of nested calls.
void KestrelSound_Initialize();
// Tears both engines down on the call that balances the first Initialize, waiting at most two seconds.
void KestrelSound_Terminate();
// Starts effects and music on the first of nested calls.
void KestrelSound_Start();
// Balances one Start; the last one fades effects out and stops the music.
void KestrelSound_Stop();
// Reads a WAV file held in memory; a new sound with one reference, or null.
CSoundData* KestrelSound_LoadWAVData(const void* bytes, unsigned length);
// Reads a WAV file; null if it cannot be read or is not an accepted WAV.
CSoundData* KestrelSound_LoadWAVFile(const std::string& path);
// Reads "<resources>/<name>.wav"; null on any failure.
CSoundData* KestrelSound_LoadWAVResource(const std::string& name);
// Reads a Standard MIDI File; null on any failure.
CMusicData* KestrelSound_LoadMIDFile(const std::string& path);
// Reads "<resources>/<name>.mid", to be levelled for the SoundFont in use; null on any failure.
CMusicData* KestrelSound_LoadMIDResource(const std::string& name);
// Plays an effect in a group (null with kSoundStopGroup only stops effects); nothing before Initialize.
void KestrelSound_PlaySound(CSoundData* sound, unsigned flags);
// Plays an effect with a gain and a place across the view (-1 left edge to +1 right edge); the place is
// heard only while placing is on.
void KestrelSound_PlaySoundAt(CSoundData* sound, unsigned flags, double gain, double pan);
// Turns placing effects across the view on or off (on at start).
void KestrelSound_SetEffectsPanning(bool on);
// Chooses the music to play while output is started (null stops it); kSoundLoop loops it.
void KestrelSound_PlayMusic(CMusicData* music, unsigned flags);
// Releases the caller's reference; a sounding effect lives on until the mixer drops it.
void KestrelSound_FreeSound(CSoundData* sound);
// Stops the music if it is the chosen one, then frees it.
void KestrelSound_FreeMusic(CMusicData* music);

// Sets the volume of every effect, 0 (silent) to 1 (as recorded); sounding effects glide to it over the
// mixer's short ramp. Kept for a mixer created later.
void KestrelSound_SetEffectsVolume(double volume);
// The music's loudness target: the RMS in dBFS of its first kMusicOpeningSeconds as the mix was voiced
// (TimGM6mb, the player's gain).
constexpr double kMusicOpeningRmsDb = -25.1;
constexpr double kMusicOpeningSeconds = 16.0;
// The gain correction that brings music whose opening measured this RMS to the target: 1 within half a
// decibel of it (and for a failed measure), at most 12 dB either way.
float KestrelSound_MusicLevel(double openingRmsDb);
// Sets the volume of the music, 0 (silent) to 1 (full); applies at once to music playing and to music
// started later.
void KestrelSound_SetMusicVolume(double volume);
