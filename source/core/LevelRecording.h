// Recordings of play: a level's identity and, step by step, its frame times and input, in a compact
// checksummed format; and their playback onto a fresh state, checked against the recorded hashes.
// The byte layout is described in docs/recording-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GameConfig.h"

class CRandom;
struct GameState;

// The newest format version this build writes; it reads every version up to it and refuses newer
// ones. A campaign level is still written as version 1, so that older builds read it; version 2 adds
// the day of a daily level.
const uint16_t kLevelRecordingVersion = 2;
// Recordings larger than this are refused unread, and a recorder stops growing at it.
const size_t kLevelRecordingMaxSize = 16u * 1024u * 1024u;

// How a recorded level ended; a recording without its end record was interrupted.
enum : uint8_t
{
    kRecordingInterrupted = 0,
    kRecordingWon = 1,
    kRecordingLost = 2,
    kRecordingAbandoned = 3,
};

// Input bits of one recorded step.
enum : uint8_t
{
    kRecordedLeft = 1,
    kRecordedRight = 2,
    kRecordedFire = 4,
};

// What reading a recording found.
enum class RecordingRead
{
    kOk, // whole, or cut short after its last whole chunk (a kill while writing)
    kForeign, // not a recording of this game
    kNewer, // a recording of a later format version
    kDamaged, // a checksum, a length or a value is wrong
    kTooLarge, // over kLevelRecordingMaxSize; left unread
};

// One logic step: the frame time and the input fields as they stood right before it.
struct RecordedFrame
{
    double frame_time;
    double mouse_motion;
    uint8_t input; // kRecordedLeft | kRecordedRight | kRecordedFire
    uint32_t count; // steps in a row with this input and frame time
};

// The state hash after the first `frames` steps, taken with the sound flags clear (they are the
// display's to clear, so a hash taken at a pause, after a frame was drawn, is the same as one taken
// right after the step).
struct RecordedCheck
{
    uint32_t frames;
    uint64_t hash;
};

// A decoded recording.
struct LevelRecording
{
    int32_t difficulty;
    uint32_t stage;
    uint32_t level;
    int32_t speed;
    int32_t direction;
    // A daily level names its day (days since 1970-01-01, UTC); a campaign level is named by its stage
    // and level alone.
    bool daily;
    int32_t daily_day;
    // The level's generator as it stood right before the level was built.
    int32_t random_seed;
    uint32_t random_position;
    uint8_t random_buffer[1024];
    std::vector<RecordedFrame> frames; // runs of identical steps
    uint32_t frame_count; // steps in all runs
    std::vector<RecordedCheck> checks; // in order; the last one covers every frame
    uint8_t outcome; // kRecordingInterrupted when the end record is missing
};

// Builds recordings chunk by chunk: bytes are only added, so a file can grow by what Pending() holds.
class CLevelRecorder
{
public:
    // Starts a recording of the level `config` is about to build with `random`; drops any earlier one.
    // A config with a level seed is the daily level of its daily_day.
    void Begin(const GameConfig& config, const CRandom& random);
    // Adds a step of frameTime seconds with the input fields of `state` as they stand before it.
    void AddFrame(const GameState& state, double frameTime);
    // Adds a step given by its values, as a replay that goes on recording does.
    void AddStep(double frameTime, double mouseMotion, uint8_t input);
    // Closes the frames added since the last chunk into a chunk ending with the hash of `state`.
    void Flush(GameState& state);
    // Flushes, then adds the end record with the outcome and the hash of the last chunk; nothing may be
    // added after it. A level abandoned between steps is flushed before its state code changes.
    void End(GameState& state, uint8_t outcome);

    // Every byte of the recording so far.
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    // Bytes not yet taken by MarkWritten: what a file that holds the rest must append.
    size_t PendingOffset() const { return mWritten; }
    // Notes that every byte so far is in the file.
    void MarkWritten() { mWritten = mBytes.size(); }
    // Frames added so far.
    uint32_t FrameCount() const { return mFrames; }
    // True once Begin has run and the recording stayed under its size limit.
    bool Active() const { return mActive; }
    // True once End has run.
    bool Ended() const { return mEnded; }

private:
    void CloseRun();

    std::vector<uint8_t> mBytes;
    std::vector<uint8_t> mChunk; // encoded frames of the open chunk
    size_t mWritten = 0;
    uint32_t mFrames = 0;
    uint32_t mChunkFrames = 0;
    bool mActive = false;
    bool mEnded = false;
    bool mHasChunk = false;
    uint64_t mLastHash = 0; // the hash the last chunk ends with
    // The run being gathered: identical steps in a row.
    RecordedFrame mRun {};
    uint32_t mRunLength = 0;
    double mLastTime = 0; // frame time of the last run closed in this chunk
    bool mHasLastTime = false;
};

// The state hash a recording keeps: GameStateHash with the sound flags clear; `state` is left as it was.
uint64_t LevelRecordingHash(GameState& state);

// Decodes `size` bytes into `out`; on a refusal `out` is unspecified and `why` says what is wrong.
RecordingRead LevelRecordingParse(const uint8_t* data, size_t size, LevelRecording& out, std::string* why);

// The settings of the recorded level, as GameLogicInitState reads them; a daily level's carry its day
// and seed, so that a recording made from them names the same daily.
GameConfig LevelRecordingConfig(const LevelRecording& recording);
// True when an interrupted level may still be continued on `today`: a campaign level always, a daily
// level only on its own day (the daily of a day gone by is no longer offered anywhere).
bool LevelRecordingContinuableOn(const LevelRecording& recording, int32_t today);
// Puts the recorded generator's state into `random`.
void LevelRecordingRandom(const LevelRecording& recording, CRandom& random);

// Steps a fresh state through a recording, checking every recorded hash on the way.
class CLevelPlayback
{
public:
    // Builds the recorded level into the zero-filled `state`, with `random` set to the recorded generator.
    void Start(const LevelRecording& recording, GameState& state, CRandom& random);
    // Runs the next recorded step (the caller clears the sound flags after it, as the display does);
    // false once every step has run or a hash was not met.
    bool Step(GameState& state, CRandom& random);
    // Steps run so far.
    uint32_t Frame() const { return mFrame; }
    // True when every step has run.
    bool Finished() const { return mRecording && mRun >= mRecording->frames.size(); }
    // True once a recorded hash was not met.
    bool Failed() const { return mFailed; }
    // Recorded hashes met so far.
    uint32_t ChecksMet() const { return mNextCheck; }
    // The frame time of the next step, or 0 when none is left.
    double NextFrameTime() const
    {
        return mRecording && mRun < mRecording->frames.size() ? mRecording->frames[mRun].frame_time : 0;
    }
    // Sum of the frame times of the steps run, seconds.
    double SimulatedTime() const { return mTime; }

private:
    void Check(GameState& state);

    const LevelRecording* mRecording = nullptr;
    uint32_t mFrame = 0;
    size_t mRun = 0; // the run of the next step
    uint32_t mInRun = 0; // steps of that run already taken
    double mTime = 0;
    uint32_t mNextCheck = 0;
    bool mFailed = false;
};

// The result of replaying a whole recording headless.
struct RecordingReplay
{
    bool matched; // every recorded hash was met and a recorded outcome of won or lost was reached
    uint32_t frames; // steps run
    double simulated_time; // sum of their frame times, seconds
    uint64_t final_hash; // state hash after the last step
    uint32_t final_state; // the state code after the last step
};

// Replays the recording on a fresh state of its own and reports what it reached.
RecordingReplay LevelRecordingReplay(const LevelRecording& recording);

// The outcome's word: "won", "lost", "abandoned" or "interrupted".
const char* LevelRecordingOutcomeName(uint8_t outcome);
