/*
 * Shows the play records as a table with one column per difficulty, next to today's result and a
 * bar picture of the daily level's recent times. GameRunStatisticsMenu builds the menu in a loop,
 * since both a changed game size and a table too wide for it are answered by building afresh. Each
 * table row pairs a label with a small function that reads its figure from a record, and the
 * helpers turn that figure into text. For the picture, StatisticsDailyTimes fills an array that
 * StatisticsDailyBars then paints, with zero meaning a day not won in both.
 */
#include "GameStatisticsMenu.h"

#include "DailyLevel.h"
#include "Game.h"
#include "KestrelConfiguration.h"
#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "Language.h"
#include "string/format.h"
#include "ui/Utilities.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/generic/stattextg.h>
#include <wx/statbmp.h>

#include <algorithm>

namespace
{
// Indexed by difficulty, 0 to 2, as the records are. The entries are translated only where they
// are used, so they follow the language in force.
const char* kDifficultyNames[] = { TranslateNoop("Easy"), TranslateNoop("Medium"), TranslateNoop("Hard") };

// A negative count reads as 0.
std::string Count(int32_t value)
{
    return Format("%1", value < 0 ? 0 : value);
}

// Zero or less means there is no time to show and gives "--", so the cast below never sees a
// negative value.
std::string Seconds(int32_t value)
{
    return value <= 0 ? std::string("--") : StatisticsTimeText(uint32_t(value));
}

// A cell of the table in white, smaller than the menus' own text so that every figure fits. Generic
// text, so that the menu does not widen it to the column of its section labels.
void AddFigure(CKestrelMenu& menu, const std::string& text, bool right, double scale)
{
    // Created as a child of the menu, which deletes it along with itself.
    wxGenericStaticText* label = new wxGenericStaticText(&menu, wxID_ANY, wxString::FromUTF8(text.c_str()),
        wxDefaultPosition, wxDefaultSize, right ? wxALIGN_RIGHT : wxALIGN_LEFT);
    const CScreenSize size = KestrelEngine_GetMenuSize();
    SetWindowFontSize(label, int(size.height / 36 * scale));
    // The figures stand in columns wide enough for the largest counts, a gap before each.
    if (right)
        label->SetMinSize(wxSize(int(size.width / 9 * scale), -1));
    label->SetForegroundColour(*wxWHITE);
    menu.AddWindow(label);
}
} // namespace

std::string StatisticsTimeText(uint32_t seconds)
{
    // Tens and units are separate arguments, so leading zeros appear without any padding: 3725
    // seconds gives 1, 0, 2, 0, 5, which reads "1:02:05".
    if (seconds >= 3600)
        return Format("%1:%2%3:%4%5", seconds / 3600, (seconds / 600) % 6, (seconds / 60) % 10,
            (seconds / 10) % 6, seconds % 10);
    return Format("%1:%2%3", seconds / 60, (seconds / 10) % 6, seconds % 10);
}

void StatisticsDailyTimes(const PlayRecord& record, int32_t today, uint32_t times[kStatisticsDays])
{
    // With today at 100, entry 0 is day 71 and entry 29 is day 100. The subtraction is done in
    // signed 64 bits because mixing int32_t with the unsigned index would turn it unsigned.
    for (unsigned i = 0; i < kStatisticsDays; ++i)
        times[i] = DailyBestTime(record, int32_t(int64_t(today) - int64_t(kStatisticsDays - 1 - i)));
}

wxBitmap StatisticsDailyBars(const uint32_t times[kStatisticsDays], int width, int height)
{
    // At least three pixels for each day, and enough height for the margins and a bar.
    width = std::max(width, int(kStatisticsDays) * 3);
    height = std::max(height, 24);
    wxBitmap picture(width, height, 24);
    wxMemoryDC dc(picture);
    // The black stays visible only in the corners outside the rounded panel.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();

    // A night-blue panel with the menus' pale rim, the bars standing on its floor.
    const int r = height / 10;
    dc.SetPen(wxPen(wxColour(0xc9, 0xd0, 0xff), std::max(1, height / 60)));
    dc.SetBrush(wxBrush(wxColour(0x16, 0x18, 0x48)));
    dc.DrawRoundedRectangle(0, 0, width, height, r);

    const int margin = std::max(3, height / 12);
    const int floor = height - margin;
    const int top = margin;
    // Kept fractional so that rounding does not add up across the days. A 400 x 240 picture has a
    // margin of 20 and slots of 12, so the first bar starts at x = 21 and is 8 wide.
    const double slot = double(width - 2 * margin) / kStatisticsDays;
    // This is 0 when no day was won, but the division by it below is reached only for a nonzero
    // time, which makes it nonzero too.
    const uint32_t longest = *std::max_element(times, times + kStatisticsDays);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (unsigned i = 0; i < kStatisticsDays; ++i)
    {
        const int x = margin + int(i * slot + slot * 0.15);
        const int w = std::max(1, int(slot * 0.7));
        const bool today = i == kStatisticsDays - 1;
        if (times[i] == 0)
        {
            dc.SetBrush(wxBrush(today ? wxColour(0xc9, 0xd0, 0xff) : wxColour(0x50, 0x58, 0x90)));
            const int d = std::max(2, w / 2);
            dc.DrawEllipse(x + (w - d) / 2, floor - d, d, d);
            continue;
        }
        // Every won day shows, however quick; the longest fills the panel.
        const double share = 0.12 + 0.88 * double(times[i]) / double(longest);
        // With 200 pixels between top and floor and a longest time of 120 seconds, a 120-second
        // day is 200 high and a 60-second day about 112.
        const int h = std::max(2, int((floor - top) * share));
        dc.GradientFillLinear(wxRect(x, floor - h, w, h),
            today ? wxColour(0xff, 0xfb, 0xe6) : wxColour(0xff, 0xd6, 0x5a),
            today ? wxColour(0xff, 0xd6, 0x5a) : wxColour(0xf5, 0x9a, 0x1c), wxNORTH);
    }
    // Detaches the picture from the drawing context before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

void GameRunStatisticsMenu()
{
    const int difficulty = config_get_player_difficulty();
    // Read once, so the table, the line for today and the bars agree on the day even if the menu
    // is rebuilt after midnight.
    const int32_t today = DailyToday();
    int result;
    // The table's share of the menus' text size: a language whose labels make the menu wider than the game
    // gets the table in smaller type, step by step, down to kSmallestTable.
    const double kSmallestTable = 0.6;
    double table = 1;
    // A new game size builds the menu again for it.
    do
    {
        CKestrelMenu menu(wxID_OK, wxID_OK);
        menu.mRelayoutResult = kMenuRelayoutId;
        menu.AddBitmap("text_statistics", 0.75, 0.2);
        menu.AddSpace(0, 0.03);
        menu.BeginGroup(false, false);

        menu.BeginSection(TranslatedText("Levels"));
        // The functions capture nothing and so convert to plain pointers. All take the day to
        // share one signature, though only the current streak uses it.
        struct Row
        {
            const char* label;
            std::string (*value)(const PlayRecord& record, int32_t today);
        };
        const Row rows[] = {
            { TranslateNoop("Won"), [](const PlayRecord& r, int32_t) { return Count(r.levels_won); } },
            { TranslateNoop("Lost"), [](const PlayRecord& r, int32_t) { return Count(r.levels_lost); } },
            { TranslateNoop("Abandoned"),
                [](const PlayRecord& r, int32_t) { return Count(r.levels_abandoned); } },
            { TranslateNoop("Bubbles dropped"),
                [](const PlayRecord& r, int32_t) { return Count(r.bubbles_dropped); } },
            { TranslateNoop("Groups burst"),
                [](const PlayRecord& r, int32_t) { return Count(r.groups_burst); } },
            { TranslateNoop("Stars freed"),
                [](const PlayRecord& r, int32_t) { return Count(r.stars_freed); } },
            { TranslateNoop("Time played"),
                [](const PlayRecord& r, int32_t) { return Seconds(r.seconds_played); } },
            { TranslateNoop("Fastest level"),
                [](const PlayRecord& r, int32_t) { return Seconds(r.fastest_level); } },
            { TranslateNoop("Most won in a row"),
                [](const PlayRecord& r, int32_t) { return Count(r.longest_win_run); } },
            { TranslateNoop("Daily streak"),
                [](const PlayRecord& r, int32_t day) { return Count(int32_t(DailyCurrentStreak(r, day))); } },
            { TranslateNoop("Longest daily streak"),
                [](const PlayRecord& r, int32_t) { return Count(r.daily_longest); } },
        };
        const unsigned row_count = sizeof rows / sizeof rows[0];
        // One heading row above the figures; a label and three difficulties across. Cells are
        // added row by row, so each row must add exactly four.
        menu.BeginGrid(int(row_count) + 1, 4);
        // The empty corner above the labels keeps the difficulty names over their own columns.
        AddFigure(menu, "", false, table);
        for (const char* name : kDifficultyNames)
            AddFigure(menu, Translate(name), true, table);
        for (const Row& row : rows)
        {
            AddFigure(menu, Translate(row.label), false, table);
            for (int d = 0; d < 3; ++d)
                AddFigure(menu, row.value(*config_get_play_record(d), today), true, table);
        }
        menu.EndGrid();
        menu.EndSection();

        menu.AddSpace(0.03, 0);

        menu.BeginGroup(true, false);
        // This lookup uses the stored difficulty rather than a fixed 0 to 2, so a null record is
        // allowed for: today then reads as not won.
        const PlayRecord* record = config_get_play_record(difficulty);
        menu.BeginSection(wxString::FromUTF8(Format(Translate("Daily Level, %1"),
            difficulty >= 0 && difficulty < 3 ? Translate(kDifficultyNames[difficulty]) : "")
                                                 .c_str()));
        const uint32_t best = record ? DailyBestTime(*record, today) : 0;
        menu.AddStaticText(
            wxString::FromUTF8((best ? Format(Translate("Today: won in %1"), StatisticsTimeText(best))
                                     : std::string(Translate("Today: not won yet")))
                                   .c_str()));
        menu.AddStaticText(TranslatedText("The last 30 days:"));
        // Zeroed first, so that without a record the picture shows thirty dots.
        uint32_t times[kStatisticsDays] = {};
        if (record)
            StatisticsDailyTimes(*record, today, times);
        const CScreenSize size = KestrelEngine_GetMenuSize();
        menu.AddWindow(new wxStaticBitmap(
            &menu, wxID_ANY, StatisticsDailyBars(times, int(size.width * 0.3), int(size.height * 0.22))));
        menu.EndSection();
        menu.AddStretch(1);
        menu.AddButton(wxID_OK, TranslatedText("OK"));
        menu.EndGroup();

        menu.EndGroup();
        menu.FinishLayout();
        if (menu.GetSize().x > size.width && table > kSmallestTable)
        {
            // The scale runs 1, 0.9, 0.81, 0.729, 0.6561 and then exactly 0.6, where the test
            // above fails and the menu is shown even if still too wide. In a do-while loop,
            // continue jumps to the condition, so result must be set first for another pass.
            table = std::max(kSmallestTable, table * 0.9);
            result = kMenuRelayoutId;
            continue;
        }
        result = menu.ShowModal();
        // A new game size may have room for the full-size table, so shrinking starts over.
        table = 1;
    } while (result == kMenuRelayoutId);

    // Quitting from here must also end the menus that called this one, so it is passed on.
    if (result == wxID_EXIT)
        Kestrel_PropogateQuit();
}
