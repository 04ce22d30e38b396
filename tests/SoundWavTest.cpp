// The WAV reader: which files it accepts, and the samples it makes of them.
#include "KestrelMacSound.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{

// WAV images are put together in memory from small chunk builders and handed to the loader, which
// answers with a sound or with null. The tests then compare the frame count and the float samples
// with values worked out by hand. One table covers which chunk layouts are accepted, and later
// tests cover truncation, sample scaling, mixing down, loading from disk and building a CSoundData
// straight from a format block. A sound that a loader returns carries one reference, so a test
// drops it with RemoveRef when it is done.
struct WavCase
{
    const char* name;
    std::string bytes;
    bool accepted;
    // A frame is one sample for each channel, so four 16-bit values in stereo are 2 frames.
    // Rejected rows hold 0 here, but it is not compared, since there is no sound to ask.
    uint32_t frames; // when accepted
};

// The cast to uint16_t keeps the two's complement bits: -32768 becomes 0x8000 and is stored as the
// bytes 00 80, low byte first as WAV requires.
std::string Pcm16(std::initializer_list<int16_t> samples)
{
    std::string s;
    for (int16_t v : samples)
        s += LE16(uint16_t(v));
    return s;
}

std::vector<WavCase> Cases()
{
    const std::string fmt16 = FormatBody(1, 1, 16);
    // Six bytes, which is 3 frames as 16-bit mono. Rows that reuse this block with an accepted
    // format therefore expect 3.
    const std::string data3 = Pcm16({ 16384, -32768, 0 });
    // Literals with zero bytes inside are given an explicit length, because the plain std::string
    // constructor would stop at the first zero. The handwritten headers declare more than they
    // hold: "junk" claims 255 bytes and has 2, "data" claims 16 and has 2. The first is harmless
    // because fmt and data were already found, the second loses the samples themselves.
    return {
        { "mono 16-bit", Riff(Chunk("fmt ", fmt16) + Chunk("data", data3)), true, 3 },
        { "mono 8-bit",
            Riff(Chunk("fmt ", FormatBody(1, 1, 8)) + Chunk("data", std::string("\x80\x00\xff", 3))), true,
            3 },
        { "stereo 16-bit counts frames",
            Riff(Chunk("fmt ", FormatBody(1, 2, 16)) + Chunk("data", Pcm16({ 1, 2, 3, 4 }))), true, 2 },
        { "unknown chunks skipped",
            Riff(Chunk("LIST", "abc") + Chunk("fmt ", fmt16) + Chunk("junk", "x") + Chunk("data", data3)),
            true, 3 },
        { "data before fmt", Riff(Chunk("data", data3) + Chunk("fmt ", fmt16)), true, 3 },
        { "fmt longer than 16 bytes",
            Riff(Chunk("fmt ", fmt16 + std::string("\0\0", 2)) + Chunk("data", data3)), true, 3 },
        { "first usable fmt wins",
            Riff(Chunk("fmt ", fmt16) + Chunk("fmt ", FormatBody(3, 1, 32)) + Chunk("data", data3)), true,
            3 },
        { "14-byte fmt is skipped for a later one",
            Riff(Chunk("fmt ", fmt16.substr(0, 14)) + Chunk("fmt ", fmt16) + Chunk("data", data3)), true, 3 },
        { "first data wins", Riff(Chunk("fmt ", fmt16) + Chunk("data", data3) + Chunk("data", Pcm16({ 1 }))),
            true, 3 },
        { "odd data size with its pad byte", Riff(Chunk("fmt ", FormatBody(1, 1, 8)) + Chunk("data", "abc")),
            true, 3 },
        { "chunk running past the end ends the walk",
            Riff(Chunk("fmt ", fmt16) + Chunk("data", data3) + std::string("junk\xff\x00\x00\x00", 8) + "xx"),
            true, 3 },
        { "empty data", Riff(Chunk("fmt ", fmt16) + Chunk("data", "") + Chunk("junk", "x")), true, 0 },
        // The walk needs more than the 8 bytes of a chunk header left.
        { "empty data as the last chunk", Riff(Chunk("fmt ", fmt16) + Chunk("data", "")), false, 0 },
        { "odd data size without the pad byte",
            Riff(Chunk("fmt ", FormatBody(1, 1, 8)) + Chunk("data", "abc", false)), false, 0 },
        { "only a 14-byte fmt", Riff(Chunk("fmt ", fmt16.substr(0, 14)) + Chunk("data", data3)), false, 0 },
        { "no fmt", Riff(Chunk("data", data3)), false, 0 },
        { "no data", Riff(Chunk("fmt ", fmt16)), false, 0 },
        { "data past the end", Riff(Chunk("fmt ", fmt16)) + std::string("data\x10\x00\x00\x00", 8) + "ab",
            false, 0 },
        { "RIFF tag reversed", "FFIR" + Riff(Chunk("fmt ", fmt16) + Chunk("data", data3)).substr(4), false,
            0 },
        { "WAVE tag reversed", Riff(Chunk("fmt ", fmt16) + Chunk("data", data3)).replace(8, 4, "EVAW"), false,
            0 },
        { "fmt tag upper case", Riff(Chunk("FMT ", fmt16) + Chunk("data", data3)), false, 0 },
        { "not PCM", Riff(Chunk("fmt ", FormatBody(3, 1, 16)) + Chunk("data", data3)), false, 0 },
        { "24-bit", Riff(Chunk("fmt ", FormatBody(1, 1, 24)) + Chunk("data", data3)), false, 0 },
        { "no channels", Riff(Chunk("fmt ", FormatBody(1, 0, 16)) + Chunk("data", data3)), false, 0 },
        { "header only", Riff(""), false, 0 },
        { "empty", "", false, 0 },
    };
}

} // namespace

TEST(WavReader, AcceptsAndRejectsAsTheFormatSays)
{
    for (const WavCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        // The length goes in separately because the bytes contain zeros. The last row passes a
        // length of 0.
        CSoundData* sound = KestrelSound_LoadWAVData(c.bytes.data(), unsigned(c.bytes.size()));
        EXPECT_EQ(sound != nullptr, c.accepted);
        if (sound != nullptr)
        {
            EXPECT_EQ(sound->mFrameCount, c.frames);
            // The caller owns the single reference, so the RemoveRef below is the one release that
            // is due.
            EXPECT_EQ(sound->mRefCount, 1);
            sound->RemoveRef();
        }
    }
    // A null pointer is refused even when the length claims 100 bytes.
    EXPECT_EQ(KestrelSound_LoadWAVData(nullptr, 100), nullptr);
}

TEST(WavReader, EveryTruncationOfAGoodFileIsRejected)
{
    // Two chunks and a pad byte: cutting anywhere loses the data chunk or runs it past the end.
    const std::string good = Riff(
        Chunk("LIST", "abc") + Chunk("fmt ", FormatBody(1, 1, 16)) + Chunk("data", Pcm16({ 1, 2, 3 })));
    // The uncut file must load first. Otherwise a reader that refused everything would pass the
    // loop below.
    CSoundData* whole = KestrelSound_LoadWAVData(good.data(), unsigned(good.size()));
    ASSERT_NE(whole, nullptr);
    whole->RemoveRef();
    // The file has 62 bytes: 12 of RIFF header, 12 for LIST with its pad byte, 24 for fmt and 14
    // for data. The longest cut, 61 bytes, leaves the data chunk declaring 6 bytes with 5 present.
    for (size_t length = 0; length < good.size(); ++length)
    {
        // A copy of exactly that length, so that reading past it is caught by the sanitizers.
        std::vector<char> cut(good.begin(), good.begin() + long(length));
        EXPECT_EQ(KestrelSound_LoadWAVData(cut.data(), unsigned(length)), nullptr) << "length " << length;
    }
}

// 16-bit samples are signed and divided by 32768. 8-bit samples are unsigned with silence at 128,
// so they are shifted by 128 and then divided by 128.
TEST(WavReader, ConvertsSamples)
{
    const std::string w16
        = Riff(Chunk("fmt ", FormatBody(1, 1, 16)) + Chunk("data", Pcm16({ 16384, -32768, 0, 32767 })));
    CSoundData* s16 = KestrelSound_LoadWAVData(w16.data(), unsigned(w16.size()));
    ASSERT_NE(s16, nullptr);
    ASSERT_EQ(s16->mFrameCount, 4u);
    // Exact comparison is right here: dividing a 16-bit integer by a power of two loses nothing in
    // a float.
    EXPECT_EQ(s16->mSamples[0], 0.5f);
    EXPECT_EQ(s16->mSamples[1], -1.0f);
    EXPECT_EQ(s16->mSamples[2], 0.0f);
    EXPECT_EQ(s16->mSamples[3], 32767.0f / 32768.0f);
    s16->RemoveRef();

    const std::string w8
        = Riff(Chunk("fmt ", FormatBody(1, 1, 8)) + Chunk("data", std::string("\x80\x00\xff", 3)));
    CSoundData* s8 = KestrelSound_LoadWAVData(w8.data(), unsigned(w8.size()));
    ASSERT_NE(s8, nullptr);
    EXPECT_EQ(s8->mSamples[0], 0.0f);
    EXPECT_EQ(s8->mSamples[1], -1.0f);
    // 0xff is 255, and (255 - 128) / 128 = 0.9921875, so the largest 8-bit value stays just below
    // 1.
    EXPECT_EQ(s8->mSamples[2], 0.9921875f);
    s8->RemoveRef();
}

TEST(WavReader, MixesChannelsDownToTheirMean)
{
    // Stereo frames (L, R): the mean of each frame, so the effect keeps its length.
    const std::string w = Riff(Chunk("fmt ", FormatBody(1, 2, 16))
        + Chunk("data", Pcm16({ 16384, 0, -32768, -32768, 8192, -8192 }) + std::string("\x01", 1)));
    CSoundData* s = KestrelSound_LoadWAVData(w.data(), unsigned(w.size()));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mFrameCount, 3u); // the odd trailing byte is not a frame
    // The first frame is (16384, 0), that is (0.5 + 0) / 2 = 0.25. In the third, 8192 and -8192
    // cancel to 0.
    EXPECT_EQ(s->mSamples[0], 0.25f);
    EXPECT_EQ(s->mSamples[1], -1.0f);
    EXPECT_EQ(s->mSamples[2], 0.0f);
    s->RemoveRef();

    // Three channels of one byte each make one frame. Less the offset of 128 they are 127, 0 and
    // -127, whose mean is 0.
    const std::string w8
        = Riff(Chunk("fmt ", FormatBody(1, 3, 8)) + Chunk("data", std::string("\xff\x80\x01", 3)));
    CSoundData* s8 = KestrelSound_LoadWAVData(w8.data(), unsigned(w8.size()));
    ASSERT_NE(s8, nullptr);
    ASSERT_EQ(s8->mFrameCount, 1u);
    // Compared with a tolerance, unlike the stereo values, because a division by 3 is in general
    // not exact in binary.
    EXPECT_FLOAT_EQ(s8->mSamples[0], (127.0f + 0.0f - 127.0f) / 3.0f / 128.0f);
    s8->RemoveRef();
}

TEST(WavReader, ReadsFilesAndMissingOnes)
{
    EXPECT_EQ(KestrelSound_LoadWAVFile("/nonexistent/sound.wav"), nullptr);
    const std::string path = TempPath("reader.wav");
    const std::string w = Riff(Chunk("fmt ", FormatBody(1, 1, 16)) + Chunk("data", Pcm16({ 100, 200 })));
    WriteFile(path, w);
    CSoundData* s = KestrelSound_LoadWAVFile(path);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mFrameCount, 2u);
    s->RemoveRef();
    std::remove(path.c_str());
}

// Recordings from a Debian package (alsa-utils): 16-bit mono PCM, sizes and first samples checked
// against the file's own header.
TEST(WavReader, ReadsRealWorldFiles)
{
    const char* folder = "/usr/share/sounds/alsa";
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        GTEST_SKIP() << "alsa-utils sounds not installed";
    int files = 0;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        // The length is tested first, since size() - 4 would wrap round for a shorter name. This
        // also passes over the "." and ".." entries.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".wav")
            continue;
        SCOPED_TRACE(name);
        std::string bytes = ReadFile(std::string(folder) + "/" + name);
        CSoundData* s = KestrelSound_LoadWAVFile(std::string(folder) + "/" + name);
        ASSERT_NE(s, nullptr);
        // Find the data chunk independently and compare sizes and a few samples.
        const size_t data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        // The size is the four bytes after the tag, lowest first. Each goes through uint8_t
        // because a plain char of 0x80 or more may be negative and would spread its sign over the
        // higher bits.
        const uint32_t size = uint32_t(uint8_t(bytes[data + 4])) | uint32_t(uint8_t(bytes[data + 5])) << 8
            | uint32_t(uint8_t(bytes[data + 6])) << 16 | uint32_t(uint8_t(bytes[data + 7])) << 24;
        // Two bytes a frame, which holds only for 16-bit mono files.
        EXPECT_EQ(s->mFrameCount, size / 2);
        for (uint32_t i : { 0u, s->mFrameCount / 2, s->mFrameCount - 1 })
        {
            // The samples start 8 bytes after the tag's first letter: 4 for the tag and 4 for the
            // size.
            const size_t at = data + 8 + 2 * size_t(i);
            const int16_t v = int16_t(uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)));
            EXPECT_EQ(s->mSamples[i], float(v) / 32768.0f);
        }
        s->RemoveRef();
        ++files;
    }
    closedir(dir);
    // A folder that exists but holds no .wav file fails here, so the test cannot pass without
    // comparing anything.
    EXPECT_GT(files, 0);
}

TEST(SoundData, ConvertsFromAFormatBlock)
{
    const WAVEFORMATEX format { 1, 1, 44100, 88200, 2, 16 };
    const int16_t samples[] = { -16384, 32767 };
    // The last argument counts bytes, not samples: 3 bytes hold one whole 16-bit sample, so the
    // 32767 never gets in. The object is a local, so it is not released through RemoveRef.
    CSoundData sound(&format, samples, 3); // the half sample at the end is dropped
    EXPECT_EQ(sound.mFrameCount, 1u);
    EXPECT_EQ(sound.mSamples[0], -0.5f);
    const WAVEFORMATEX bad { 1, 1, 44100, 88200, 2, 12 };
    // The constructor has no null to return, so an unsupported depth such as 12 bits is reported
    // by throwing, where the loader answers null for 24 bits.
    EXPECT_ANY_THROW(CSoundData(&bad, samples, 4));
}
