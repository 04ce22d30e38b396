// The statistics screen's figures and its picture of the daily times.
#include "DailyLevel.h"
#include "GameStatisticsMenu.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstring>
#include <memory>

namespace
{
// How far up from the floor column x of the picture is gold (red well above blue).
int GoldHeight(const wxImage& image, int x)
{
    // Row 0 is the top of the image, so the upward scan leaves top at the highest gold row,
    // whatever gaps lie below it. Without gold it stays at the image height and the result is 0.
    int top = image.GetHeight();
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        if (image.GetRed(x, y) > 200 && image.GetBlue(x, y) < 200
            && image.GetRed(x, y) > image.GetBlue(x, y) + 40)
            top = y;
    return image.GetHeight() - top;
}
} // namespace

TEST(StatisticsMenu, DurationsAsAPlayerReadsThem)
{
    // Hours appear from 3600 seconds on, and the minutes are then padded: 13520 = 3 x 3600 + 45 x
    // 60 + 20. The last row is the largest uint32_t, whose hours must not wrap.
    const std::pair<uint32_t, const char*> rows[] = {
        { 0, "0:00" },
        { 9, "0:09" },
        { 61, "1:01" },
        { 3599, "59:59" },
        { 3600, "1:00:00" },
        { 13520, "3:45:20" },
        { 4294967295u, "1193046:28:15" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(StatisticsTimeText(row.first), row.second) << row.first;
}

TEST(StatisticsMenu, TheLastThirtyDaysEndToday)
{
    std::unique_ptr<PlayRecord> record(new PlayRecord());
    std::memset(record.get(), 0, sizeof(PlayRecord));
    const int32_t today = 20806;
    DailyRecordWin(*record, today, 100);
    DailyRecordWin(*record, today - 29, 50);
    DailyRecordWin(*record, today - 30, 70); // a day too old to show
    DailyRecordWin(*record, today - 3, 200);
    // Left uninitialised, so the call has to write the zeros too. A day's place is 29 less its
    // age: today goes to 29, today - 3 to 26 and today - 29 to 0.
    uint32_t times[kStatisticsDays];
    StatisticsDailyTimes(*record, today, times);
    for (unsigned i = 0; i < kStatisticsDays; ++i)
    {
        const uint32_t expected = i == 0 ? 50 : i == 26 ? 200 : i == 29 ? 100 : 0;
        EXPECT_EQ(times[i], expected) << "day " << i;
    }
}

TEST(StatisticsMenu, BarsStandForTheTimesAndNothingForDaysNotWon)
{
    uint32_t times[kStatisticsDays] = {};
    times[0] = 50;
    times[10] = 200;
    times[29] = 100;
    const int width = 300, height = 150;
    const wxImage image = StatisticsDailyBars(times, width, height).ConvertToImage();
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    // A margin of 12 on each side leaves (300 - 24) / 30 = 9.2 pixels a day, so centre(10) is 12 +
    // int(96.6) = 108.
    const double slot = (width - 2 * 12) / double(kStatisticsDays);
    auto centre = [&](unsigned day) { return 12 + int(day * slot + slot / 2); };
    const int longest = GoldHeight(image, centre(10));
    EXPECT_GT(longest, height * 3 / 4) << "the longest time fills the panel";
    // Heights count from the picture's floor, so the 12 pixels of margin are taken off before
    // scaling and added back. If longest were 138, about 83 would be expected, give or take 15.
    EXPECT_NEAR(GoldHeight(image, centre(29)), 12 + 0.56 * (longest - 12), height / 10);
    EXPECT_LT(GoldHeight(image, centre(0)), GoldHeight(image, centre(29)));
    EXPECT_EQ(GoldHeight(image, centre(5)), 0) << "a day not won has no bar";

    // Nothing won at all draws an empty panel, and tiny sizes still give a picture.
    const uint32_t none[kStatisticsDays] = {};
    EXPECT_EQ(GoldHeight(StatisticsDailyBars(none, width, height).ConvertToImage(), centre(29)), 0);
    EXPECT_TRUE(StatisticsDailyBars(times, 0, 0).IsOk());
}
