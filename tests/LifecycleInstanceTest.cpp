// The single-copy lock: taken over when stale, never fooled by a process id, safe against another
// user's files, and won by exactly one of several copies started at once.
#include "Lifecycle.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char kName[] = "net.amberlantern.OrbVault";

class LifecycleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orbvault-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        lock = folder + "/" + kName + ".lock";
        socket_path = folder + "/" + kName + ".socket";
    }
    void TearDown() override
    {
        PlatformLifecycle_ReleaseInstance();
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // Runs claim-and-serve in a child: it claims the lock, writes its result to the pipe, then counts
    // raise requests for up to 10 s until it has `wanted`; its exit status is 10 + the count, or 1
    // when it did not become the first copy.
    pid_t StartFirstCopy(int wanted, int ready[2])
    {
        pid_t pid = fork();
        if (pid == 0)
        {
            std::string problem;
            PlatformInstance found = PlatformLifecycle_ClaimInstance(folder, kName, problem);
            char c = static_cast<char>('0' + found);
            (void)!write(ready[1], &c, 1);
            if (found != kInstanceFirst)
                _exit(1);
            int count = 0;
            for (int i = 0; i < 100 && count < wanted; ++i)
                count += PlatformLifecycle_TakeRaiseRequest(100) ? 1 : 0;
            _exit(10 + count);
        }
        return pid;
    }

    static int ExitStatus(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string folder, lock, socket_path;
};

TEST_F(LifecycleInstance, StaleLockAndSocketAreTakenOverAndTheNextCopyRaisesTheFirst)
{
    // What a copy that was killed leaves: the lock file and a socket no one listens on.
    std::ofstream(lock) << "12345\n";
    int left = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(left);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = StartFirstCopy(1, ready);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, '0' + kInstanceFirst);

    std::string problem;
    EXPECT_EQ(PlatformLifecycle_ClaimInstance(folder, kName, problem), kInstanceAnother);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ExitStatus(first), 11) << "the first copy was not asked to come to the front";

    // The first copy has ended: its lock goes with it.
    EXPECT_EQ(PlatformLifecycle_ClaimInstance(folder, kName, problem), kInstanceFirst) << problem;
}

TEST_F(LifecycleInstance, ALockNamingAnotherProcessHarmsItNot)
{
    pid_t stranger = fork();
    if (stranger == 0)
    {
        pause();
        _exit(0);
    }
    std::ofstream(lock) << stranger << "\n";
    std::ofstream(folder + "/.net.amberlantern.OrbVault-root.lock") << stranger << "\n";
    std::string problem;
    EXPECT_EQ(PlatformLifecycle_ClaimInstance(folder, kName, problem), kInstanceFirst) << problem;
    PlatformLifecycle_ReleaseInstance();
    int status = 0;
    EXPECT_EQ(waitpid(stranger, &status, WNOHANG), 0) << "the process named in the lock was hurt";
    kill(stranger, SIGKILL);
    waitpid(stranger, &status, 0);
}

TEST_F(LifecycleInstance, AnotherUsersFilesAreNeitherTrustedNorFollowed)
{
    if (getuid() != 0)
        GTEST_SKIP() << "only root can make files of another user";
    const uid_t nobody = 65534;
    // Another user's lock in our folder is replaced by ours.
    std::ofstream(lock) << "1\n";
    ASSERT_EQ(chown(lock.c_str(), nobody, nobody), 0);
    std::string problem;
    EXPECT_EQ(PlatformLifecycle_ClaimInstance(folder, kName, problem), kInstanceFirst) << problem;
    struct stat info;
    ASSERT_EQ(stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, getuid());
    PlatformLifecycle_ReleaseInstance();

    // A folder of another user, or one others may enter, is not used at all.
    ASSERT_EQ(chown(folder.c_str(), nobody, nobody), 0);
    EXPECT_EQ(PlatformLifecycle_ClaimInstance(folder, kName, problem), kInstanceUnchecked);
    EXPECT_NE(problem.find("another user"), std::string::npos) << problem;
    ASSERT_EQ(chown(folder.c_str(), getuid(), getgid()), 0);
}

TEST_F(LifecycleInstance, UnsafePlacesAreRefused)
{
    std::string problem;
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(PlatformLifecycle_ClaimInstance(folder, kName, problem), kInstanceUnchecked);
    EXPECT_NE(problem.find("other users"), std::string::npos) << problem;
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);

    // A lock that is a link to some other file is not opened through it.
    const std::string victim = folder + "/victim";
    std::ofstream(victim) << "keep\n";
    ASSERT_EQ(symlink(victim.c_str(), lock.c_str()), 0);
    problem.clear();
    EXPECT_EQ(PlatformLifecycle_ClaimInstance(folder, kName, problem), kInstanceUnchecked);
    std::ifstream kept(victim);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");

    // An unsafe runtime folder is passed over for a private one of our own.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    problem.clear();
    const std::string chosen = PlatformLifecycle_LockFolder(problem);
    EXPECT_EQ(chosen, "/tmp/orbvault-" + std::to_string(getuid()));
    struct stat info;
    ASSERT_EQ(lstat(chosen.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    EXPECT_EQ(PlatformLifecycle_LockFolder(problem), folder);
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(LifecycleInstance, OfCopiesStartedAtOnceExactlyOneRunsAndTheOthersRaiseIt)
{
    const int copies = 4;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < copies; ++i)
    {
        pid_t pid = fork();
        if (pid == 0)
        {
            close(go[1]);
            char c;
            // Every copy waits for the same moment.
            (void)!read(go[0], &c, 1);
            std::string problem;
            PlatformInstance found = PlatformLifecycle_ClaimInstance(folder, kName, problem);
            if (found == kInstanceAnother)
                _exit(problem.empty() ? 1 : 2);
            if (found != kInstanceFirst)
                _exit(3);
            int count = 0;
            for (int n = 0; n < 100 && count < copies - 1; ++n)
                count += PlatformLifecycle_TakeRaiseRequest(100) ? 1 : 0;
            _exit(10 + count);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]); // releases every copy at once
    std::vector<int> results;
    for (pid_t pid : children)
        results.push_back(ExitStatus(pid));
    int first = 0, raised = 0;
    for (int result : results)
    {
        if (result >= 10)
        {
            ++first;
            EXPECT_EQ(result, 10 + copies - 1) << "not every later copy reached the first";
        }
        else if (result == 1)
            ++raised;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(raised, copies - 1);
}
} // namespace
