#include "MusicPlayer.h"

#include <fluidsynth.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr uint64_t kNever = ~uint64_t(0);
// More messages than this in one buffer means a degenerate file (a loop of almost no time): skip ahead.
constexpr unsigned kMaxMessagesPerRender = 65536;
constexpr double kDefaultSecondsPerBeat = 0.5; // 120 beats per minute until a tempo says otherwise
constexpr uint32_t kFadeFrames = 2048;
// About 23 ms: long enough that a resume does not click, short enough to keep the beat's attack.
constexpr uint32_t kFadeInFrames = 1024;
// A SoundFont larger than this is read on demand.
constexpr off_t kLargeSoundFontBytes = 16 * 1024 * 1024;

bool IsStateMessage(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xB0 || kind == 0xC0 || kind == 0xE0;
}

bool Looping(const MusicTrackLoopInfo& loop)
{
    return loop.loop_duration > 0.0 && std::isfinite(loop.loop_duration);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The sequencer

CMusicSequencer::CMusicSequencer(const CMusicSequence& sequence, uint32_t sampleRate)
    : mSequence(sequence)
    , mSampleRate(sampleRate)
    , mTicksPerQuarter(sequence.GetTicksPerQuarter() > 0 ? sequence.GetTicksPerQuarter() : 1)
    , mTempoPeriod(0.0)
    , mFirstPassSeconds(0.0)
    , mLaterPassSeconds(0.0)
    , mFrame(0)
    , mSounding {}
{
    const unsigned tracks = sequence.GetTrackCount();
    mLoops.resize(tracks);
    mPassEvents.resize(tracks);
    mCursors.resize(tracks);
    mHeap.reserve(tracks);
    for (unsigned t = 0; t < tracks; ++t)
    {
        const MusicTrack& track = sequence.GetTrack(t);
        mLoops[t] = track.loop;
        if (!Looping(track.loop))
        {
            mPassEvents[t] = track.events;
            continue;
        }
        // A pass holds what lies before the loop's end, and the note releases right at it.
        const double duration = track.loop.loop_duration;
        for (const MusicEvent& event : track.events)
        {
            const double beat = event.tick / mTicksPerQuarter;
            if (beat < duration || (beat == duration && (event.status & 0xF0) == 0x80))
                mPassEvents[t].push_back(event);
        }
    }
    BuildTempoMap();
    Seek(0.0);
}

void CMusicSequencer::BuildTempoMap()
{
    // The tempo map repeats when every track with tempo changes loops with one period.
    std::vector<MusicTempoEvent> tempos;
    double period = -1.0;
    bool periodic = true;
    for (unsigned t = 0; t < mSequence.GetTrackCount(); ++t)
    {
        const MusicTrack& track = mSequence.GetTrack(t);
        if (track.tempos.empty())
            continue;
        tempos.insert(tempos.end(), track.tempos.begin(), track.tempos.end());
        const double duration = Looping(mLoops[t]) ? mLoops[t].loop_duration : 0.0;
        if (duration <= 0.0 || (period >= 0.0 && period != duration))
            periodic = false;
        period = duration;
    }
    if (tempos.empty())
    {
        // One tempo throughout: any loop period will do.
        periodic = false;
    }
    mTempoPeriod = periodic ? period : 0.0;
    std::stable_sort(tempos.begin(), tempos.end(),
        [](const MusicTempoEvent& a, const MusicTempoEvent& b) { return a.tick < b.tick; });
    if (mTempoPeriod > 0.0)
    {
        tempos.erase(
            std::remove_if(tempos.begin(), tempos.end(),
                [this](const MusicTempoEvent& e) { return e.tick / mTicksPerQuarter >= mTempoPeriod; }),
            tempos.end());
    }

    auto build = [&](double initial, std::vector<Segment>& segments)
    {
        segments.clear();
        segments.push_back(Segment { 0.0, 0.0, initial });
        for (const MusicTempoEvent& e : tempos)
        {
            const double beat = e.tick / mTicksPerQuarter;
            const Segment& last = segments.back();
            const double seconds = last.seconds + (beat - last.beat) * last.seconds_per_beat;
            const double spb = e.microseconds_per_quarter / 1e6;
            if (beat == last.beat)
                segments.back().seconds_per_beat = spb;
            else
                segments.push_back(Segment { beat, seconds, spb });
        }
    };
    build(kDefaultSecondsPerBeat, mFirstPass);
    const double carried
        = tempos.empty() ? kDefaultSecondsPerBeat : tempos.back().microseconds_per_quarter / 1e6;
    build(carried, mLaterPass);
    auto span = [&](const std::vector<Segment>& segments)
    {
        const Segment& last = segments.back();
        return last.seconds + (mTempoPeriod - last.beat) * last.seconds_per_beat;
    };
    if (mTempoPeriod > 0.0)
    {
        mFirstPassSeconds = span(mFirstPass);
        mLaterPassSeconds = span(mLaterPass);
    }
}

namespace
{
template <typename Segments> double SegmentSeconds(const Segments& segments, double beat)
{
    auto it = std::upper_bound(segments.begin(), segments.end(), beat,
        [](double b, const typename Segments::value_type& s) { return b < s.beat; });
    const auto& s = it == segments.begin() ? *it : *(it - 1);
    return s.seconds + (beat - s.beat) * s.seconds_per_beat;
}

template <typename Segments> double SegmentBeat(const Segments& segments, double seconds)
{
    auto it = std::upper_bound(segments.begin(), segments.end(), seconds,
        [](double t, const typename Segments::value_type& s) { return t < s.seconds; });
    const auto& s = it == segments.begin() ? *it : *(it - 1);
    return s.beat + (seconds - s.seconds) / s.seconds_per_beat;
}
} // namespace

double CMusicSequencer::BeatToSeconds(double beat) const
{
    if (beat <= 0.0)
        return 0.0;
    if (mTempoPeriod > 0.0 && beat >= mTempoPeriod)
    {
        const double pass = std::floor(beat / mTempoPeriod);
        const double rest = beat - pass * mTempoPeriod;
        return mFirstPassSeconds + (pass - 1.0) * mLaterPassSeconds + SegmentSeconds(mLaterPass, rest);
    }
    return SegmentSeconds(mFirstPass, beat);
}

double CMusicSequencer::SecondsToBeat(double seconds) const
{
    if (seconds <= 0.0)
        return 0.0;
    if (mTempoPeriod > 0.0 && seconds >= mFirstPassSeconds && mLaterPassSeconds > 0.0)
    {
        const double after = seconds - mFirstPassSeconds;
        const double pass = std::floor(after / mLaterPassSeconds);
        const double rest = after - pass * mLaterPassSeconds;
        return (pass + 1.0) * mTempoPeriod + SegmentBeat(mLaterPass, rest);
    }
    return SegmentBeat(mFirstPass, seconds);
}

uint64_t CMusicSequencer::BeatToFrame(double beat) const
{
    const double frame = std::floor(BeatToSeconds(beat) * mSampleRate + 0.5);
    return frame >= 1.8e19 ? kNever - 1 : uint64_t(frame);
}

double CMusicSequencer::GetBeat() const
{
    return SecondsToBeat(double(mFrame) / mSampleRate);
}

bool CMusicSequencer::TrackHasEvent(unsigned track, uint64_t pass, size_t index) const
{
    if (index >= mPassEvents[track].size())
        return false;
    if (!Looping(mLoops[track]))
        return pass == 0;
    const int32_t passes = mLoops[track].number_of_loops;
    return passes <= 0 || pass < uint64_t(passes);
}

double CMusicSequencer::EventBeat(unsigned track, uint64_t pass, size_t index) const
{
    const double offset = Looping(mLoops[track]) ? double(pass) * mLoops[track].loop_duration : 0.0;
    return offset + mPassEvents[track][index].tick / mTicksPerQuarter;
}

void CMusicSequencer::UpdateCursorFrame(unsigned track)
{
    Cursor& c = mCursors[track];
    c.frame = TrackHasEvent(track, c.pass, c.index) ? BeatToFrame(EventBeat(track, c.pass, c.index)) : kNever;
}

namespace
{
struct HeapOrder
{
    const std::vector<CMusicSequencer::Cursor>* cursors;
    bool operator()(unsigned a, unsigned b) const
    {
        const auto& x = (*cursors)[a];
        const auto& y = (*cursors)[b];
        if (x.frame != y.frame)
            return x.frame > y.frame;
        if (x.pass != y.pass)
            return x.pass > y.pass;
        return a > b;
    }
};
} // namespace

void CMusicSequencer::Seek(double beat)
{
    mHeap.clear();
    for (unsigned t = 0; t < mCursors.size(); ++t)
    {
        Cursor& c = mCursors[t];
        const std::vector<MusicEvent>& events = mPassEvents[t];
        double offset = beat;
        c.pass = 0;
        if (Looping(mLoops[t]))
        {
            const double duration = mLoops[t].loop_duration;
            const double pass = std::floor(beat / duration);
            c.pass = pass >= 1.8e19 ? kNever - 1 : uint64_t(pass);
            offset = beat - pass * duration;
        }
        const double tpq = mTicksPerQuarter;
        c.index = size_t(std::lower_bound(events.begin(), events.end(), offset,
                             [tpq](const MusicEvent& e, double b) { return e.tick / tpq < b; })
            - events.begin());
        if (c.index >= events.size() && Looping(mLoops[t]))
        {
            c.index = 0;
            ++c.pass;
        }
        UpdateCursorFrame(t);
        if (c.frame != kNever)
            mHeap.push_back(t);
    }
    std::make_heap(mHeap.begin(), mHeap.end(), HeapOrder { &mCursors });
}

void CMusicSequencer::Locate(double beat, CMusicSink& sink)
{
    if (!(beat > 0.0) || !std::isfinite(beat))
        beat = 0.0;
    std::fill(&mSounding[0][0], &mSounding[0][0] + 16 * 8, uint16_t(0));
    Seek(beat);
    mFrame = BeatToFrame(beat);

    // The state in force at the beat: every program, controller and pitch bend before it, in time order.
    // For a loop past its first pass, the whole previous pass comes first.
    struct Pending
    {
        double beat;
        const MusicEvent* event;
    };
    std::vector<Pending> pending;
    for (unsigned t = 0; t < mCursors.size(); ++t)
    {
        const Cursor& c = mCursors[t];
        const std::vector<MusicEvent>& events = mPassEvents[t];
        const double duration = Looping(mLoops[t]) ? mLoops[t].loop_duration : 0.0;
        uint64_t pass = c.pass;
        size_t index = std::min(c.index, events.size());
        if (c.frame == kNever && Looping(mLoops[t]) && !events.empty())
        {
            // A finished loop: its state is that of its last pass.
            const int32_t passes = mLoops[t].number_of_loops;
            pass = passes > 0 ? uint64_t(passes) : pass;
            index = 0;
        }
        if (pass >= 1 && duration > 0.0)
        {
            for (const MusicEvent& e : events)
                if (IsStateMessage(e.status))
                    pending.push_back(
                        Pending { double(pass - 1) * duration + e.tick / mTicksPerQuarter, &e });
        }
        const size_t end = c.frame == kNever && !Looping(mLoops[t]) ? events.size() : index;
        for (size_t i = 0; i < end; ++i)
            if (IsStateMessage(events[i].status))
                pending.push_back(
                    Pending { double(pass) * duration + events[i].tick / mTicksPerQuarter, &events[i] });
    }
    std::stable_sort(
        pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.beat < b.beat; });
    for (const Pending& p : pending)
        sink.SendMessage(p.event->status, p.event->data1, p.event->data2);

    // The notes held across the beat sound again from it, so a resume does not come back with a chord
    // missing until the next note starts. A pass ends with its notes released, so only the current pass
    // of each track that is still playing can hold any.
    for (unsigned t = 0; t < mCursors.size(); ++t)
    {
        const Cursor& c = mCursors[t];
        if (c.frame == kNever)
            continue;
        const std::vector<MusicEvent>& events = mPassEvents[t];
        uint8_t held[16][128] = {};
        const size_t end = std::min(c.index, events.size());
        for (size_t i = 0; i < end; ++i)
        {
            const MusicEvent& e = events[i];
            const uint8_t kind = e.status & 0xF0;
            if (kind == 0x90 || kind == 0x80)
                held[e.status & 0x0F][e.data1 & 0x7F] = kind == 0x90 ? e.data2 : 0;
        }
        for (unsigned channel = 0; channel < 16; ++channel)
            for (unsigned note = 0; note < 128; ++note)
                if (held[channel][note] != 0)
                    Dispatch(
                        MusicEvent { 0, uint8_t(0x90 | channel), uint8_t(note), held[channel][note] }, sink);
    }
}

void CMusicSequencer::Dispatch(const MusicEvent& event, CMusicSink& sink)
{
    const unsigned channel = event.status & 0x0F;
    const unsigned note = event.data1 & 0x7F;
    const uint8_t kind = event.status & 0xF0;
    if (kind == 0x90)
        mSounding[channel][note >> 4] |= uint16_t(1u << (note & 15));
    else if (kind == 0x80)
        mSounding[channel][note >> 4] &= uint16_t(~(1u << (note & 15)));
    sink.SendMessage(event.status, event.data1, event.data2);
}

void CMusicSequencer::Render(uint32_t frames, CMusicSink& sink)
{
    const uint64_t end = mFrame + frames;
    const HeapOrder order { &mCursors };
    unsigned messages = 0;
    while (!mHeap.empty())
    {
        const unsigned track = mHeap.front();
        Cursor& c = mCursors[track];
        if (c.frame >= end)
            break;
        if (++messages > kMaxMessagesPerRender)
        {
            Seek(SecondsToBeat(double(end) / mSampleRate));
            break;
        }
        if (c.frame > mFrame)
        {
            sink.RenderFrames(uint32_t(c.frame - mFrame));
            mFrame = c.frame;
        }
        std::pop_heap(mHeap.begin(), mHeap.end(), order);
        Dispatch(mPassEvents[track][c.index], sink);
        if (++c.index >= mPassEvents[track].size() && Looping(mLoops[track]))
        {
            c.index = 0;
            ++c.pass;
        }
        UpdateCursorFrame(track);
        if (c.frame == kNever)
            mHeap.pop_back();
        else
            std::push_heap(mHeap.begin(), mHeap.end(), order);
    }
    if (end > mFrame)
        sink.RenderFrames(uint32_t(end - mFrame));
    mFrame = end;
}

void CMusicSequencer::ReleaseNotes(CMusicSink& sink)
{
    for (uint8_t channel = 0; channel < 16; ++channel)
        sink.SendMessage(uint8_t(0xB0 | channel), 64, 0);
    for (uint8_t channel = 0; channel < 16; ++channel)
    {
        for (unsigned note = 0; note < 128; ++note)
        {
            if (mSounding[channel][note >> 4] & (1u << (note & 15)))
                sink.SendMessage(uint8_t(0x80 | channel), uint8_t(note), 0);
        }
        std::fill(mSounding[channel], mSounding[channel] + 8, uint16_t(0));
    }
}

unsigned CMusicSequencer::GetSoundingNoteCount() const
{
    unsigned count = 0;
    for (const auto& channel : mSounding)
        for (uint16_t bits : channel)
            count += unsigned(__builtin_popcount(bits));
    return count;
}

// ---------------------------------------------------------------------------------------------------------
// The player

namespace
{

void QuietFluidLog(int, const char*, void*) { }

void QuietGlibLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) { }

// FluidSynth reports to stderr; the game does not.
void QuietFluidSynth()
{
    static std::once_flag once;
    std::call_once(once,
        []
        {
            for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
                fluid_set_log_function(level, QuietFluidLog, nullptr);
        });
}

// While a SoundFont loads, the libinstpatch that FluidSynth tries a file with when its own loader
// refuses it reports on GLib's log (without a domain of its own), which prints to stderr.
class CQuietGlib
{
public:
    CQuietGlib()
    {
        const GLogLevelFlags levels = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_RECURSION);
        int i = 0;
        for (const char* domain : kDomains)
            mHandlers[i++] = g_log_set_handler(domain, levels, QuietGlibLog, nullptr);
    }
    ~CQuietGlib()
    {
        int i = 0;
        for (const char* domain : kDomains)
            g_log_remove_handler(domain, mHandlers[i++]);
    }

private:
    static constexpr const char* kDomains[] = { nullptr, "libinstpatch", "GLib", "GLib-GObject" };
    guint mHandlers[4];
};

// A file that starts like a SoundFont (RIFF ... sfbk); anything else would go to the DLS loader.
bool LooksLikeSoundFont(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char header[12] = {};
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return read && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "sfbk", 4) == 0;
}

// Loads the first candidate that FluidSynth accepts; returns its path, or "" when none loads.
std::string LoadFirstSoundFont(fluid_synth_t* synth, const std::vector<std::string>& candidates)
{
    CQuietGlib quiet;
    for (const std::string& path : candidates)
    {
        if (access(path.c_str(), R_OK) != 0 || !LooksLikeSoundFont(path))
            continue;
        if (fluid_synth_sfload(synth, path.c_str(), 0) != FLUID_FAILED)
            return path;
    }
    return "";
}

std::mutex gSoundFontLock;
bool gSoundFontSearched = false;
std::string gSoundFont; // the SoundFont that loaded last, or "" when none does
bool gToldNoSoundFont = false;

// The one thing about sound the player can do something about: said once, on stderr.
void TellNoSoundFont()
{
    if (gToldNoSoundFont)
        return;
    std::fputs("orbvault: no General MIDI SoundFont found, so there is no music; install "
               "timgm6mb-soundfont (or another sf3-soundfont-gm package).\n",
        stderr);
    gToldNoSoundFont = true;
}

} // namespace

std::vector<std::string> MusicPlayer_SoundFontCandidates()
{
    std::vector<std::string> candidates;
    // FluidSynth's own default comes first: on Debian it is the default-GM.sf3 alternative, which any
    // General MIDI SoundFont package may provide, in either format.
    QuietFluidSynth();
    if (fluid_settings_t* settings = new_fluid_settings())
    {
        char* configured = nullptr;
        if (fluid_settings_dupstr(settings, "synth.default-soundfont", &configured) == FLUID_OK
            && configured != nullptr)
        {
            if (configured[0] != '\0')
                candidates.push_back(configured);
            fluid_free(configured);
        }
        delete_fluid_settings(settings);
    }
    // Then the names Debian's General MIDI SoundFont packages install.
    static const char* const kDebianSoundFonts[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
        "/usr/share/sounds/sf3/MuseScore_General.sf3",
        "/usr/share/sounds/sf2/MuseScore_General.sf2",
    };
    for (const char* path : kDebianSoundFonts)
        if (std::find(candidates.begin(), candidates.end(), path) == candidates.end())
            candidates.push_back(path);
    return candidates;
}

std::string MusicPlayer_FirstLoadableSoundFont(const std::vector<std::string>& candidates)
{
    QuietFluidSynth();
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr)
        return "";
    // The trial load reads the SoundFont's structure and no samples.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    std::string loaded;
    if (fluid_synth_t* synth = new_fluid_synth(settings))
    {
        loaded = LoadFirstSoundFont(synth, candidates);
        delete_fluid_synth(synth);
    }
    delete_fluid_settings(settings);
    return loaded;
}

bool MusicPlayer_LoadsOnDemand(const std::string& path)
{
    // A compressed SoundFont (version 3) is decoded whole when loaded (ten times its size), and a
    // large one read whole: either would make the game's footprint that of the SoundFont. Read on
    // demand, only the instruments the music chooses are in memory. A small one is read whole, as
    // FluidSynth renders a SoundFont read on demand slightly differently at the samples' edges.
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (info.st_size > kLargeSoundFontBytes)
        return true;
    // RIFF sfbk, then LIST INFO, whose first chunk "ifil" holds the version, major first.
    unsigned char header[34] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return read && std::memcmp(header + 20, "INFOifil", 8) == 0 && header[32] == 3 && header[33] == 0;
}

std::string MusicPlayer_FindSoundFont()
{
    std::lock_guard<std::mutex> lock(gSoundFontLock);
    if (!gSoundFontSearched)
    {
        gSoundFont = MusicPlayer_FirstLoadableSoundFont(MusicPlayer_SoundFontCandidates());
        gSoundFontSearched = true;
    }
    return gSoundFont;
}

// Sends the sequencer's messages to FluidSynth and renders into the output buffer.
class CMusicPlayer::Sink : public CMusicSink
{
public:
    Sink(fluid_synth_t* synth, float* out)
        : mSynth(synth)
        , mOut(out)
    {
    }
    void SendMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        if (mSynth == nullptr)
            return;
        const int channel = status & 0x0F;
        switch (status & 0xF0)
        {
        case 0x80:
            fluid_synth_noteoff(mSynth, channel, data1);
            break;
        case 0x90:
            if (data2 != 0)
                SelectFirstInstrument(channel);
            fluid_synth_noteon(mSynth, channel, data1, data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(mSynth, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(mSynth, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(mSynth, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(mSynth, channel, data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(mSynth, channel, data1 | (data2 << 7));
            break;
        }
    }
    // A channel the music plays before choosing its instrument has the one a reset gives it (the
    // first of bank 0, or the drum kit), chosen at its first note: see Prepare.
    void SelectFirstInstrument(int channel)
    {
        if (fluid_synth_get_channel_preset(mSynth, channel) != nullptr)
            return;
        int font = 0, bank = 0, program = 0;
        fluid_synth_get_program(mSynth, channel, &font, &bank, &program);
        if (program != 0)
            return; // an instrument the SoundFont lacks: silent, as it always was
        fluid_synth_bank_select(mSynth, channel, 0);
        fluid_synth_program_change(mSynth, channel, 0);
        fluid_synth_bank_select(mSynth, channel, unsigned(bank));
    }
    void RenderFrames(uint32_t frames) override
    {
        if (mOut == nullptr)
            return;
        if (mSynth != nullptr)
        {
            const int offset = int(2 * mWritten);
            fluid_synth_write_float(mSynth, int(frames), mOut, offset, 2, mOut, offset + 1, 2);
        }
        mWritten += frames;
    }

private:
    fluid_synth_t* mSynth;
    float* mOut;
    uint32_t mWritten = 0;
};

namespace
{
std::mutex gSpareLock;
void* gSpareSettings = nullptr; // fluid_settings_t*
void* gSpareSynth = nullptr; // fluid_synth_t*
} // namespace

CMusicPlayer::CMusicPlayer()
    : mSettings(nullptr)
    , mSynth(nullptr)
    , mSequence(nullptr)
    , mSequencer(nullptr)
    , mPosition(0.0)
    , mPrerolled(false)
    , mPlaying(false)
    , mFadeFrames(0)
    , mFadeDone(true)
    , mFadeInFrames(kFadeInFrames)
    , mDevice(0)
    , mStreamReleased(false)
    , mVolume(1.0f)
    , mAppliedVolume(1.0f)
{
    {
        // The synthesizer of the last player, kept with its SoundFont loaded: a resume starts at once.
        std::lock_guard<std::mutex> lock(gSpareLock);
        if (gSpareSynth != nullptr)
        {
            mSettings = gSpareSettings;
            mSynth = gSpareSynth;
            gSpareSettings = gSpareSynth = nullptr;
            return;
        }
    }
    QuietFluidSynth();
    std::lock_guard<std::mutex> lock(gSoundFontLock);
    if (gSoundFontSearched && gSoundFont.empty())
    {
        TellNoSoundFont();
        return;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr)
        return;
    fluid_settings_setnum(settings, "synth.sample-rate", double(kAudioOutputSampleRate));
    fluid_settings_setnum(settings, "synth.gain", double(kMusicGain));
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    const std::string expected = gSoundFont.empty()
        ? MusicPlayer_FirstLoadableSoundFont(MusicPlayer_SoundFontCandidates())
        : gSoundFont;
    fluid_settings_setint(
        settings, "synth.dynamic-sample-loading", MusicPlayer_LoadsOnDemand(expected) ? 1 : 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr)
    {
        delete_fluid_settings(settings);
        return;
    }
    // The SoundFont that loaded before, else every candidate in turn until one loads.
    std::string loaded;
    if (!gSoundFont.empty())
    {
        CQuietGlib quiet;
        if (fluid_synth_sfload(synth, gSoundFont.c_str(), 0) != FLUID_FAILED)
            loaded = gSoundFont;
    }
    if (loaded.empty())
        loaded = LoadFirstSoundFont(synth, MusicPlayer_SoundFontCandidates());
    gSoundFont = loaded;
    gSoundFontSearched = true;
    if (loaded.empty())
    {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        TellNoSoundFont();
        return;
    }
    mSettings = settings;
    mSynth = synth;
}

CMusicPlayer::~CMusicPlayer()
{
    Stop();
    ReleaseStream(); // after this no callback reaches the synthesizer
    delete mSequencer;
    if (mSynth == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gSpareLock);
    if (gSpareSynth == nullptr)
    {
        fluid_synth_system_reset(static_cast<fluid_synth_t*>(mSynth));
        fluid_synth_set_gain(static_cast<fluid_synth_t*>(mSynth), kMusicGain); // a level is a player's own
        gSpareSettings = mSettings;
        gSpareSynth = mSynth;
        return;
    }
    delete_fluid_synth(static_cast<fluid_synth_t*>(mSynth));
    delete_fluid_settings(static_cast<fluid_settings_t*>(mSettings));
}

void MusicPlayer_ReleaseSynthesizers()
{
    std::lock_guard<std::mutex> lock(gSpareLock);
    if (gSpareSynth != nullptr)
        delete_fluid_synth(static_cast<fluid_synth_t*>(gSpareSynth));
    if (gSpareSettings != nullptr)
        delete_fluid_settings(static_cast<fluid_settings_t*>(gSpareSettings));
    gSpareSettings = gSpareSynth = nullptr;
}

void MusicPlayer_ChooseSoundFont(const std::string& path)
{
    MusicPlayer_ReleaseSynthesizers();
    std::lock_guard<std::mutex> lock(gSoundFontLock);
    gSoundFont = path;
    gSoundFontSearched = !path.empty();
}

double MusicPlayer_MeasureOpening(const CMusicSequence& sequence, double seconds)
{
    const uint32_t frames = seconds > 0 && seconds < 600 ? uint32_t(seconds * kAudioOutputSampleRate) : 0;
    CMusicPlayer player;
    if (frames == 0 || !player.SetSequence(&sequence) || !player.SetTime(0.0) || !player.Preroll()
        || !player.StartOffline())
        return std::nan("");
    std::vector<float> buffer(2 * 1024);
    double sum = 0;
    for (uint32_t done = 0; done < frames;)
    {
        const uint32_t count = std::min<uint32_t>(1024, frames - done);
        player.Render(buffer.data(), count);
        for (uint32_t i = 0; i < 2 * count; ++i)
            sum += double(buffer[i]) * buffer[i];
        done += count;
    }
    return 10.0 * std::log10(sum / (2.0 * frames) + 1e-20);
}

void CMusicPlayer::SetLevel(float level)
{
    if (mSynth == nullptr || !(level > 0) || !std::isfinite(level))
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    fluid_synth_set_gain(static_cast<fluid_synth_t*>(mSynth), kMusicGain * level);
}

bool CMusicPlayer::SetSequence(const CMusicSequence* sequence)
{
    if (mPlaying)
        return false;
    mSequence = sequence;
    delete mSequencer;
    mSequencer = nullptr;
    mPosition = 0.0;
    mPrerolled = false;
    return true;
}

bool CMusicPlayer::SetTime(double beats)
{
    if (mPlaying || !(beats >= 0.0) || !std::isfinite(beats))
        return false;
    mPosition = beats;
    mPrerolled = false;
    return true;
}

bool CMusicPlayer::GetTime(double& beats) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    beats = mPlaying && mSequencer != nullptr ? mSequencer->GetBeat() : mPosition;
    return true;
}

bool CMusicPlayer::Prepare()
{
    if (mSequence == nullptr)
        return false;
    fluid_synth_t* synth = static_cast<fluid_synth_t*>(mSynth);
    std::lock_guard<std::mutex> lock(mMutex);
    delete mSequencer;
    mSequencer = new CMusicSequencer(*mSequence, kAudioOutputSampleRate);
    if (synth != nullptr)
    {
        // The reset gives every channel the first instrument of bank 0, which a SoundFont loaded on
        // demand would then read in whole, used or not: while the SoundFont's banks are moved out of
        // reach, the reset finds no instrument, and each channel gets its own from the music (or the
        // reset's at its first note).
        std::vector<std::pair<int, int>> offsets;
        for (int i = 0; i < fluid_synth_sfcount(synth); ++i)
            if (fluid_sfont_t* font = fluid_synth_get_sfont(synth, i))
            {
                const int id = fluid_sfont_get_id(font);
                offsets.push_back({ id, fluid_synth_get_bank_offset(synth, id) });
                fluid_synth_set_bank_offset(synth, id, 1 << 20);
            }
        fluid_synth_system_reset(synth);
        for (const std::pair<int, int>& offset : offsets)
            fluid_synth_set_bank_offset(synth, offset.first, offset.second);
    }
    Sink sink(synth, nullptr);
    mSequencer->Locate(mPosition, sink);
    mPrerolled = true;
    return true;
}

bool CMusicPlayer::Preroll()
{
    if (mPlaying)
        return true;
    return Prepare();
}

bool CMusicPlayer::StartOffline()
{
    if (mPlaying)
        return true;
    if (mSynth == nullptr || mSequence == nullptr)
        return false;
    if (!mPrerolled && !Prepare())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mPlaying = true;
    mFadeFrames = 0;
    mFadeDone = true;
    mFadeInFrames = mPosition > 0.0 ? 0 : kFadeInFrames;
    return true;
}

bool CMusicPlayer::Start()
{
    if (mPlaying)
        return true;
    if (mSynth == nullptr || mSequence == nullptr)
        return false;
    ReleaseStream(); // the stream of an earlier run, if its fade-out has not let it go yet
    AudioDeviceID device = AudioOutput_GetNamedDevice("Orb Vault music");
    if (device == 0)
        return false;
    if (!AudioOutput_SetBufferSize(device, 1024 * kAudioOutputChannels * sizeof(float))
        || !AudioOutput_AddCallback(device, StreamCallback, this))
    {
        AudioOutput_ReleaseDevice(device);
        return false;
    }
    if (!StartOffline())
    {
        AudioOutput_ReleaseDevice(device);
        return false;
    }
    mDevice = device;
    mStreamReleased = false;
    AudioOutput_Start(device);
    return true;
}

bool CMusicPlayer::Stop()
{
    if (!mPlaying)
        return true;
    // Nothing here waits for the device: the released notes fade out on the thread that renders them.
    std::lock_guard<std::mutex> lock(mMutex);
    mPosition = mSequencer->GetBeat();
    Sink sink(static_cast<fluid_synth_t*>(mSynth), nullptr);
    mSequencer->ReleaseNotes(sink);
    mPlaying = false;
    mPrerolled = false;
    mFadeFrames = kFadeFrames;
    mFadeDone = false;
    return true;
}

void CMusicPlayer::ReleaseStream()
{
    if (mDevice == 0)
        return;
    // Waits for a callback in progress, which takes mMutex: not held here.
    AudioOutput_Stop(mDevice);
    AudioOutput_RemoveCallback(mDevice, StreamCallback);
    AudioOutput_ReleaseDevice(mDevice);
    mDevice = 0;
    mStreamReleased = false;
}

void CMusicPlayer::SetVolume(float volume)
{
    const float v = volume > 0 ? (volume < 1 ? volume : 1.0f) : 0.0f;
    std::lock_guard<std::mutex> lock(mMutex);
    mVolume = v;
    // Before anything sounds there is nothing to glide from.
    if (!mPlaying && mFadeFrames == 0)
        mAppliedVolume = v;
}

bool CMusicPlayer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPlaying;
}

bool CMusicPlayer::IsFadeDone() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return !mPlaying && mFadeDone;
}

void CMusicPlayer::Render(float* interleaved, uint32_t frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    RenderUnscaled(interleaved, frames);
    // The volume glides from the last buffer's to the new one across this buffer, so a change does not
    // click.
    if (mVolume == 1.0f && mAppliedVolume == 1.0f)
        return;
    const float from = mAppliedVolume, step = frames > 0 ? (mVolume - from) / float(frames) : 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float gain = from + step * float(i + 1);
        interleaved[2 * i] *= gain;
        interleaved[2 * i + 1] *= gain;
    }
    mAppliedVolume = mVolume;
}

void CMusicPlayer::RenderUnscaled(float* interleaved, uint32_t frames)
{
    fluid_synth_t* synth = static_cast<fluid_synth_t*>(mSynth);
    if (mPlaying && mSequencer != nullptr)
    {
        Sink sink(synth, interleaved);
        mSequencer->Render(frames, sink);
        for (uint32_t i = 0; i < frames && mFadeInFrames < kFadeInFrames; ++i, ++mFadeInFrames)
        {
            const float gain = float(mFadeInFrames) / float(kFadeInFrames);
            interleaved[2 * i] *= gain;
            interleaved[2 * i + 1] *= gain;
        }
        return;
    }
    std::fill(interleaved, interleaved + size_t(frames) * 2, 0.0f);
    if (mFadeFrames == 0 || synth == nullptr)
    {
        mFadeDone = true;
        return;
    }
    const uint32_t count = std::min(frames, mFadeFrames);
    fluid_synth_write_float(synth, int(count), interleaved, 0, 2, interleaved, 1, 2);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float gain = float(mFadeFrames - i) / float(kFadeFrames);
        interleaved[2 * i] *= gain;
        interleaved[2 * i + 1] *= gain;
    }
    mFadeFrames -= count;
    if (mFadeFrames == 0)
        mFadeDone = true;
}

int CMusicPlayer::StreamCallback(AudioBufferList* list, void* clientData)
{
    CMusicPlayer* player = static_cast<CMusicPlayer*>(clientData);
    for (uint32_t b = 0; b < list->count; ++b)
    {
        AudioBuffer& buffer = list->buffers[b];
        if (buffer.channels != 2)
            continue;
        player->Render(buffer.data, buffer.bytes / (2 * sizeof(float)));
    }
    // Once the fade after a stop is out, the stream lets itself go; the main thread finishes the release.
    if (!player->mStreamReleased && player->IsFadeDone())
    {
        player->mStreamReleased = true;
        AudioOutput_ReleaseDevice(player->mDevice);
    }
    return 0;
}
