/*
 * Parses a Standard MIDI File held in memory into tracks of channel messages and tempo changes.
 * Load walks the chunks with a bounds-checked Reader and hands each track chunk to ReadTrack as a
 * Reader of its own, so a damaged track cannot read into the next chunk. The result is built in
 * local variables and moved into the object once the whole file has been accepted, so a refused
 * file leaves the sequence empty. Afterwards SetTrackLoop changes nothing but the loop setting of
 * a track.
 */
#include "MusicSequence.h"

#include <cstring>

namespace
{

// Reads bytes of a bounded range; every read checks the end first.
class Reader
{
public:
    Reader(const unsigned char* begin, const unsigned char* end)
        : mPos(begin)
        , mEnd(end)
    {
    }
    size_t Left() const { return size_t(mEnd - mPos); }
    const unsigned char* Pos() const { return mPos; }
    bool Byte(uint8_t& value)
    {
        if (mPos == mEnd)
            return false;
        value = *mPos++;
        return true;
    }
    bool Skip(uint64_t count)
    {
        // Compared with what is left before moving, because mPos plus a large count could pass the
        // end of the range.
        if (count > Left())
            return false;
        mPos += count;
        return true;
    }
    bool U16(uint32_t& value)
    {
        if (Left() < 2)
            return false;
        value = (uint32_t(mPos[0]) << 8) | mPos[1];
        mPos += 2;
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        value = (uint32_t(mPos[0]) << 24) | (uint32_t(mPos[1]) << 16) | (uint32_t(mPos[2]) << 8) | mPos[3];
        mPos += 4;
        return true;
    }
    // A variable-length quantity of at most four bytes (28 bits).
    bool Variable(uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            uint8_t byte;
            if (!Byte(byte))
                return false;
            // Seven bits a byte, highest first, the top bit telling that more follow: 0x81 0x48
            // gives (1 << 7) | 0x48 = 200.
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

private:
    const unsigned char* mPos;
    const unsigned char* mEnd;
};

// Takes the Reader by value, so the caller's position does not move. It succeeds at an
// end-of-track event and nowhere else; a body that runs out first makes a read fail, and Load then
// refuses the file.
bool ReadTrack(Reader in, MusicTrack& track)
{
    uint64_t tick = 0;
    uint8_t running = 0;
    while (true)
    {
        uint32_t delta;
        if (!in.Variable(delta))
            return false;
        // The deltas add up in 64 bits, so a sum beyond the 32-bit ticks of the events is noticed
        // instead of wrapping.
        tick += delta;
        if (tick > 0xFFFFFFFFu)
            return false;
        uint8_t status;
        if (!in.Byte(status))
            return false;
        if (status == 0xFF)
        {
            uint8_t type;
            uint32_t length;
            if (!in.Byte(type) || !in.Variable(length) || length > in.Left())
                return false;
            const unsigned char* body = in.Pos();
            if (type == 0x2F)
            {
                track.end_tick = uint32_t(tick);
                return true;
            }
            if (type == 0x51)
            {
                if (length != 3)
                    return false;
                // Big-endian microseconds per quarter note: 07 A1 20 gives 500000, which is 120
                // beats a minute.
                const uint32_t tempo = (uint32_t(body[0]) << 16) | (uint32_t(body[1]) << 8) | body[2];
                if (tempo == 0)
                    return false;
                track.tempos.push_back(MusicTempoEvent { uint32_t(tick), tempo });
            }
            in.Skip(length);
            continue;
        }
        if (status == 0xF0 || status == 0xF7)
        {
            uint32_t length;
            if (!in.Variable(length) || !in.Skip(length))
                return false;
            continue;
        }
        if (status > 0xF0)
            return false; // system common and real-time messages have no place in a file
        uint8_t data1;
        if (status < 0x80)
        {
            if (running == 0)
                return false;
            // Running status: a byte below 0x80 in the status place is already the first data
            // byte, and the last channel status applies again. So 90 3C 40 00 3E 40 holds two
            // note-ons, the 00 being the delta time of the second.
            data1 = status;
            status = running;
        }
        else
        {
            running = status;
            if (!in.Byte(data1))
                return false;
        }
        uint8_t data2 = 0;
        const uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte; their data2 stays 0.
        if (kind != 0xC0 && kind != 0xD0 && !in.Byte(data2))
            return false;
        if ((data1 | data2) & 0x80)
            return false;
        if (kind == 0x90 && data2 == 0)
            status = uint8_t(0x80 | (status & 0x0F));
        track.events.push_back(MusicEvent { uint32_t(tick), status, data1, data2 });
    }
}

} // namespace

bool CMusicSequence::Load(const std::string& bytes)
{
    mTracks.clear();
    mTicksPerQuarter = 0;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    Reader in(data, data + bytes.size());

    uint32_t headerLength, format, trackCount, division;
    if (in.Left() < 8 || std::memcmp(in.Pos(), "MThd", 4) != 0)
        return false;
    in.Skip(4);
    if (!in.U32(headerLength) || headerLength < 6 || headerLength > in.Left())
        return false;
    // The three fields come from a Reader over the header alone while the main one moves on by the
    // stated length, so a longer header is accepted and its extra bytes are passed over.
    Reader header(in.Pos(), in.Pos() + headerLength);
    in.Skip(headerLength);
    header.U16(format);
    header.U16(trackCount);
    header.U16(division);
    // Formats 0 and 1 in metrical time only.
    if (format > 1 || trackCount == 0 || (format == 0 && trackCount != 1) || (division & 0x8000)
        || division == 0)
        return false;

    std::vector<MusicTrack> tracks;
    // Counts track chunks, not chunks of other kinds. Each turn uses up at least eight bytes, so
    // the loop ends even when the file holds fewer tracks than it promises.
    while (tracks.size() < trackCount)
    {
        uint32_t length;
        if (in.Left() < 8)
            return false;
        const bool isTrack = std::memcmp(in.Pos(), "MTrk", 4) == 0;
        in.Skip(4);
        if (!in.U32(length) || length > in.Left())
            return false;
        if (isTrack)
        {
            MusicTrack track;
            track.end_tick = 0;
            track.loop = MusicTrackLoopInfo { 0.0, 1 };
            if (!ReadTrack(Reader(in.Pos(), in.Pos() + length), track))
                return false;
            tracks.push_back(std::move(track));
        }
        in.Skip(length); // chunks of other kinds are skipped
    }
    mTracks = std::move(tracks);
    mTicksPerQuarter = division;
    return true;
}

unsigned CMusicSequence::GetTrackCount() const
{
    return unsigned(mTracks.size());
}

const MusicTrack& CMusicSequence::GetTrack(unsigned track) const
{
    if (track >= mTracks.size())
        throw "{B3C1E5A7-2F94-4D8B-A6E0-7C19D42F5E3B}";
    return mTracks[track];
}

double CMusicSequence::GetTrackLength(unsigned track) const
{
    return double(GetTrack(track).end_tick) / double(mTicksPerQuarter);
}

MusicTrackLoopInfo CMusicSequence::GetTrackLoop(unsigned track) const
{
    return GetTrack(track).loop;
}

void CMusicSequence::SetTrackLoop(unsigned track, const MusicTrackLoopInfo& loop)
{
    if (track >= mTracks.size())
        throw "{E8A2D6F1-4C7B-4390-B5D2-9F6E1A3C7B48}";
    mTracks[track].loop = loop;
}
