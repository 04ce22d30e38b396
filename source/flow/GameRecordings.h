// The recordings of play the game keeps: the level in play, written as it is played so that an
// interrupted level can be continued, and the best run of each level.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameConfig.h"
#include "LevelRecording.h"

// The folder of the recordings: $XDG_DATA_HOME/orbvault, or ~/.local/share/orbvault when that is
// unset or not absolute; empty when neither can be found.
std::string GameRecordings_Folder();
// The recording of the level in play, or of the one left unfinished.
std::string GameRecordings_InterruptedPath();
// The recording of the best run of a level.
std::string GameRecordings_BestRunPath(unsigned difficulty, unsigned stage, unsigned level);
// Reads a recording file; false for a missing, unreadable, oversized or refused one (left alone).
bool GameRecordings_Load(const std::string& path, LevelRecording& recording);
// Removes the interrupted level's recording, durably.
void GameRecordings_DiscardInterrupted();

// Offers to continue the level left unfinished, if its recording replays; Continue plays it on
// through run_session (the session, GameRunGame, which takes it up) and Discard removes it. Returns
// once the player chose. A daily level left on a day gone by is over: it is removed unoffered.
void GameOfferInterruptedLevel(void (*run_session)());
// The results of the offer's menu (also wxID_EXIT when the game quits while it is up).
const int kResumeContinueId = 10101;
const int kResumeDiscardId = 10102;
// Shows the offer's menu and returns the player's answer: kResumeContinueId or kResumeDiscardId.
int GameRunResumeMenu();
// The recording of the level to continue, while GameRunGame is about to play it; null otherwise.
const LevelRecording* GameRecordings_PendingResume();
// Hands over the recording to continue when it is of the level config names (a daily level by its
// day); null otherwise.
std::unique_ptr<LevelRecording> GameRecordings_TakeResume(const GameConfig& config);

// Notes the bytes of the run just won, for GameRecordings_KeepBestRun.
void GameRecordings_SetWonRun(std::vector<uint8_t> bytes);
// Keeps the run just won as the level's best, durably; when that fails the older best run goes too,
// so that a best run kept is always that of the best time.
void GameRecordings_KeepBestRun(unsigned difficulty, unsigned stage, unsigned level);
// True when the level has a best run kept.
bool GameRecordings_HasBestRun(unsigned difficulty, unsigned stage, unsigned level);

// The recording of the best run of a day's daily level at a difficulty.
std::string GameRecordings_DailyBestRunPath(unsigned difficulty, int32_t day);
// Keeps the run just won as the day's best, as GameRecordings_KeepBestRun does; the best runs of days
// that have left the ring of daily results go.
void GameRecordings_KeepDailyBestRun(unsigned difficulty, int32_t day);
// True when the day's daily level has a best run kept.
bool GameRecordings_HasDailyBestRun(unsigned difficulty, int32_t day);

// Writes a growing recording to its file on a thread of its own, so that no frame waits on the disk:
// the first bytes go to a temporary file that is synced and renamed into place, the rest are
// appended and synced block by block.
class CRecordingFileWriter
{
public:
    // Waits for everything queued and stops.
    ~CRecordingFileWriter();
    // Starts writing a new file at path with `bytes`, replacing any file there.
    void OpenFile(const std::string& path, std::vector<uint8_t> bytes);
    // Queues bytes to append.
    void QueueBytes(std::vector<uint8_t> bytes);
    // Waits until everything queued is written and synced, and stops the thread.
    void FinishFile();

private:
    void Run();

    std::string mPath;
    std::thread mThread;
    std::mutex mLock;
    std::condition_variable mWake;
    std::deque<std::vector<uint8_t>> mQueue;
    bool mStop = false;
};
