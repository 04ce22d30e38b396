/*
 * Finds, reads, saves and deletes run files in the player's data folder, offers to continue an
 * interrupted level, and appends to a growing recording on a worker thread. Two variables carry
 * data between calls: one holds the recording to continue until the session takes it, the other
 * the bytes of a won run until they are saved or dropped. A path is empty when no data folder is
 * found, and loading, keeping and writing then fail quietly. The writer is used in the order open,
 * queue, finish; while its thread runs, a mutex guards the queue and the stop flag.
 */
#include "GameRecordings.h"

#include "DailyLevel.h"
#include "GameConfig.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "Language.h"
#include "string/format.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Set only while GameOfferInterruptedLevel runs the session; taking it leaves this null.
std::unique_ptr<LevelRecording> sResume;
// Cleared by the next keep call that has a path, whether or not the save worked, so one win is not
// stored for two levels.
std::vector<uint8_t> sWonRun;

// Makes the folder and any missing parent; true when it exists afterwards.
bool MakeFolders(const std::string& folder)
{
    // The search starts at 1 to pass over the leading slash: for "/a/b/c" the loop makes "/a" and
    // "/a/b", and the call after it makes the whole path.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0777);
    mkdir(folder.c_str(), 0777);
    struct stat st;
    // The results of mkdir are ignored because a folder already there makes it fail too; only this
    // test decides.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take fewer bytes than asked, so each turn goes on from what is done. A return of 0
// counts as failure, or the loop could spin forever.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    for (size_t done = 0; done < bytes.size();)
    {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The removal is a change to the folder, so the folder is synced for it to outlast a power cut. A
// missing file ends it early.
void RemoveDurably(const std::string& path)
{
    if (unlink(path.c_str()) != 0)
        return;
    const std::string folder = path.substr(0, path.rfind('/'));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}

// Keeps the run just won at path, durably; when that fails the older run there goes too.
void KeepWonRun(const std::string& path)
{
    if (path.empty())
        return;
    // Having no bytes noted counts as a failure as well, so a keep call without
    // GameRecordings_SetWonRun before it removes the run already at path.
    const bool kept = !sWonRun.empty() && MakeFolders(GameRecordings_Folder())
        && config_save_file(path, std::string(sWonRun.begin(), sWonRun.end()));
    if (!kept)
        RemoveDurably(path);
    sWonRun.clear();
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// GameRecordings_KeepDailyBestRun scans for this same shape with a pattern of its own; change both
// together.
const char kDailyBestRunName[] = "best-daily-%d-%d.ovrec";

} // namespace

int GameRunResumeMenu()
{
    int result;
    // The menu is built anew for each relayout, so kMenuRelayoutId never reaches the caller.
    do
    {
        CKestrelMenu menu(kResumeContinueId, kResumeDiscardId);
        menu.mRelayoutResult = kMenuRelayoutId;
        menu.AddBitmap("text_orbvault", 0.6, 0.16);
        menu.AddSpace(0, 0.02);
        menu.AddWrappedText(TranslatedText("Continue the level you left?"), 0.6, 0.08, true);
        menu.AddSpace(0, 0.01);
        menu.BeginGroup(false, false);
        menu.AddStretch(1);
        menu.AddButton(kResumeDiscardId, TranslatedText("Discard"));
        menu.AddButton(kResumeContinueId, TranslatedText("Continue"));
        menu.AddStretch(1);
        menu.EndGroup();
        result = menu.ShowModal();
    } while (result == kMenuRelayoutId);
    return result;
}

std::string GameRecordings_Folder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/orbvault";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/orbvault";
    return std::string();
}

std::string GameRecordings_InterruptedPath()
{
    const std::string folder = GameRecordings_Folder();
    return folder.empty() ? folder : folder + "/interrupted.ovrec";
}

std::string GameRecordings_BestRunPath(unsigned difficulty, unsigned stage, unsigned level)
{
    const std::string folder = GameRecordings_Folder();
    // Difficulty 2, stage 1, level 7 gives "/best-2-1-7.ovrec".
    return folder.empty() ? folder : folder + Format("/best-%1-%2-%3.ovrec", difficulty, stage, level);
}

bool GameRecordings_Load(const std::string& path, LevelRecording& recording)
{
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Asked of the open descriptor, so type and size belong to the file read below. The size is
    // checked before the buffer is allocated.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kLevelRecordingMaxSize;
    std::vector<uint8_t> bytes(ok ? size_t(st.st_size) : 0);
    for (size_t done = 0; ok && done < bytes.size();)
    {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 means the file ended before the size fstat gave; the load fails rather
        // than parse a part.
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    close(fd);
    return ok && LevelRecordingParse(bytes.data(), bytes.size(), recording, nullptr) == RecordingRead::kOk;
}

void GameRecordings_DiscardInterrupted()
{
    const std::string path = GameRecordings_InterruptedPath();
    if (!path.empty())
        RemoveDurably(path);
}

void GameOfferInterruptedLevel(void (*run_session)())
{
    // A temporary left by a kill while the level's first bytes were saved holds nothing to continue.
    const std::string path = GameRecordings_InterruptedPath();
    if (!path.empty())
        unlink(config_temporary_path(path).c_str());
    std::unique_ptr<LevelRecording> recording(new LevelRecording());
    if (!GameRecordings_Load(GameRecordings_InterruptedPath(), *recording)
        || recording->outcome != kRecordingInterrupted)
        return;
    // Tested before the replay, so a recording that is out of date is removed even if it would no
    // longer replay.
    if (!LevelRecordingContinuableOn(*recording, DailyToday()))
    {
        GameRecordings_DiscardInterrupted();
        return;
    }
    // One that no longer replays as it was played cannot be continued; it stays for a bug report
    // until the next level takes its place.
    if (!LevelRecordingReplay(*recording).matched)
        return;
    const int result = GameRunResumeMenu();
    if (result == kResumeContinueId)
    {
        // The session takes the recording while run_session runs; the reset afterwards drops one
        // it did not take, so no later session picks it up.
        sResume = std::move(recording);
        run_session();
        sResume.reset();
    }
    else if (result == kResumeDiscardId)
        GameRecordings_DiscardInterrupted();
    else if (result == wxID_EXIT)
        Kestrel_PropogateQuit();
}

const LevelRecording* GameRecordings_PendingResume()
{
    return sResume.get();
}

std::unique_ptr<LevelRecording> GameRecordings_TakeResume(const GameConfig& config)
{
    // A non-zero level_seed marks a daily level, and the day is compared only then. On a mismatch
    // the recording stays pending.
    if (!sResume || sResume->difficulty != config.difficulty || sResume->stage != config.stage
        || sResume->level != config.level || sResume->daily != (config.level_seed != 0)
        || (sResume->daily && sResume->daily_day != config.daily_day))
        return nullptr;
    return std::move(sResume);
}

void GameRecordings_SetWonRun(std::vector<uint8_t> bytes)
{
    sWonRun = std::move(bytes);
}

void GameRecordings_KeepBestRun(unsigned difficulty, unsigned stage, unsigned level)
{
    KeepWonRun(GameRecordings_BestRunPath(difficulty, stage, level));
}

bool GameRecordings_HasBestRun(unsigned difficulty, unsigned stage, unsigned level)
{
    return IsFile(GameRecordings_BestRunPath(difficulty, stage, level));
}

std::string GameRecordings_DailyBestRunPath(unsigned difficulty, int32_t day)
{
    const std::string folder = GameRecordings_Folder();
    char name[64];
    snprintf(name, sizeof name, kDailyBestRunName, int(difficulty), int(day));
    return folder.empty() ? folder : folder + "/" + name;
}

void GameRecordings_KeepDailyBestRun(unsigned difficulty, int32_t day)
{
    KeepWonRun(GameRecordings_DailyBestRunPath(difficulty, day));
    // A day the ring of results no longer holds has no best time to show a run of.
    const std::string folder = GameRecordings_Folder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return;
    // Names are gathered first and removed after closedir, so the folder does not change under
    // readdir.
    std::vector<std::string> gone;
    while (const dirent* entry = readdir(dir))
    {
        int d = -1, old = 0;
        char end = 0;
        // The final %c proves the scan got past ".ovre". Names with more behind, such as
        // "best-daily-1-5.ovrec.tmp", scan as well, so the name is rebuilt and compared. The sum
        // is 64-bit so that a huge day in a name cannot overflow.
        if (sscanf(entry->d_name, "best-daily-%d-%d.ovre%c", &d, &old, &end) == 3 && end == 'c'
            && unsigned(d) == difficulty && int64_t(old) + kDailyDaysKept <= int64_t(day)
            && GameRecordings_DailyBestRunPath(difficulty, old) == folder + "/" + entry->d_name)
            gone.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
    for (const std::string& path : gone)
        RemoveDurably(path);
}

bool GameRecordings_HasDailyBestRun(unsigned difficulty, int32_t day)
{
    return IsFile(GameRecordings_DailyBestRunPath(difficulty, day));
}

// Destroying a std::thread that is still joinable ends the program, so it must be joined here.
CRecordingFileWriter::~CRecordingFileWriter()
{
    FinishFile();
}

void CRecordingFileWriter::OpenFile(const std::string& path, std::vector<uint8_t> bytes)
{
    // Joins any earlier worker, so the members below can be set without the lock.
    FinishFile();
    mPath = path;
    mStop = false;
    mQueue.clear();
    mQueue.push_back(std::move(bytes));
    mThread = std::thread(&CRecordingFileWriter::Run, this);
}

void CRecordingFileWriter::QueueBytes(std::vector<uint8_t> bytes)
{
    if (!mThread.joinable() || bytes.empty())
        return;
    {
        std::lock_guard<std::mutex> hold(mLock);
        mQueue.push_back(std::move(bytes));
    }
    mWake.notify_one();
}

void CRecordingFileWriter::FinishFile()
{
    if (!mThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(mLock);
        // Set under the lock: otherwise it could fall between the worker's test and its sleep, the
        // wake-up would be lost and join would never return.
        mStop = true;
    }
    mWake.notify_one();
    mThread.join();
}

void CRecordingFileWriter::Run()
{
    int fd = -1;
    bool first = true, failed = mPath.empty();
    for (;;)
    {
        std::vector<uint8_t> block;
        {
            std::unique_lock<std::mutex> hold(mLock);
            mWake.wait(hold, [this] { return mStop || !mQueue.empty(); });
            // Testing the queue and not mStop lets everything queued before the stop be written
            // first.
            if (mQueue.empty())
                break;
            // Everything waiting goes out in one write and one sync.
            block = std::move(mQueue.front());
            mQueue.pop_front();
            while (!mQueue.empty())
            {
                block.insert(block.end(), mQueue.front().begin(), mQueue.front().end());
                mQueue.pop_front();
            }
        }
        // After a failure the worker keeps emptying the queue, so it does not grow until the stop.
        if (failed)
            continue;
        if (first)
        {
            // The file appears whole with its header, or not at all.
            first = false;
            failed = !MakeFolders(mPath.substr(0, mPath.rfind('/')))
                || !config_save_file(mPath, std::string(block.begin(), block.end()));
            // Opened only after the save has put the new file in place, so appends go to that file
            // and not to the one it replaced.
            if (!failed)
                fd = open(mPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
            failed = failed || fd < 0;
            continue;
        }
        // After a failed block nothing more is appended, as later bytes would follow a gap.
        failed = !WriteAll(fd, block) || fdatasync(fd) != 0;
    }
    if (fd >= 0)
        close(fd);
}
