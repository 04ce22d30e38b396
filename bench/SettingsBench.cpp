// The cost of saving the settings after a result: a full file of progress (every best time and level
// of every difficulty) with one best time changed, written atomically and durably, beside the same
// content written in place without a sync and a save that finds nothing changed.
#include "KestrelConfiguration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <wx/confbase.h>
#include <wx/init.h>

namespace
{
// A private settings folder under the benchmark's TMPDIR (or /tmp), holding a full file.
struct Store
{
    Store()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/orbvault-settings-bench-XXXXXX";
        root = mkdtemp(&pattern[0]);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        wxInitialize();
        config_init();
        for (unsigned i = 0; i < 40; ++i)
        {
            config_set_high_scores_easy(i, 100 + i);
            config_set_high_scores_medium(i, 200 + i);
            config_set_high_scores_hard(i, 300 + i);
        }
        for (unsigned stage = 0; stage < 4; ++stage)
            config_set_current_level_medium(stage, 9);
        config_set_eula_version(1);
        config_flush();
    }
    ~Store()
    {
        delete wxConfigBase::Set(nullptr);
        wxUninitialize();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    std::string root;
};

Store& TheStore()
{
    static Store store;
    return store;
}

void BM_SaveAfterAResult(benchmark::State& state)
{
    TheStore();
    int seconds = 1;
    for (auto _ : state)
    {
        config_set_high_scores_medium(13, seconds++);
        config_flush();
    }
}
BENCHMARK(BM_SaveAfterAResult)->Unit(benchmark::kMicrosecond);

void BM_SaveWithNothingChanged(benchmark::State& state)
{
    TheStore();
    config_flush();
    for (auto _ : state)
        config_flush();
}
BENCHMARK(BM_SaveWithNothingChanged)->Unit(benchmark::kMicrosecond);

// The floor: the same bytes written over the file in place, with no temporary and no sync.
void BM_PlainWriteFloor(benchmark::State& state)
{
    Store& store = TheStore();
    const std::string path = store.root + "/net.amberlantern.OrbVault.conf";
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
    }
    state.counters["file_bytes"] = double(bytes.size());
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
BENCHMARK(BM_PlainWriteFloor)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
