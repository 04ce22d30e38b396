// The resources folder is found from the executable's place through the configured install folders,
// in every layout the game is installed in, and in the build tree.
#include "util/InstallPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class InstallPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orbvault-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + mRoot + "'").c_str()); }
    // Makes the folder root/path (and its parents).
    void Make(const std::string& path) { std::system(("mkdir -p '" + mRoot + "/" + path + "'").c_str()); }
    std::string mRoot;
};

struct Layout
{
    const char* what;
    const char* folders; // created under the root, space-separated
    const char* exe; // under the root
    const char* binDir;
    const char* dataDir;
    const char* expected; // under the root
};

TEST_F(InstallPathsTest, FindsTheResourcesOfEveryLayout)
{
    const Layout layouts[] = {
        { "Debian games layout", "usr/games usr/share/games/orbvault", "usr/games/orbvault", "games",
            "share/games", "usr/share/games/orbvault" },
        { "plain prefix", "usr/local/bin usr/local/share/orbvault", "usr/local/bin/orbvault", "bin", "share",
            "usr/local/share/orbvault" },
        { "staging tree of the games layout", "stage/usr/games stage/usr/share/games/orbvault",
            "stage/usr/games/orbvault", "games", "share/games", "stage/usr/share/games/orbvault" },
        { "nested bin folder", "opt/x/lib/arch/bin opt/x/data/orbvault", "opt/x/lib/arch/bin/orbvault",
            "lib/arch/bin", "data", "opt/x/data/orbvault" },
        { "build tree of a games-layout build", "build/bin build/share/orbvault", "build/bin/orbvault",
            "games", "share/games", "build/share/orbvault" },
        { "trailing slashes in the configuration", "usr/games usr/share/games/orbvault", "usr/games/orbvault",
            "games/", "share/games/", "usr/share/games/orbvault" },
    };
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.what);
        TearDown();
        SetUp();
        std::string folders = layout.folders;
        size_t start = 0;
        while (start < folders.size())
        {
            size_t end = folders.find(' ', start);
            if (end == std::string::npos)
                end = folders.size();
            Make(folders.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_EQ(ResolveDataFolder(mRoot + "/" + layout.exe, layout.binDir, layout.dataDir,
                      "/nonexistent/share", "orbvault"),
            mRoot + "/" + layout.expected);
    }
}

TEST_F(InstallPathsTest, PrefersTheConfiguredLayoutToABuildTreeBesideIt)
{
    // A games-layout install whose prefix also has share/orbvault (another install) uses its own.
    Make("usr/bin");
    Make("usr/share/orbvault");
    Make("usr/share/games/orbvault");
    EXPECT_EQ(ResolveDataFolder(mRoot + "/usr/bin/orbvault", "bin", "share/games", "", "orbvault"),
        mRoot + "/usr/share/games/orbvault");
}

TEST_F(InstallPathsTest, FallsBackToTheConfiguredFolderAndNamesTheExpectedOne)
{
    Make("elsewhere/orbvault");
    // A binary moved out of its layout still finds the configured absolute folder.
    EXPECT_EQ(
        ResolveDataFolder(mRoot + "/tmp/orbvault", "games", "share/games", mRoot + "/elsewhere", "orbvault"),
        mRoot + "/elsewhere/orbvault");
    // Nothing exists: the folder of its own layout is named (for the message that it is missing).
    EXPECT_EQ(
        ResolveDataFolder(mRoot + "/usr/games/orbvault", "games", "share/games", "/nonexistent", "orbvault"),
        mRoot + "/usr/share/games/orbvault");
    // A binary not in its bin folder and nothing found: the configured absolute folder.
    EXPECT_EQ(
        ResolveDataFolder("/somewhere/orbvault", "games", "share/games", "/usr/share/games", "orbvault"),
        "/usr/share/games/orbvault");
    // An absolute data folder is used as it is.
    Make("abs/orbvault");
    EXPECT_EQ(ResolveDataFolder("/usr/games/orbvault", "games", mRoot + "/abs", "", "orbvault"),
        mRoot + "/abs/orbvault");
}

TEST_F(InstallPathsTest, ABinFolderOnlyMatchesWholeFolderNames)
{
    // "mygames" does not end in the folder "games".
    Make("usr/mygames");
    Make("usr/share/games/orbvault");
    Make("share/games/orbvault");
    EXPECT_EQ(ResolveDataFolder(mRoot + "/usr/mygames/orbvault", "games", "share/games", "", "orbvault"), "");
}

} // namespace
