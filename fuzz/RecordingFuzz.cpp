// Feeds arbitrary bytes to the recording reader; a short recording it accepts is then replayed,
// which must end with a verdict, never a crash.
#include <cstddef>
#include <cstdint>

#include "LevelRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LevelRecording recording;
    if (LevelRecordingParse(data, size, recording, nullptr) != RecordingRead::kOk)
        return 0;
    uint64_t steps = 0;
    for (const RecordedFrame& frame : recording.frames)
        steps += frame.count;
    if (steps != recording.frame_count)
        __builtin_trap(); // the runs add up to the steps read
    if (recording.frame_count <= 600)
        LevelRecordingReplay(recording);
    return 0;
}
