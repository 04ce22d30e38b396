// The Standard MIDI File reader: good files, damaged ones, and real-world files checked against mftext.
#include "MusicSequence.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <map>
#include <sstream>

namespace
{

// Two tracks: a conductor with two tempos, and a melody using running status, a SysEx, text and a
// note-on of velocity 0.
std::string GoodFile()
{
    // Each helper's first number is a delta in ticks from the event before, so the tempos sit at
    // ticks 0 and 192 and the track ends at 384, which is 4 beats of 96.
    const std::string conductor = Tempo(0, 500000) + Tempo(192, 250000) + EndOfTrack(192);
    // The SysEx takes 10 of the ticks before the first note and the delta after it the other 86. A
    // reader that dropped the SysEx's delta with its bytes would put that note at tick 86, not 96.
    // The running status pairs reuse 0x91 from the message before them.
    const std::string melody = Vlq(0) + std::string("\xFF\x03\x04name", 7) + Message(0, 0xC1, 12)
        + Message(0, 0xB1, 7, 100) + Vlq(10) + std::string("\xF0\x03\x7E\x7F\xF7", 5)
        + Message(86, 0x91, 60, 90) + Vlq(48) + std::string("\x40\x50", 2) // running status
        + Vlq(48) + std::string("\x3C\x00", 2) // note-on with velocity 0
        + Message(48, 0xE1, 0, 0x40) + Message(0, 0x81, 64, 0) + EndOfTrack(240);
    return Header(1, 2, 96) + Track(conductor) + Track(melody);
}

struct Damaged
{
    const char* name;
    std::string bytes;
};

// Adds no end of track: the caller must append one, and the "no end of track" case relies on its
// absence.
std::string OneTrack(const std::string& events)
{
    return Header(0, 1, 96) + Track(events);
}

// Note-offs each after the longest delta a file can hold.
std::string ManyDeltas(int count)
{
    // One delta is 268435455 ticks. Sixteen add up to 4294967280, which still fits in 32 bits, so
    // 17 is the smallest count that overflows.
    std::string s;
    for (int i = 0; i < count; ++i)
        s += Message(0x0FFFFFFF, 0x80, 60, 0);
    return s;
}

} // namespace

TEST(MusicSequence, ReadsTracksEventsAndTempos)
{
    CMusicSequence sequence;
    ASSERT_TRUE(sequence.Load(GoodFile()));
    ASSERT_EQ(sequence.GetTrackCount(), 2u);
    EXPECT_EQ(sequence.GetTicksPerQuarter(), 96u);
    EXPECT_EQ(sequence.GetTrackLength(0), 4.0);
    // The length runs to the end-of-track event, not to the last note: the last message is at tick
    // 240 and the end comes 240 later, so 480 / 96 = 5.
    EXPECT_EQ(sequence.GetTrackLength(1), 5.0);

    const MusicTrack& conductor = sequence.GetTrack(0);
    ASSERT_EQ(conductor.tempos.size(), 2u);
    EXPECT_EQ(conductor.tempos[1].tick, 192u);
    EXPECT_EQ(conductor.tempos[1].microseconds_per_quarter, 250000u);
    // Tempos are kept in a list of their own and must not show up among the channel events too.
    EXPECT_TRUE(conductor.events.empty());

    const MusicTrack& melody = sequence.GetTrack(1);
    struct Expected
    {
        uint32_t tick;
        uint8_t status, data1, data2;
    };
    // The name text and the SysEx leave no event, but their deltas count. The note-on with
    // velocity 0 at tick 192 is expected as a real note-off, 0x81.
    const Expected expected[] = {
        { 0, 0xC1, 12, 0 },
        { 0, 0xB1, 7, 100 },
        { 96, 0x91, 60, 90 },
        { 144, 0x91, 64, 80 },
        { 192, 0x81, 60, 0 },
        { 240, 0xE1, 0, 0x40 },
        { 240, 0x81, 64, 0 },
    };
    // Fatal on a mismatch, because the loop below indexes the track's events by the size of the
    // expected list.
    ASSERT_EQ(melody.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(melody.events[i].tick, expected[i].tick);
        EXPECT_EQ(melody.events[i].status, expected[i].status);
        EXPECT_EQ(melody.events[i].data1, expected[i].data1);
        EXPECT_EQ(melody.events[i].data2, expected[i].data2);
    }
    // Before any SetTrackLoop a track is played once. The sequencer tests set number_of_loops to 0
    // for tracks that repeat.
    EXPECT_EQ(melody.loop.loop_duration, 0.0);
    EXPECT_EQ(melody.loop.number_of_loops, 1);
    // With two tracks, 2 is the first index out of range. The type of the exception is left open.
    EXPECT_ANY_THROW(sequence.GetTrackLength(2));
    EXPECT_ANY_THROW(sequence.SetTrackLoop(2, MusicTrackLoopInfo { 1.0, 0 }));
    sequence.SetTrackLoop(1, MusicTrackLoopInfo { 5.0, 0 });
    EXPECT_EQ(sequence.GetTrackLoop(1).loop_duration, 5.0);
    EXPECT_EQ(sequence.GetTrackLoop(1).number_of_loops, 0);
}

TEST(MusicSequence, ToleratesWhatTheFormatAllows)
{
    const std::string track = Track(Message(0, 0x90, 60, 1) + Message(1, 0x80, 60, 0) + EndOfTrack(0));
    // A longer header, a chunk of an unknown kind between tracks, bytes after the last track.
    const std::string header = "MThd" + BE32(8) + BE16(1) + BE16(2) + BE16(480) + "xx";
    CMusicSequence sequence;
    // The two extra header bytes must be skipped by the declared length of 8, or the next chunk
    // would be read two bytes early. The unknown chunk has an odd length, 3, and no padding byte
    // follows it.
    EXPECT_TRUE(sequence.Load(header + track + "XFIR" + BE32(3) + "abc" + track + "trailing"));
    EXPECT_EQ(sequence.GetTrackCount(), 2u);
    EXPECT_EQ(sequence.GetTrackLength(1), 1.0 / 480.0);
}

TEST(MusicSequence, RejectsEveryTruncation)
{
    const std::string good = GoodFile();
    for (size_t length = 0; length < good.size(); ++length)
    {
        CMusicSequence sequence;
        EXPECT_FALSE(sequence.Load(good.substr(0, length))) << "length " << length;
        // Must hold even when the cut falls in the second track, after the first has been read
        // whole.
        EXPECT_EQ(sequence.GetTrackCount(), 0u);
    }
}

TEST(MusicSequence, RejectsMalformedFiles)
{
    const std::string eot = EndOfTrack(0);
    const std::string note = Message(0, 0x90, 60, 100);
    // Byte literals go through a std::string with an explicit length, since a plain literal would
    // end at its first zero byte. The "chunk longer than the file" length also probes 32-bit
    // wraparound: its data starts at offset 22, and 22 + 0xFFFFFFF0 would wrap to 6, inside the
    // file.
    const Damaged cases[] = {
        { "format 2", Header(2, 1, 96) + Track(eot) },
        { "SMPTE time", Header(0, 1, 0xE728) + Track(eot) },
        { "zero ticks per quarter", Header(0, 1, 0) + Track(eot) },
        { "format 0 with two tracks", Header(0, 2, 96) + Track(eot) + Track(eot) },
        { "no tracks", Header(1, 0, 96) },
        { "fewer tracks than declared", Header(1, 3, 96) + Track(eot) + Track(eot) },
        { "short header", "MThd" + BE32(4) + BE16(0) + BE16(1) + Track(eot) },
        { "header tag", "MTHd" + BE32(6) + BE16(0) + BE16(1) + BE16(96) + Track(eot) },
        { "track longer than the file", Header(0, 1, 96) + "MTrk" + BE32(100) + eot },
        { "chunk longer than the file", Header(0, 1, 96) + "XXXX" + BE32(0xFFFFFFF0) + Track(eot) },
        { "five-byte delta",
            OneTrack(std::string("\x81\x81\x81\x81\x01", 5) + std::string("\xFF\x2F\x00", 3)) },
        { "running status with no status", OneTrack(Vlq(0) + std::string("\x3C\x40", 2) + eot) },
        { "status byte as data", OneTrack(Vlq(0) + std::string("\x90\x3C\x90", 3) + eot) },
        { "message cut by the track end", OneTrack(Vlq(0) + std::string("\x90\x3C", 2)) },
        { "meta longer than the track", OneTrack(Vlq(0) + std::string("\xFF\x01\x20text", 7) + eot) },
        { "SysEx longer than the track", OneTrack(Vlq(0) + std::string("\xF0\x40\x7E", 3) + eot) },
        { "no end of track", OneTrack(note) },
        { "tempo of two bytes", OneTrack(Vlq(0) + std::string("\xFF\x51\x02\x07\xA1", 5) + eot) },
        { "tempo of zero", OneTrack(Tempo(0, 0) + eot) },
        { "real-time byte in a track", OneTrack(Vlq(0) + std::string("\xF8", 1) + eot) },
        { "ticks beyond 32 bits", OneTrack(ManyDeltas(17) + eot) },
        { "RIFF wrapper", "RIFF" + LE32(100) + "RMID" + Header(0, 1, 96) + Track(eot) },
        { "empty", "" },
    };
    for (const Damaged& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMusicSequence sequence;
        EXPECT_FALSE(sequence.Load(c.bytes));
        EXPECT_EQ(sequence.GetTrackCount(), 0u);
    }
    // A failed load leaves nothing of an earlier one.
    CMusicSequence sequence;
    ASSERT_TRUE(sequence.Load(GoodFile()));
    // Any refused file would do here. This is the format 2 one, loaded into an object that already
    // holds two tracks.
    EXPECT_FALSE(sequence.Load(cases[0].bytes));
    EXPECT_EQ(sequence.GetTrackCount(), 0u);
}

namespace
{
// What mftext (abcmidi) reports of a file: end-of-track times and message counts per track.
struct TrackSummary
{
    uint32_t end = 0;
    // Note-ons and note-offs are counted together, because the reader turns a note-on of velocity
    // 0 into a note-off and the separate counts could differ.
    unsigned notes = 0, programs = 0, controllers = 0, bends = 0, pressures = 0, tempos = 0;
};

// Gives an empty list when the pipe can't be opened. A missing mftext also yields no tracks, so
// the caller checks for the tool first.
std::vector<TrackSummary> Mftext(const std::string& path)
{
    std::vector<TrackSummary> tracks;
    FILE* pipe = popen(("mftext '" + path + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return tracks;
    char line[512];
    while (fgets(line, sizeof line, pipe))
    {
        std::string s(line);
        if (s.rfind("Track start", 0) == 0)
            tracks.emplace_back();
        // Skips lines ahead of the first track, which also keeps tracks.back() below valid.
        if (tracks.empty() || s.rfind("Time=", 0) != 0)
            continue;
        TrackSummary& t = tracks.back();
        // Drops the five characters of "Time="; stoul then stops at the first character that isn't
        // a digit.
        const uint32_t time = uint32_t(std::stoul(s.substr(5)));
        if (s.find("end of track") != std::string::npos)
            t.end = time;
        else if (s.find("Note on") != std::string::npos || s.find("Note off") != std::string::npos)
            ++t.notes;
        else if (s.find("Program,") != std::string::npos)
            ++t.programs;
        else if (s.find("Parameter,") != std::string::npos)
            ++t.controllers;
        else if (s.find("Pitchbend,") != std::string::npos)
            ++t.bends;
        else if (s.find("Channel pressure,") != std::string::npos)
            ++t.pressures;
        else if (s.find("Tempo,") != std::string::npos)
            ++t.tempos;
    }
    pclose(pipe);
    return tracks;
}
} // namespace

// Music from a Debian package (planetblupi-music-midi), compared with an independent reader.
TEST(MusicSequence, ReadsRealWorldFilesAsMftextDoes)
{
    const char* folder = "/usr/share/planetblupi/music";
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        GTEST_SKIP() << "planetblupi-music-midi not installed";
    // Without mftext the files must still load; just the comparison is left out.
    const bool haveMftext = system("command -v mftext >/dev/null 2>&1") == 0;
    int files = 0;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        // The size is tested first because size() - 4 would wrap around for short names such as
        // "." and make substr throw.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".mid")
            continue;
        SCOPED_TRACE(name);
        const std::string path = std::string(folder) + "/" + name;
        CMusicSequence sequence;
        ASSERT_TRUE(sequence.Load(ReadFile(path)));
        ++files;
        if (!haveMftext)
            continue;
        const std::vector<TrackSummary> reference = Mftext(path);
        ASSERT_EQ(sequence.GetTrackCount(), reference.size());
        for (unsigned t = 0; t < reference.size(); ++t)
        {
            SCOPED_TRACE(t);
            const MusicTrack& track = sequence.GetTrack(t);
            EXPECT_EQ(track.end_tick, reference[t].end);
            // Keyed by the upper four bits of the status, so the channels are merged. Looking up a
            // kind the track lacks gives 0, which is what the summary holds then.
            std::map<uint8_t, unsigned> kinds;
            for (const MusicEvent& e : track.events)
                ++kinds[e.status & 0xF0];
            EXPECT_EQ(kinds[0x80] + kinds[0x90], reference[t].notes);
            EXPECT_EQ(kinds[0xC0], reference[t].programs);
            EXPECT_EQ(kinds[0xB0], reference[t].controllers);
            EXPECT_EQ(kinds[0xE0], reference[t].bends);
            EXPECT_EQ(kinds[0xD0], reference[t].pressures);
            EXPECT_EQ(track.tempos.size(), reference[t].tempos);
        }
    }
    closedir(dir);
    // Keeps the test from passing on a folder without a single .mid file.
    EXPECT_GT(files, 0);
}
