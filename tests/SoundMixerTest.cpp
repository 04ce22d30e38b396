// The mixer driven directly with output buffers, as the device thread drives it.
#include "KestrelMacSound.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

constexpr double k = 1.0 / 5512.5;

// A sound that counts its destruction, to see who frees the samples and when.
class CountedSound : public CSoundData
{
public:
    CountedSound(const WAVEFORMATEX* format, const void* data, unsigned size, int* deaths)
        : CSoundData(format, data, size)
        , mDeaths(deaths)
    {
    }
    ~CountedSound() override { ++*mDeaths; }
    int* mDeaths;
};

CSoundData* Constant(float value, uint32_t frames)
{
    return MakeSound(std::vector<float>(frames, value));
}

} // namespace

TEST(Mixer, MixesSamplesIntoEveryChannelAtFullVolume)
{
    for (uint32_t channels : { 1u, 2u, 3u })
    {
        SCOPED_TRACE(channels);
        CSoundEngine engine;
        engine.mLimiting = false; // full-scale samples: the sums as they are, before the bus's limiter
        CSoundData* sound = MakeSound({ 0.5f, -1.0f, 0.25f });
        engine.Play(sound, 1);
        TestOutput out(1024, channels);
        out.samples[0] = 0.125f; // the mixer adds into what the buffer holds
        engine.FillBuffer(&out.list);
        for (uint32_t c = 0; c < channels; ++c)
        {
            EXPECT_EQ(out.At(0, c), c == 0 ? 0.625f : 0.5f);
            EXPECT_EQ(out.At(1, c), -1.0f);
            EXPECT_EQ(out.At(2, c), 0.25f);
            EXPECT_EQ(out.At(3, c), 0.0f);
        }
        EXPECT_EQ(engine.mClock, 1024u);
        EXPECT_EQ(engine.mPlayingCount, 0u); // ended inside the buffer
        EXPECT_EQ(sound->mRefCount, 1); // the entry's reference is released
        sound->RemoveRef();
    }
}

TEST(Mixer, SoundsSpanBuffersAndStartAtTheNextBuffer)
{
    CSoundEngine engine;
    std::vector<float> ramp(1500);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 2048.0f;
    CSoundData* a = MakeSound(ramp);
    TestOutput out;
    engine.FillBuffer(&out.list); // clock moves on with nothing playing
    engine.Play(a, 1);
    EXPECT_EQ(engine.mPlaying[0].start_frame, 1024u);
    out.Clear();
    engine.FillBuffer(&out.list);
    EXPECT_EQ(out.At(1023, 1), ramp[1023]);
    EXPECT_EQ(engine.mPlayingCount, 1u);
    out.Clear();
    engine.FillBuffer(&out.list);
    EXPECT_EQ(out.At(0), ramp[1024]);
    EXPECT_EQ(out.At(475), ramp[1499]);
    EXPECT_EQ(out.At(476), 0.0f);
    EXPECT_EQ(engine.mPlayingCount, 0u);
    a->RemoveRef();
}

TEST(Mixer, LoopsShorterThanABufferRepeatWithoutAGap)
{
    CSoundEngine engine;
    std::vector<float> samples(100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i + 1) / 128.0f;
    CSoundData* sound = MakeSound(samples);
    engine.Play(sound, 1 | 16);
    TestOutput out;
    for (uint32_t buffer = 0; buffer < 3; ++buffer)
    {
        out.Clear();
        engine.FillBuffer(&out.list);
        for (uint32_t i = 0; i < 1024; ++i)
            ASSERT_EQ(out.At(i, 1), samples[(buffer * 1024 + i) % 100]) << "frame " << buffer * 1024 + i;
    }
    EXPECT_EQ(engine.mPlayingCount, 1u);
    EXPECT_EQ(engine.mPlaying[0].start_frame, 3000u); // the pass that spans the next buffer
    sound->RemoveRef();
}

TEST(Mixer, OneSecondLoopRestartsEvery44100Frames)
{
    CSoundEngine engine;
    engine.mLimiting = false; // full-scale samples: the sums as they are, before the bus's limiter
    std::vector<float> samples(44100, 0.0f);
    samples[0] = 1.0f;
    samples[44099] = -1.0f;
    CSoundData* sound = MakeSound(samples);
    engine.Play(sound, 2 | 16);
    TestOutput out;
    std::vector<uint32_t> starts, ends;
    for (uint32_t frame = 0; frame < 173 * 1024; frame += 1024)
    {
        out.Clear();
        engine.FillBuffer(&out.list);
        for (uint32_t i = 0; i < 1024; ++i)
        {
            if (out.At(i) == 1.0f)
                starts.push_back(frame + i);
            if (out.At(i) == -1.0f)
                ends.push_back(frame + i);
        }
    }
    EXPECT_EQ(starts, (std::vector<uint32_t> { 0, 44100, 88200, 132300, 176400 }));
    EXPECT_EQ(ends, (std::vector<uint32_t> { 44099, 88199, 132299, 176399 }));
    sound->RemoveRef();
}

TEST(Mixer, PlayLimitsGroupsAndStopRequests)
{
    CSoundEngine engine;
    CSoundData* sound = Constant(0.1f, 5000);
    CSoundData* other = Constant(0.2f, 5000);
    engine.Play(sound, 0); // group 0 plays nothing
    engine.Play(sound, 3); // nor a group above 2
    engine.Play(sound, 16);
    EXPECT_EQ(engine.mPlayingCount, 0u);
    for (int i = 0; i < 8; ++i)
        engine.Play(i % 2 ? other : sound, i % 2 ? 2 : 1);
    EXPECT_EQ(sound->mRefCount, 5);
    engine.Play(other, 1); // a ninth is dropped
    EXPECT_EQ(engine.mPlayingCount, 8u);
    EXPECT_EQ(other->mRefCount, 5);

    // 33 removes every group-1 sound first, keeping the others in order, then plays.
    engine.Play(other, 33);
    ASSERT_EQ(engine.mPlayingCount, 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(engine.mPlaying[i].flags, 2u);
    EXPECT_EQ(engine.mPlaying[4].sound, other);
    EXPECT_EQ(engine.mPlaying[4].flags, 33u);
    EXPECT_EQ(sound->mRefCount, 1);

    engine.Play(nullptr, 34); // null with 32 only stops: group 2
    EXPECT_EQ(engine.mPlayingCount, 1u);
    CSoundData* empty = MakeSound({});
    engine.Play(empty, 1); // no samples: not played
    EXPECT_EQ(engine.mPlayingCount, 1u);
    engine.Play(nullptr, 32); // everything
    EXPECT_EQ(engine.mPlayingCount, 0u);
    EXPECT_EQ(other->mRefCount, 1);
    sound->RemoveRef();
    other->RemoveRef();
    empty->RemoveRef();
}

TEST(Mixer, GroupAndMasterRampsFollowTheRule)
{
    // As after the channel opens: every group fades in from silence.
    CSoundEngine engine;
    engine.mLimiting = false; // full-scale samples: the sums as they are, before the bus's limiter
    engine.mCurrentVolume[0] = engine.mCurrentVolume[1] = engine.mCurrentVolume[2] = 0.0f;
    CSoundData* sound = Constant(1.0f, 20000);
    engine.Play(sound, 1);
    TestOutput out;
    std::vector<float> mixed;
    for (int b = 0; b < 8; ++b)
    {
        out.Clear();
        engine.FillBuffer(&out.list);
        mixed.insert(mixed.end(), out.samples.begin(), out.samples.end());
    }
    // Frame i: group ramp then master ramp, each i / 5512.5 in double precision, until 1.0 at 5513.
    // The ramp restarts from the stored float volume at each buffer, so compare closely, not exactly.
    for (uint32_t i : { 0u, 1u, 1000u, 1023u, 1024u, 3000u, 5000u, 5400u })
    {
        const double v = i * k;
        EXPECT_NEAR(mixed[2 * i], v * v, 1e-6) << i;
        EXPECT_EQ(mixed[2 * i], mixed[2 * i + 1]);
    }
    for (uint32_t i : { 5513u, 6000u, 8191u })
        EXPECT_EQ(mixed[2 * i], 1.0f) << i;
    EXPECT_EQ(engine.mCurrentVolume[0], 1.0f);
    EXPECT_EQ(engine.mCurrentVolume[1], 1.0f);
    EXPECT_EQ(engine.mCurrentVolume[2], 1.0f);

    // Within the first buffer the values are exact: float(i k) then float(float(i k) * i k).
    EXPECT_EQ(mixed[2 * 700], float(double(float(1.0 * (700 * k))) * (700 * k)));
    sound->RemoveRef();
}

TEST(Mixer, APartialRampEndsOnItsTarget)
{
    CSoundEngine engine;
    engine.mCurrentVolume[2] = 0.5f;
    engine.mTargetVolume[2] = 0.4f; // 551.25 frames of ramp: 551 frames, then 0.4
    CSoundData* sound = Constant(1.0f, 2048);
    engine.Play(sound, 2);
    TestOutput out;
    engine.FillBuffer(&out.list);
    EXPECT_EQ(out.At(0), 0.5f);
    EXPECT_EQ(out.At(100), float(0.5 - 100 * k));
    EXPECT_EQ(out.At(550), float(0.5 - 550 * k));
    EXPECT_EQ(out.At(551), 0.4f);
    EXPECT_EQ(out.At(1023), 0.4f);
    EXPECT_EQ(engine.mCurrentVolume[2], 0.4f);

    // A silent group mixes nothing, and a silent master mixes nothing at all.
    engine.mCurrentVolume[2] = engine.mTargetVolume[2] = 0.0f;
    out.Clear();
    EXPECT_FALSE(engine.RawAddSoundToBuffer(out.buffer, engine.mPlaying[0]));
    engine.mCurrentVolume[2] = engine.mTargetVolume[2] = 1.0f;
    engine.mCurrentVolume[0] = engine.mTargetVolume[0] = 0.0f;
    engine.FillBuffer(&out.list);
    EXPECT_EQ(out.At(0), 0.0f);
    EXPECT_EQ(engine.mClock, 2048u);
    sound->RemoveRef();
}

TEST(Mixer, StopFadesToSilenceWithin5513FramesThenTheNextCallbackCloses)
{
    CSoundEngine engine;
    CSoundData* sound = Constant(0.5f, 100);
    engine.Play(sound, 1 | 16);
    engine.mIsOpen = true; // as if the device were running
    TestOutput out;
    engine.Callback(&out.list);
    EXPECT_EQ(out.At(1023), 0.5f);

    // What KestrelSound_Stop asks of the mixer.
    engine.mTargetVolume[0] = 0.0f;
    engine.mIsClosing = true;
    uint32_t lastSound = 0;
    uint32_t frame = 0;
    int callbacks = 0;
    while (engine.mIsOpen && callbacks < 20)
    {
        out.Clear();
        engine.Callback(&out.list);
        ++callbacks;
        for (uint32_t i = 0; i < 1024; ++i)
            if (out.At(i) != 0.0f || out.At(i, 1) != 0.0f)
                lastSound = frame + i;
        frame += 1024;
    }
    EXPECT_FALSE(engine.mIsOpen);
    EXPECT_LT(lastSound, 5513u);
    EXPECT_GT(lastSound, 5000u); // a fade, not a cut
    EXPECT_EQ(callbacks, 7); // six buffers of fade, then the closing callback
    EXPECT_EQ(engine.mClock, 1024u * 7); // the closing callback fills nothing and leaves the clock
    for (float v : out.samples)
        ASSERT_EQ(v, 0.0f);
    // The entry survives the close and resumes when the channel opens again.
    EXPECT_EQ(engine.mPlayingCount, 1u);
    sound->RemoveRef();
}

TEST(Mixer, ReleasedSoundsLiveUntilTheMixerDropsThem)
{
    int deaths = 0;
    const WAVEFORMATEX format { 1, 1, 44100, 88200, 2, 16 };
    std::vector<int16_t> samples(1500, 8192);
    CSoundData* sound = new CountedSound(&format, samples.data(), 3000, &deaths);
    {
        CSoundEngine engine;
        KestrelSound_PlaySound(sound, 1); // no engine yet: nothing
        engine.Play(sound, 1);
        KestrelSound_FreeSound(sound); // the game lets go while it sounds
        EXPECT_EQ(deaths, 0);
        TestOutput out;
        engine.FillBuffer(&out.list);
        EXPECT_EQ(out.At(1023), 0.25f);
        EXPECT_EQ(deaths, 0);
        engine.FillBuffer(&out.list);
        EXPECT_EQ(deaths, 1); // freed when its entry is dropped
    }
    KestrelSound_FreeSound(nullptr);

    // An engine destroyed with sounds still playing releases them too.
    CSoundData* looping = new CountedSound(&format, samples.data(), 3000, &deaths);
    {
        CSoundEngine engine;
        engine.Play(looping, 17);
        looping->RemoveRef();
    }
    EXPECT_EQ(deaths, 2);
}

TEST(Mixer, SeveralBuffersInOneCallbackAreConsecutive)
{
    CSoundEngine engine;
    std::vector<float> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 4096.0f;
    CSoundData* sound = MakeSound(ramp);
    engine.Play(sound, 1);
    std::vector<float> a(512 * 2), b(512 * 2);
    AudioBuffer buffers[2] = { { 2, 512 * 8, a.data() }, { 2, 512 * 8, b.data() } };
    AudioBufferList list { 2, buffers };
    engine.FillBuffer(&list);
    EXPECT_EQ(a[2 * 511], ramp[511]);
    EXPECT_EQ(b[0], ramp[512]);
    EXPECT_EQ(engine.mClock, 1024u);
    sound->RemoveRef();
}

TEST(Mixer, StereoBuffersMixToTheSameBitsAsAnyOtherLayout)
{
    // Stereo buffers at steady volumes take a one-pass path; three-channel buffers mix sound by sound.
    // Channels 0 and 1 must agree to the bit, through starts, ends and loop restarts inside buffers.
    CSoundEngine stereo, wide;
    std::vector<CSoundData*> sounds;
    uint32_t seed = 12345;
    for (int i = 0; i < 8; ++i)
    {
        std::vector<float> samples(1024 + 731 * i);
        for (float& v : samples)
        {
            seed = seed * 1103515245u + 12345u;
            v = float(int32_t(seed >> 8) % 65536) / 65536.0f;
        }
        sounds.push_back(MakeSound(samples));
    }
    for (CSoundEngine* engine : { &stereo, &wide })
    {
        engine->mCurrentVolume[1] = engine->mTargetVolume[1] = 0.7f;
        engine->mCurrentVolume[2] = engine->mTargetVolume[2] = 0.3f;
        engine->mCurrentVolume[0] = engine->mTargetVolume[0] = 0.9f;
    }
    TestOutput a(1024, 2), b(1024, 3);
    for (int buffer = 0; buffer < 24; ++buffer)
    {
        if (buffer < 8)
            for (CSoundEngine* engine : { &stereo, &wide })
                engine->Play(sounds[size_t(buffer)], (buffer % 2 ? 2 : 1) | (buffer % 3 == 0 ? 16 : 0));
        if (buffer == 12) // a fade: both take the ramp path for a while
            for (CSoundEngine* engine : { &stereo, &wide })
                engine->mTargetVolume[2] = 1.0f;
        a.Clear();
        b.Clear();
        stereo.FillBuffer(&a.list);
        wide.FillBuffer(&b.list);
        for (uint32_t i = 0; i < 1024; ++i)
        {
            ASSERT_EQ(a.At(i, 0), b.At(i, 0)) << "buffer " << buffer << " frame " << i;
            ASSERT_EQ(a.At(i, 1), b.At(i, 1)) << "buffer " << buffer << " frame " << i;
        }
        ASSERT_EQ(stereo.mPlayingCount, wide.mPlayingCount);
    }
    EXPECT_GT(stereo.mPlayingCount, 0u);
    for (CSoundData* s : sounds)
        s->RemoveRef();
}

namespace
{
std::vector<float> Noise(size_t count, float amplitude, uint32_t seed)
{
    std::vector<float> samples(count);
    for (float& v : samples)
    {
        seed = seed * 1103515245u + 12345u;
        v = amplitude * float(int32_t(seed >> 8) % 65536) / 65536.0f;
    }
    return samples;
}
} // namespace

TEST(Mixer, PlacedSoundsKeepTheCentreExactAndTheirPowerConstant)
{
    CSoundData* sound = MakeSound(Noise(3000, 0.4f, 7));
    // Gain 1 at the centre is the plain path to the bit, steady or ramping.
    for (bool ramping : { false, true })
    {
        SCOPED_TRACE(ramping);
        CSoundEngine plain, placed;
        for (CSoundEngine* engine : { &plain, &placed })
            engine->mCurrentVolume[1] = ramping ? 0.2f : 1.0f;
        plain.Play(sound, 1);
        placed.Play(sound, 1, 1.0, 0.0);
        TestOutput a, b;
        for (int buffer = 0; buffer < 3; ++buffer)
        {
            a.Clear();
            b.Clear();
            plain.FillBuffer(&a.list);
            placed.FillBuffer(&b.list);
            ASSERT_EQ(a.samples, b.samples) << "buffer " << buffer;
        }
    }

    struct Case
    {
        double gain, pan;
    };
    for (const Case& c : { Case { 1.0, -1.0 }, Case { 1.0, -0.4 }, Case { 2.0, 0.0 }, Case { 0.5, 0.7 },
             Case { 1.0, 1.0 }, Case { 1.0, 5.0 } })
    {
        SCOPED_TRACE(::testing::Message() << "gain " << c.gain << " pan " << c.pan);
        for (bool ramping : { false, true })
        {
            CSoundEngine engine;
            engine.mCurrentVolume[1] = ramping ? 0.0f : 1.0f;
            engine.Play(sound, 1, c.gain, c.pan);
            const float left = engine.mPlaying[0].left, right = engine.mPlaying[0].right;
            // Constant power, normalised to the centre; the near side louder, by 7.7 dB at the edges.
            EXPECT_NEAR(double(left) * left + double(right) * right, 2 * c.gain * c.gain, 1e-5);
            EXPECT_EQ(left > right, c.pan < 0);
            EXPECT_EQ(left == right, c.pan == 0);
            if (std::fabs(c.pan) >= 1)
                EXPECT_NEAR(20 * std::log10(std::max(left, right) / std::min(left, right)), 7.66, 0.01);
            TestOutput out;
            engine.FillBuffer(&out.list);
            // Each side is the sound at its own gain; the ramp, if any, scales both alike.
            for (uint32_t i = 1; i < 1024; i += 97)
                EXPECT_NEAR(out.At(i, 0) * right, out.At(i, 1) * left, 1e-6) << i;
            if (!ramping)
                EXPECT_FLOAT_EQ(out.At(500, 1), sound->mSamples[500] * right);
        }
    }

    // Odd values: no NaN gets into the mix.
    CSoundEngine engine;
    engine.Play(sound, 1, std::nan(""), std::nan(""));
    engine.Play(sound, 1, 1e9, -1e9);
    EXPECT_EQ(engine.mPlaying[0].left, 0.0f);
    EXPECT_EQ(engine.mPlaying[0].right, 0.0f);
    EXPECT_GT(engine.mPlaying[1].left, engine.mPlaying[1].right);
    EXPECT_LE(engine.mPlaying[1].left, 4.0f * std::sqrt(2.0f));
    sound->RemoveRef();
}

TEST(Mixer, TheLimiterHoldsLoudSumsUnderTheCeilingAndLeavesQuietOnesAlone)
{
    // Quiet: the limiter on or off gives the same bits.
    CSoundData* quiet = MakeSound(Noise(5000, 0.8f, 3));
    CSoundData* loud = MakeSound(Noise(5000, 0.9f, 11));
    CSoundData* after = MakeSound(Noise(20000, 0.5f, 5));
    {
        CSoundEngine on, off;
        off.mLimiting = false;
        for (CSoundEngine* engine : { &on, &off })
            engine->Play(quiet, 1);
        TestOutput a, b;
        for (int buffer = 0; buffer < 6; ++buffer)
        {
            a.Clear();
            b.Clear();
            on.FillBuffer(&a.list);
            off.FillBuffer(&b.list);
            ASSERT_EQ(a.samples, b.samples);
        }
    }

    // Eight loud sounds at once, placed and weighted, then a quiet one well after: nothing over the ceiling,
    // the gain moves smoothly, and once released the quiet sound is untouched.
    CSoundEngine engine;
    for (int i = 0; i < 8; ++i)
        engine.Play(loud, 1, 1.5, i % 2 ? 0.8 : -0.3);
    TestOutput out;
    double peak = 0;
    double lastGain = 1.0;
    for (int buffer = 0; buffer < 8; ++buffer)
    {
        out.Clear();
        engine.FillBuffer(&out.list);
        for (float v : out.samples)
            peak = std::max(peak, double(std::fabs(v)));
        EXPECT_LE(std::fabs(engine.mLimitGain - lastGain), 1024 * CSoundEngine::kLimitAttackStep);
        lastGain = engine.mLimitGain;
    }
    EXPECT_LT(20 * std::log10(peak), -1.0);
    EXPECT_GT(20 * std::log10(peak), -1.5); // limited, not merely turned down
    for (int buffer = 0; buffer < 40 && engine.mLimitGain != 1.0; ++buffer)
    {
        out.Clear();
        engine.FillBuffer(&out.list);
    }
    EXPECT_EQ(engine.mLimitGain, 1.0); // released within a second
    CSoundEngine fresh;
    engine.Play(after, 1);
    fresh.Play(after, 1);
    TestOutput fromFresh;
    for (int buffer = 0; buffer < 4; ++buffer)
    {
        out.Clear();
        fromFresh.Clear();
        engine.FillBuffer(&out.list);
        fresh.FillBuffer(&fromFresh.list);
        ASSERT_EQ(out.samples, fromFresh.samples);
    }
    for (CSoundData* s : { quiet, loud, after })
        s->RemoveRef();
}
