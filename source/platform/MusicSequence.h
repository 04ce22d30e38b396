// A Standard MIDI File read into tracks of timed channel messages, a tempo map and per-track loops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One channel message of a track at its tick.
struct MusicEvent
{
    uint32_t tick;
    uint8_t status; // 0x80 to 0xEF; a note-on with velocity 0 is stored as a note-off
    uint8_t data1;
    uint8_t data2; // 0 for one-byte messages
};

// A tempo change at its tick.
struct MusicTempoEvent
{
    uint32_t tick;
    uint32_t microseconds_per_quarter; // never 0
};

// How a track repeats: loop_duration beats of it, number_of_loops passes (0 = forever).
// A loop_duration of 0 or less means the track plays once.
struct MusicTrackLoopInfo
{
    double loop_duration;
    int32_t number_of_loops;
};

// One track of a sequence.
struct MusicTrack
{
    std::vector<MusicEvent> events; // in tick order
    std::vector<MusicTempoEvent> tempos; // in tick order
    uint32_t end_tick; // the tick of the end-of-track event
    MusicTrackLoopInfo loop; // { 0, 1 } after loading
};

// A loaded Standard MIDI File (formats 0 and 1, metrical time).
class CMusicSequence
{
public:
    // Reads a whole Standard MIDI File; false, and the sequence left empty, for anything malformed.
    bool Load(const std::string& bytes);
    // Number of tracks read from the file (0 before a successful load).
    unsigned GetTrackCount() const;
    // Length of a track in beats: its end-of-track tick over the ticks per quarter note.
    double GetTrackLength(unsigned track) const;
    // The loop setting of a track.
    MusicTrackLoopInfo GetTrackLoop(unsigned track) const;
    // Changes the loop setting of a track.
    void SetTrackLoop(unsigned track, const MusicTrackLoopInfo& loop);
    // Ticks per quarter note of the file (0 before a successful load).
    unsigned GetTicksPerQuarter() const { return mTicksPerQuarter; }
    // A track and its events; throws for a track number out of range.
    const MusicTrack& GetTrack(unsigned track) const;

private:
    std::vector<MusicTrack> mTracks;
    unsigned mTicksPerQuarter = 0;
};
