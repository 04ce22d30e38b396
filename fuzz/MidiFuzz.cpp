// Feeds arbitrary bytes to the Standard MIDI File reader; an accepted sequence is then looped the way the
// music engine loops it and played for a few buffers from a beat taken from the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "MusicPlayer.h"
#include "MusicSequence.h"

namespace
{
class NullSink : public CMusicSink
{
public:
    void SendMessage(uint8_t status, uint8_t, uint8_t) override
    {
        if (status < 0x80 || status > 0xEF)
            __builtin_trap(); // only channel messages leave the sequencer
    }
    void RenderFrames(uint32_t) override { }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMusicSequence sequence;
    if (!sequence.Load(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    double longest = 0.0;
    for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
        longest = std::max(longest, sequence.GetTrackLength(t));
    const bool loop = size > 0 && (data[size - 1] & 1);
    for (unsigned t = 0; t < sequence.GetTrackCount(); ++t)
        sequence.SetTrackLoop(t, MusicTrackLoopInfo { loop ? longest : 0.0, 0 });
    CMusicSequencer sequencer(sequence, 44100);
    NullSink sink;
    const double start = size > 1 ? data[size - 2] * longest / 64.0 : 0.0;
    sequencer.Locate(start, sink);
    for (int i = 0; i < 4; ++i)
        sequencer.Render(1024, sink);
    sequencer.ReleaseNotes(sink);
    return 0;
}
