// The sequencer rendered offline (messages at their frames, loops, stop and resume) and the FluidSynth
// player.
#include "MusicPlayer.h"
#include "MusicSequence.h"
#include "support/SoundTestSupport.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace
{

struct Sent
{
    uint64_t frame;
    uint8_t status, data1, data2;
    bool operator==(const Sent& o) const
    {
        return frame == o.frame && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    return out << "{" << s.frame << ", " << std::hex << int(s.status) << " " << std::dec << int(s.data1)
               << " " << int(s.data2) << "}";
}

// Records what the sequencer sends, with the frame it was sent at.
class Recorder : public CMusicSink
{
public:
    explicit Recorder(uint64_t frame = 0)
        : mFrame(frame)
    {
    }
    void SendMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        mSent.push_back(Sent { mFrame, status, data1, data2 });
    }
    void RenderFrames(uint32_t frames) override { mFrame += frames; }
    std::vector<Sent> NoteOns() const
    {
        std::vector<Sent> notes;
        for (const Sent& s : mSent)
            if ((s.status & 0xF0) == 0x90)
                notes.push_back(s);
        return notes;
    }
    uint64_t mFrame;
    std::vector<Sent> mSent;
};

void Play(CMusicSequencer& sequencer, Recorder& sink, uint64_t frames)
{
    while (frames > 0)
    {
        const uint32_t n = uint32_t(std::min<uint64_t>(frames, 1024));
        sequencer.Render(n, sink);
        frames -= n;
    }
}

CMusicSequence Load(const std::string& bytes)
{
    CMusicSequence sequence;
    EXPECT_TRUE(sequence.Load(bytes));
    return sequence;
}

// tpq 96. Conductor: 120 bpm, 240 bpm from beat 2. Melody: notes at beats 0, 1 and 2.5.
std::string TempoFile()
{
    const std::string conductor = Tempo(0, 500000) + Tempo(192, 250000) + EndOfTrack(192);
    const std::string melody = Message(0, 0x90, 60, 100) + Message(48, 0x80, 60, 0)
        + Message(48, 0x90, 62, 100) + Message(48, 0x80, 62, 0) + Message(96, 0x90, 64, 100)
        + Message(48, 0x80, 64, 0) + EndOfTrack(0);
    return Header(1, 2, 96) + Track(conductor) + Track(melody);
}

// Two tracks of 4 and 6 beats at 120 bpm then 240 bpm from beat 2, with programs, controllers and bends.
std::string LoopFile()
{
    const std::string a = Tempo(0, 500000) + Message(0, 0xC0, 10) + Message(96, 0x90, 60, 100)
        + Message(96, 0x80, 60, 0) + Tempo(0, 250000) + Message(96, 0xB0, 7, 90) + EndOfTrack(96);
    const std::string b = Message(0, 0xC1, 20) + Message(0, 0xE1, 0, 0x40) + Message(192, 0xE1, 0, 0x60)
        + Message(96, 0x91, 70, 100) + Message(96, 0xB1, 10, 30) + Message(96, 0x91, 72, 100)
        + Message(96, 0x81, 72, 0) + Message(0, 0x81, 70, 0) + EndOfTrack(0);
    return Header(1, 2, 96) + Track(a) + Track(b);
}

void LoopAll(CMusicSequence& sequence)
{
    double longest = 0;
    for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
        longest = std::max(longest, sequence.GetTrackLength(t));
    for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
        sequence.SetTrackLoop(t, MusicTrackLoopInfo { longest, 0 });
}

} // namespace

TEST(MusicSequencer, PlaysMessagesAtTheirFramesThroughTempoChanges)
{
    CMusicSequence sequence = Load(TempoFile());
    CMusicSequencer sequencer(sequence, 44100);
    EXPECT_EQ(sequencer.BeatToSeconds(2.0), 1.0);
    EXPECT_EQ(sequencer.BeatToSeconds(3.0), 1.25);
    EXPECT_EQ(sequencer.SecondsToBeat(1.25), 3.0);
    Recorder sink;
    Play(sequencer, sink, 3 * 44100);
    // A beat is 22050 frames, then 11025 from beat 2: beat 2.5 is at 44100 + 5512.5, rounded.
    const std::vector<Sent> expected = {
        { 0, 0x90, 60, 100 },
        { 11025, 0x80, 60, 0 },
        { 22050, 0x90, 62, 100 },
        { 33075, 0x80, 62, 0 },
        { 49613, 0x90, 64, 100 },
        { 55125, 0x80, 64, 0 },
    };
    EXPECT_EQ(sink.mSent, expected);
    EXPECT_EQ(sink.mFrame, 3u * 44100);
    EXPECT_DOUBLE_EQ(sequencer.GetBeat(), 2.0 + 2.0 / 0.25);
}

TEST(MusicSequencer, LoopsEveryTrackWithTheLongestPeriod)
{
    CMusicSequence sequence = Load(LoopFile());
    LoopAll(sequence); // 6 beats: 2 at 120 bpm and 4 at 240 bpm, 2 seconds a pass
    CMusicSequencer sequencer(sequence, 44100);
    EXPECT_DOUBLE_EQ(sequencer.BeatToSeconds(6.0), 2.0);
    EXPECT_DOUBLE_EQ(sequencer.BeatToSeconds(7.0), 2.5); // the tempo starts over with each pass
    EXPECT_DOUBLE_EQ(sequencer.SecondsToBeat(4.75), 13.5);
    Recorder sink;
    Play(sequencer, sink, 3 * 88200 + 1); // and the first frame of the fourth pass
    // Track a's note at beat 1 (0.5 s), track b's at beats 3 (1.25 s) and 5 (1.75 s), every 2 seconds.
    std::vector<Sent> expected;
    for (uint64_t pass = 0; pass < 3; ++pass)
    {
        expected.push_back({ pass * 88200 + 22050, 0x90, 60, 100 });
        expected.push_back({ pass * 88200 + 55125, 0x91, 70, 100 });
        expected.push_back({ pass * 88200 + 77175, 0x91, 72, 100 });
    }
    EXPECT_EQ(sink.NoteOns(), expected);
    // The releases right at the loop's end are played before the next pass begins.
    unsigned sounding = 0;
    for (const Sent& s : sink.mSent)
    {
        if ((s.status & 0xF0) == 0x90)
            ++sounding;
        if ((s.status & 0xF0) == 0x80)
            --sounding;
        if (s.frame % 88200 == 0 && s.status == 0xC0)
        {
            EXPECT_EQ(sounding, 0u) << "a note hangs into the pass at " << s.frame;
        }
    }
    EXPECT_EQ(sequencer.GetSoundingNoteCount(), 0u);
}

TEST(MusicSequencer, AFinishedPieceFallsSilent)
{
    CMusicSequence sequence = Load(LoopFile());
    CMusicSequencer sequencer(sequence, 44100);
    Recorder sink;
    Play(sequencer, sink, 5 * 44100);
    EXPECT_EQ(sink.NoteOns().size(), 3u); // played once
}

TEST(MusicSequencer, StopReleasesNotesAndResumeRestoresTheStateAtTheBeat)
{
    CMusicSequence sequence = Load(LoopFile());
    LoopAll(sequence);

    // The reference: an uninterrupted run.
    CMusicSequencer whole(sequence, 44100);
    Recorder all;
    Play(whole, all, 4 * 88200);

    // Stop inside the second pass while track b's note 70 sounds (beat 10.5 = 3.625 s).
    CMusicSequencer first(sequence, 44100);
    Recorder before;
    Play(first, before, uint64_t(3.625 * 44100));
    const double beat = first.GetBeat();
    EXPECT_NEAR(beat, 10.5, 1e-4);
    EXPECT_EQ(first.GetSoundingNoteCount(), 1u);
    before.mSent.clear();
    first.ReleaseNotes(before);
    EXPECT_EQ(first.GetSoundingNoteCount(), 0u);
    ASSERT_EQ(before.mSent.size(), 17u); // sustain off on every channel, then the one note
    EXPECT_EQ(before.mSent.back(), (Sent { before.mFrame, 0x81, 70, 0 }));

    // Resume: first the programs, controllers and bends in force at that beat, in time order, then the
    // note that was sounding there, struck again.
    CMusicSequencer second(sequence, 44100);
    Recorder chase;
    second.Locate(beat, chase);
    std::vector<std::pair<int, int>> state;
    for (const Sent& s : chase.mSent)
        state.push_back({ s.status, s.data1 | (s.data2 << 8) });
    // Track a has finished its second pass: that pass's state. Track b is inside its second pass: the
    // whole first pass, then the second up to the beat.
    const std::vector<std::pair<int, int>> expected = {
        { 0xC1, 20 }, { 0xE1, 0x4000 }, { 0xE1, 0x6000 }, { 0xB1, 10 | (30 << 8) }, // beats 0 to 4
        { 0xC0, 10 }, { 0xC1, 20 }, { 0xE1, 0x4000 }, { 0xE1, 0x6000 }, // beats 6 to 8
        { 0xB0, 7 | (90 << 8) }, { 0xB1, 10 | (30 << 8) }, // beats 9 and 10
        { 0x91, 70 | (100 << 8) }, // held since before beat 10
    };
    EXPECT_EQ(state, expected);
    EXPECT_EQ(second.GetSoundingNoteCount(), 1u); // a later stop releases it

    // And then the music goes on exactly as the uninterrupted run did.
    const uint64_t resumeFrame = second.BeatToFrame(beat);
    Recorder after(resumeFrame);
    Play(second, after, 2 * 88200);
    std::vector<Sent> reference;
    for (const Sent& s : all.mSent)
        if (s.frame >= resumeFrame && s.frame < after.mFrame)
            reference.push_back(s);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(after.mSent, reference);
}

TEST(MusicSequencer, DegenerateLoopsDoNotHang)
{
    // One tick of loop at the fastest tempo: far less than a frame a pass.
    CMusicSequence sequence = Load(Header(0, 1, 0x7FFF)
        + Track(Tempo(0, 1) + Message(0, 0x90, 60, 1) + Message(1, 0x80, 60, 0) + EndOfTrack(0)));
    sequence.SetTrackLoop(0, MusicTrackLoopInfo { sequence.GetTrackLength(0), 0 });
    CMusicSequencer sequencer(sequence, 44100);
    Recorder sink;
    Play(sequencer, sink, 4096);
    EXPECT_EQ(sink.mFrame, 4096u);

    // A loop of nothing plays nothing.
    CMusicSequence empty = Load(Header(0, 1, 96) + Track(EndOfTrack(0)));
    empty.SetTrackLoop(0, MusicTrackLoopInfo { 0.0, 0 });
    CMusicSequencer silent(empty, 44100);
    Recorder none;
    Play(silent, none, 4096);
    EXPECT_TRUE(none.mSent.empty());
}

namespace
{
float Peak(const std::vector<float>& samples, size_t from, size_t to)
{
    float peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
} // namespace

TEST(MusicPlayer, RendersThroughFluidSynthStopsAndResumes)
{
    if (MusicPlayer_FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // A long held piano chord.
    const std::string events = Message(0, 0xC0, 0) + Message(0, 0x90, 60, 110) + Message(0, 0x90, 64, 110)
        + Message(0, 0x90, 67, 110) + Message(96 * 16, 0x80, 60, 0) + Message(0, 0x80, 64, 0)
        + Message(0, 0x80, 67, 0) + EndOfTrack(0);
    CMusicSequence sequence = Load(Header(0, 1, 96) + Track(events));
    CMusicPlayer player;
    ASSERT_TRUE(player.SetSequence(&sequence));
    ASSERT_TRUE(player.SetTime(0.0));
    ASSERT_TRUE(player.Preroll());
    ASSERT_TRUE(player.StartOffline());
    EXPECT_TRUE(player.IsPlaying());
    std::vector<float> out(2 * 44100);
    for (size_t f = 0; f < 44100; f += 1024)
        player.Render(out.data() + 2 * f, uint32_t(std::min<size_t>(1024, 44100 - f)));
    EXPECT_GT(Peak(out, 2 * 22050, out.size()), 0.05f); // sounding half a second in

    double beats = -1;
    ASSERT_TRUE(player.GetTime(beats));
    EXPECT_NEAR(beats, 2.0, 1e-3);
    ASSERT_TRUE(player.Stop());
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(player.GetTime(beats));
    EXPECT_NEAR(beats, 2.0, 1e-3);

    // The released chord fades out over a short stretch and then the output is silent.
    std::vector<float> tail(2 * 8192);
    for (size_t f = 0; f < 8192; f += 1024)
        player.Render(tail.data() + 2 * f, 1024);
    EXPECT_GT(Peak(tail, 0, 256), 0.01f);
    EXPECT_EQ(Peak(tail, 2 * 2048, tail.size()), 0.0f);

    // Resuming from the saved beat.
    ASSERT_TRUE(player.SetTime(beats));
    ASSERT_TRUE(player.Preroll());
    ASSERT_TRUE(player.StartOffline());
    ASSERT_TRUE(player.GetTime(beats));
    EXPECT_NEAR(beats, 2.0, 1e-3);
}

// The volume scales the player's output, from its first buffer on; a new player starts at full volume
// even on the synthesizer of the last one.
// The music as FluidSynth plays it with the whole SoundFont read in and every channel reset to its
// first instrument: what the player must still sound like with instruments read on demand.
class WholeSoundFontSink : public CMusicSink
{
public:
    explicit WholeSoundFontSink(fluid_synth_t* synth)
        : mSynth(synth)
    {
    }
    void SendMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        const int channel = status & 0x0F;
        switch (status & 0xF0)
        {
        case 0x80:
            fluid_synth_noteoff(mSynth, channel, data1);
            break;
        case 0x90:
            fluid_synth_noteon(mSynth, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(mSynth, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(mSynth, channel, data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(mSynth, channel, data1 | (data2 << 7));
            break;
        }
    }
    void RenderFrames(uint32_t frames) override
    {
        fluid_synth_write_float(
            mSynth, int(frames), mOut, int(2 * mWritten), 2, mOut, int(2 * mWritten + 1), 2);
        mWritten += frames;
    }
    fluid_synth_t* mSynth;
    float* mOut = nullptr;
    uint32_t mWritten = 0;
};

TEST(MusicPlayer, InstrumentsReadOnDemandSoundAsTheWholeSoundFontDoes)
{
    const std::string font = MusicPlayer_FindSoundFont();
    if (font.empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    if (MusicPlayer_LoadsOnDemand(font))
        GTEST_SKIP() << font
                     << " is read on demand, which FluidSynth renders differently at the samples' edges";
    // A chosen instrument, a channel played on its reset instrument, the drums, an instrument
    // changed mid-piece, a controller and a bend.
    const std::string chosen = Message(0, 0xC0, 11) + Message(0, 0x90, 60, 100) + Message(96, 0x80, 60, 0)
        + Message(0, 0x90, 67, 90) + Message(96, 0x80, 67, 0) + EndOfTrack(0);
    const std::string reset = Message(48, 0x91, 48, 100) + Message(0, 0xB1, 7, 80)
        + Message(96, 0xE1, 0, 0x50) + Message(48, 0x81, 48, 0) + EndOfTrack(0);
    const std::string drums = Message(0, 0x99, 36, 120) + Message(48, 0x89, 36, 0) + Message(0, 0x99, 38, 110)
        + Message(48, 0x89, 38, 0) + Message(0, 0x99, 42, 100) + Message(48, 0x89, 42, 0) + EndOfTrack(0);
    const std::string changed = Message(0, 0xC2, 4) + Message(0, 0x92, 64, 100) + Message(72, 0x82, 64, 0)
        + Message(0, 0xC2, 73) + Message(0, 0x92, 72, 100) + Message(96, 0x82, 72, 0) + EndOfTrack(0);
    CMusicSequence sequence
        = Load(Header(1, 4, 96) + Track(chosen) + Track(reset) + Track(drums) + Track(changed));
    const size_t frames = 44100;

    // A fresh synthesizer: one kept from an earlier player carries its effects' state.
    MusicPlayer_ReleaseSynthesizers();
    CMusicPlayer player;
    ASSERT_TRUE(player.SetSequence(&sequence));
    ASSERT_TRUE(player.SetTime(0.0));
    ASSERT_TRUE(player.StartOffline());
    std::vector<float> played(2 * frames);
    for (size_t f = 0; f < frames; f += 1024)
        player.Render(played.data() + 2 * f, uint32_t(std::min<size_t>(1024, frames - f)));

    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid_settings_setnum(settings, "synth.gain", double(CMusicPlayer::kMusicGain));
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    ASSERT_NE(fluid_synth_sfload(synth, font.c_str(), 1), FLUID_FAILED);
    fluid_synth_system_reset(synth);
    CMusicSequencer sequencer(sequence, 44100);
    WholeSoundFontSink sink(synth);
    sequencer.Locate(0.0, sink);
    std::vector<float> whole(2 * frames);
    for (size_t f = 0; f < frames; f += 1024)
    {
        sink.mOut = whole.data() + 2 * f;
        sink.mWritten = 0;
        sequencer.Render(uint32_t(std::min<size_t>(1024, frames - f)), sink);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    EXPECT_GT(Peak(whole, 0, whole.size()), 0.05f);
    EXPECT_GT(Peak(played, 0, played.size()), 0.05f);
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += std::memcmp(&whole[i], &played[i], sizeof(float)) != 0;
    EXPECT_EQ(differing, 0u) << "of " << whole.size() << " samples";
}

TEST(MusicPlayerSoundFont, CompressedAndLargeSoundFontsAreReadOnDemand)
{
    char folder[] = "/tmp/orbvault-soundfonts-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // The start of a SoundFont of the given major version: RIFF sfbk, LIST INFO, ifil.
    auto start = [](int major)
    {
        const char bytes[] = { 'R', 'I', 'F', 'F', 16, 0, 0, 0, 's', 'f', 'b', 'k', 'L', 'I', 'S', 'T', 16, 0,
            0, 0, 'I', 'N', 'F', 'O', 'i', 'f', 'i', 'l', 4, 0, 0, 0, char(major), 0, 1, 0 };
        return std::string(bytes, sizeof bytes);
    };
    struct Case
    {
        const char* name; // the name says nothing: a version 3 file may be called .sf2 and so on
        int major;
        long size;
        bool onDemand;
    };
    const Case cases[] = {
        { "small.sf2", 2, 6L << 20, false },
        { "sixteen.sf2", 2, 16L << 20, false },
        { "large.sf2", 2, 148L << 20, true },
        { "compressed.sf2", 3, 1L << 20, true },
        { "plain.sf3", 2, 1L << 20, false },
        { "short.sf2", 3, 20, false },
    };
    for (const Case& c : cases)
    {
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << start(c.major);
        ASSERT_EQ(truncate(path.c_str(), c.size), 0); // sparse: no disk is spent
        EXPECT_EQ(MusicPlayer_LoadsOnDemand(path), c.onDemand) << c.name;
        unlink(path.c_str());
    }
    EXPECT_FALSE(MusicPlayer_LoadsOnDemand(dir + "/missing.sf2"));
    rmdir(folder);
}

TEST(MusicPlayer, VolumeScalesTheRenderedOutput)
{
    if (MusicPlayer_FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    const std::string events
        = Message(0, 0xC0, 0) + Message(0, 0x90, 60, 110) + Message(96 * 16, 0x80, 60, 0) + EndOfTrack(0);
    CMusicSequence sequence = Load(Header(0, 1, 96) + Track(events));
    // Each on a synthesizer of its own unless told otherwise: a used one keeps a little of what it played.
    auto render = [&](float volume, bool setVolume, bool fresh = true)
    {
        if (fresh)
            MusicPlayer_ReleaseSynthesizers();
        CMusicPlayer player;
        if (setVolume)
            player.SetVolume(volume);
        EXPECT_TRUE(player.SetSequence(&sequence));
        EXPECT_TRUE(player.Preroll());
        EXPECT_TRUE(player.StartOffline());
        std::vector<float> out(2 * 22050);
        for (size_t f = 0; f < 22050; f += 1024)
            player.Render(out.data() + 2 * f, uint32_t(std::min<size_t>(1024, 22050 - f)));
        return Peak(out, 0, out.size());
    };
    const float full = render(1, true);
    ASSERT_GT(full, 0.05f);
    EXPECT_NEAR(render(0.5f, true) / full, 0.5f, 0.01f);
    EXPECT_EQ(render(0, true), 0.0f);
    EXPECT_NEAR(render(0, false, false) / full, 1.0f, 0.1f);
}

TEST(MusicPlayer, FailsCleanlyWithoutASequence)
{
    CMusicPlayer player;
    EXPECT_FALSE(player.Preroll());
    EXPECT_FALSE(player.StartOffline());
    EXPECT_FALSE(player.SetTime(-1.0));
    EXPECT_FALSE(player.SetTime(NAN));
    EXPECT_TRUE(player.Stop());
    std::vector<float> out(2048, 1.0f);
    player.Render(out.data(), 1024);
    EXPECT_EQ(Peak(out, 0, out.size()), 0.0f);
}

// SoundFont discovery: FluidSynth's configured default first, then Debian's names in both formats;
// every candidate is tried until one loads, quietly.
TEST(MusicPlayerSoundFont, CandidatesStartWithFluidSynthsDefaultThenDebiansNames)
{
    const std::vector<std::string> candidates = MusicPlayer_SoundFontCandidates();
    ASSERT_FALSE(candidates.empty());
    fluid_settings_t* settings = new_fluid_settings();
    char* configured = nullptr;
    ASSERT_EQ(fluid_settings_dupstr(settings, "synth.default-soundfont", &configured), FLUID_OK);
    EXPECT_EQ(candidates.front(), configured);
    fluid_free(configured);
    delete_fluid_settings(settings);
    for (const char* expected :
        { "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
            "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3" })
        EXPECT_EQ(std::count(candidates.begin(), candidates.end(), expected), 1) << expected;
}

TEST(MusicPlayerSoundFont, DamagedAndMissingCandidatesArePassedOverQuietly)
{
    const std::string real = MusicPlayer_FindSoundFont();
    if (real.empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    char pattern[] = "/tmp/orbvault-soundfont-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // One that FluidSynth's own loader refuses and hands on to libinstpatch, one of noise.
    const std::string riff = dir + "/damaged.sf3";
    const std::string noise = dir + "/noise.sf2";
    std::ofstream(riff, std::ios::binary) << std::string("RIFF\x10\0\0\0sfbkLISTjunkjunk", 24);
    {
        std::ofstream out(noise, std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            out.put(char((i * 7919) >> 3));
    }
    struct Case
    {
        std::vector<std::string> candidates;
        std::string expected;
    };
    const Case cases[] = {
        { { dir + "/missing.sf2", riff, noise, real }, real },
        { { noise, real, riff }, real },
        { { riff, noise, dir + "/missing.sf3" }, "" },
        { { dir }, "" },
        { {}, "" },
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        const std::string loaded = MusicPlayer_FirstLoadableSoundFont(c.candidates);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.expected);
        EXPECT_EQ(said, "") << "loading printed to stderr";
    }
    std::remove(riff.c_str());
    std::remove(noise.c_str());
    rmdir(dir.c_str());
}
