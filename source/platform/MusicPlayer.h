// The sequence player: our sequencer turns a CMusicSequence into timed MIDI messages, FluidSynth renders
// them with the General MIDI SoundFont into an output stream of its own.
#pragma once

#include "AudioOutput.h"
#include "MusicSequence.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Receives the sequencer's output: messages at frame boundaries, and the frames between them.
class CMusicSink
{
public:
    virtual ~CMusicSink() { }
    // A channel message, at the current frame.
    virtual void SendMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // Advances the output by frames frames.
    virtual void RenderFrames(uint32_t frames) = 0;
};

// Plays a sequence by frames at a fixed sample rate: tempo map, per-track loops, position in beats.
class CMusicSequencer
{
public:
    // Reads the sequence's tracks, tempos and loop settings as they are now; the sequence must outlive it.
    CMusicSequencer(const CMusicSequence& sequence, uint32_t sampleRate);
    // Moves to a beat and sends the programs, controllers and pitch bends in force just before it, then
    // strikes again the notes held across it.
    void Locate(double beat, CMusicSink& sink);
    // Plays the next frames: the messages due in them, at their frames, and the frames between.
    void Render(uint32_t frames, CMusicSink& sink);
    // Sends a release for every sounding note (sustain pedals lifted first).
    void ReleaseNotes(CMusicSink& sink);
    // The position in beats.
    double GetBeat() const;
    // Time in seconds from beat 0 to a beat, through the tempo map (loops included).
    double BeatToSeconds(double beat) const;
    // The beat reached after a time in seconds from beat 0.
    double SecondsToBeat(double seconds) const;
    // The frame at which a beat is played.
    uint64_t BeatToFrame(double beat) const;
    // Number of notes now sounding.
    unsigned GetSoundingNoteCount() const;

    // Where a track's next message is: its pass, its index in the pass and its frame.
    struct Cursor
    {
        uint64_t pass;
        size_t index;
        uint64_t frame; // ~0 when the track has nothing more to play
    };

private:
    struct Segment
    {
        double beat; // start of the segment
        double seconds; // time at its start
        double seconds_per_beat;
    };
    void BuildTempoMap();
    void Seek(double beat);
    double EventBeat(unsigned track, uint64_t pass, size_t index) const;
    bool TrackHasEvent(unsigned track, uint64_t pass, size_t index) const;
    void UpdateCursorFrame(unsigned track);
    void Dispatch(const MusicEvent& event, CMusicSink& sink);

    const CMusicSequence& mSequence;
    uint32_t mSampleRate;
    double mTicksPerQuarter;
    std::vector<MusicTrackLoopInfo> mLoops;
    std::vector<std::vector<MusicEvent>> mPassEvents; // the messages of one pass of each track
    std::vector<Cursor> mCursors;
    std::vector<unsigned> mHeap; // tracks with messages left, earliest first
    std::vector<Segment> mFirstPass; // tempo segments from beat 0
    std::vector<Segment> mLaterPass; // tempo segments of every later pass of a repeating map
    double mTempoPeriod; // beats; 0 when the tempo map does not repeat
    double mFirstPassSeconds;
    double mLaterPassSeconds;
    uint64_t mFrame; // the next frame to render, counted from beat 0
    uint16_t mSounding[16][8]; // sounding notes: one bit per note and channel
};

// The General MIDI SoundFonts to try, in order: FluidSynth's configured default (synth.default-soundfont),
// then the names Debian's packages install under /usr/share/sounds/sf2/ and sf3/.
std::vector<std::string> MusicPlayer_SoundFontCandidates();
// The first of the candidates that FluidSynth loads (missing, unreadable and damaged ones are passed
// over), or "" when none does. Quiet: nothing goes to stderr.
std::string MusicPlayer_FirstLoadableSoundFont(const std::vector<std::string>& candidates);
// The SoundFont the players load: the first loadable candidate, searched once; "" when there is none.
std::string MusicPlayer_FindSoundFont();

// Whether the players read the SoundFont at path on demand (only the instruments the music chooses):
// for a compressed (version 3) or a large one.
bool MusicPlayer_LoadsOnDemand(const std::string& path);
// Frees the synthesizer kept from the last player (players keep one for the next, SoundFont loaded).
void MusicPlayer_ReleaseSynthesizers();
// Makes later players load this SoundFont (an empty path searches the candidates again); frees the kept
// synthesizer so that none plays the old one.
void MusicPlayer_ChooseSoundFont(const std::string& path);
// The RMS level in dBFS of the first `seconds` of a sequence from beat 0, rendered offline at the
// player's gain with the SoundFont in use; NaN when nothing can be rendered.
double MusicPlayer_MeasureOpening(const CMusicSequence& sequence, double seconds);

// A sequence player: set a sequence and a position in beats, preroll, start, read the position, stop.
// Every call returns false on failure. Start plays through an output stream of its own; Render drives
// the same output offline.
class CMusicPlayer
{
public:
    // A stopped player with no sequence; creates its synthesizer when a SoundFont exists.
    CMusicPlayer();
    // Stops and releases everything.
    ~CMusicPlayer();
    // Chooses the sequence to play (not owned); the player must be stopped.
    bool SetSequence(const CMusicSequence* sequence);
    // Sets the position in beats; while stopped only.
    bool SetTime(double beats);
    // The position in beats.
    bool GetTime(double& beats) const;
    // Prepares playing from the position: the synthesizer gets the state in force there.
    bool Preroll();
    // Starts playing through the default output device; false with no device, sequence or SoundFont.
    bool Start();
    // Starts playing without a device: the caller pulls the output with Render.
    bool StartOffline();
    // Stops playing at once; sounding notes are released and the output fades out briefly on the thread
    // that renders it. A stream of its own is released by its callback once the fade is done.
    bool Stop();
    // Whether the player is playing.
    bool IsPlaying() const;
    // Whether nothing is left to hear: not playing and any fade-out after a stop rendered.
    bool IsFadeDone() const;
    // Fills frames stereo frames of interleaved float output: after a stop, the brief fade, then silence.
    // A start from a later beat than 0 fades in briefly, so a resumed piece does not click in.
    void Render(float* interleaved, uint32_t frames);
    // Scales the output by volume (0 to 1): at once while stopped, otherwise gliding there over the next
    // rendered buffer.
    void SetVolume(float volume);
    // Linear gain applied to the synthesizer's output at full volume.
    static constexpr float kMusicGain = 0.6f;
    // Sets the synthesizer's gain to kMusicGain times level (a SoundFont's loudness correction, 1 = none).
    void SetLevel(float level);

private:
    class Sink;
    static int StreamCallback(AudioBufferList* list, void* clientData);
    // Render at full volume, with the mutex held.
    void RenderUnscaled(float* interleaved, uint32_t frames);
    bool Prepare();
    void ReleaseStream();

    mutable std::mutex mMutex; // between the main thread and the stream's device thread
    void* mSettings; // fluid_settings_t*
    void* mSynth; // fluid_synth_t*
    const CMusicSequence* mSequence;
    CMusicSequencer* mSequencer;
    double mPosition;
    bool mPrerolled;
    bool mPlaying;
    uint32_t mFadeFrames; // frames of fade-out left after a stop; 0 when none
    bool mFadeDone;
    uint32_t mFadeInFrames; // frames of fade-in rendered since a resume; kFadeInFrames when done
    AudioDeviceID mDevice; // the stream of its own; kept until released on the main thread
    std::atomic<bool> mStreamReleased; // the stream's callback has stopped and released it after the fade
    float mVolume; // the player's volume, 0 to 1
    float mAppliedVolume; // the volume the last rendered frame had
};
