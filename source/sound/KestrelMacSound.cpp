/*
 * Mixes sound effects and plays music for the game. The KestrelSound functions at the end drive
 * two engines: CSoundEngine keeps a list of playing effects that the audio callback mixes buffer
 * by buffer against a running frame clock, and CMusicEngine owns a CMusicPlayer, which has an
 * output stream of its own or, failing that, is rendered by the mixer. Initialize creates both
 * engines and Start makes them sound; Stop and Terminate undo this, and both pairs are counted.
 * The effects' state is shared with the audio thread under gSoundEngineLock.
 */
#include "KestrelMacSound.h"

#include "MusicPlayer.h"
#include "MusicSequence.h"
#include "string/format.h"
#include "string/util.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <wx/stdpaths.h>

// Both engines exist from the first KestrelSound_Initialize to the last KestrelSound_Terminate and
// are null outside that time, which is why the interface functions test the pointers before using
// them.
CSoundEngine* gSoundEngineInternal = nullptr;
CMusicEngine* gMusicEngineInternal = nullptr;
// Lock order, everywhere: an audio device's own lock (SDL holds it around every callback) before
// gSoundEngineLock. The callback takes gSoundEngineLock inside the device's lock, so the main thread never
// calls into AudioOutput (open, start, stop, remove a callback, release), which takes the device's lock,
// while it holds gSoundEngineLock.
wxCriticalSection gSoundEngineLock;
// Guards the music engine's choice and player. InternalStart and ReleaseFadedPlayers take
// gSoundEngineLock while this one is held, so code holding gSoundEngineLock must not ask for this
// one. The audio callback does not take it.
wxCriticalSection gMusicEngineLock;
int gSoundMusicEngineInitCount = 0;

namespace
{
// The player's volumes (main thread only); they scale the two effect groups and the synthesizer.
float gEffectsVolume = 1.0f;
float gMusicVolume = 1.0f;
bool gEffectsPanning = true;

float ClampVolume(double volume)
{
    // The comparisons are arranged so that a NaN fails the first one and gives 0.
    return volume > 0 ? (volume < 1 ? float(volume) : 1.0f) : 0.0f;
}
} // namespace
int gSoundEngineActiveCount = 0;
int gMusicEngineActiveCount = 0;

namespace
{

uint16_t ReadU16(const unsigned char* p)
{
    // Put together byte by byte, as the values in a WAV file are little-endian and need not be
    // aligned.
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Volume of a group at frame i of a buffer: the ramp from current toward target, then the target.
struct Ramp
{
    double current;
    // Change per frame, negative when the volume falls.
    double step;
    // The number of frames of this buffer that lie on the ramp; 0 when the volume is steady.
    // Frames from here on use target.
    uint32_t length;
    float target;

    Ramp(float currentVolume, float targetVolume, uint32_t frames)
        : current(currentVolume)
        , step(targetVolume > currentVolume ? CSoundEngine::kRampStep : -CSoundEngine::kRampStep)
        , length(0)
        , target(targetVolume)
    {
        if (currentVolume != targetVolume)
        {
            // The ramp's length follows from the distance still to go: from 1 to 0 it spans
            // floor(5512.5) = 5512 frames. In a buffer of 1024 frames length is then 1024, and the
            // next buffer makes a new Ramp from the volume reached.
            double span = std::floor(std::fabs(double(currentVolume) - double(targetVolume)) * 5512.5);
            length = span < double(frames) ? uint32_t(span) : frames;
        }
    }
};

std::string ResourcesFolder()
{
    return std::string(wxStandardPaths::Get().GetResourcesDir().utf8_str());
}

// One pass of one sound at a steady volume: buffer frames [from, to) get samples[0 ...] times volume.
struct Span
{
    uint32_t from;
    uint32_t to;
    // Points at the sample for frame from, not at the start of the sound; the memory belongs to
    // the sound.
    const float* samples;
    float volume; // of the left side, or of every side of a centred sound
    float right; // of the right side of a stereo buffer
};

// Where one pass of a sound falls in a buffer of frames starting at clock now, as RawAddSoundToBuffer
// mixes it; false when it mixes nothing.
bool PassSpan(
    const CSoundEngine& engine, const CSoundEngine::PlayingSound& entry, uint32_t frames, Span& span)
{
    const uint64_t now = engine.mClock;
    const uint64_t start = entry.start_frame;
    const uint64_t end = start + entry.sound->mFrameCount;
    // start_frame and mClock count frames on the same clock, and mClock is the first frame of this
    // buffer. A pass that ended before it or starts after it has no part here.
    if (end <= now || start >= now + frames)
        return false;
    const unsigned group = entry.flags & CSoundEngine::kGroupMask;
    if (engine.mCurrentVolume[group] == 0.0f && engine.mTargetVolume[group] == 0.0f)
        return false;
    // With the clock at 1000, 512 frames, and a pass of 300 frames started at 900, first is 1000
    // and last is 1200: the span covers frames 0 to 200 and its samples begin at index 100.
    const uint64_t first = start > now ? start : now;
    const uint64_t last = end < now + frames ? end : now + frames;
    // The target alone will do, because FillBuffer comes here when the current volume of every
    // playing sound's group equals its target.
    const float volume = engine.mTargetVolume[group];
    span = Span { uint32_t(first - now), uint32_t(last - now), entry.sound->mSamples + (first - start),
        volume * entry.left, volume * entry.right };
    return true;
}

// Adds count sounds into stereo frames, frame by frame in entry order: each sum is the same float
// operation, in the same order, as mixing the sounds one after another, but the buffer is read and
// written once.
#if defined(__SSE2__)
// Four frames at a time, for a fixed number of sounds, so that their volumes stay in registers; returns
// the frames done.
template <unsigned N>
uint32_t MixBlocks(float* out, const float* const* samples, const float* volumes, uint32_t frames)
{
    __m128 scale[N];
    const float* source[N];
    for (unsigned j = 0; j < N; ++j)
    {
        scale[j] = _mm_set1_ps(volumes[j]);
        source[j] = samples[j];
    }
    uint32_t i = 0;
    // Stops at the last whole block of four; the caller finishes the one to three frames that may
    // be left.
    for (; i + 4 <= frames; i += 4)
    {
        // Left and right of four frames in two registers, each sound's four values added to both.
        const __m128 first = _mm_loadu_ps(out + 2 * i);
        const __m128 second = _mm_loadu_ps(out + 2 * i + 4);
        // first holds L0 R0 L1 R1 and second L2 R2 L3 R3; the shuffles gather L0 L1 L2 L3 and R0
        // R1 R2 R3. The unpacks after the inner loop interleave them again.
        __m128 left = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 right = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
        for (unsigned j = 0; j < N; ++j)
        {
            const __m128 value = _mm_mul_ps(_mm_loadu_ps(source[j] + i), scale[j]);
            left = _mm_add_ps(value, left);
            right = _mm_add_ps(value, right);
        }
        _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(left, right));
        _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(left, right));
    }
    return i;
}
#endif

void MixFrames(float* out, const float* const* samples, const float* volumes, unsigned count, uint32_t frames)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Each count from one to eight has its own instance, since N must be known when compiling. For
    // larger counts i stays 0 and the plain loop below does all the frames.
    switch (count)
    {
    case 1:
        i = MixBlocks<1>(out, samples, volumes, frames);
        break;
    case 2:
        i = MixBlocks<2>(out, samples, volumes, frames);
        break;
    case 3:
        i = MixBlocks<3>(out, samples, volumes, frames);
        break;
    case 4:
        i = MixBlocks<4>(out, samples, volumes, frames);
        break;
    case 5:
        i = MixBlocks<5>(out, samples, volumes, frames);
        break;
    case 6:
        i = MixBlocks<6>(out, samples, volumes, frames);
        break;
    case 7:
        i = MixBlocks<7>(out, samples, volumes, frames);
        break;
    case 8:
        i = MixBlocks<8>(out, samples, volumes, frames);
        break;
    default:
        break;
    }
#endif
    // Adds in the same order as MixBlocks, so a frame gets the same value whichever loop handles
    // it.
    for (; i < frames; ++i)
    {
        float left = out[2 * i];
        float right = out[2 * i + 1];
        for (unsigned j = 0; j < count; ++j)
        {
            const float value = samples[j][i] * volumes[j];
            left = value + left;
            right = value + right;
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

// As MixFrames, with a volume of its own for each side of each sound.
void MixFramesPlaced(float* out, const float* const* samples, const float* lefts, const float* rights,
    unsigned count, uint32_t frames)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four frames at a time, the sounds added in order as below; the same float operations, so the same bits.
    for (; i + 4 <= frames; i += 4)
    {
        const __m128 first = _mm_loadu_ps(out + 2 * i);
        const __m128 second = _mm_loadu_ps(out + 2 * i + 4);
        __m128 left = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 right = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
        for (unsigned j = 0; j < count; ++j)
        {
            // The samples are loaded once and scaled twice, by the sound's left and right volume.
            const __m128 value = _mm_loadu_ps(samples[j] + i);
            left = _mm_add_ps(_mm_mul_ps(value, _mm_set1_ps(lefts[j])), left);
            right = _mm_add_ps(_mm_mul_ps(value, _mm_set1_ps(rights[j])), right);
        }
        _mm_storeu_ps(out + 2 * i, _mm_unpacklo_ps(left, right));
        _mm_storeu_ps(out + 2 * i + 4, _mm_unpackhi_ps(left, right));
    }
#endif
    for (; i < frames; ++i)
    {
        float left = out[2 * i];
        float right = out[2 * i + 1];
        for (unsigned j = 0; j < count; ++j)
        {
            left = samples[j][i] * lefts[j] + left;
            right = samples[j][i] * rights[j] + right;
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

// Mixes the spans into a stereo buffer, cut where the set of sounding passes changes.
void MixSpans(float* out, const Span* spans, unsigned count)
{
    // Room for two spans per playing sound, the end of one loop pass and the start of the next,
    // with two cuts for each span.
    uint32_t cuts[4 * CSoundEngine::kMaxPlaying];
    unsigned cutCount = 0;
    for (unsigned s = 0; s < count; ++s)
    {
        cuts[cutCount++] = spans[s].from;
        cuts[cutCount++] = spans[s].to;
    }
    std::sort(cuts, cuts + cutCount);
    // Equal cuts are merged so that no empty piece arises. Spans [0, 512) and [100, 300) give the
    // cuts 0, 100, 300, 512: the first sound alone, then both, then the first alone.
    cutCount = unsigned(std::unique(cuts, cuts + cutCount) - cuts);
    for (unsigned c = 0; c + 1 < cutCount; ++c)
    {
        const uint32_t from = cuts[c];
        const uint32_t to = cuts[c + 1];
        const float* samples[2 * CSoundEngine::kMaxPlaying];
        float volumes[2 * CSoundEngine::kMaxPlaying];
        float rights[2 * CSoundEngine::kMaxPlaying];
        unsigned active = 0;
        bool placed = false;
        for (unsigned s = 0; s < count; ++s)
        {
            // Every span's ends are cuts, so a span covers a piece wholly or not at all, and no
            // sound needs a test inside the mixing loops.
            if (spans[s].from <= from && to <= spans[s].to)
            {
                samples[active] = spans[s].samples + (from - spans[s].from);
                volumes[active] = spans[s].volume;
                rights[active] = spans[s].right;
                // One sound with unequal sides sends the whole piece to MixFramesPlaced; the
                // centred ones carry equal volumes there.
                placed |= spans[s].volume != spans[s].right;
                ++active;
            }
        }
        // A piece in which nothing sounds, such as a gap between two spans, is left untouched.
        if (active > 0 && placed)
            MixFramesPlaced(out + 2 * size_t(from), samples, volumes, rights, active, to - from);
        else if (active > 0)
            MixFrames(out + 2 * size_t(from), samples, volumes, active, to - from);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Sound data

CSoundData::CSoundData(const WAVEFORMATEX* format, const void* data, unsigned dataSize)
    : mSamples(nullptr)
    , mFrameCount(0)
{
    // Thrown before anything is allocated. The samples are converted into an array of the object's
    // own, so the caller's bytes are not needed after construction.
    if (format == nullptr || format->nChannels == 0
        || (format->wBitsPerSample != 8 && format->wBitsPerSample != 16))
        throw "{5D0F4C1B-8E2A-4B7C-9A61-3F2E7D5C8B14}";
    const unsigned channels = format->nChannels;
    const unsigned bytesPerSample = format->wBitsPerSample / 8;
    // The divisions round down and drop an incomplete frame at the end: 7 bytes of 16-bit stereo
    // are 3 samples, which make 1 frame.
    mFrameCount = dataSize / bytesPerSample / channels;
    // Empty data leaves mSamples null, which the destructor can delete; CSoundEngine::Play ignores
    // such a sound.
    if (mFrameCount == 0)
        return;
    mSamples = new float[mFrameCount];
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Several channels are mixed down to their mean, so the effect keeps its length.
    const double scale = (bytesPerSample == 1 ? 0.0078125 : 0.000030517578125) / channels;
    for (uint32_t frame = 0; frame < mFrameCount; ++frame)
    {
        const unsigned char* p = bytes + size_t(frame) * channels * bytesPerSample;
        if (channels == 1)
        {
            // Eight-bit samples are unsigned around 128, so 0 becomes -1 and 255 becomes
            // 0.9921875. Sixteen-bit samples are signed, and -32768 becomes -1.
            mSamples[frame] = bytesPerSample == 1 ? float((int(p[0]) - 128) * 0.0078125)
                                                  : float(int16_t(ReadU16(p)) * 0.000030517578125);
            continue;
        }
        long sum = 0;
        for (unsigned c = 0; c < channels; ++c)
            sum += bytesPerSample == 1 ? long(p[c]) - 128 : long(int16_t(ReadU16(p + 2 * c)));
        // For 16-bit stereo samples of 16384 and 0, the sum 16384 times 1/32768/2 gives 0.25.
        mSamples[frame] = float(double(sum) * scale);
    }
}

CSoundData::~CSoundData()
{
    delete[] mSamples;
}

// Walks the RIFF chunks and keeps the first format chunk and the first data chunk, in whichever
// order they come. Returns null for anything but 8-bit or 16-bit PCM. The chunk sizes come from
// the bytes themselves, so each is checked against what is left before it is used.
CSoundData* KestrelSound_LoadWAVData(const void* bytes, unsigned length)
{
    if (bytes == nullptr || length <= 12)
        return nullptr;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return nullptr;

    bool haveFormat = false;
    WAVEFORMATEX format = {};
    const unsigned char* data = nullptr;
    uint32_t dataSize = 0;
    size_t offset = 12;
    // offset stays within length, because a chunk that reaches further ends the loop; the unsigned
    // subtraction therefore cannot wrap.
    while (length - offset > 8)
    {
        const unsigned char* chunk = p + offset;
        const uint64_t size = ReadU32(chunk + 4);
        // Chunks are padded to an even size: one of 5 bytes takes 6, and offset moves on by 14
        // with its header. The sum is made in 64 bits, as a size of 0xFFFFFFFF would wrap to 0 in
        // 32.
        const uint64_t padded = size + (size & 1);
        // A chunk running past the end stops the walk, but those found before it still count.
        if (padded > uint64_t(length - offset - 8))
            break;
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && !haveFormat)
        {
            format.wFormatTag = ReadU16(body);
            format.nChannels = ReadU16(body + 2);
            format.nSamplesPerSec = ReadU32(body + 4);
            format.nAvgBytesPerSec = ReadU32(body + 8);
            format.nBlockAlign = ReadU16(body + 12);
            format.wBitsPerSample = ReadU16(body + 14);
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0 && data == nullptr)
        {
            data = body;
            dataSize = uint32_t(size);
        }
        offset += 8 + size_t(padded);
    }
    // The conversion waits until here because the data chunk may come before the format chunk.
    // Refusing other formats first also keeps the constructor from throwing.
    if (!haveFormat || data == nullptr || format.wFormatTag != 1
        || (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) || format.nChannels == 0)
        return nullptr;
    return new CSoundData(&format, data, dataSize);
}

CSoundData* KestrelSound_LoadWAVFile(const std::string& path)
{
    std::string bytes;
    if (!LoadFileAsString(path.c_str(), bytes))
        return nullptr;
    // The length is passed on as unsigned; a larger size would be cut to its low 32 bits.
    if (bytes.size() > 0xFFFFFFFFu)
        return nullptr;
    return KestrelSound_LoadWAVData(bytes.data(), unsigned(bytes.size()));
}

CSoundData* KestrelSound_LoadWAVResource(const std::string& name)
{
    return KestrelSound_LoadWAVFile(Format("%1/%2.wav", ResourcesFolder(), name));
}

// ---------------------------------------------------------------------------------------------------------
// The mixer

CSoundEngine::CSoundEngine()
    : mIsOpen(false)
    , mIsClosing(false)
    , mClock(0)
    , mCurrentVolume { 1.0f, 1.0f, 1.0f }
    , mTargetVolume { 1.0f, 1.0f, 1.0f }
    , mPlayingCount(0)
    , mPlaying {}
    , mDevice(0)
    , mMusic(nullptr)
    , mMusicBuffer {}
    , mLimiting(true)
    , mLimitGain(1.0f)
    , mLimitScratch(kBufferBytes / 8) // the frames of a stereo buffer, so the audio thread need not allocate
{
}

CSoundEngine::~CSoundEngine()
{
    // The callback must be gone before the list is emptied, since it reads the sounds without a
    // reference of its own. CloseChannel leaves mDevice set, so the stream is still released below
    // after an earlier close.
    if (mIsOpen)
        CloseChannel();
    if (mDevice != 0)
        AudioOutput_ReleaseDevice(mDevice);
    for (uint32_t i = 0; i < mPlayingCount; ++i)
        mPlaying[i].sound->RemoveRef();
    mPlayingCount = 0;
}

// Needs gSoundEngineLock held, because the audio callback walks the same list. The stop flag is
// handled first, so one call can silence a group and start a new sound in it, and a null sound
// with the stop flag just silences.
void CSoundEngine::Play(CSoundData* sound, unsigned flags)
{
    const unsigned group = flags & kGroupMask;
    if (flags & kStopFlag)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < mPlayingCount; ++i)
        {
            // Group 0 with the stop flag stops the sounds of both groups. Each one leaving the
            // list gives back the reference it took on entering.
            if (group == 0 || (mPlaying[i].flags & kGroupMask) == group)
                mPlaying[i].sound->RemoveRef();
            else
                mPlaying[kept++] = mPlaying[i];
        }
        mPlayingCount = kept;
    }
    if (sound == nullptr || sound->mFrameCount == 0)
        return;
    // A full list drops the new sound without a sign. Sounds belong to group 1 or 2; index 0 of
    // the volume arrays is the volume of the whole mix.
    if (mPlayingCount >= kMaxPlaying || group == 0 || group > 2)
        return;
    // Starting at mClock places the first sample on the first frame of the next buffer to be
    // mixed.
    mPlaying[mPlayingCount++] = PlayingSound { sound, flags, mClock, false, 1.0f, 1.0f };
    sound->AddRef();
}

void CSoundEngine::Play(CSoundData* sound, unsigned flags, double gain, double pan)
{
    const uint32_t before = mPlayingCount;
    Play(sound, flags);
    if (mPlayingCount <= before)
        return;
    PlayingSound& entry = mPlaying[mPlayingCount - 1];
    if (!(gain >= 0))
        gain = 0; // also a NaN
    gain = std::min(gain, 4.0);
    // A NaN counts as centred, and values outside -1 to 1 are brought to the nearer end.
    pan = std::isnan(pan) ? 0.0 : std::max(-1.0, std::min(pan, 1.0));
    if (pan == 0)
    {
        entry.left = entry.right = float(gain);
        return;
    }
    // Constant power, scaled so that the centre keeps the sound's own level on both sides.
    const double angle = 0.25 * M_PI * (1.0 + kPanWidth * pan);
    // At the centre the angle is a quarter of pi, and sqrt(2) times its cosine is 1. Were
    // kPanWidth times pan to reach 1, left would be 0 and right about 1.414 times gain; the sum of
    // the two squares stays at twice the square of gain.
    entry.left = float(gain * std::sqrt(2.0) * std::cos(angle));
    entry.right = float(gain * std::sqrt(2.0) * std::sin(angle));
}

// Keeps the samples within kLimitLevel by lowering the gain smoothly around peaks, the same gain
// for every channel of a frame so that the stereo image does not shift. It works on the buffer in
// place, and mLimitGain carries the gain over to the next one.
void CSoundEngine::LimitBuffer(AudioBuffer& buffer)
{
    const uint32_t channels = buffer.channels;
    if (channels == 0)
        return;
    const uint32_t frames = buffer.bytes / (channels * 4);
    float* out = buffer.data;
    const size_t count = size_t(frames) * channels;
    float peak = 0;
    size_t s = 0;
#if defined(__SSE2__)
    // A mask that clears the sign bit, giving the absolute value of four floats at once.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peaks = _mm_setzero_ps();
    for (; s + 4 <= count; s += 4)
        peaks = _mm_max_ps(peaks, _mm_and_ps(_mm_loadu_ps(out + s), magnitude));
    float lanes[4];
    _mm_storeu_ps(lanes, peaks);
    peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
    for (; s < count; ++s)
        peak = std::max(peak, std::fabs(out[s]));
    // A quiet buffer may be skipped only if the gain is back at 1; otherwise the release after an
    // earlier peak would break off with a jump.
    if (peak <= kLimitLevel && mLimitGain == 1.0)
        return;
    // The gain each frame allows, then eased: backwards so that it falls ahead of a peak, forwards so that
    // it rises slowly after one. It never exceeds what a frame allows, so nothing passes the ceiling.
    if (mLimitScratch.size() < frames)
        mLimitScratch.resize(frames);
    float* gain = mLimitScratch.data();
    float next = 1.0f;
    for (uint32_t i = frames; i-- > 0;)
    {
        float level = 0;
        for (uint32_t c = 0; c < channels; ++c)
            level = std::max(level, std::fabs(out[size_t(i) * channels + c]));
        const float allowed = level > kLimitLevel ? kLimitLevel / level : 1.0f;
        // Running backwards, the gain may grow by one attack step per frame away from a peak. With
        // a step of 0.01 and a frame that allows 0.5, the frames before it get 0.51, 0.52 and so
        // on, up to 1.
        next = std::min(allowed, next + kLimitAttackStep);
        gain[i] = next;
    }
    double current = mLimitGain;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Takes the lower of the eased limit and a recovery that covers the fraction kLimitRelease
        // of the distance to 1 each frame: with a fraction of 0.1, a gain of 0.5 goes to 0.55,
        // then 0.595.
        current = std::min(double(gain[i]), current + (1.0 - current) * double(kLimitRelease));
        // Back within a thousandth of a decibel of 1 (where the float steps stall): stop acting, so quiet
        // buffers stay untouched.
        if (current > 0.9999 && gain[i] == 1.0f)
            current = 1.0;
        for (uint32_t c = 0; c < channels; ++c)
            out[size_t(i) * channels + c] *= float(current);
    }
    mLimitGain = current;
}

// Called without gSoundEngineLock, as it goes into AudioOutput. On failure mIsOpen stays false,
// and the game runs on without effects.
void CSoundEngine::OpenChannel()
{
    AudioDeviceID device = AudioOutput_GetNamedDevice("Orb Vault effects");
    if (device == 0)
        return;
    if (!AudioOutput_SetBufferSize(device, kBufferBytes)
        || !AudioOutput_AddCallback(device, AudioCallbackFunction, this))
    {
        AudioOutput_ReleaseDevice(device);
        return;
    }
    // The stream of an earlier run was released by AudioOutput_GetNamedDevice.
    mDevice = device;
    // Set before the stream starts, since the callback uses the volumes from its first buffer.
    // Starting at 0 makes the output ramp up to the targets instead of setting in abruptly.
    mCurrentVolume[0] = mCurrentVolume[1] = mCurrentVolume[2] = 0.0f;
    mIsOpen = true;
    AudioOutput_Start(mDevice);
}

// Runs on the audio thread at the end of a fade, or on the thread that terminates the sound.
// Clearing mIsOpen is what KestrelSound_Terminate waits for. mDevice is kept so that the
// destructor can release it.
void CSoundEngine::CloseChannel()
{
    AudioOutput_Stop(mDevice);
    AudioOutput_RemoveCallback(mDevice, AudioCallbackFunction);
    mIsOpen = false;
}

int CSoundEngine::AudioCallbackFunction(AudioBufferList* list, void* clientData)
{
    CSoundEngine* engine = static_cast<CSoundEngine*>(clientData);
    // Held for the whole buffer: the list, the volumes, the clock and mMusic must not change while
    // they are being mixed.
    wxCriticalSectionLocker lock(gSoundEngineLock);
    engine->Callback(list);
    return 0;
}

void CSoundEngine::Callback(AudioBufferList* list)
{
    // The volume of the mix reaches 0 when the fade begun by KestrelSound_Stop has been rendered,
    // so closing here cuts nothing off.
    if (mIsClosing && mCurrentVolume[0] == 0.0f)
        CloseChannel();
    else
        FillBuffer(list);
}

// Adds the part of one pass that falls into this buffer. It handles ramps and any number of
// channels, and neither moves start_frame nor marks the sound finished; AddSoundToBuffer does
// that. Returns whether anything was added.
bool CSoundEngine::RawAddSoundToBuffer(AudioBuffer& buffer, PlayingSound& entry)
{
    const uint32_t channels = buffer.channels;
    if (channels == 0)
        return false;
    const uint32_t frames = buffer.bytes / (channels * 4);
    const uint64_t now = mClock;
    const uint64_t start = entry.start_frame;
    const uint64_t end = start + entry.sound->mFrameCount;
    if (end <= now || start >= now + frames)
        return false;
    const uint64_t first = start > now ? start : now;
    const uint64_t last = end < now + frames ? end : now + frames;

    const unsigned group = entry.flags & kGroupMask;
    const float current = mCurrentVolume[group];
    const float target = mTargetVolume[group];
    if (current == 0.0f && target == 0.0f)
        return false;
    const Ramp ramp(current, target, frames);

    const float* samples = entry.sound->mSamples + (first - start);
    float* out = buffer.data;
    uint32_t i = uint32_t(first - now);
    const uint32_t stop = uint32_t(last - now);
    // Equal sides of exactly 1 take the loops below, which multiply by the group's volume alone.
    if (entry.left != 1.0f || entry.right != 1.0f)
    {
        // Placed or weighted: each side at its own gain (a mono buffer hears their mean).
        const double left = channels == 2 ? entry.left : 0.5 * (double(entry.left) + entry.right);
        const double right = channels == 2 ? entry.right : left;
        for (; i < stop; ++i, ++samples)
        {
            const double volume = i < ramp.length ? ramp.current + double(i) * ramp.step : target;
            const double value = double(*samples) * volume;
            float* frame = out + size_t(i) * channels;
            for (uint32_t c = 0; c < channels; ++c)
                frame[c] = float(double(frame[c]) + value * (c == 1 ? right : left));
        }
        return true;
    }
    // The frames on the ramp, if the pass reaches any; a pass that begins after the ramp goes
    // straight on to the steady loops with i unchanged.
    for (; i < stop && i < ramp.length; ++i, ++samples)
    {
        const double value = double(*samples) * (ramp.current + double(i) * ramp.step);
        float* frame = out + size_t(i) * channels;
        for (uint32_t c = 0; c < channels; ++c)
            frame[c] = float(double(frame[c]) + value);
    }
    if (channels == 2)
    {
        for (; i < stop; ++i, ++samples)
        {
            // The same float operations in the same order as MixFrames, on which the equal results
            // of the two ways of mixing centred sounds rest.
            const float value = *samples * target;
            out[2 * i] = value + out[2 * i];
            out[2 * i + 1] = value + out[2 * i + 1];
        }
    }
    else
    {
        for (; i < stop; ++i, ++samples)
        {
            const float value = *samples * target;
            float* frame = out + size_t(i) * channels;
            for (uint32_t c = 0; c < channels; ++c)
                frame[c] = value + frame[c];
        }
    }
    return true;
}

bool CSoundEngine::AddSoundToBuffer(AudioBuffer& buffer, PlayingSound& entry)
{
    if (buffer.channels == 0)
        return false;
    const uint32_t frames = buffer.bytes / (buffer.channels * 4);
    const uint32_t count = entry.sound->mFrameCount;
    bool mixed = false;
    if (entry.flags & kLoopFlag)
    {
        // The left side is the number of frames until the pass ends. With 300 samples, 512 frames
        // and a start at the clock, 300 < 512, so the pass is mixed and the start moves on by 300;
        // then 600 is not below 512, and the call after the loop mixes the remaining 212 frames.
        // An empty sound would never leave this loop, but Play does not list one.
        while (uint32_t(entry.start_frame + count - mClock) < frames)
        {
            mixed |= RawAddSoundToBuffer(buffer, entry);
            entry.start_frame += count;
        }
    }
    mixed |= RawAddSoundToBuffer(buffer, entry);
    // A pass that ends exactly with the buffer is not yet finished; the next buffer finds 0 frames
    // left, adds nothing and marks it.
    if (!(entry.flags & kLoopFlag) && uint32_t(entry.start_frame + count - mClock) < frames)
        entry.is_finished = true;
    return mixed;
}

// For each buffer the order is fixed: effects, volume of the mix, limiter, music, then the clock,
// the removal of finished sounds and the volumes. Mixing reads the clock and the current volumes
// as they stand at the buffer's first frame, so they may move on only after it.
void CSoundEngine::FillBuffer(AudioBufferList* list)
{
    for (uint32_t b = 0; b < list->count; ++b)
    {
        AudioBuffer& buffer = list->buffers[b];
        if (buffer.channels == 0)
            continue;
        const uint32_t frames = buffer.bytes / (buffer.channels * 4);

        if (!(mCurrentVolume[0] == 0.0f && mTargetVolume[0] == 0.0f))
        {
            unsigned mixed = 0;
            // The usual buffer, stereo with every group at a steady volume and no loop shorter than the
            // buffer, is mixed in one pass over it; the results are the same to the bit.
            bool steady = buffer.channels == 2;
            // One ramping group or one short loop sends the whole buffer down the general path,
            // since a Span has a single volume and the arrays hold at most two passes per sound.
            for (uint32_t i = 0; i < mPlayingCount && steady; ++i)
            {
                const PlayingSound& entry = mPlaying[i];
                const unsigned group = entry.flags & kGroupMask;
                steady = mCurrentVolume[group] == mTargetVolume[group]
                    && (!(entry.flags & kLoopFlag) || entry.sound->mFrameCount >= frames);
            }
            if (steady)
            {
                Span spans[2 * kMaxPlaying];
                unsigned spanCount = 0;
                for (uint32_t i = 0; i < mPlayingCount; ++i)
                {
                    PlayingSound& entry = mPlaying[i];
                    const uint32_t count = entry.sound->mFrameCount;
                    bool any = false;
                    // A loop at least a buffer long ends a pass in this buffer at most once.
                    if ((entry.flags & kLoopFlag) && uint32_t(entry.start_frame + count - mClock) < frames)
                    {
                        // The pass that ends in this buffer; moving start_frame on lets the next
                        // PassSpan call describe the pass that follows it. With 600 samples of
                        // which 100 are left, the spans are [0, 100) and [100, 512).
                        if (PassSpan(*this, entry, frames, spans[spanCount]))
                        {
                            ++spanCount;
                            any = true;
                        }
                        entry.start_frame += count;
                    }
                    if (PassSpan(*this, entry, frames, spans[spanCount]))
                    {
                        ++spanCount;
                        any = true;
                    }
                    if (!(entry.flags & kLoopFlag) && uint32_t(entry.start_frame + count - mClock) < frames)
                        entry.is_finished = true;
                    mixed += any ? 1 : 0;
                }
                MixSpans(buffer.data, spans, spanCount);
            }
            else
            {
                for (uint32_t i = 0; i < mPlayingCount; ++i)
                    mixed += AddSoundToBuffer(buffer, mPlaying[i]) ? 1 : 0;
            }
            // At a steady 1 the multiplication would change nothing, and without a mixed sound
            // there is nothing to scale.
            if (mixed > 0 && !(mCurrentVolume[0] == 1.0f && mTargetVolume[0] == 1.0f))
            {
                // The volume of the mix is applied to the sum, on top of the group volumes already
                // in each sound. This is the fade heard when the engine starts and stops.
                const Ramp ramp(mCurrentVolume[0], mTargetVolume[0], frames);
                const uint32_t channels = buffer.channels;
                float* out = buffer.data;
                for (uint32_t i = 0; i < ramp.length; ++i)
                {
                    const double volume = ramp.current + double(i) * ramp.step;
                    for (uint32_t c = 0; c < channels; ++c)
                        out[size_t(i) * channels + c] = float(double(out[size_t(i) * channels + c]) * volume);
                }
                if (mTargetVolume[0] != 1.0f)
                {
                    const float target = mTargetVolume[0];
                    // What follows the ramp has one volume, so frames and channels need no
                    // separate loops.
                    for (size_t s = size_t(ramp.length) * channels; s < size_t(frames) * channels; ++s)
                        out[s] *= target;
                }
            }
        }

        // After the volume of the mix, so that the limiter sees the level the effects really have,
        // and before the music, so that loud effects do not press the music down.
        if (mLimiting)
            LimitBuffer(buffer);

        if (mMusic != nullptr)
            AddMusicToBuffer(buffer);

        // Every start_frame is measured against this clock, so it advances by just the frames
        // mixed.
        mClock += frames;

        // Closes the gaps in place and keeps the order, in which the sounds are added up. The
        // references are given back on the audio thread.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < mPlayingCount; ++i)
        {
            if (mPlaying[i].is_finished)
                mPlaying[i].sound->RemoveRef();
            else
                mPlaying[kept++] = mPlaying[i];
        }
        mPlayingCount = kept;

        for (int g = 0; g < 3; ++g)
        {
            if (mCurrentVolume[g] == mTargetVolume[g])
                continue;
            const Ramp ramp(mCurrentVolume[g], mTargetVolume[g], frames);
            // A ramp that ends inside the buffer lands exactly on the target rather than near it;
            // the comparisons for equality above, and with them the quick path, depend on that.
            if (frames > ramp.length)
                mCurrentVolume[g] = mTargetVolume[g];
            else
                mCurrentVolume[g] = float(ramp.current + double(frames) * ramp.step);
        }
    }
}

// Expects at least one channel, which FillBuffer has checked. The player delivers stereo: a mono
// buffer gets the mean of both sides, and channels beyond the second get no music.
void CSoundEngine::AddMusicToBuffer(AudioBuffer& buffer)
{
    const uint32_t channels = buffer.channels;
    const uint32_t frames = buffer.bytes / (channels * 4);
    // The scratch buffer holds two floats a frame, so half its length is the most one Render call
    // may fill; longer buffers are done in several rounds.
    const uint32_t chunk = uint32_t(sizeof(mMusicBuffer) / sizeof(mMusicBuffer[0]) / 2);
    for (uint32_t done = 0; done < frames;)
    {
        const uint32_t count = std::min(chunk, frames - done);
        mMusic->Render(mMusicBuffer, count);
        float* out = buffer.data + size_t(done) * channels;
        for (uint32_t i = 0; i < count; ++i, out += channels)
        {
            const float left = mMusicBuffer[2 * i];
            const float right = mMusicBuffer[2 * i + 1];
            if (channels >= 2)
            {
                out[0] += left;
                out[1] += right;
            }
            else
                out[0] += 0.5f * (left + right);
        }
        done += count;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Music

CMusicData::CMusicData(CMusicSequence* sequence)
    : mSequence(sequence)
    , mLevelPending(false)
    , mLevel(1.0f)
{
}

// Turns a measured loudness into a linear gain. An opening 6 dB below the reference gives
// 10^(6/20), about 2; corrections are held to 12 dB either way, about 0.25 to 4. A difference of
// half a decibel or less is ignored, and the NaN of a failed measurement gives 1.
float KestrelSound_MusicLevel(double openingRmsDb)
{
    const double difference = kMusicOpeningRmsDb - openingRmsDb;
    if (!std::isfinite(difference) || std::fabs(difference) <= 0.5)
        return 1.0f;
    return float(std::pow(10.0, std::max(-12.0, std::min(difference, 12.0)) / 20.0));
}

CMusicData::~CMusicData()
{
    delete mSequence;
}

CMusicEngine::CMusicEngine()
    : mIsActive(false)
    , mMusic(nullptr)
    , mFlags(0)
    , mPosition(0.0)
    , mIsPlaying(false)
    , mPlayer(nullptr)
{
}

CMusicEngine::~CMusicEngine()
{
    // Moves a playing player into mFading; the last call then frees everything there without
    // waiting for the fades.
    InternalStop();
    delete mPlayer;
    mPlayer = nullptr;
    ReleaseFadedPlayers(true);
}

// Frees stopped players whose fade-out has been rendered, or every one when all is set, and keeps
// the rest in order. Needs gSoundEngineLock free, since it takes it itself.
void CMusicEngine::ReleaseFadedPlayers(bool all)
{
    size_t kept = 0;
    for (CMusicPlayer* player : mFading)
    {
        if (!all && !player->IsFadeDone())
        {
            mFading[kept++] = player;
            continue;
        }
        if (CSoundEngine* mixer = gSoundEngineInternal)
        {
            wxCriticalSectionLocker lock(gSoundEngineLock);
            // The mixer may be rendering this very player. Clearing the pointer under the lock
            // makes sure the callback has let go of it before it is deleted.
            if (mixer->mMusic == player)
                mixer->mMusic = nullptr;
        }
        delete player;
    }
    mFading.resize(kept);
}

// While the engine is inactive this just records the choice, and KestrelSound_Start begins playing
// it. A null music stops what is playing, and choosing the same music again restarts it from beat
// 0.
void CMusicEngine::Play(CMusicData* music, unsigned flags)
{
    if (mIsActive && mMusic != nullptr)
        InternalStop();
    mMusic = music;
    mFlags = flags;
    mPosition = 0.0;
    if (mIsActive && mMusic != nullptr)
        InternalStart();
}

// Builds a player for the chosen music and starts it from mPosition, which is 0 after Play and the
// place of the last stop otherwise. If a step fails the player is deleted and the music stays
// chosen but silent.
void CMusicEngine::InternalStart()
{
    if (mIsPlaying || mMusic == nullptr || mMusic->mSequence == nullptr)
        return;
    ReleaseFadedPlayers(false); // first: their synthesizer and stream can serve the new player
    CMusicSequence& sequence = *mMusic->mSequence;
    if (mMusic->mLevelPending)
    {
        // SoundFonts differ in loudness by several decibels: the opening, rendered offline once before the
        // music first plays, sets the correction.
        mMusic->mLevel = KestrelSound_MusicLevel(MusicPlayer_MeasureOpening(sequence, kMusicOpeningSeconds));
        mMusic->mLevelPending = false;
    }
    CMusicPlayer* player = new CMusicPlayer();
    // Set before the start, when a volume applies at once instead of gliding.
    player->SetVolume(gMusicVolume);
    if (mMusic->mLevel != 1.0f)
        player->SetLevel(mMusic->mLevel);
    bool ok = player->SetSequence(&sequence);
    if (ok)
    {
        const unsigned tracks = sequence.GetTrackCount();
        // Every track repeats with the period of the longest, so they stay together; a music chosen to
        // play once has its loops cleared, in case an earlier choice of the same music looped it.
        MusicTrackLoopInfo loop { 0.0, 1 };
        if (mFlags & CSoundEngine::kLoopFlag)
        {
            double longest = 0.0;
            for (unsigned t = 0; t < tracks; ++t)
                longest = std::max(longest, sequence.GetTrackLength(t));
            // Tracks of 16, 12 and 16 beats all get a loop of 16 beats; the 0 means without end.
            // Loops of their own lengths would drift apart from the second pass on.
            loop = MusicTrackLoopInfo { longest, 0 };
        }
        for (unsigned t = 0; t < tracks; ++t)
            sequence.SetTrackLoop(t, loop);
        // Set again because a sequencer works with the loop settings it read when it was
        // constructed.
        ok = player->SetSequence(&sequence);
    }
    // Each step runs only if the one before it succeeded: the position must be known before
    // Preroll can prepare the state in force there.
    ok = ok && player->SetTime(mPosition);
    ok = ok && player->Preroll();
    if (ok && !player->Start())
    {
        // One device only (a second stream cannot be opened): the mixer renders the music into its own
        // stream after the effects.
        CSoundEngine* mixer = gSoundEngineInternal;
        // The player is started before the mixer learns of it, so the callback does not meet one
        // that is still being set up.
        ok = mixer != nullptr && mixer->mIsOpen && player->StartOffline();
        if (ok)
        {
            wxCriticalSectionLocker lock(gSoundEngineLock);
            mixer->mMusic = player;
        }
    }
    if (!ok)
    {
        delete player;
        return;
    }
    mPlayer = player;
    mIsPlaying = true;
}

// Notes the position for a later InternalStart and hands the player to mFading, because its
// fade-out still has to be rendered by the audio thread. A new player can start meanwhile and
// overlap that fade.
void CMusicEngine::InternalStop()
{
    if (!mIsPlaying)
        return;
    double position = mPosition;
    // Asked before Stop; if the player cannot tell, the position noted earlier is kept.
    if (mPlayer != nullptr && mPlayer->GetTime(position))
        mPosition = position;
    if (mPlayer != nullptr)
    {
        // The player fades out on the audio thread and is freed once it is silent.
        mPlayer->Stop();
        mFading.push_back(mPlayer);
    }
    mPlayer = nullptr;
    mIsPlaying = false;
    // A device that has stopped calling back never finishes a fade: do not let such players pile up.
    ReleaseFadedPlayers(mFading.size() > 4);
}

CMusicData* KestrelSound_LoadMIDFile(const std::string& path)
{
    std::string bytes;
    if (!LoadFileAsString(path.c_str(), bytes))
        return nullptr;
    CMusicSequence* sequence = new CMusicSequence();
    if (!sequence->Load(bytes))
    {
        delete sequence;
        return nullptr;
    }
    // The music takes over the sequence and deletes it in its destructor.
    return new CMusicData(sequence);
}

CMusicData* KestrelSound_LoadMIDResource(const std::string& name)
{
    CMusicData* music = KestrelSound_LoadMIDFile(Format("%1/%2.mid", ResourcesFolder(), name));
    if (music != nullptr)
        music->mLevelPending = true;
    return music;
}

// ---------------------------------------------------------------------------------------------------------
// The sound interface

void KestrelSound_Initialize()
{
    if (gSoundMusicEngineInitCount == 0)
    {
        CSoundEngine* sound = new CSoundEngine();
        // Current and target are set together, and before the engine is published, so a volume
        // chosen earlier holds from the beginning.
        sound->mCurrentVolume[1] = sound->mTargetVolume[1] = gEffectsVolume;
        sound->mCurrentVolume[2] = sound->mTargetVolume[2] = gEffectsVolume;
        gSoundEngineInternal = sound;
        gMusicEngineInternal = new CMusicEngine();
    }
    ++gSoundMusicEngineInitCount;
}

void KestrelSound_Terminate()
{
    // Only the call that matches the first Initialize takes the engines down.
    if (--gSoundMusicEngineInitCount != 0)
        return;
    // Starts the fade; the callback closes the channel when it has been rendered, which the first
    // loop below waits for.
    KestrelSound_Stop();

    // A device that stops calling back must not hang the exit: wait two seconds at most, then close
    // from here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    CSoundEngine* sound = gSoundEngineInternal;
    CMusicEngine* music = gMusicEngineInternal;
    while (sound->mIsOpen && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(1));
    while (music->mIsActive && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(1));
    if (sound->mIsOpen)
        sound->CloseChannel(); // without the engine lock: a callback in progress may be waiting for it
    if (music->mIsActive)
    {
        wxCriticalSectionLocker lock(gMusicEngineLock);
        music->InternalStop();
        music->mIsActive = false;
    }

    gSoundEngineInternal = nullptr;
    gMusicEngineInternal = nullptr;
    // The mixer goes first. With gSoundEngineInternal null, ReleaseFadedPlayers no longer clears
    // the mixer's mMusic, so the mixer must be gone before the player it may point to is freed.
    delete sound;
    delete music;
    AudioOutput_ReleaseStoppedDevices();
    // After the engines, since deleted players leave their synthesizer behind for a next one.
    MusicPlayer_ReleaseSynthesizers();
}

void KestrelSound_Start()
{
    if (CSoundEngine* sound = gSoundEngineInternal)
    {
        // Only the first of nested starts acts. If the fade of an earlier stop is still running,
        // the channel is open: the volume then climbs back from where it is, and nothing is
        // reopened.
        if (gSoundEngineActiveCount == 0)
        {
            bool closed;
            {
                wxCriticalSectionLocker lock(gSoundEngineLock);
                sound->mTargetVolume[0] = 1.0f;
                sound->mIsClosing = false;
                closed = !sound->mIsOpen;
            }
            // Outside the engine lock (see gSoundEngineLock): opening takes the device's lock. Once
            // closing is cleared the callback no longer closes the channel, and a closed channel has
            // no callback that could run before the stream starts.
            if (closed)
                sound->OpenChannel();
        }
        ++gSoundEngineActiveCount;
    }
    if (CMusicEngine* music = gMusicEngineInternal)
    {
        if (gMusicEngineActiveCount == 0)
        {
            wxCriticalSectionLocker lock(gMusicEngineLock);
            if (!music->mIsActive)
            {
                music->mIsActive = true;
                if (music->mMusic != nullptr)
                    music->InternalStart();
            }
        }
        ++gMusicEngineActiveCount;
    }
}

// Must pair with KestrelSound_Start; the last of nested stops acts. The effects are merely told to
// fade, and the channel closes later on the audio thread, while the music engine is stopped within
// this call.
void KestrelSound_Stop()
{
    if (CSoundEngine* sound = gSoundEngineInternal)
    {
        if (--gSoundEngineActiveCount == 0)
        {
            wxCriticalSectionLocker lock(gSoundEngineLock);
            sound->mTargetVolume[0] = 0.0f;
            sound->mIsClosing = true;
        }
    }
    if (CMusicEngine* music = gMusicEngineInternal)
    {
        if (--gMusicEngineActiveCount == 0)
        {
            wxCriticalSectionLocker lock(gMusicEngineLock);
            if (music->mIsActive)
            {
                // The choice in mMusic is kept, so the next KestrelSound_Start resumes it.
                music->mIsActive = false;
                if (music->mMusic != nullptr)
                    music->InternalStop();
            }
        }
    }
}

void KestrelSound_PlaySound(CSoundData* sound, unsigned flags)
{
    if (CSoundEngine* engine = gSoundEngineInternal)
    {
        wxCriticalSectionLocker lock(gSoundEngineLock);
        engine->Play(sound, flags);
    }
}

void KestrelSound_PlaySoundAt(CSoundData* sound, unsigned flags, double gain, double pan)
{
    if (CSoundEngine* engine = gSoundEngineInternal)
    {
        wxCriticalSectionLocker lock(gSoundEngineLock);
        // With panning off the sound is centred but keeps its gain.
        engine->Play(sound, flags, gain, gEffectsPanning ? pan : 0.0);
    }
}

void KestrelSound_SetEffectsPanning(bool on)
{
    // Read when a sound starts, so sounds already playing keep their places.
    gEffectsPanning = on;
}

void KestrelSound_PlayMusic(CMusicData* music, unsigned flags)
{
    if (CMusicEngine* engine = gMusicEngineInternal)
    {
        wxCriticalSectionLocker lock(gMusicEngineLock);
        engine->Play(music, flags);
    }
}

void KestrelSound_FreeSound(CSoundData* sound)
{
    if (sound != nullptr)
        sound->RemoveRef();
}

void KestrelSound_FreeMusic(CMusicData* music)
{
    if (music == nullptr)
        return;
    if (CMusicEngine* engine = gMusicEngineInternal)
    {
        // The engine must let go of the music first, as its player works on the sequence that the
        // delete below destroys.
        if (engine->mMusic == music)
        {
            wxCriticalSectionLocker lock(gMusicEngineLock);
            engine->Play(nullptr, 0);
        }
    }
    delete music;
}

void KestrelSound_SetEffectsVolume(double volume)
{
    // Stored even while no engine exists, because KestrelSound_Initialize takes it up.
    gEffectsVolume = ClampVolume(volume);
    if (CSoundEngine* engine = gSoundEngineInternal)
    {
        // The groups' ramps carry the change, so a sounding effect does not click.
        wxCriticalSectionLocker lock(gSoundEngineLock);
        engine->mTargetVolume[1] = engine->mTargetVolume[2] = gEffectsVolume;
    }
}

void KestrelSound_SetMusicVolume(double volume)
{
    gMusicVolume = ClampVolume(volume);
    if (CMusicEngine* engine = gMusicEngineInternal)
    {
        wxCriticalSectionLocker lock(gMusicEngineLock);
        // Without a player the stored value is enough, since InternalStart passes it to the next
        // one. Players that are fading out keep the volume they had.
        if (engine->mPlayer != nullptr)
            engine->mPlayer->SetVolume(gMusicVolume);
    }
}
