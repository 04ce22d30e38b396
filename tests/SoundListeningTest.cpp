// A listening check of the built sounds: the effects and a whole loop of the music are rendered
// offline, the way the game plays them, and measured, so a change to the art cannot spoil the
// levels, the headroom, the edges or the loop point unseen. Targets: art/README.md.
#include "KestrelMacSound.h"
#include "MusicPlayer.h"
#include "MusicSequence.h"
#include "string/util.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const std::string kDir = ORBVAULT_RESOURCE_DIR;
const char* const kEffects[] = { "bounce", "fire", "pop", "star" };
constexpr uint32_t kBuffer = 1024; // frames of a mixer buffer: effects start on its boundaries

double Db(double linear)
{
    return 20.0 * std::log10(linear + 1e-20);
}

double Peak(const float* samples, size_t count)
{
    double peak = 0;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, double(std::fabs(samples[i])));
    return peak;
}

double RmsDb(const float* samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return 10.0 * std::log10(sum / double(count) + 1e-20);
}

// In-place radix-2 FFT; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> t = 1;
            for (size_t k = 0; k < len / 2; ++k, t *= w)
            {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The power of each bin up to Nyquist of count mono samples, zero-padded to size.
std::vector<double> PowerSpectrum(const float* samples, size_t count, size_t size, size_t stride = 1)
{
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < count && i < size; ++i)
        a[i] = samples[i * stride];
    Fft(a);
    std::vector<double> power(size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(a[k]);
    return power;
}

// How far an effect stands above the music in its own bands: the bins that hold 90 % of the effect's
// energy, compared with the music's energy in the same bins over as long a stretch, at evenly spread
// spots of the music (its mid channel). The dB figures, one per spot, sorted.
std::vector<double> Clearance(
    const CSoundData& effect, double gain, const std::vector<float>& music, uint64_t frames, unsigned spots)
{
    size_t size = 1;
    while (size < effect.mFrameCount)
        size <<= 1;
    std::vector<float> scaled(effect.mSamples, effect.mSamples + effect.mFrameCount);
    for (float& v : scaled)
        v = float(v * gain);
    const std::vector<double> power = PowerSpectrum(scaled.data(), scaled.size(), size);
    std::vector<size_t> order(power.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return power[a] > power[b]; });
    double total = 0, held = 0;
    for (double p : power)
        total += p;
    std::vector<size_t> bins;
    for (size_t k : order)
    {
        if (held >= 0.9 * total)
            break;
        held += power[k];
        bins.push_back(k);
    }
    std::vector<double> result;
    std::vector<float> mid(effect.mFrameCount);
    for (unsigned s = 0; s < spots; ++s)
    {
        const uint64_t at = (frames - effect.mFrameCount) * s / spots;
        for (size_t i = 0; i < mid.size(); ++i)
            mid[i] = 0.5f * (music[2 * (at + i)] + music[2 * (at + i) + 1]);
        const std::vector<double> m = PowerSpectrum(mid.data(), mid.size(), size);
        double heard = 0;
        for (size_t k : bins)
            heard += m[k];
        result.push_back(10.0 * std::log10(held / (heard + 1e-30)));
    }
    std::sort(result.begin(), result.end());
    return result;
}

// The share of a sound's energy below a frequency.
double ShareBelow(const CSoundData& sound, double hertz)
{
    size_t size = 1;
    while (size < sound.mFrameCount)
        size <<= 1;
    const std::vector<double> power = PowerSpectrum(sound.mSamples, sound.mFrameCount, size);
    double below = 0, total = 0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        total += power[k];
        if (double(k) * kAudioOutputSampleRate / double(size) < hertz)
            below += power[k];
    }
    return below / total;
}

struct Effects
{
    CSoundData* sounds[4] = {};
    Effects()
    {
        for (int i = 0; i < 4; ++i)
        {
            std::string bytes;
            if (LoadFileAsString((kDir + "/" + kEffects[i] + ".wav").c_str(), bytes))
                sounds[i] = KestrelSound_LoadWAVData(bytes.data(), unsigned(bytes.size()));
        }
    }
    ~Effects()
    {
        for (CSoundData* s : sounds)
            KestrelSound_FreeSound(s);
    }
    bool Loaded() const
    {
        return std::all_of(std::begin(sounds), std::end(sounds), [](CSoundData* s) { return s != nullptr; });
    }
    // The mean of the effects' RMS levels, each over its own length.
    double AverageRmsDb() const
    {
        double sum = 0;
        for (CSoundData* s : sounds)
            sum += RmsDb(s->mSamples, s->mFrameCount);
        return sum / 4;
    }
};

TEST(SoundListening, EffectsStartAndEndAtZeroAndFourTogetherKeepHeadroom)
{
    Effects effects;
    ASSERT_TRUE(effects.Loaded());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(kEffects[i]);
        const CSoundData& s = *effects.sounds[i];
        EXPECT_EQ(s.mSamples[0], 0.0f);
        EXPECT_EQ(s.mSamples[s.mFrameCount - 1], 0.0f);
    }

    // All four started in one step, through the mixer itself.
    CSoundEngine mixer;
    for (int i = 0; i < 4; ++i)
        mixer.Play(effects.sounds[i], i == 0 ? kSoundGroupBounces : kSoundGroupEffects);
    std::vector<float> out(2 * kBuffer);
    AudioBuffer buffer { 2, uint32_t(out.size() * 4), out.data() };
    AudioBufferList list { 1, &buffer };
    double together = 0;
    while (mixer.mPlayingCount > 0)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        mixer.FillBuffer(&list);
        together = std::max(together, Peak(out.data(), out.size()));
    }
    EXPECT_LE(Db(together), -1.0);

    // Started in different steps: every offset of whole buffers at which the other three still overlap
    // the first.
    const CSoundData* s[4] = { effects.sounds[0], effects.sounds[1], effects.sounds[2], effects.sounds[3] };
    auto buffers = [](const CSoundData* d) { return int((d->mFrameCount + kBuffer - 1) / kBuffer); };
    double worst = 0;
    std::vector<float> mix;
    for (int a = -buffers(s[1]); a <= buffers(s[0]); ++a)
        for (int b = -buffers(s[2]); b <= buffers(s[0]); ++b)
            for (int c = -buffers(s[3]); c <= buffers(s[0]); ++c)
            {
                const int offsets[4] = { 0, a, b, c };
                const int first = std::min({ 0, a, b, c });
                size_t length = 0;
                for (int k = 0; k < 4; ++k)
                    length = std::max(length, size_t(offsets[k] - first) * kBuffer + s[k]->mFrameCount);
                mix.assign(length, 0.0f);
                for (int k = 0; k < 4; ++k)
                {
                    float* to = mix.data() + size_t(offsets[k] - first) * kBuffer;
                    for (uint32_t i = 0; i < s[k]->mFrameCount; ++i)
                        to[i] += s[k]->mSamples[i];
                }
                worst = std::max(worst, Peak(mix.data(), mix.size()));
            }
    EXPECT_LE(Db(worst), -1.0);

    // Pops piled up beyond anything a frame plays: 8 in the mixer's slots, and one sound of 32 pops at once,
    // all at the biggest burst's weight and at the view's edges: the effects bus stays under -1 dBFS, while
    // a single pop through the limiter is the same to the bit as without it.
    std::vector<float> pile(
        effects.sounds[2]->mSamples, effects.sounds[2]->mSamples + effects.sounds[2]->mFrameCount);
    for (float& v : pile)
        v *= 32;
    CSoundData* pops32 = MakeSound(pile);
    for (int count : { 1, 8, 32 })
    {
        CSoundEngine limited, raw;
        raw.mLimiting = false;
        for (CSoundEngine* engine : { &limited, &raw })
        {
            if (count == 32)
                engine->Play(pops32, kSoundGroupEffects, 2.0, 1.0);
            else
                for (int i = 0; i < count; ++i)
                    engine->Play(
                        effects.sounds[2], kSoundGroupEffects, count == 1 ? 1.0 : 2.0, i % 2 ? -1.0 : 1.0);
        }
        double peakLimited = 0, peakRaw = 0;
        bool same = true;
        std::vector<float> other(out.size());
        AudioBuffer rawBuffer { 2, uint32_t(other.size() * 4), other.data() };
        AudioBufferList rawList { 1, &rawBuffer };
        while (limited.mPlayingCount > 0)
        {
            std::fill(out.begin(), out.end(), 0.0f);
            std::fill(other.begin(), other.end(), 0.0f);
            limited.FillBuffer(&list);
            raw.FillBuffer(&rawList);
            same = same && out == other;
            peakLimited = std::max(peakLimited, Peak(out.data(), out.size()));
            peakRaw = std::max(peakRaw, Peak(other.data(), other.size()));
        }
        std::printf("%2d pops at once: peak %+.1f dBFS summed, %+.1f dBFS through the limiter\n", count,
            Db(peakRaw), Db(peakLimited));
        EXPECT_LE(Db(peakLimited), -1.0) << count;
        if (count == 1)
            EXPECT_TRUE(same);
    }
    pops32->RemoveRef();

    // The bounce is not all low thud that small speakers lose.
    const double low = ShareBelow(*effects.sounds[0], 200.0);
    std::printf("bounce energy below 200 Hz: %.0f%%\n", 100 * low);
    EXPECT_LE(low, 0.35);
}

// Renders the music as the game loops it, from a beat, through the game's own player.
std::vector<float> RenderMusic(CMusicSequence& sequence, double beat, uint64_t frames, float level = 1.0f)
{
    double longest = 0;
    for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
        longest = std::max(longest, sequence.GetTrackLength(t));
    for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
        sequence.SetTrackLoop(t, MusicTrackLoopInfo { longest, 0 });
    CMusicPlayer player;
    if (level != 1.0f)
        player.SetLevel(level);
    std::vector<float> out(2 * frames);
    if (!player.SetSequence(&sequence) || !player.SetTime(beat) || !player.Preroll()
        || !player.StartOffline())
        return {};
    for (uint64_t f = 0; f < frames; f += kBuffer)
        player.Render(out.data() + 2 * f, uint32_t(std::min<uint64_t>(kBuffer, frames - f)));
    return out;
}

TEST(SoundListening, TheMusicLoopSitsWithTheEffectsIsWideAndHasNoSeam)
{
    if (MusicPlayer_FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont";
    Effects effects;
    ASSERT_TRUE(effects.Loaded());
    std::string bytes;
    ASSERT_TRUE(LoadFileAsString((kDir + "/music.mid").c_str(), bytes));
    CMusicSequence sequence;
    ASSERT_TRUE(sequence.Load(bytes));
    double longest = 0;
    for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
        longest = std::max(longest, sequence.GetTrackLength(t));
    const uint64_t loop = CMusicSequencer(sequence, kAudioOutputSampleRate).BeatToFrame(longest);
    const uint64_t window = 2 * kAudioOutputSampleRate; // two seconds
    const std::vector<float> out = RenderMusic(sequence, 0.0, loop + window);
    ASSERT_EQ(out.size(), 2 * (loop + window));

    // Level: within 3 dB of the effects, with room left above its peaks.
    const double rms = RmsDb(out.data(), 2 * loop);
    EXPECT_NEAR(rms, effects.AverageRmsDb(), 3.0);
    EXPECT_LE(Db(Peak(out.data(), 2 * loop)), -3.0);

    // Every effect heard over the music in its own bands, the pop (the one that rewards) by the most: the
    // 10th percentile of spots across the loop.
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<double> clear = Clearance(*effects.sounds[i], 1.0, out, loop, 300);
        const size_t below
            = size_t(std::count_if(clear.begin(), clear.end(), [](double d) { return d < 0; }));
        std::printf(
            "clearance of %-6s over the music: min %+.1f dB, 10th percentile %+.1f dB, median %+.1f dB, "
            "%zu%% of spots below 0 dB\n",
            kEffects[i], clear.front(), clear[clear.size() / 10], clear[clear.size() / 2],
            below * 100 / clear.size());
        if (i == 2)
            EXPECT_GE(clear[clear.size() / 10], 6.0);
    }
    // Placed at the view's edge, the pop stays clear on the far side too, and folds down to mono without
    // losing more than a decibel.
    CSoundEngine placer;
    placer.Play(effects.sounds[2], kSoundGroupEffects, 1.0, 1.0);
    const double far = placer.mPlaying[0].left, near = placer.mPlaying[0].right;
    const std::vector<double> farSide = Clearance(*effects.sounds[2], far, out, loop, 300);
    std::printf("pop at the view's edge: far side %+.1f dB, near side %+.1f dB, mono %+.1f dB; far side's "
                "clearance at the 10th percentile %+.1f dB\n",
        Db(far), Db(near), Db(0.5 * (far + near)), farSide[farSide.size() / 10]);
    EXPECT_GE(farSide[farSide.size() / 10], 6.0);
    EXPECT_GE(Db(0.5 * (far + near)), -1.0);

    // Width: the instruments are spread, the channels far from equal.
    double ll = 0, rr = 0, lr = 0;
    for (uint64_t i = 0; i < loop; ++i)
    {
        ll += double(out[2 * i]) * out[2 * i];
        rr += double(out[2 * i + 1]) * out[2 * i + 1];
        lr += double(out[2 * i]) * out[2 * i + 1];
    }
    EXPECT_LT(lr / std::sqrt(ll * rr), 0.75);

    // Life: the level follows the phrases and sections instead of sitting in a narrow band.
    double quietest = 0, loudest = -200;
    for (uint64_t at = 0; at + window <= loop; at += window)
    {
        const double level = RmsDb(out.data() + 2 * at, 2 * window);
        quietest = std::min(quietest, level);
        loudest = std::max(loudest, level);
    }
    EXPECT_GE(loudest - quietest, 6.0);

    // The loop point: the level on both sides matches, nothing drops out, and the sample step across it is
    // no larger than the steps of the music around it.
    const float* seam = out.data() + 2 * loop;
    EXPECT_NEAR(RmsDb(seam - 2 * window, 2 * window), RmsDb(seam, 2 * window), 3.0);
    const uint64_t tenth = kAudioOutputSampleRate / 10, hundredth = kAudioOutputSampleRate / 100;
    for (int64_t at = -int64_t(5 * tenth); at < int64_t(5 * tenth); at += int64_t(hundredth))
        EXPECT_GT(RmsDb(seam + 2 * at, 2 * hundredth), -60.0)
            << "a gap " << at << " frames from the loop point";
    double around = 0;
    for (int64_t i = -int64_t(tenth); i < int64_t(tenth); ++i)
        if (i != 0)
            for (int c = 0; c < 2; ++c)
                around = std::max(around, double(std::fabs(seam[2 * i + c] - seam[2 * (i - 1) + c])));
    for (int c = 0; c < 2; ++c)
        EXPECT_LE(std::fabs(seam[c] - seam[c - 2]), around);

    // A resume mid-piece fades in from zero instead of stepping in, although the synthesizer, handed on
    // from the player above, still rings with its reverb.
    CMusicSequence again;
    ASSERT_TRUE(again.Load(bytes));
    const double pause = longest / 2 + 0.25;
    const std::vector<float> resumed = RenderMusic(again, pause, 16 * kBuffer);
    ASSERT_FALSE(resumed.empty());
    EXPECT_EQ(resumed[0], 0.0f);
    EXPECT_EQ(resumed[1], 0.0f);
    EXPECT_LE(Peak(resumed.data(), 2 * 32), 0.002);
    // And it comes back whole: the notes held at the pause sound again, so past the fade-in it is about as
    // loud as the music that was never stopped.
    const uint64_t at = CMusicSequencer(again, kAudioOutputSampleRate).BeatToFrame(pause);
    const double whole = RmsDb(out.data() + 2 * (at + kBuffer), 2 * 8 * kBuffer);
    const double back = RmsDb(resumed.data() + 2 * kBuffer, 2 * 8 * kBuffer);
    std::printf("resumed mid-piece: %.1f dBFS over the 190 ms after the fade-in, uninterrupted %.1f dBFS\n",
        back, whole);
    EXPECT_NEAR(back, whole, 3.0);
}

// The music levelled for each of Debian's General MIDI SoundFonts that is installed: the loop lands within
// 1 dB of its level with TimGM6mb, the one the mix was voiced with, and the pop stays clear of it.
TEST(SoundListening, TheMusicIsLevelledForEachSoundFont)
{
    const char* const kSoundFonts[] = { "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3" };
    if (access(kSoundFonts[0], R_OK) != 0)
        GTEST_SKIP() << "TimGM6mb is not installed";
    Effects effects;
    ASSERT_TRUE(effects.Loaded());
    std::string bytes;
    ASSERT_TRUE(LoadFileAsString((kDir + "/music.mid").c_str(), bytes));
    double reference = 0;
    for (const char* font : kSoundFonts)
    {
        if (access(font, R_OK) != 0)
        {
            std::printf("%s: not installed\n", font);
            continue;
        }
        SCOPED_TRACE(font);
        MusicPlayer_ChooseSoundFont(font);
        CMusicSequence sequence;
        ASSERT_TRUE(sequence.Load(bytes));
        const double opening = MusicPlayer_MeasureOpening(sequence, kMusicOpeningSeconds);
        const float level = KestrelSound_MusicLevel(opening);
        double longest = 0;
        for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
            longest = std::max(longest, sequence.GetTrackLength(t));
        const uint64_t loop = CMusicSequencer(sequence, kAudioOutputSampleRate).BeatToFrame(longest);
        const std::vector<float> out = RenderMusic(sequence, 0.0, loop, level);
        ASSERT_EQ(out.size(), 2 * loop);
        const double rms = RmsDb(out.data(), out.size());
        const std::vector<double> clear = Clearance(*effects.sounds[2], 1.0, out, loop, 300);
        std::printf("%s: opening %.1f dBFS, level %+.1f dB, loop %.1f dBFS (%.1f unlevelled), pop clearance "
                    "10th percentile %+.1f dB\n",
            font, opening, Db(level), rms, rms - Db(level), clear[clear.size() / 10]);
        if (font == kSoundFonts[0])
        {
            EXPECT_EQ(level, 1.0f); // the mix as it was voiced, untouched
            reference = rms;
        }
        EXPECT_NEAR(rms, reference, 1.0);
        EXPECT_GE(clear[clear.size() / 10], 6.0);
    }
    MusicPlayer_ChooseSoundFont("");
}

} // namespace
