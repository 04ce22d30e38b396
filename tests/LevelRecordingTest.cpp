// Recordings of play: a bot plays levels while they are recorded, and the playback on a fresh state
// must meet the live state hash after every frame; damaged, cut and foreign files are refused or
// read up to their last whole chunk, never misread.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "DailyLevel.h"
#include "GameStateHash.h"
#include "LevelRecording.h"

namespace
{
struct BotLevel
{
    int difficulty;
    unsigned int stage, number;
    int seed, speed, direction;
    double free_stars_at; // seconds into the level, negative for never
    double seconds; // how long the bot plays at most
};

// A live run: the recording, the hash after every step and the steps before which the bot freed
// the stars by force (not input, so a playback must do the same at the same steps).
struct LiveRun
{
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> forced;
    uint32_t final_state;
};

void FreeStars(GameState& state)
{
    for (unsigned int i = state.ball_count; i-- > 0;)
        if (state.balls[i]->has_star)
            DestroyBall(state, state.balls[i]);
}

// Plays `choice` with random input and frame times of every kind the recorder encodes: the engine's
// whole milliseconds, a sixtieth of a second, and arbitrary ones; flushes about every second.
LiveRun PlayRecorded(const BotLevel& choice)
{
    LiveRun run;
    CRandom bot(choice.seed);
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    config.difficulty = choice.difficulty;
    config.stage = choice.stage;
    config.level = choice.number;
    config.speed = choice.speed;
    config.direction = choice.direction;
    // Seeded the way the game seeds a level, from the generic seed.
    CRandom::sGenericSeed = choice.seed * 7919;
    CRandom random;
    std::unique_ptr<GameState> holder(new GameState());
    GameState& state = *holder;
    CLevelRecorder recorder;
    recorder.Begin(config, random);
    GameLogicInitState(state, random, config);
    recorder.Flush(state);
    double time = 0, turnUntil = 0, sinceFlush = 0;
    while (state.state < kLevelEnded && time < choice.seconds)
    {
        if (time >= turnUntil)
        {
            const int turn = bot.Get(3);
            state.left_held = turn == 0;
            state.right_held = turn == 1;
            turnUntil = time + bot.GetFloat() * 2;
        }
        if (bot.Get(8) == 0)
            state.mouse_motion += bot.Get(3) == 0 ? (bot.GetFloat() - 0.5) * 400 : double(bot.Get(81) - 40);
        if (bot.Get(6) == 0)
            state.fire_requested = true;
        if (choice.free_stars_at >= 0 && time >= choice.free_stars_at && state.stars_remaining > 0)
        {
            run.forced.push_back(recorder.FrameCount());
            FreeStars(state);
        }
        const int kind = bot.Get(100);
        const double frame = kind < 60 ? 0.016 + 0.001 * bot.Get(2)
            : kind < 85                ? 1.0 / 60
            : kind < 97                ? bot.GetFloat() * 0.1
                                       : bot.GetFloat();
        recorder.AddFrame(state, frame);
        GameLogicRunLogic(state, random, frame);
        run.hashes.push_back(LevelRecordingHash(state));
        time += frame;
        sinceFlush += frame;
        if (sinceFlush >= 1)
        {
            recorder.Flush(state);
            sinceFlush = 0;
        }
        state.play_bounce = state.play_fire = state.play_pop = state.play_star = false;
    }
    run.final_state = state.state;
    recorder.End(state,
        state.state == kLevelWon        ? kRecordingWon
            : state.state == kLevelLost ? kRecordingLost
                                        : kRecordingAbandoned);
    run.bytes = recorder.Bytes();
    GameLogicFreeState(state);
    return run;
}

LevelRecording Parse(const std::vector<uint8_t>& bytes, RecordingRead expected = RecordingRead::kOk)
{
    LevelRecording recording;
    std::string why;
    EXPECT_EQ(int(expected), int(LevelRecordingParse(bytes.data(), bytes.size(), recording, &why))) << why;
    return recording;
}

// The pinned fingerprint's levels, then bot-drawn ones of every difficulty.
const BotLevel kLevels[] = {
    { 0, 0, 0, 11, 0, 0, 8, 30 },
    { 0, 1, 5, 12, 1, 1, -1, 30 },
    { 0, 3, 9, 13, 2, 0, 15, 30 },
    { 1, 0, 3, 21, 1, 0, -1, 30 },
    { 1, 2, 7, 22, 0, 1, 6, 30 },
    { 1, 3, 9, 23, 2, 1, -1, 30 },
    { 2, 0, 9, 31, 2, 0, 10, 30 },
    { 2, 2, 4, 32, 1, 1, -1, 30 },
    { 2, 3, 8, 33, 0, 0, 5, 30 },
    { 0, 2, 2, 14, 2, 0, -1, 600 },
    { 2, 1, 6, 34, 2, 1, -1, 600 },
    { 0, 1, 1, 401, 0, 1, -1, 240 },
    { 1, 2, 6, 402, 1, 0, 40, 240 },
    { 2, 3, 3, 403, 2, 1, -1, 240 },
};

// A short recording for the refusal cases: a few seconds, a chunk about every second.
const BotLevel kShort = { 1, 1, 4, 77, 1, 0, -1, 4 };
} // namespace

TEST(LevelRecording, PlaybackMeetsEveryLiveFrame)
{
    bool sawWon = false, sawLost = false;
    for (const BotLevel& level : kLevels)
    {
        SCOPED_TRACE("difficulty " + std::to_string(level.difficulty) + " stage "
            + std::to_string(level.stage) + " level " + std::to_string(level.number));
        const LiveRun live = PlayRecorded(level);
        sawWon = sawWon || live.final_state == kLevelWon;
        sawLost = sawLost || live.final_state == kLevelLost;
        const LevelRecording recording = Parse(live.bytes);
        ASSERT_EQ(live.hashes.size(), recording.frame_count);

        std::unique_ptr<GameState> holder(new GameState());
        GameState& state = *holder;
        CRandom random(1);
        CLevelPlayback playback;
        playback.Start(recording, state, random);
        size_t forced = 0;
        for (size_t frame = 0; frame < live.hashes.size(); frame++)
        {
            if (forced < live.forced.size() && live.forced[forced] == frame)
            {
                FreeStars(state);
                forced++;
            }
            ASSERT_TRUE(playback.Step(state, random)) << "a recorded hash not met by frame " << frame;
            ASSERT_EQ(live.hashes[frame], LevelRecordingHash(state)) << "frame " << frame;
            state.play_bounce = state.play_fire = state.play_pop = state.play_star = false;
        }
        EXPECT_TRUE(playback.Finished());
        EXPECT_EQ(recording.checks.size(), playback.ChecksMet());
        EXPECT_EQ(live.final_state, state.state);
        GameLogicFreeState(state);

        // Without forced frees the recording alone reproduces the run.
        if (live.forced.empty())
        {
            const RecordingReplay replay = LevelRecordingReplay(recording);
            EXPECT_TRUE(replay.matched);
            EXPECT_EQ(live.hashes.back(), replay.final_hash);
        }
    }
    EXPECT_TRUE(sawWon);
    EXPECT_TRUE(sawLost);
}

TEST(LevelRecording, ChangedInputIsCaught)
{
    LevelRecording recording = Parse(PlayRecorded(kShort).bytes);
    ASSERT_TRUE(LevelRecordingReplay(recording).matched);
    // A turn held one step longer or shorter: the next recorded hash is not met.
    LevelRecording turned = recording;
    turned.frames[turned.frames.size() / 3].input ^= kRecordedLeft;
    EXPECT_FALSE(LevelRecordingReplay(turned).matched);
    // Drops never asked for.
    LevelRecording dropped = recording;
    for (RecordedFrame& frame : dropped.frames)
        frame.input |= kRecordedFire;
    EXPECT_FALSE(LevelRecordingReplay(dropped).matched);
    LevelRecording slower = recording;
    slower.frames[1].frame_time *= 1.5;
    EXPECT_FALSE(LevelRecordingReplay(slower).matched);
}

TEST(LevelRecording, CutShortReadsUpToItsLastWholeChunk)
{
    const std::vector<uint8_t> whole = PlayRecorded(kShort).bytes;
    const LevelRecording full = Parse(whole);
    ASSERT_GE(full.checks.size(), 4u);
    ASSERT_EQ(kRecordingAbandoned, full.outcome);
    // A kill can stop the file at any byte once the header is on disk; zeros are what a power cut
    // can leave after the last write that reached the disk.
    for (size_t cut = 1052; cut < whole.size(); cut += 5)
        for (bool zeros : { false, true })
        {
            std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(cut));
            if (zeros)
                bytes.resize(whole.size() + 512, 0);
            LevelRecording part = Parse(bytes);
            ASSERT_EQ(kRecordingInterrupted, part.outcome) << cut;
            ASSERT_LE(part.checks.size(), full.checks.size());
            for (size_t i = 0; i < part.checks.size(); i++)
                ASSERT_EQ(full.checks[i].frames, part.checks[i].frames);
            if (cut % 45 == 2)
            {
                EXPECT_TRUE(LevelRecordingReplay(part).matched) << cut;
            }
        }
}

TEST(LevelRecording, RefusesWhatItCannotTrust)
{
    const std::vector<uint8_t> whole = PlayRecorded(kShort).bytes;
    struct Case
    {
        const char* what;
        size_t at; // byte to change, or past the end for none
        uint8_t xor_with;
        std::vector<uint8_t> append;
        size_t keep; // bytes kept, 0 for all
        RecordingRead expected;
    };
    const size_t none = size_t(-1);
    const Case cases[] = {
        { "empty", none, 0, {}, 1, RecordingRead::kForeign },
        { "another file type", 0, 'O' ^ 0x89, {}, 0, RecordingRead::kForeign },
        { "a newer format", 9, 1, {}, 0, RecordingRead::kNewer },
        { "a header cut short", none, 0, {}, 600, RecordingRead::kDamaged },
        { "a changed level in the header", 12, 1, {}, 0, RecordingRead::kDamaged },
        { "a changed generator byte", 500, 0x40, {}, 0, RecordingRead::kDamaged },
        { "a changed hash in the first chunk", 1052 + 12, 0x01, {}, 0, RecordingRead::kDamaged },
        { "a changed step in a later chunk", whole.size() / 2, 0x10, {}, 0, RecordingRead::kDamaged },
        { "bytes after the end", none, 0, { 1, 2, 3 }, 0, RecordingRead::kDamaged },
        { "a second end", none, 0, std::vector<uint8_t>(whole.end() - 18, whole.end()), 0,
            RecordingRead::kDamaged },
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = whole;
        if (c.keep)
            bytes.resize(c.keep == 1 ? 0 : c.keep);
        if (c.at < bytes.size())
            bytes[c.at] ^= c.xor_with;
        bytes.insert(bytes.end(), c.append.begin(), c.append.end());
        LevelRecording recording;
        std::string why;
        EXPECT_EQ(int(c.expected), int(LevelRecordingParse(bytes.data(), bytes.size(), recording, &why)))
            << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Over the limit the bytes are not even looked at.
    std::vector<uint8_t> huge(kLevelRecordingMaxSize + 1, 0);
    std::memcpy(huge.data(), whole.data(), whole.size());
    LevelRecording recording;
    const RecordingRead read = LevelRecordingParse(huge.data(), huge.size(), recording, nullptr);
    EXPECT_EQ(int(RecordingRead::kTooLarge), int(read));
}

TEST(LevelRecording, ADailyLevelIsNamedByItsDay)
{
    // Played as the game plays a day's level: its seed builds it, a second of drops and turns.
    const int32_t day = 20821;
    GameConfig player {};
    player.difficulty = 2;
    player.speed = 1;
    const GameConfig config = DailyLevelConfig(day, player);
    CRandom random(config.level_seed);
    std::unique_ptr<GameState> state(new GameState());
    CLevelRecorder recorder;
    recorder.Begin(config, random);
    GameLogicInitState(*state, random, config);
    recorder.Flush(*state);
    for (int frame = 0; frame < 120; frame++)
    {
        state->right_held = frame < 40;
        state->fire_requested = frame % 30 == 29;
        recorder.AddFrame(*state, 0.016);
        GameLogicRunLogic(*state, random, 0.016);
        state->play_bounce = state->play_fire = state->play_pop = state->play_star = false;
        if (frame % 60 == 59)
            recorder.Flush(*state);
    }
    GameLogicFreeState(*state);
    const std::vector<uint8_t> bytes = recorder.Bytes();
    EXPECT_EQ(2, bytes[8] | bytes[9] << 8) << "the daily's day needs the newer header";

    const LevelRecording read = Parse(bytes);
    EXPECT_TRUE(read.daily);
    EXPECT_EQ(day, read.daily_day);
    EXPECT_EQ(kRecordingInterrupted, read.outcome);
    EXPECT_TRUE(LevelRecordingReplay(read).matched);
    // Rebuilt from the recording, the settings name the same daily, so a level continued from them
    // is recorded as that daily again.
    const GameConfig again = LevelRecordingConfig(read);
    EXPECT_EQ(config.level_seed, again.level_seed);
    EXPECT_EQ(day, again.daily_day);
    EXPECT_EQ(config.level, again.level);

    // The day is under the header's checksum; a kind the format does not know names no level.
    std::vector<uint8_t> changed = bytes;
    changed[1048] ^= 1;
    Parse(changed, RecordingRead::kDamaged);
    CLevelRecorder campaign;
    GameConfig level {};
    level.stage = 1;
    campaign.Begin(level, random);
    std::vector<uint8_t> v1 = campaign.Bytes();
    EXPECT_EQ(1, v1[8] | v1[9] << 8) << "a campaign level stays readable by older builds";
    EXPECT_FALSE(Parse(v1).daily);
    v1[15] = 1; // a daily mark in a header that has no room for the day
    Parse(v1, RecordingRead::kDamaged);

    // An interrupted daily is continued on its own day only; a campaign level on any day.
    struct Case
    {
        bool daily;
        int32_t today;
        bool continued;
    };
    for (const Case& c : { Case { true, day, true }, Case { true, day + 1, false }, Case { true, day - 1, false },
             Case { false, day + 400, true } })
    {
        LevelRecording recording = read;
        recording.daily = c.daily;
        EXPECT_EQ(c.continued, LevelRecordingContinuableOn(recording, c.today)) << c.daily << " " << c.today;
    }
}

TEST(LevelRecording, RecordingsOfEarlierBuildsStillRead)
{
    // A version 1 recording as an earlier build wrote it, and the same run as a daily level's in a
    // version 2 header.
    struct Case
    {
        const char* file;
        bool daily;
        int32_t day;
    };
    for (const Case& c : { Case { "interrupted.ovrec", false, 0 }, Case { "daily.ovrec", true, 20821 } })
    {
        std::FILE* in = std::fopen((std::string(ORBVAULT_RECORDING_CORPUS) + "/" + c.file).c_str(), "rb");
        ASSERT_NE(nullptr, in) << c.file;
        std::vector<uint8_t> bytes;
        for (int ch; (ch = std::fgetc(in)) != EOF;)
            bytes.push_back(uint8_t(ch));
        std::fclose(in);
        const LevelRecording read = Parse(bytes);
        EXPECT_EQ(c.daily, read.daily) << c.file;
        EXPECT_EQ(c.day, read.daily_day) << c.file;
        EXPECT_EQ(2, read.difficulty) << c.file;
        EXPECT_EQ(100u, read.frame_count) << c.file;
        EXPECT_TRUE(LevelRecordingReplay(read).matched) << c.file;
    }
}

TEST(LevelRecording, StepsOfAMinuteTakeAFewKilobytes)
{
    // A minute at the engine's pace, the dropper turning now and then, a drop every few seconds.
    GameConfig config;
    std::memset(&config, 0, sizeof config);
    config.difficulty = 2;
    config.stage = 3;
    config.level = 9;
    CRandom random(5);
    TestLevel level(2, 3, 9, 5);
    CLevelRecorder recorder;
    recorder.Begin(config, random);
    for (int frame = 0; frame < 3600; frame++)
    {
        level->left_held = (frame / 90) % 3 == 0;
        level->fire_requested = frame % 200 == 0;
        recorder.AddFrame(*level, frame % 3 == 0 ? 0.017 : 0.016);
        if (frame % 60 == 59)
            recorder.Flush(*level);
    }
    recorder.End(*level, kRecordingAbandoned);
    const size_t steps = recorder.Bytes().size() - 1052;
    EXPECT_LT(steps, 3600u * 3u) << "at most three bytes a step";
    const LevelRecording read = Parse(recorder.Bytes());
    EXPECT_EQ(3600u, read.frame_count);
}
