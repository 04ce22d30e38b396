// orbvault-replay FILE: checks a recording of play headless and prints one line saying what it holds.
// Exit status 0 when the replay meets every recorded hash, 1 when it does not, 2 when the file
// cannot be read as a recording.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "DailyLevel.h"
#include "LevelRecording.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: orbvault-replay FILE\n");
        return 2;
    }
    const char* path = argv[1];
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
    {
        std::fprintf(stderr, "orbvault-replay: %s: cannot be read\n", path);
        return 2;
    }
    if (uint64_t(info.st_size) > kLevelRecordingMaxSize)
    {
        std::fprintf(stderr, "orbvault-replay: %s: the recording is larger than 16 MB\n", path);
        return 2;
    }
    std::vector<uint8_t> bytes(size_t(info.st_size));
    FILE* file = std::fopen(path, "rb");
    const bool read = file && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file)
        std::fclose(file);
    if (!read)
    {
        std::fprintf(stderr, "orbvault-replay: %s: cannot be read\n", path);
        return 2;
    }
    LevelRecording recording;
    std::string why;
    if (LevelRecordingParse(bytes.data(), bytes.size(), recording, &why) != RecordingRead::kOk)
    {
        std::fprintf(stderr, "orbvault-replay: %s: %s\n", path, why.c_str());
        return 2;
    }
    const RecordingReplay replay = LevelRecordingReplay(recording);
    static const char* const kDifficulties[] = { "Easy", "Medium", "Hard" };
    // A daily level is named by its date; its stage and level only give its size.
    const std::string name = recording.daily ? "daily level of " + DailyDateText(recording.daily_day) : "";
    std::printf("%s %s%sstage %u level %u: %s, %u frames, %.3f s, hash %016" PRIx64 "%s\n",
        kDifficulties[recording.difficulty], name.c_str(), recording.daily ? ", " : "", recording.stage + 1,
        recording.level + 1,
        LevelRecordingOutcomeName(recording.outcome), replay.frames, replay.simulated_time, replay.final_hash,
        replay.matched ? "" : " (DOES NOT REPLAY AS RECORDED)");
    return replay.matched ? 0 : 1;
}
