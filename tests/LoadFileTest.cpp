/*
 * Checks that LoadFileAsString replaces the string's contents on success and keeps them on
 * failure. Each test gets its own temporary folder, writes real files there, loads them back by
 * path and has the folder deleted afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "string/util.h"

namespace
{
class LoadFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp puts the chosen name over the X's in place.
        char pattern[] = "/tmp/orbvault-load-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        mDir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = mDir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    std::string mDir;
};

TEST_F(LoadFileTest, ReadsEveryByteAcrossBlocks)
{
    std::string bytes;
    // 7 is odd, so the low byte takes all 256 values before repeating; 3000 bytes are two blocks
    // of 1024 and a partial one of 952.
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<char>(i * 7)); // zeros included, not a multiple of 1024
    const std::string path = Write("data.bin", bytes);
    std::string out = "old contents";
    ASSERT_TRUE(LoadFileAsString(path.c_str(), out));
    EXPECT_EQ(bytes, out);

    // Ends exactly on a block boundary, and out still holds the 3000 bytes loaded before, so
    // leftovers would show.
    const std::string exact = Write("exact.bin", std::string(2048, '\0'));
    ASSERT_TRUE(LoadFileAsString(exact.c_str(), out));
    EXPECT_EQ(std::string(2048, '\0'), out);
}

TEST_F(LoadFileTest, EmptyFileEmptiesTheString)
{
    const std::string path = Write("empty", "");
    std::string out = "old";
    EXPECT_TRUE(LoadFileAsString(path.c_str(), out));
    EXPECT_EQ("", out);
}

TEST_F(LoadFileTest, UnopenableLeavesTheStringAlone)
{
    // Shared by all three failing calls, so the one check at the end covers each of them.
    std::string out = "untouched";
    EXPECT_FALSE(LoadFileAsString((mDir + "/missing").c_str(), out));
    EXPECT_FALSE(LoadFileAsString(nullptr, out));
    EXPECT_FALSE(LoadFileAsString(mDir.c_str(), out)); // a directory opens but cannot be read
    EXPECT_EQ("untouched", out);
}
} // namespace
