/*
 * Records a level as the input and frame time of each logic step, and plays it back by running the
 * logic again on the same numbers. A CLevelRecorder takes Begin, one AddFrame or AddStep per step,
 * Flush from time to time, then End. Equal steps merge into runs, runs gather in a chunk, and
 * Flush seals the chunk with a state hash and a checksum. LevelRecordingParse turns the bytes back
 * into runs and hash checks. CLevelPlayback restores the generator, rebuilds the level, feeds it
 * the runs and compares hashes where the chunks ended. Writer and reader must agree on each offset
 * and code.
 */
#include "LevelRecording.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "DailyLevel.h"
#include "GameLogic.h"
#include "GameStateHash.h"
#include "util/Random.h"

namespace
{
const uint8_t kMagic[8] = { 'O', 'V', 'R', 'E', 'C', 'O', 'R', 'D' };
// Magic, version, identity, generator, checksum; version 2 adds the daily level's day before the checksum.
const size_t kHeaderSize = 1052;
// Both sizes include the checksum: 8 magic + 2 version + 5 level bytes + 1 kind + 4 seed + 4
// position + 1024 generator buffer = 1048, then 4 for the checksum. The day takes bytes 1048 to
// 1051 and pushes the checksum back by 4.
const size_t kDailyHeaderSize = 1056;
const uint8_t kCampaignLevel = 0, kDailyLevel = 1;
// Neither tag is zero, so a part can't be mistaken for the zero bytes that may end a file.
const uint8_t kChunkTag = 'F';
const uint8_t kEndTag = 'E';
const size_t kChunkOverhead = 1 + 4 + 4 + 8 + 4; // tag, steps, length, hash, checksum
const size_t kEndSize = 1 + 1 + 4 + 8 + 4; // tag, outcome, steps, hash, checksum
// Frame times the engine can hand the logic are whole milliseconds up to a second; anything far
// outside that was not made by the game.
const double kMaxFrameTime = 5.0;
const double kMaxMotion = 1e7;
// A bound on the steps of one recording (over a day at a thousand frames a second).
const uint64_t kMaxFrames = uint64_t(1) << 27;

// Entry flags: the input bits, then how the motion and the frame time follow, then a run count.
const uint8_t kInputMask = 7;
// Bits 0-2 hold the input, 3-4 the motion code, 5-6 the time code and 7 the run mark. A run with
// whole motion and whole milliseconds is 0x08 | 0x20 | 0x80 = 0xA8 plus its input bits.
const unsigned kMotionShift = 3, kTimeShift = 5;
// Code 0 means zero for a motion but "same as the entry before" for a frame time. The two-bit
// fields could also hold 3, which DecodeChunk refuses.
const uint8_t kCodeZeroOrSame = 0, kCodeInteger = 1, kCodeRaw = 2;
const uint8_t kRunFollows = 0x80;

// Works out at compile time what eight single-bit steps do to each byte value, so Crc32 can take a
// byte at a time. Entry 128 shifts down to 1 in seven steps, and the eighth yields 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table {};
    for (uint32_t i = 0; i < 256; i++)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// CRC-32 (the one of zlib and PNG).
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++)
        c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The double's exact bit pattern. Comparing patterns tells 0.0 from -0.0 and finds a NaN equal to
// itself, which == would not; memcpy avoids the undefined behaviour of a pointer cast.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Writes the low `bytes` bytes, lowest first, whatever the machine's own byte order: 0x0102 in two
// bytes gives 02 01. Higher bits are dropped silently, so the caller picks a wide enough size.
void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Seven bits a byte, lowest first, with the top bit set on each byte but the last: 300 becomes AC
// 02. Values below 128 take one byte.
void PutVarint(std::vector<uint8_t>& out, uint64_t value)
{
    while (value >= 0x80)
    {
        out.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    out.push_back(uint8_t(value));
}

uint64_t GetLittle(const uint8_t* data, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes; i-- > 0;)
        value = (value << 8) | data[i];
    return value;
}

// Reads bytes from a bounded range; any read past its end sets `bad`.
struct Cursor
{
    const uint8_t* data;
    size_t size;
    size_t at;
    bool bad;

    // `at` never passes `size`, so the subtraction can't wrap. A short read returns 0 and leaves
    // `at` where it was; callers check `bad` afterwards instead of after each read.
    uint64_t Little(int bytes)
    {
        if (size - at < size_t(bytes))
        {
            bad = true;
            return 0;
        }
        const uint64_t value = GetLittle(data + at, bytes);
        at += size_t(bytes);
        return value;
    }
    uint64_t Varint()
    {
        uint64_t value = 0;
        // Ten bytes, at shifts 0 to 63, are the most a 64-bit value needs. A number still marked
        // as continuing after that, or cut off by the end of the range, is bad.
        for (int shift = 0; shift < 64; shift += 7)
        {
            if (at >= size)
                break;
            const uint8_t byte = data[at++];
            value |= uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return value;
        }
        bad = true;
        return 0;
    }
};

// The whole milliseconds a frame time is exactly, or -1.
int64_t WholeMilliseconds(double time)
{
    // Written so that NaN fails too, and done first so that llround only sees a value it can
    // represent.
    if (!(time >= 0 && time <= kMaxFrameTime))
        return -1;
    const int64_t ms = std::llround(time * 1000);
    // Divides just as DecodeChunk does, so a time that passes comes back bit for bit. 0.016 gives
    // 16 and passes; 1/60 rounds to 17, and 0.017 is another number, so it gives -1 and is stored
    // raw.
    return Bits(double(ms) / 1000.0) == Bits(time) ? ms : -1;
}

// True for a whole number without a sign bit and below 2^53, a size that an int64_t holds exactly.
// CloseRun also asks about the negated motion to cover moves the other way.
bool IsWholeMotion(double motion)
{
    return motion == std::trunc(motion) && std::fabs(motion) < 9007199254740992.0 && !std::signbit(motion);
}

// Compares bits, not values, since a run is replayed from its first step alone and must give the
// logic exactly the same numbers.
bool SameStep(const RecordedFrame& a, const RecordedFrame& b)
{
    return a.input == b.input && Bits(a.frame_time) == Bits(b.frame_time)
        && Bits(a.mouse_motion) == Bits(b.mouse_motion);
}

RecordingRead Refuse(std::string* why, RecordingRead result, const char* text)
{
    if (why)
        *why = text;
    return result;
}

// Where the run of zero bytes that ends the file begins (`size` if it ends otherwise): what a power
// cut can leave past the last write that reached the disk.
size_t ZeroTailStart(const uint8_t* data, size_t size)
{
    size_t start = size;
    while (start > 0 && data[start - 1] == 0)
        start--;
    return start;
}

// Decodes a chunk's entries into `out`; false if they are not well formed or do not add up to `steps`.
bool DecodeChunk(const uint8_t* data, size_t size, uint32_t steps, LevelRecording& out, uint64_t& total)
{
    // Starts with no remembered time, as the recorder does after each Flush, so a chunk can be
    // decoded without the one before it. Its first entry must therefore carry a time of its own.
    Cursor in { data, size, 0, false };
    uint64_t decoded = 0;
    bool hasTime = false;
    double time = 0;
    while (in.at < in.size)
    {
        const uint8_t flags = data[in.at++];
        RecordedFrame frame {};
        frame.input = flags & kInputMask;
        const uint8_t motionCode = (flags >> kMotionShift) & 3;
        const uint8_t timeCode = (flags >> kTimeShift) & 3;
        if (motionCode == kCodeInteger)
        {
            const uint64_t z = in.Varint();
            // Undoes the zigzag of CloseRun: 5 gives 2 ^ -1 = -3, and 6 gives 3.
            const int64_t m = int64_t(z >> 1) ^ -int64_t(z & 1);
            frame.mouse_motion = double(m);
        }
        else if (motionCode == kCodeRaw)
            frame.mouse_motion = FromBits(in.Little(8));
        else if (motionCode != kCodeZeroOrSame)
            return false;
        if (timeCode == kCodeInteger)
            time = double(in.Varint()) / 1000.0;
        else if (timeCode == kCodeRaw)
            time = FromBits(in.Little(8));
        else if (timeCode != kCodeZeroOrSame || !hasTime)
            return false;
        hasTime = true;
        frame.frame_time = time;
        uint64_t count = 1;
        // The recorder stores the length less 2, because a single step has no run mark: a stored
        // 98 means 100 steps.
        if (flags & kRunFollows)
            count = in.Varint() + 2;
        if (in.bad || !(time >= 0 && time <= kMaxFrameTime) || !std::isfinite(frame.mouse_motion)
            || std::fabs(frame.mouse_motion) > kMaxMotion || count > kMaxFrames)
            return false;
        // `count` is already bounded and `decoded` never exceeds a 32-bit `steps` here, so the sum
        // can't overflow.
        decoded += count;
        if (decoded > steps)
            return false;
        frame.count = uint32_t(count);
        out.frames.push_back(frame);
    }
    total += decoded;
    return decoded == steps && total <= kMaxFrames;
}
} // namespace

// Starts a new recording and drops an earlier one. `random` must be as it stands before
// GameLogicInitState, because playback restores it first and then builds the level with it.
void CLevelRecorder::Begin(const GameConfig& config, const CRandom& random)
{
    mBytes.clear();
    mChunk.clear();
    mWritten = 0;
    mFrames = mChunkFrames = 0;
    mRunLength = 0;
    mHasLastTime = false;
    mHasChunk = false;
    mEnded = false;
    mActive = true;
    // A nonzero seed marks a daily level. Campaign levels are written as version 1, whose header
    // has no day.
    const bool daily = config.level_seed != 0;
    mBytes.insert(mBytes.end(), kMagic, kMagic + 8);
    PutLittle(mBytes, daily ? 2 : 1, 2);
    mBytes.push_back(uint8_t(config.difficulty));
    mBytes.push_back(uint8_t(config.stage));
    mBytes.push_back(uint8_t(config.level));
    mBytes.push_back(uint8_t(config.speed));
    mBytes.push_back(uint8_t(config.direction));
    mBytes.push_back(daily ? kDailyLevel : kCampaignLevel);
    PutLittle(mBytes, uint32_t(random.mSeed), 4);
    PutLittle(mBytes, random.mPosition, 4);
    mBytes.insert(mBytes.end(), random.mBuffer, random.mBuffer + sizeof random.mBuffer);
    if (daily)
        PutLittle(mBytes, uint32_t(config.daily_day), 4);
    PutLittle(mBytes, Crc32(mBytes.data(), mBytes.size()), 4);
}

// Encodes the pending run into mChunk in the order DecodeChunk reads: flags, motion, time, count.
// Does nothing when no run is open, so it may be called at any point.
void CLevelRecorder::CloseRun()
{
    if (mRunLength == 0)
        return;
    uint8_t flags = mRun.input & kInputMask;
    uint8_t motionCode = kCodeZeroOrSame, timeCode = kCodeRaw;
    if (Bits(mRun.mouse_motion) != 0)
        motionCode
            = IsWholeMotion(mRun.mouse_motion) || IsWholeMotion(-mRun.mouse_motion) ? kCodeInteger : kCodeRaw;
    // The cheapest form is tried first: the last time again takes no bytes, whole milliseconds
    // take a varint, and anything else eight raw bytes.
    if (mHasLastTime && Bits(mLastTime) == Bits(mRun.frame_time))
        timeCode = kCodeZeroOrSame;
    else if (WholeMilliseconds(mRun.frame_time) >= 0)
        timeCode = kCodeInteger;
    flags |= uint8_t(motionCode << kMotionShift) | uint8_t(timeCode << kTimeShift);
    if (mRunLength > 1)
        flags |= kRunFollows;
    mChunk.push_back(flags);
    if (motionCode == kCodeInteger)
    {
        const int64_t m = int64_t(mRun.mouse_motion);
        // Zigzag keeps small moves short in either direction: 3 becomes 6 and -3 becomes 5, where
        // a plain negative number would take ten bytes.
        PutVarint(mChunk, (uint64_t(m) << 1) ^ uint64_t(m >> 63));
    }
    else if (motionCode == kCodeRaw)
        PutLittle(mChunk, Bits(mRun.mouse_motion), 8);
    if (timeCode == kCodeInteger)
        PutVarint(mChunk, uint64_t(WholeMilliseconds(mRun.frame_time)));
    else if (timeCode == kCodeRaw)
        PutLittle(mChunk, Bits(mRun.frame_time), 8);
    if (mRunLength > 1)
        PutVarint(mChunk, mRunLength - 2);
    mLastTime = mRun.frame_time;
    mHasLastTime = true;
    mRunLength = 0;
}

// Must run before the logic handles the step, since playback sets these same fields just before
// calling GameLogicRunLogic.
void CLevelRecorder::AddFrame(const GameState& state, double frameTime)
{
    AddStep(frameTime, state.mouse_motion,
        uint8_t((state.left_held ? kRecordedLeft : 0) | (state.right_held ? kRecordedRight : 0)
            | (state.fire_requested ? kRecordedFire : 0)));
}

void CLevelRecorder::AddStep(double frameTime, double mouseMotion, uint8_t input)
{
    if (!mActive || mEnded)
        return;
    RecordedFrame frame {};
    frame.frame_time = frameTime;
    frame.mouse_motion = mouseMotion;
    frame.input = input & kInputMask;
    // A full 32-bit counter also closes the run, so its length can't wrap to zero; an equal step
    // then opens a new run.
    if (mRunLength > 0 && (!SameStep(mRun, frame) || mRunLength == 0xFFFFFFFFu))
        CloseRun();
    if (mRunLength == 0)
        mRun = frame;
    mRunLength++;
    mFrames++;
    mChunkFrames++;
}

// Seals the steps since the last chunk together with the hash of `state`, which must be the state
// right after the last added step. The first call writes a chunk even with no steps: called before
// any, it proves the freshly built level, and it makes sure End has a hash to repeat.
void CLevelRecorder::Flush(GameState& state)
{
    if (!mActive || mEnded || (mChunkFrames == 0 && mHasChunk))
        return;
    // Must come before the size test, as it adds the last run's bytes to mChunk. Room for the end
    // part is counted too, so End never has to check the limit.
    CloseRun();
    // A recording that would pass the limit stops here: what it holds still proves itself.
    if (mBytes.size() + kChunkOverhead + mChunk.size() + kEndSize > kLevelRecordingMaxSize)
    {
        mActive = false;
        return;
    }
    const size_t start = mBytes.size();
    mBytes.push_back(kChunkTag);
    PutLittle(mBytes, mChunkFrames, 4);
    PutLittle(mBytes, mChunk.size(), 4);
    mBytes.insert(mBytes.end(), mChunk.begin(), mChunk.end());
    mLastHash = LevelRecordingHash(state);
    PutLittle(mBytes, mLastHash, 8);
    PutLittle(mBytes, Crc32(mBytes.data() + start, mBytes.size() - start), 4);
    mChunk.clear();
    mChunkFrames = 0;
    // The next chunk must state its first time in full, because the decoder forgets times between
    // chunks.
    mHasLastTime = false;
    mHasChunk = true;
}

void CLevelRecorder::End(GameState& state, uint8_t outcome)
{
    // Puts the remaining steps in a chunk, so mFrames equals the sum of the chunks, which the
    // parser insists on. If this hits the size limit, mActive is cleared, no end is written, and
    // the recording reads as interrupted.
    Flush(state);
    if (!mActive || mEnded)
        return;
    const size_t start = mBytes.size();
    mBytes.push_back(kEndTag);
    mBytes.push_back(outcome);
    PutLittle(mBytes, mFrames, 4);
    PutLittle(mBytes, mLastHash, 8);
    PutLittle(mBytes, Crc32(mBytes.data() + start, mBytes.size() - start), 4);
    mEnded = true;
}

// Checks size, magic, version, header and then the parts in file order. When it returns anything
// but kOk, `out` may already be partly filled and must not be used.
RecordingRead LevelRecordingParse(const uint8_t* data, size_t size, LevelRecording& out, std::string* why)
{
    if (size > kLevelRecordingMaxSize)
        return Refuse(why, RecordingRead::kTooLarge, "the recording is larger than 16 MB");
    if (size < 10 || std::memcmp(data, kMagic, 8) != 0)
        return Refuse(why, RecordingRead::kForeign, "not an Orb Vault recording");
    // The version is judged before the header's length and checksum, whose places depend on it, so
    // a newer layout is reported as newer and not as damaged.
    const uint64_t version = GetLittle(data + 8, 2);
    if (version > kLevelRecordingVersion)
        return Refuse(why, RecordingRead::kNewer, "made by a newer version of the game");
    const size_t header = version >= 2 ? kDailyHeaderSize : kHeaderSize;
    if (version == 0 || size < header)
        return Refuse(why, RecordingRead::kDamaged, "the recording's header is damaged");
    if (Crc32(data, header - 4) != GetLittle(data + header - 4, 4))
        return Refuse(why, RecordingRead::kDamaged, "the recording's header fails its checksum");
    out.difficulty = data[10];
    out.stage = data[11];
    out.level = data[12];
    out.speed = data[13];
    out.direction = data[14];
    out.random_seed = int32_t(uint32_t(GetLittle(data + 16, 4)));
    out.random_position = uint32_t(GetLittle(data + 20, 4));
    std::memcpy(out.random_buffer, data + 24, sizeof out.random_buffer);
    // Version 1 knows campaign levels only; from version 2 the kind says which, and a campaign
    // level's day is zero.
    const uint8_t kind = data[15];
    out.daily = kind == kDailyLevel;
    out.daily_day = version >= 2 ? int32_t(uint32_t(GetLittle(data + 1048, 4))) : 0;
    const bool named = version >= 2 ? kind == kDailyLevel || (kind == kCampaignLevel && out.daily_day == 0)
                                    : kind == kCampaignLevel;
    if (out.difficulty > 2 || out.stage > 3 || out.level > 9 || out.speed > 2 || out.direction > 1 || !named
        || out.random_position > 1024)
        return Refuse(why, RecordingRead::kDamaged, "the recording names no level of the game");
    out.frames.clear();
    out.checks.clear();
    out.frame_count = 0;
    // Stands unless a valid end part is read, so each early `break` below leaves an interrupted
    // recording with the chunks read so far.
    out.outcome = kRecordingInterrupted;

    // A part that fails its checksum but reaches into the zeros that end the file was being written
    // when the game stopped; what comes before it is read, and checked by its hashes on replay.
    const size_t zeros = ZeroTailStart(data, size);
    size_t at = header;
    uint64_t total = 0;
    while (at < size)
    {
        const uint8_t tag = data[at];
        const size_t left = size - at;
        if (tag == kChunkTag)
        {
            // A chunk the file ends inside was being written when the game stopped: the recording
            // holds up to the one before.
            if (left < 9)
                break;
            const uint32_t steps = uint32_t(GetLittle(data + at + 1, 4));
            const uint64_t length = GetLittle(data + at + 5, 4);
            // `length` is 64 bits wide, so adding the overhead can't wrap even for the largest
            // stored value.
            if (length + kChunkOverhead > left)
                break;
            const size_t whole = size_t(length) + kChunkOverhead;
            if (Crc32(data + at, whole - 4) != GetLittle(data + at + whole - 4, 4))
            {
                // With zeros from byte 4096 on, a failing chunk at 4000 of 300 bytes reaches 4300
                // and counts as cut short. One that ends at 4050 was written whole, so its failure
                // is damage.
                if (at + whole > zeros)
                    break;
                return Refuse(why, RecordingRead::kDamaged, "a part of the recording fails its checksum");
            }
            if (!DecodeChunk(data + at + 9, size_t(length), steps, out, total))
                return Refuse(why, RecordingRead::kDamaged, "a part of the recording is not well formed");
            // `total` already includes this chunk, so the hash belongs to the state after its last
            // step.
            out.checks.push_back({ uint32_t(total), GetLittle(data + at + 9 + length, 8) });
            at += whole;
        }
        else if (tag == kEndTag)
        {
            if (left < kEndSize)
                break;
            if (Crc32(data + at, kEndSize - 4) != GetLittle(data + at + kEndSize - 4, 4))
            {
                if (at + kEndSize > zeros)
                    break;
                return Refuse(why, RecordingRead::kDamaged, "the recording's end fails its checksum");
            }
            const uint8_t outcome = data[at + 1];
            const uint64_t steps = GetLittle(data + at + 2, 4);
            // The last test refuses nonzero bytes after the end. It uses `<` because the end's own
            // checksum may finish in zero bytes, which puts `zeros` inside it.
            if (outcome < kRecordingWon || outcome > kRecordingAbandoned || steps != total
                || at + kEndSize < zeros)
                return Refuse(why, RecordingRead::kDamaged, "the recording's end is not well formed");
            // Falls on the same step as the last chunk's check; CLevelPlayback::Check handles both
            // in one call.
            out.checks.push_back({ uint32_t(total), GetLittle(data + at + 6, 8) });
            out.outcome = outcome;
            break; // only zeros may follow the end
        }
        else if (at >= zeros)
            break;
        else
            return Refuse(why, RecordingRead::kDamaged, "the recording holds an unknown part");
    }
    out.frame_count = uint32_t(total);
    return RecordingRead::kOk;
}

// Hashes with the sound flags cleared, then puts them back. The display clears them in its own
// time, so the hash must not depend on whether it has done so yet.
uint64_t LevelRecordingHash(GameState& state)
{
    const bool bounce = state.play_bounce, fire = state.play_fire, pop = state.play_pop,
               star = state.play_star;
    state.play_bounce = state.play_fire = state.play_pop = state.play_star = false;
    const uint64_t hash = GameStateHash(state);
    state.play_bounce = bounce;
    state.play_fire = fire;
    state.play_pop = pop;
    state.play_star = star;
    return hash;
}

GameConfig LevelRecordingConfig(const LevelRecording& recording)
{
    GameConfig config;
    // Fields not set below must be zero, above all level_seed, whose nonzero value is what marks a
    // daily level.
    std::memset(&config, 0, sizeof config);
    config.difficulty = recording.difficulty;
    config.stage = recording.stage;
    config.level = recording.level;
    config.speed = recording.speed;
    config.direction = recording.direction;
    if (recording.daily)
    {
        config.daily_day = recording.daily_day;
        // The seed is not in the file but worked out again from the day and difficulty, so a
        // change to DailySeed would break the replay of daily recordings.
        config.level_seed = DailySeed(recording.daily_day, recording.difficulty);
        config.has_run_tutorial = true;
    }
    return config;
}

bool LevelRecordingContinuableOn(const LevelRecording& recording, int32_t today)
{
    return !recording.daily || recording.daily_day == today;
}

void LevelRecordingRandom(const LevelRecording& recording, CRandom& random)
{
    random.mSeed = recording.random_seed;
    random.mPosition = recording.random_position;
    std::memcpy(random.mBuffer, recording.random_buffer, sizeof random.mBuffer);
}

// Keeps a pointer to `recording`, which must outlive the playback. The generator is restored
// before GameLogicInitState, which is handed it to build the level; the caller later frees `state`
// with GameLogicFreeState.
void CLevelPlayback::Start(const LevelRecording& recording, GameState& state, CRandom& random)
{
    mRecording = &recording;
    mFrame = 0;
    mRun = 0;
    mInRun = 0;
    mNextCheck = 0;
    mTime = 0;
    mFailed = false;
    LevelRecordingRandom(recording, random);
    const GameConfig config = LevelRecordingConfig(recording);
    GameLogicInitState(state, random, config);
    // Meets a check at step 0, present when the recorder flushed before the first step, so a level
    // built differently fails before anything runs.
    Check(state);
}

void CLevelPlayback::Check(GameState& state)
{
    // A loop, since several checks may share a step. On a mismatch mNextCheck stays put and
    // mFailed ends the playback for good.
    while (
        !mFailed && mNextCheck < mRecording->checks.size() && mRecording->checks[mNextCheck].frames == mFrame)
    {
        if (LevelRecordingHash(state) != mRecording->checks[mNextCheck].hash)
            mFailed = true;
        else
            mNextCheck++;
    }
}

// Runs one recorded step. False means that nothing is left to run or that a hash has differed; the
// last good step still returns true, and the call after it returns false.
bool CLevelPlayback::Step(GameState& state, CRandom& random)
{
    if (!mRecording || mFailed || mRun >= mRecording->frames.size())
        return false;
    const RecordedFrame& frame = mRecording->frames[mRun];
    state.mouse_motion = frame.mouse_motion;
    state.left_held = (frame.input & kRecordedLeft) != 0;
    state.right_held = (frame.input & kRecordedRight) != 0;
    state.fire_requested = (frame.input & kRecordedFire) != 0;
    GameLogicRunLogic(state, random, frame.frame_time);
    mTime += frame.frame_time;
    mFrame++;
    // A run of 3 is used for three calls, with mInRun going 1, 2, 3, before mRun moves on.
    if (++mInRun >= frame.count)
    {
        mRun++;
        mInRun = 0;
    }
    Check(state);
    return !mFailed;
}

RecordingReplay LevelRecordingReplay(const LevelRecording& recording)
{
    RecordingReplay result {};
    std::unique_ptr<GameState> state(new GameState());
    CRandom random(1);
    CLevelPlayback playback;
    playback.Start(recording, *state, random);
    while (playback.Step(*state, random))
    {
        // The display clears the sound flags after every frame; so does a replay without one.
        state->play_bounce = state->play_fire = state->play_pop = state->play_star = false;
    }
    result.frames = playback.Frame();
    result.simulated_time = playback.SimulatedTime();
    result.final_hash = LevelRecordingHash(*state);
    result.final_state = state->state;
    // Only a recorded win or loss demands a matching final state; an abandoned or interrupted
    // recording may stop in any.
    const bool outcomeMet = (recording.outcome != kRecordingWon || state->state == kLevelWon)
        && (recording.outcome != kRecordingLost || state->state == kLevelLost);
    // A match needs all of it: no hash differed, the steps ran out, the outcome agrees and each
    // check was reached.
    result.matched = !playback.Failed() && playback.Finished() && outcomeMet
        && playback.ChecksMet() == recording.checks.size();
    GameLogicFreeState(*state);
    return result;
}

const char* LevelRecordingOutcomeName(uint8_t outcome)
{
    switch (outcome)
    {
    case kRecordingWon:
        return "won";
    case kRecordingLost:
        return "lost";
    case kRecordingAbandoned:
        return "abandoned";
    // Also takes in values outside the known outcomes, so the result is never null.
    default:
        return "interrupted";
    }
}
