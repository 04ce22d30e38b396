// Build-time helper: makes every track of a Standard MIDI File end on the same
// tick, the end of the bar after the last note of the piece. abc2midi ends each
// track a few ticks after its last note and the tracks differ by a tick or so;
// the player loops all tracks with the period of the longest one, so any
// difference would be heard as a stumble at the loop point.
//
// Usage: midi_align INPUT.mid OUTPUT.mid

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// One parsed track, held as raw bytes with a delta before each event, so main can append a new
// ending and write it out without parsing it again.
struct Track
{
    std::vector<uint8_t> events; // events without the end-of-track meta event
    uint64_t last_tick = 0; // tick of the last event kept
};

// Reads seven bits per byte, high group first, until a byte with its top bit clear: 81 48 gives 1
// * 128 + 72 = 200. It advances i past what it reads and returns false if the data runs out or a
// fourth byte still asks for more.
bool ReadVarLen(const std::vector<uint8_t>& d, size_t& i, size_t end, uint32_t& out)
{
    out = 0;
    for (int n = 0; n < 4; ++n)
    {
        if (i >= end)
            return false;
        uint8_t b = d[i++];
        out = (out << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Groups come off the low end first, so they are buffered and pushed in reverse: 200 gives 48,
// then 81, and is written as 81 48. Zero still writes one byte, and five bytes are enough for 32
// bits.
void WriteVarLen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7)
        buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n)
        out.push_back(buf[--n]);
}

// Does no bounds check: the caller must make sure that four bytes exist from i.
uint32_t Be32(const std::vector<uint8_t>& d, size_t i)
{
    return (uint32_t(d[i]) << 24) | (uint32_t(d[i + 1]) << 16) | (uint32_t(d[i + 2]) << 8) | d[i + 3];
}

int Fail(const char* why)
{
    std::fprintf(stderr, "midi_align: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: midi_align INPUT.mid OUTPUT.mid");
    std::ifstream in(argv[1], std::ios::binary);
    // A file that cannot be opened leaves this empty, so the size check below rejects it.
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 14 || std::string(d.begin(), d.begin() + 4) != "MThd")
        return Fail("not a MIDI file");
    const uint32_t header_len = Be32(d, 4);
    const unsigned division = (d[12] << 8) | d[13];
    if (division & 0x8000)
        return Fail("SMPTE time division is not supported");

    // 4/4 holds unless a time signature is found; the first one in file order sets the bar length
    // for the whole piece.
    unsigned beats_per_bar = 4, beat_unit = 4;
    bool have_meter = false;
    std::vector<Track> tracks;
    size_t p = 8 + header_len;
    while (p + 8 <= d.size())
    {
        const uint32_t len = Be32(d, p + 4);
        const size_t start = p + 8, end = start + len;
        if (end > d.size())
            return Fail("truncated track");
        // Other chunk types are stepped over and do not reach the output.
        if (std::string(d.begin() + p, d.begin() + p + 4) != "MTrk")
        {
            p = end;
            continue;
        }
        Track t;
        uint64_t tick = 0, pending = 0; // delta carried over dropped events
        uint8_t status = 0;
        size_t i = start;
        while (i < end)
        {
            uint32_t delta;
            if (!ReadVarLen(d, i, end, delta))
                return Fail("bad delta time");
            tick += delta;
            // Marks the event's first byte after its delta, so the copy below keeps its bytes
            // exactly, including an omitted status byte.
            const size_t ev = i;
            if (i >= end)
                return Fail("truncated event");
            uint8_t b = d[i];
            bool eot = false;
            if (b == 0xFF)
            {
                if (i + 2 > end)
                    return Fail("truncated meta event");
                const uint8_t type = d[i + 1];
                i += 2;
                uint32_t n;
                if (!ReadVarLen(d, i, end, n) || i + n > end)
                    return Fail("bad meta event");
                if (type == 0x58 && n >= 2 && !have_meter)
                {
                    beats_per_bar = d[i];
                    // The denominator is stored as a power of two: 6/8 arrives as 6 and 3, and 1
                    // << 3 is 8.
                    beat_unit = 1u << d[i + 1];
                    have_meter = true;
                }
                eot = type == 0x2F;
                i += n;
            }
            else if (b == 0xF0 || b == 0xF7)
            {
                ++i;
                uint32_t n;
                if (!ReadVarLen(d, i, end, n) || i + n > end)
                    return Fail("bad sysex event");
                i += n;
            }
            else
            {
                // A byte below 0x80 is already the first data byte under running status, so i must
                // not move past it.
                if (b & 0x80)
                {
                    status = b;
                    ++i;
                }
                else if (!status)
                {
                    return Fail("running status without a status byte");
                }
                const uint8_t kind = status & 0xF0;
                // Program change and channel pressure carry one data byte.
                i += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                if (i > end)
                    return Fail("truncated channel event");
            }
            // Leaving before the store drops the old end marker and its delta, so last_tick stays
            // at the last kept event.
            if (eot)
                break;
            // Keep the event; running status stays valid because events keep their order.
            WriteVarLen(t.events, static_cast<uint32_t>(delta + pending));
            pending = 0;
            t.events.insert(t.events.end(), d.begin() + ev, d.begin() + i);
            t.last_tick = tick;
        }
        tracks.push_back(std::move(t));
        p = end;
    }
    if (tracks.empty())
        return Fail("no tracks");

    // Division is ticks per quarter note, so at 480 a 6/8 bar is 480 * 4 * 6 / 8 = 1440 ticks.
    const uint64_t bar = uint64_t(division) * 4 * beats_per_bar / beat_unit;
    uint64_t last = 0;
    for (const Track& t : tracks)
        last = std::max(last, t.last_tick);
    // Rounds up to a bar line: with 1440-tick bars, 3000 becomes 4320, while 2880 is already on a
    // line and stays.
    const uint64_t end_tick = (last + bar - 1) / bar * bar;

    std::vector<uint8_t> out(d.begin(), d.begin() + 8 + header_len);
    out[10] = static_cast<uint8_t>(tracks.size() >> 8);
    out[11] = static_cast<uint8_t>(tracks.size());
    for (Track& t : tracks)
    {
        // Cannot go negative, since end_tick is at least the largest last_tick.
        WriteVarLen(t.events, static_cast<uint32_t>(end_tick - t.last_tick));
        t.events.insert(t.events.end(), { 0xFF, 0x2F, 0x00 });
        out.insert(out.end(), { 'M', 'T', 'r', 'k' });
        // Taken after the end marker is appended, because the chunk length must include it.
        const uint32_t n = static_cast<uint32_t>(t.events.size());
        out.insert(out.end(), { uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n) });
        out.insert(out.end(), t.events.begin(), t.events.end());
    }
    std::ofstream o(argv[2], std::ios::binary);
    o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return o ? 0 : Fail("cannot write the output");
}
