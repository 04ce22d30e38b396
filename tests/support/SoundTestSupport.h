// Small builders shared by the sound tests: WAV and MIDI bytes, sounds, output buffers, files; and
// the wait for what the device thread does.
#pragma once

#include "KestrelMacSound.h"
#include "AudioOutput.h"
#include "support/Wait.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string LE16(uint16_t v)
{
    return std::string { char(v & 0xFF), char(v >> 8) };
}
inline std::string LE32(uint32_t v)
{
    return LE16(uint16_t(v & 0xFFFF)) + LE16(uint16_t(v >> 16));
}
inline std::string BE16(uint16_t v)
{
    return std::string { char(v >> 8), char(v & 0xFF) };
}
inline std::string BE32(uint32_t v)
{
    return BE16(uint16_t(v >> 16)) + BE16(uint16_t(v & 0xFFFF));
}

// A RIFF chunk; odd bodies get their pad byte unless told otherwise.
inline std::string Chunk(const std::string& tag, const std::string& body, bool pad = true)
{
    std::string s = tag + LE32(uint32_t(body.size())) + body;
    if (pad && (body.size() & 1))
        s += '\0';
    return s;
}

inline std::string FormatBody(uint16_t formatTag, uint16_t channels, uint16_t bits)
{
    const uint32_t rate = 44100;
    const uint16_t align = uint16_t(channels * bits / 8);
    return LE16(formatTag) + LE16(channels) + LE32(rate) + LE32(rate * align) + LE16(align) + LE16(bits);
}

inline std::string Riff(const std::string& chunks)
{
    return "RIFF" + LE32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// A 16-bit mono WAV file of these samples.
inline std::string Wav16(const std::vector<int16_t>& samples)
{
    std::string data;
    for (int16_t v : samples)
        data += LE16(uint16_t(v));
    return Riff(Chunk("fmt ", FormatBody(1, 1, 16)) + Chunk("data", data));
}

// A sound holding exactly these float samples, with one reference.
inline CSoundData* MakeSound(const std::vector<float>& samples)
{
    const WAVEFORMATEX format { 1, 1, 44100, 88200, 2, 16 };
    std::vector<int16_t> zeros(samples.size());
    CSoundData* sound = new CSoundData(&format, zeros.data(), unsigned(2 * zeros.size()));
    for (size_t i = 0; i < samples.size(); ++i)
        sound->mSamples[i] = samples[i];
    return sound;
}

// A zero-filled output buffer list of one interleaved buffer.
struct TestOutput
{
    std::vector<float> samples;
    AudioBuffer buffer;
    AudioBufferList list;

    explicit TestOutput(uint32_t frames = 1024, uint32_t channels = 2)
        : samples(size_t(frames) * channels)
        , buffer { channels, uint32_t(frames * channels * 4), nullptr }
        , list { 1, &buffer }
    {
        buffer.data = samples.data();
    }
    void Clear() { std::fill(samples.begin(), samples.end(), 0.0f); }
    float At(uint32_t frame, uint32_t channel = 0) const
    {
        return samples[size_t(frame) * buffer.channels + channel];
    }
};

// MIDI bytes: a variable-length quantity, a track chunk, a header chunk.
inline std::string Vlq(uint32_t v)
{
    std::string s(1, char(v & 0x7F));
    while (v >>= 7)
        s.insert(s.begin(), char(0x80 | (v & 0x7F)));
    return s;
}
inline std::string Track(const std::string& events)
{
    return "MTrk" + BE32(uint32_t(events.size())) + events;
}
inline std::string Header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return "MThd" + BE32(6) + BE16(format) + BE16(tracks) + BE16(division);
}
inline std::string EndOfTrack(uint32_t delta)
{
    return Vlq(delta) + std::string("\xFF\x2F\x00", 3);
}
inline std::string Tempo(uint32_t delta, uint32_t usPerQuarter)
{
    return Vlq(delta) + std::string("\xFF\x51\x03", 3) + char(usPerQuarter >> 16)
        + char((usPerQuarter >> 8) & 0xFF) + char(usPerQuarter & 0xFF);
}
inline std::string Message(uint32_t delta, uint8_t status, uint8_t d1, int d2 = -1)
{
    std::string s = Vlq(delta) + char(status) + char(d1);
    if (d2 >= 0)
        s += char(d2);
    return s;
}

inline std::string TempPath(const std::string& name)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/orbvault-sound-" + std::to_string(getpid()) + "-"
        + name;
}
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), long(bytes.size()));
}
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A Standard MIDI File of loud piano quarter notes at 120 beats a minute, loaded as music; null on failure.
inline CMusicData* LoadQuarterNotes(int beats)
{
    std::string events = Message(0, 0xC0, 0);
    for (int beat = 0; beat < beats; ++beat)
        events
            += Message(0, 0x90, uint8_t(60 + beat % 12), 110) + Message(96, 0x80, uint8_t(60 + beat % 12), 0);
    const std::string path = TempPath("quarters.mid");
    WriteFile(path, Header(0, 1, 96) + Track(events + EndOfTrack(0)));
    CMusicData* music = KestrelSound_LoadMIDFile(path);
    std::remove(path.c_str());
    return music;
}
