// The engine on a real display: the window and canvas, drawing read back, input, menus over the
// canvas, activation; images from resources, text measured on real device contexts, dialog layout,
// the agreement dialog and the display choice.
#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelEngine.h"
#include "KestrelGamepad.h"
#include "KestrelMenu.h"
#include "support/ToolkitEnvironment.h"
#include "support/Wait.h"
#include "support/WindowManagerSupport.h"
#include "ui/DialogLayout.h"
#include "ui/Image.h"
#include "ui/LicenseAgreementDialog.h"
#include "ui/Utilities.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::string gResources;

// Ends any modal dialog a broken test left up, so that it fails instead of hanging. A dialog is
// ended only when it is still up at the next tick, so that no test's own short menu is cut off.
class Watchdog : public wxTimer
{
public:
    void Notify() override
    {
        wxDialog* modal = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
        {
            wxDialog* dialog = wxDynamicCast(window, wxDialog);
            if (dialog && dialog->IsModal())
                modal = dialog;
        }
        if (modal && modal == mSeen)
        {
            ADD_FAILURE() << "a dialog was left open: " << modal->GetTitle().utf8_str();
            modal->EndModal(wxID_CANCEL);
            modal = nullptr;
        }
        mSeen = modal;
    }
    wxDialog* mSeen = nullptr;
};

// The toolkit, with resources of our own and a watchdog for dialogs.
class Toolkit : public ToolkitEnvironment
{
public:
    void SetUp() override
    {
        ToolkitEnvironment::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        // Resources of our own in <prefix>/share/orbvault.
        char pattern[] = "/tmp/orbvault-engine-XXXXXX";
        const std::string prefix = mkdtemp(pattern);
        gResources = prefix + "/share/orbvault";
        ASSERT_EQ(std::system(("mkdir -p '" + gResources + "'").c_str()), 0);
        static_cast<wxStandardPaths&>(wxStandardPaths::Get()).SetInstallPrefix(prefix);
        mWatchdog = new Watchdog;
        mWatchdog->Start(10000);
    }
    void TearDown() override
    {
        delete mWatchdog;
        ToolkitEnvironment::TearDown();
    }
    Watchdog* mWatchdog = nullptr;
};
::testing::Environment* const gToolkit = ::testing::AddGlobalTestEnvironment(new Toolkit);

// A picture resource whose pixel (x, y) has red x, green y and blue 77.
void WriteResource(const char* name, int w, int h, bool alpha = false)
{
    wxImage image(w, h);
    if (alpha)
        image.SetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            image.SetRGB(x, y, x & 255, y & 255, 77);
            if (alpha)
                image.SetAlpha(x, y, (x + y) & 255);
        }
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(gResources + "/" + name + ".png"), wxBITMAP_TYPE_PNG));
}

// Images from resources.

TEST(ImageResources, MissingOrDamagedPicturesLoadAsNothing)
{
    std::ofstream(gResources + "/damaged.png") << "\x89PNG\r\n\x1a\n this is not a picture";
    for (const char* name : { "missing", "damaged" })
    {
        EXPECT_FALSE(LoadPngImage(name).IsOk()) << name;
        EXPECT_FALSE(LoadPngBitmap(name).IsOk()) << name;
        EXPECT_FALSE(LoadScaledPngBitmap(name, 10, -1).IsOk()) << name;
        EXPECT_FALSE(LoadFitPngBitmap(name, 10, 10).IsOk()) << name;
        EXPECT_EQ(KestrelEngine_LoadBitmap(name), nullptr) << name;
        CSprite sprite(name, 2, 1);
        EXPECT_EQ(sprite.mColumns, 0u) << name;
        EXPECT_TRUE(sprite.mFrames.empty()) << name;
    }
}

TEST(ImageResources, ACheckFindsMissingCutAndDamagedPictures)
{
    WriteResource("whole", 30, 20, true);
    std::string bytes;
    {
        std::ifstream in(gResources + "/whole.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 60u);
    const size_t pixels = bytes.find("IDAT");
    ASSERT_NE(pixels, std::string::npos);
    std::string flipped = bytes;
    flipped[pixels + 10] ^= 0x10;
    std::string headerless = bytes;
    headerless.replace(headerless.find("IHDR"), 4, "IHDX");
    const struct
    {
        const char* name;
        std::string content;
    } kFaults[] = {
        { "damaged", "\x89PNG\r\n\x1a\n this is not a picture" },
        { "cut", bytes.substr(0, bytes.size() - 12) },
        { "cut_in_pixels", bytes.substr(0, pixels + 8) },
        { "flipped", flipped },
        { "headerless", headerless },
        { "empty", "" },
    };
    EXPECT_TRUE(CheckPngImage("whole"));
    EXPECT_FALSE(CheckPngImage("missing"));
    for (const auto& fault : kFaults)
    {
        std::ofstream(gResources + "/" + fault.name + ".png", std::ios::binary) << fault.content;
        EXPECT_FALSE(CheckPngImage(fault.name)) << fault.name;
    }
    // Checking keeps nothing: a load reads the file as it is then.
    WriteResource("whole", 12, 8);
    EXPECT_EQ(LoadPngImage("whole").GetSize(), wxSize(12, 8));
}

// What the toolkit's own decoder makes of a file.
wxImage ToolkitDecode(const std::string& file)
{
    wxLogNull quiet;
    return wxImage(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
}

void ExpectSamePicture(const wxImage& a, const wxImage& b, const std::string& name)
{
    ASSERT_TRUE(a.IsOk() && b.IsOk()) << name;
    ASSERT_EQ(a.GetSize(), b.GetSize()) << name;
    const size_t pixels = size_t(a.GetWidth()) * size_t(a.GetHeight());
    EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), pixels * 3), 0) << name;
    ASSERT_EQ(a.HasAlpha(), b.HasAlpha()) << name;
    if (a.HasAlpha())
    {
        EXPECT_EQ(std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels), 0) << name;
    }
    EXPECT_EQ(a.HasMask(), b.HasMask()) << name;
}

// The main menu's pictures are shipped stored uncompressed and are copied instead of decoded: they
// come out as the toolkit's decoder makes them, and a damaged one loads as nothing.
TEST(ImageResources, StoredPicturesLoadAsTheToolkitDecodesThem)
{
    const char* const kStored[] = { "text_orbvault", "about", "button_normal", "button_selected", "button_focused" };
    for (const char* name : kStored)
    {
        const std::string shipped = std::string(ORBVAULT_RESOURCE_DIR) + "/" + name + ".png";
        ASSERT_EQ(std::system(("cp '" + shipped + "' '" + gResources + "/'").c_str()), 0);
        ExpectSamePicture(LoadPngImage(name), ToolkitDecode(shipped), name);
    }

    std::string bytes;
    {
        std::ifstream in(gResources + "/button_normal.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes[bytes.find("IDAT") + 5000] ^= 0x01;
    std::ofstream(gResources + "/stored_damaged.png", std::ios::binary) << bytes;
    EXPECT_FALSE(LoadPngImage("stored_damaged").IsOk());
}

TEST(ImageResources, KeptPicturesAreDecodedOnceUntilReleased)
{
    WriteResource("kept", 30, 20, true);
    std::remove((gResources + "/kept_missing.png").c_str());
    KeepPngImages({ "kept", "kept_missing" });
    // Changed on disk after it was asked for: every load until the release has the picture decoded
    // then, pixels and alpha included, and is not changed by a load that changes its copy.
    const wxImage first = LoadPngImage("kept");
    ASSERT_TRUE(first.IsOk());
    WriteResource("kept", 12, 8);
    wxImage second = LoadPngImage("kept");
    EXPECT_EQ(second.GetSize(), wxSize(30, 20));
    EXPECT_EQ(second.GetAlpha(29, 19), 48);
    EXPECT_EQ(second.GetRed(29, 19), 29);
    second.SetRGB(0, 0, 1, 2, 3);
    EXPECT_EQ(LoadPngImage("kept").GetRed(0, 0), 0);
    EXPECT_FALSE(LoadPngImage("kept_missing").IsOk());
    Bitmap* bitmap = KestrelEngine_LoadBitmap("kept");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 30u);
    KestrelEngine_FreeBitmap(bitmap);
    ReleasePngImages();
    EXPECT_EQ(LoadPngImage("kept").GetSize(), wxSize(12, 8));
}

TEST(ImageResources, ScaledAndFittedSizes)
{
    WriteResource("wide", 200, 100);
    EXPECT_EQ(LoadPngImage("wide").GetSize(), wxSize(200, 100));
    EXPECT_EQ(LoadFitPngBitmap("wide", 100, 100).GetSize(), wxSize(100, 50));
    EXPECT_EQ(LoadFitPngBitmap("wide", 100, 20).GetSize(), wxSize(40, 20));
    EXPECT_EQ(LoadScaledPngBitmap("wide", 50, -1).GetSize(), wxSize(50, 25));
    EXPECT_EQ(LoadScaledPngBitmap("wide", -1, 10).GetSize(), wxSize(20, 10));
    EXPECT_EQ(LoadPngBitmap("wide").GetSize(), wxSize(200, 100));
}

TEST(ImageResources, BitmapCellsAreCutFromTheTopLeftAndChecked)
{
    WriteResource("sheet", 64, 32, true);
    Bitmap* cell = KestrelEngine_LoadBitmap("sheet", 16, 8, 4, 2);
    ASSERT_NE(cell, nullptr);
    // The bottom stored row is image row 9.
    EXPECT_EQ(cell->data[0], 16);
    EXPECT_EQ(cell->data[1], 9);
    EXPECT_EQ(cell->data[3], 25);
    KestrelEngine_FreeBitmap(cell);
    EXPECT_EQ(KestrelEngine_LoadBitmap("sheet", 62, 0, 4, 2), nullptr);
    EXPECT_EQ(KestrelEngine_LoadBitmap("sheet", 0, 31, 1, 2), nullptr);
}

TEST(ImageResources, SpriteSheetsAreCutAndScaled)
{
    WriteResource("pair", 128, 64);
    {
        CSprite sprite("pair", 2, 1, 64, 64);
        EXPECT_EQ(sprite.mFrameWidth, 64u);
        EXPECT_EQ(sprite.mFrameHeight, 64u);
        ASSERT_EQ(sprite.mFrames.size(), 2u);
        Bitmap* right = sprite.Get(1, 0);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(right->width, 64u);
        // Unscaled: the right frame's bottom-left pixel is image pixel (64, 63).
        EXPECT_EQ(right->data[0], 64);
        EXPECT_EQ(right->data[1], 63);
        EXPECT_EQ(sprite.Get(2, 0), nullptr);
        EXPECT_EQ(sprite.Get(0, 1), nullptr);

        Texture* textures[3] = {};
        KestrelEngine_CreateTextures(&sprite, true, textures, 3);
        ASSERT_NE(textures[2], nullptr);
        EXPECT_FALSE(textures[2]->created);
        EXPECT_EQ(textures[0]->bitmap, sprite.Get(0, 0));
        KestrelEngine_FreeTextures(textures, 3);
    }
    {
        // Frames of 32 x 32 scale the sheet to 64 x 32 first.
        CSprite sprite("pair", 2, 1, 32, 32);
        ASSERT_NE(sprite.Get(1, 0), nullptr);
        EXPECT_EQ(sprite.Get(1, 0)->width, 32u);
        EXPECT_EQ(sprite.Get(1, 0)->height, 32u);
        const wxImage scaled = UtilityScaleImage(LoadPngImage("pair"), 64, 32);
        EXPECT_EQ(sprite.Get(1, 0)->data[0], scaled.GetRed(32, 31));
        EXPECT_EQ(sprite.Get(1, 0)->data[1], scaled.GetGreen(32, 31));
    }
    {
        CSprite derived("pair", 4, 2);
        EXPECT_EQ(derived.mFrameWidth, 32u);
        EXPECT_EQ(derived.mFrameHeight, 32u);
        ASSERT_NE(derived.Get(3, 1), nullptr);
        // Frames go row by row from the top of the image.
        EXPECT_EQ(derived.mFrames[7], derived.Get(3, 1));
        EXPECT_EQ(derived.Get(3, 1)->data[0], 96);
        EXPECT_EQ(derived.Get(3, 1)->data[1], 63);
    }
    CSprite none("pair", 0, 1);
    EXPECT_EQ(none.mRows, 0u);
    EXPECT_TRUE(none.mFrames.empty());
}

// Text on a real device context, in a fixed-pitch font so that the widths are predictable.

class TextDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBitmap = wxBitmap(400, 200, 24);
        mDc.SelectObject(mBitmap);
        mDc.SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE)));
    }
    void TearDown() override { mDc.SelectObject(wxNullBitmap); }
    int Width(const char* s) { return mDc.GetTextExtent(s).GetWidth(); }
    std::vector<std::string> Wrap(const char* text, int width)
    {
        std::list<wxString> lines;
        WordWrapText(mDc, wxString::FromUTF8(text), width, lines);
        std::vector<std::string> out;
        for (const wxString& line : lines)
            out.push_back(std::string(line.utf8_str()));
        return out;
    }
    wxBitmap mBitmap;
    wxMemoryDC mDc;
};

TEST_F(TextDrawing, WordWrapping)
{
    typedef std::vector<std::string> Lines;
    const int wide = 1000;
    EXPECT_EQ(Wrap("hello world", Width("hello ") + 1), (Lines { "hello", "world" }));
    EXPECT_EQ(Wrap("hello world", wide), (Lines { "hello world" }));
    EXPECT_EQ(Wrap("one\ntwo", wide), (Lines { "one", "two" }));
    EXPECT_EQ(Wrap("one\n", wide), (Lines { "one", "" }));
    EXPECT_EQ(Wrap("", wide), (Lines { "" }));
    EXPECT_EQ(Wrap("abcdefgh", Width("abc") + 1), (Lines { "abc", "def", "gh" }));
    // A newline right after the breaking space ends the line there, space kept: no empty line follows.
    EXPECT_EQ(Wrap("hello \nworld", Width("hello ") + 1), (Lines { "hello ", "world" }));
    // Not even one character fits: two a line, still progressing.
    EXPECT_EQ(Wrap("abcd", 0), (Lines { "ab", "cd", " " }));
}

TEST_F(TextDrawing, FontSizesAreSearchedOnceAndCached)
{
    GetCachedFonts().clear();
    SetDcFontSize(&mDc, 23);
    ASSERT_EQ(GetCachedFonts().count(23), 1u);
    const wxFont chosen = mDc.GetFont();
    EXPECT_LE(mDc.GetCharHeight(), 23);
    EXPECT_GT(chosen.GetPointSize(), 6);

    // Another dc gets the cached font, whatever bounds it asks for.
    wxBitmap other(10, 10, 24);
    wxMemoryDC dc(other);
    SetDcFontSize(&dc, 23, 30, 40);
    EXPECT_EQ(dc.GetFont().GetPointSize(), chosen.GetPointSize());

    SetDcFontSize(&dc, 5000);
    EXPECT_EQ(dc.GetFont().GetPointSize(), 74);
    SetDcFontSize(&dc, 1);
    EXPECT_EQ(dc.GetFont().GetPointSize(), 6);
}

TEST_F(TextDrawing, CenteredTextShrinksWhenTooWide)
{
    const wxString text = "Best Time: --unavailable--";
    SetDcFontSize(&mDc, 20);
    const int points = mDc.GetFont().GetPointSize();
    const int full = mDc.GetTextExtent(text).GetWidth();
    const int box = full / 2;
    const int right = DrawCenteredTextLimited(&mDc, 10, 0, box, 40, text, 20, 0);
    // The size in proportion first; text does not scale quite in proportion, so smaller only while it
    // still runs over the box.
    const int proportional = box * points / full;
    const int used = mDc.GetFont().GetPointSize();
    const int shrunk = mDc.GetTextExtent(text).GetWidth();
    EXPECT_LE(used, proportional);
    EXPECT_LE(shrunk, box);
    if (used < proportional)
    {
        wxFont larger = mDc.GetFont();
        larger.SetPointSize(used + 1);
        wxCoord width = 0, height = 0;
        mDc.GetTextExtent(text, &width, &height, nullptr, nullptr, &larger);
        EXPECT_GT(width, box);
    }
    EXPECT_EQ(right, 10 + (box - shrunk) / 2 + shrunk);

    // A text that fits keeps the chosen size and is centred.
    const int narrow = DrawCenteredTextLimited(&mDc, CScreenRect(0, 0, 300, 40), "Go", 20, 0);
    EXPECT_EQ(mDc.GetFont().GetPointSize(), points);
    const int go = mDc.GetTextExtent("Go").GetWidth();
    EXPECT_EQ(narrow, (300 - go) / 2 + go);
}

TEST_F(TextDrawing, WrappedTextTallerThanItsBoxShowsItsMiddle)
{
    mDc.SetBackground(*wxBLACK_BRUSH);
    mDc.Clear();
    mDc.SetTextForeground(*wxWHITE);
    const int lineHeight = mDc.GetTextExtent("one two three").GetHeight();
    const int width = Width("three ") + 1;
    ASSERT_EQ(Wrap("one two three", width).size(), 3u);
    // Three lines in a box one line high at y = 100: the first starts a line above the box.
    DrawWrappedText(&mDc, "one two three", 20, 100, width, lineHeight, true);
    mDc.SelectObject(wxNullBitmap);
    const wxImage image = mBitmap.ConvertToImage();
    int top = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 128)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    EXPECT_GE(top, 100 - lineHeight);
    EXPECT_LT(top, 100);
    EXPECT_GE(bottom, 100 + lineHeight);
    EXPECT_LT(bottom, 100 + 2 * lineHeight);
    mDc.SelectObject(mBitmap);
}

// Dialog layout.

TEST(DialogLayout, SizerTreeOfTextsAndAButton)
{
    wxDialog* dialog = new wxDialog(nullptr, -1, "layout");
    wxStaticText* first = nullptr;
    wxButton* ok = nullptr;
    {
        CDialogLayout layout(dialog, false);
        first = layout.AddStaticText(-1, "first", 17);
        layout.AddStaticText(-1, "second", 16);
        ok = layout.AddDialogButton(wxID_OK, true, wxString());
    }
    wxSizer* outer = dialog->GetSizer();
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->GetItemCount(), 1u);
    wxSizerItem* rootItem = outer->GetItem(size_t(0));
    EXPECT_EQ(rootItem->GetFlag(), wxEXPAND | wxALL);
    EXPECT_EQ(rootItem->GetBorder(), 5);
    wxBoxSizer* root = wxDynamicCast(rootItem->GetSizer(), wxBoxSizer);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetOrientation(), wxVERTICAL);
    ASSERT_EQ(root->GetItemCount(), 3u);
    EXPECT_EQ(root->GetItem(size_t(0))->GetWindow(), first);
    EXPECT_EQ(root->GetItem(size_t(0))->GetFlag(), wxALL);
    EXPECT_EQ(root->GetItem(size_t(1))->GetFlag(), wxALL | wxCENTRE);
    EXPECT_EQ(root->GetItem(size_t(1))->GetBorder(), 5);
    wxSizerItem* row = root->GetItem(size_t(2));
    EXPECT_NE(wxDynamicCast(row->GetSizer(), wxStdDialogButtonSizer), nullptr);
    EXPECT_EQ(row->GetFlag(), wxEXPAND | wxALL);
    EXPECT_EQ(row->GetBorder(), 5);
    EXPECT_EQ(dialog->GetDefaultItem(), ok);
    EXPECT_EQ(ok->GetLabel(), wxGetStockLabel(wxID_OK));
    dialog->Destroy();
}

TEST(DialogLayout, GroupsGridsSectionsAndFlags)
{
    wxDialog* dialog = new wxDialog(nullptr, -1, "layout");
    {
        CDialogLayout layout(dialog, true);
        wxSizer* group = layout.BeginGroup(false, true);
        wxFlexGridSizer* grid = wxDynamicCast(layout.BeginGrid(2, 3), wxFlexGridSizer);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetCols(), 3);
        EXPECT_EQ(grid->GetVGap(), 0);
        EXPECT_EQ(grid->GetHGap(), 0);
        layout.AddSpacer(7, 9, 2);
        EXPECT_EQ(layout.EndGrid(), grid);
        wxStaticBoxSizer* section = wxDynamicCast(layout.BeginSection("Sound"), wxStaticBoxSizer);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->GetStaticBox()->GetLabel(), "Sound");
        layout.AddStaticText(-1, "right", 2);
        layout.AddStaticText(-1, "wide", 3);
        EXPECT_EQ(section->GetItem(size_t(0))->GetFlag(), wxALIGN_RIGHT);
        EXPECT_EQ(section->GetItem(size_t(1))->GetFlag(), wxEXPAND);
        EXPECT_EQ(layout.EndSection(), section);
        EXPECT_EQ(layout.EndGroup(), group);
        // The grid went in unbordered, the section bordered.
        EXPECT_EQ(group->GetItem(size_t(0))->GetFlag(), wxEXPAND);
        EXPECT_EQ(group->GetItem(size_t(1))->GetFlag(), wxEXPAND | wxALL);
        EXPECT_EQ(grid->GetItem(size_t(0))->GetSize(), wxSize(7, 9));
        EXPECT_EQ(grid->GetItem(size_t(0))->GetProportion(), 2);
    }
    dialog->Destroy();
}

TEST(DialogLayout, UnbalancedStacksThrowTheirSites)
{
    wxDialog* dialog = new wxDialog(nullptr, -1, "layout");
    {
        CDialogLayout layout(dialog, false);
        try
        {
            layout.EndGroup();
            ADD_FAILURE() << "no throw";
        }
        catch (const char* site)
        {
            EXPECT_STREQ(site, "{74663E4A-0E33-4bca-904E-2D9FA7404551}");
        }
    }
    wxDialog* open = new wxDialog(nullptr, -1, "layout");
    try
    {
        CDialogLayout layout(open, false);
        layout.BeginGroup(true, false);
    }
    catch (const char* site)
    {
        EXPECT_STREQ(site, "{46A447EF-631B-4af7-BD8E-BB2C769A8E10}");
    }
    EXPECT_EQ(open->GetSizer(), nullptr);
    dialog->Destroy();
    open->Destroy();
}

// The agreement dialog.

TEST(AgreementDialog, CancelIsTheDefaultAndAgreeTheOtherButton)
{
    CLicenseAgreementDialog dialog("We agree.");
    EXPECT_EQ(dialog.GetTitle(), "License Agreement");
    wxWindow* def = dialog.GetDefaultItem();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetId(), wxID_CANCEL);
    wxButton* agree = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    ASSERT_NE(agree, nullptr);
    EXPECT_EQ(agree->GetLabelText(), "Agree");
    wxTextCtrl* text = nullptr;
    for (wxWindow* child : dialog.GetChildren())
        if ((text = wxDynamicCast(child, wxTextCtrl)) != nullptr)
            break;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), "We agree.");
    EXPECT_FALSE(text->IsEditable());
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_GE(text->GetSize().GetWidth(), 400);
    EXPECT_GE(text->GetSize().GetHeight(), 300);
}

// Shows the game window and asks for the keyboard for it; the focus arrives with the next events.
void FocusTheGame()
{
    gEngineData->frame->Show();
    gEngineData->frame->Raise();
    gEngineData->stage->SetFocus();
}

// Fires once, on the toolkit's timer, while the engine waits inside its idle step.
class OneShot : public wxTimer
{
public:
    explicit OneShot(std::function<void()> action)
        : mAction(std::move(action))
    {
    }
    void Notify() override { mAction(); }
    std::function<void()> mAction;
};

// The display dialog and choice on the one display of this server.

TEST(DisplayDialog, ListsTheModesOfItsDisplay)
{
    CDisplayDialog dialog;
    EXPECT_EQ(dialog.GetTitle(), "Display Settings");
    EXPECT_EQ(dialog.mDisplayIndex, 0);
    ASSERT_FALSE(dialog.mItems.empty());
    const wxSize screen = wxGetDisplaySize();
    EXPECT_TRUE(
        dialog.mListBox->GetString(0).StartsWith(wxString::Format("%d by %d pixels", screen.x, screen.y)))
        << dialog.mListBox->GetString(0).utf8_str();
    EXPECT_FALSE(dialog.mOkButton->IsEnabled());
    dialog.mListBox->SetSelection(0);
    dialog.UpdateDialog();
    EXPECT_TRUE(dialog.mOkButton->IsEnabled());
}

TEST(DisplayDialog, OpensWithNoModeChosen)
{
    // On the screen and with the keyboard, as the player meets it: nothing is chosen until the player picks.
    CDisplayDialog dialog;
    int selection = 0;
    bool okEnabled = true;
    OneShot look(
        [&]
        {
            selection = dialog.mListBox->GetSelection();
            okEnabled = dialog.mOkButton->IsEnabled();
            dialog.EndModal(wxID_CANCEL);
        });
    look.StartOnce(500);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(selection, wxNOT_FOUND);
    EXPECT_FALSE(okEnabled);
}

TEST(DisplayChoice, OneAcceptableDisplayNeedsNoDialogAndStoresNothing)
{
    const ConfigurationSettings before = gConfigurationSettings;
    ASSERT_TRUE(KestrelDisplay_ChooseDisplay(false)); // a dialog would be ended by the watchdog: false
    ASSERT_NE(gDisplayConfiguration.mGameMode, nullptr);
    EXPECT_EQ(gDisplayConfiguration.mGameMode->w, wxGetDisplaySize().x);
    EXPECT_EQ(gDisplayConfiguration.mGameMode->refresh, 0);
    EXPECT_EQ(gConfigurationSettings.display_index, before.display_index);
    EXPECT_EQ(gConfigurationSettings.display_game_width, before.display_game_width);
}

// The engine itself.

struct Received
{
    std::vector<unsigned int> codes;
    std::vector<int> keys;
    std::vector<CScreenPoint> points;
};

void Record(void* data, unsigned int code, void* payload)
{
    Received* r = static_cast<Received*>(data);
    if (code == kEventMouseMove || code == kEventMouseDelta)
        return;
    r->codes.push_back(code);
    if ((code & 0xF00) == 0x200)
        r->keys.push_back(*static_cast<int*>(payload));
    if ((code & 0xF00) == 0x100)
        r->points.push_back(*static_cast<CScreenPoint*>(payload));
}

class Engine : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(KestrelDisplay_ChooseDisplay(false));
        KestrelEngine_Initialize();
        WindowManagerSupport::Settle(gEngineData->frame);
    }
    static void TearDownTestSuite()
    {
        KestrelEngine_Terminate();
        Pump();
        EXPECT_EQ(gEngineData, nullptr);
    }
    void SetUp() override
    {
        ASSERT_NE(gEngineData, nullptr);
        KestrelEngine_PushEventHandler(Record, &mReceived);
    }
    void TearDown() override { KestrelEngine_PopEventHandler(); }
    Received mReceived;
};

TEST_F(Engine, WindowAndCanvasCoverTheDisplay)
{
    const wxSize screen = wxGetDisplaySize();
    EXPECT_EQ(KestrelEngine_GetSize().width, screen.x);
    EXPECT_EQ(KestrelEngine_GetSize().height, screen.y);
    EXPECT_EQ(KestrelEngine_GetHeight(), screen.y);
    EXPECT_EQ(KestrelEngine_GetMenuSize().width, screen.x);
    EXPECT_TRUE(gEngineData->frame->IsShown());
    EXPECT_EQ(gEngineData->frame->GetScreenPosition(), wxPoint(0, 0));
    EXPECT_EQ(gEngineData->stage->GetClientSize(), screen);
    EXPECT_EQ(gEngineData->stage->GetParent(), gEngineData->frame);
    EXPECT_EQ(KestrelEngine_Private_GetParentWindow(), gEngineData->stage);
    EXPECT_EQ(gEngineData->frame->GetTitle(), "Orb Vault");
    EXPECT_TRUE(gEngineData->active);
    EXPECT_TRUE(gDisplayConfiguration.mIsInGameMode);
}

// Linear filtering may blend a unit or two into a texel's colour.
struct Pixel
{
    int r, g, b;
    bool operator==(const Pixel& o) const
    {
        return std::abs(r - o.r) <= 3 && std::abs(g - o.g) <= 3 && std::abs(b - o.b) <= 3;
    }
};
std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

Pixel ReadPixel(int x, int y)
{
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Pixel { rgba[0], rgba[1], rgba[2] };
}

TEST_F(Engine, TexturedQuadReadsBackWithItsColoursInPlace)
{
    // Rows (red, green) over (blue, white): the bottom left of the quad is blue.
    wxImage image(2, 2);
    image.SetRGB(0, 0, 255, 0, 0);
    image.SetRGB(1, 0, 0, 255, 0);
    image.SetRGB(0, 1, 0, 0, 255);
    image.SetRGB(1, 1, 255, 255, 255);
    Bitmap* bitmap = KestrelEngine_CreateBitmap(image);
    // Under a window manager the window may take its full-screen size after the engine started;
    // a software renderer sizes its buffers for that at the next swap.
    KestrelEngine_BeginFrame();
    KestrelEngine_EndFrame();
    Pump();
    KestrelEngine_BeginFrame();
    Texture* texture = KestrelEngine_CreateTexture(bitmap, false);
    ASSERT_TRUE(texture->created);
    kgl_clear_screen();
    kgl_color();
    kgl_draw_textured_quad(texture, 100, 100, 300, 300, 1, 1, 0, 0);
    EXPECT_EQ(ReadPixel(150, 150), (Pixel { 0, 0, 255 }));
    EXPECT_EQ(ReadPixel(250, 150), (Pixel { 255, 255, 255 }));
    EXPECT_EQ(ReadPixel(150, 250), (Pixel { 255, 0, 0 }));
    EXPECT_EQ(ReadPixel(250, 250), (Pixel { 0, 255, 0 }));
    EXPECT_EQ(ReadPixel(50, 50), (Pixel { 0, 0, 0 }));
    EXPECT_EQ(ReadPixel(350, 150), (Pixel { 0, 0, 0 }));

    // The colour modulates; sizes above 1 tile the texture.
    kgl_clear_screen();
    kgl_color(0.0, 1.0, 0.0);
    kgl_draw_textured_quad(texture, 0, 0, 400, 400, 2, 2, 0, 0);
    EXPECT_EQ(ReadPixel(50, 50), (Pixel { 0, 0, 0 }));
    EXPECT_EQ(ReadPixel(150, 50), (Pixel { 0, 255, 0 }));
    EXPECT_EQ(ReadPixel(350, 50), (Pixel { 0, 255, 0 }));
    EXPECT_EQ(ReadPixel(250, 350), (Pixel { 0, 0, 0 }));

    // Matrices apply to the drawing: move the whole quad right by 500.
    kgl_clear_screen();
    kgl_color();
    kgl_PushMatrix();
    kgl_Translate(500, 0);
    kgl_draw_textured_quad(texture, 100, 100, 300, 300, 1, 1, 0, 0);
    kgl_PopMatrix();
    EXPECT_EQ(ReadPixel(650, 150), (Pixel { 0, 0, 255 }));
    EXPECT_EQ(ReadPixel(150, 150), (Pixel { 0, 0, 0 }));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    KestrelEngine_EndFrame();
    KestrelEngine_FreeTexture(texture);
    KestrelEngine_FreeBitmap(bitmap);
}

// The drawing skips state changes the driver would pay for: a texture stays bound between quads and
// opaque textures draw without blending. What shows must not change: a translucent colour still
// blends over an opaque texture, a translucent texture after an opaque one still blends, and lines
// stay plain colour whatever texture was drawn last.
TEST_F(Engine, SkippedStateChangesLeaveThePictureAlone)
{
    wxImage blue(2, 2);
    blue.SetRGB(wxRect(0, 0, 2, 2), 0, 0, 255);
    wxImage faint(2, 2);
    faint.SetRGB(wxRect(0, 0, 2, 2), 255, 255, 255);
    faint.SetAlpha();
    memset(faint.GetAlpha(), 128, 4);
    Bitmap* blueBitmap = KestrelEngine_CreateBitmap(blue);
    Bitmap* faintBitmap = KestrelEngine_CreateBitmap(faint);
    KestrelEngine_BeginFrame();
    KestrelEngine_EndFrame();
    Pump();
    KestrelEngine_BeginFrame();
    Texture* opaque = KestrelEngine_CreateTexture(blueBitmap, false);
    Texture* translucent = KestrelEngine_CreateTexture(faintBitmap, true);
    kgl_clear_screen();
    kgl_color(1.0, 0.0, 0.0);
    kgl_draw_line(0, 500, 400, 500, 4); // red under everything below
    kgl_color(1, 1, 1, 0.5);
    kgl_draw_textured_quad(opaque, 0, 400, 100, 600, 1, 1, 0, 0);
    kgl_color();
    kgl_draw_textured_quad(opaque, 100, 400, 200, 600, 1, 1, 0, 0);
    kgl_draw_textured_quad(translucent, 200, 400, 300, 600, 1, 1, 0, 0);
    kgl_color(0.0, 1.0, 0.0);
    kgl_draw_line(300, 300, 400, 300, 4);

    const Pixel halfBlue = ReadPixel(50, 500);
    EXPECT_NEAR(halfBlue.r, 128, 1);
    EXPECT_EQ(halfBlue.g, 0);
    EXPECT_NEAR(halfBlue.b, 128, 1);
    EXPECT_EQ(ReadPixel(150, 500), (Pixel { 0, 0, 255 }));
    const Pixel faintOverRed = ReadPixel(250, 500);
    EXPECT_EQ(faintOverRed.r, 255);
    EXPECT_NEAR(faintOverRed.g, 128, 1);
    EXPECT_NEAR(faintOverRed.b, 128, 1);
    EXPECT_EQ(ReadPixel(350, 300), (Pixel { 0, 255, 0 }));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    KestrelEngine_EndFrame();

    KestrelEngine_FreeTexture(opaque);
    KestrelEngine_FreeTexture(translucent);
    KestrelEngine_FreeBitmap(blueBitmap);
    KestrelEngine_FreeBitmap(faintBitmap);
}

TEST_F(Engine, FrameClockUsesTheReplaceableTime)
{
    static wxLongLong now = 5000;
    gEngineData->frame_count = 0; // still in the exact phase, whatever ran before
    KestrelEngine_SetTimeSource([] { return now; });
    KestrelEngine_BeginFrame();
    now += 40;
    KestrelEngine_EndFrame();
    EXPECT_EQ(KestrelEngine_GetFrameDeltaTime(), 40u);
    KestrelEngine_SetTimeSource(nullptr);
}

TEST_F(Engine, KeysAndClicksReachTheCurrentHandlerOnly)
{
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_LEFT;
    gEngineData->stage->GetEventHandler()->ProcessEvent(down);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_LEFT;
    gEngineData->frame->GetEventHandler()->ProcessEvent(up);
    wxKeyEvent character(wxEVT_CHAR);
    character.m_keyCode = ' ';
    gEngineData->stage->GetEventHandler()->ProcessEvent(character);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.m_x = 12;
    click.m_y = 34;
    gEngineData->stage->GetEventHandler()->ProcessEvent(click);
    wxMouseEvent release(wxEVT_LEFT_UP);
    gEngineData->stage->GetEventHandler()->ProcessEvent(release);
    // A release whose press went to another window (a menu it ended) is not the game's; nor is a
    // second release of a key already up.
    wxKeyEvent stray(wxEVT_KEY_UP);
    stray.m_keyCode = WXK_ESCAPE;
    gEngineData->stage->GetEventHandler()->ProcessEvent(stray);
    gEngineData->stage->GetEventHandler()->ProcessEvent(up);

    EXPECT_EQ(mReceived.codes, (std::vector<unsigned int> { 513, 514, 512, 256, 257 }));
    EXPECT_EQ(mReceived.keys, (std::vector<int> { 314, 314, 32 }));
    ASSERT_EQ(mReceived.points.size(), 2u);
    EXPECT_EQ(mReceived.points[0].x, 12);
    EXPECT_EQ(mReceived.points[0].y, 34);
    // The key press is skipped so that the toolkit goes on to the character event.
    EXPECT_TRUE(down.GetSkipped());
    EXPECT_FALSE(character.GetSkipped());

    // With no handler, events are dropped.
    KestrelEngine_PopEventHandler();
    gEngineData->stage->GetEventHandler()->ProcessEvent(down);
    KestrelEngine_PushEventHandler(Record, &mReceived);
    EXPECT_EQ(mReceived.codes.size(), 5u);
}

TEST_F(Engine, QuitCommandAndCloseRequestDuringPlay)
{
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    gEngineData->frame->GetEventHandler()->ProcessEvent(quit);
    EXPECT_EQ(mReceived.codes, (std::vector<unsigned int> { kEventQuit }));

    // A close request is vetoed and does nothing else.
    EXPECT_FALSE(gEngineData->frame->Close(false));
    Pump();
    EXPECT_TRUE(gEngineData->frame->IsShown());
    EXPECT_EQ(mReceived.codes.size(), 1u);
    EXPECT_FALSE(Kestrel_WantsQuit());
}

TEST_F(Engine, QuitCommandAndCloseRequestEndAMenu)
{
    for (int way = 0; way < 2; ++way)
    {
        CKestrelMenu* menu = new CKestrelMenu(wxID_OK, wxID_CANCEL);
        menu->AddStaticText("Menu");
        EXPECT_EQ(menu->GetParent(), gEngineData->stage);
        wxTheApp->CallAfter(
            [way]
            {
                ASSERT_NE(gEngineData->dialog, nullptr);
                EXPECT_EQ(gEngineData->mouse_suspend_count, 1);
                if (way == 0)
                {
                    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
                    gEngineData->frame->GetEventHandler()->ProcessEvent(quit);
                }
                else
                    gEngineData->frame->Close(false);
            });
        EXPECT_EQ(menu->ShowModal(), wxID_EXIT) << way;
        EXPECT_EQ(gEngineData->dialog, nullptr);
        EXPECT_EQ(gEngineData->mouse_suspend_count, 0);
        menu->Destroy();
    }
    EXPECT_TRUE(mReceived.codes.empty());
    Pump();
}

TEST_F(Engine, DeactivationMinimisesAndFreezesUntilActivation)
{
    // Only a window manager minimises a window: this test brings its own when the display has none.
    WindowManagerSupport::Scoped windowManager;
    if (!windowManager.Ready())
        GTEST_SKIP() << "no window manager (openbox) could be started";
    WindowManagerSupport::Settle(gEngineData->frame);
    KestrelEngine_NotifyActivate(false);
    EXPECT_FALSE(gEngineData->active);
    EXPECT_FALSE(gDisplayConfiguration.mIsInGameMode);
    // Minimised, not hidden, so that the taskbar still leads back to the game. The window manager
    // answers in its own time.
    EXPECT_TRUE(WaitFor([] { return gEngineData->frame->IsIconized(); }, 3, Pump));
    EXPECT_TRUE(gEngineData->frame->IsShown());
    EXPECT_TRUE(gEngineData->stage->IsShown());

    // Idle waits, pumping events, until the application is active again.
    bool reactivated = false;
    wxTheApp->CallAfter(
        [&reactivated]
        {
            reactivated = true;
            KestrelEngine_NotifyActivate(true);
        });
    KestrelEngine_Idle();
    EXPECT_TRUE(reactivated);
    EXPECT_TRUE(gEngineData->active);
    EXPECT_TRUE(gDisplayConfiguration.mIsInGameMode);
    EXPECT_TRUE(WaitFor([] { return !gEngineData->frame->IsIconized(); }, 3, Pump));
    EXPECT_TRUE(gEngineData->frame->IsShown());
    // A repeated notification changes nothing.
    KestrelEngine_NotifyActivate(true);
    EXPECT_TRUE(gEngineData->active);
    Pump();
}

TEST_F(Engine, TheFrameLoopFollowsTheKeyboardFocusOfTheGame)
{
    FocusTheGame();
    for (int i = 0; i < 200 && !gEngineData->frame->IsActive(); ++i)
    {
        Pump();
        KestrelEngine_Idle();
    }
    if (!gEngineData->frame->IsActive())
        GTEST_SKIP() << "this display gives no window the keyboard";
    // The loop has seen the game with the focus.
    KestrelEngine_Idle();
    // The game loses the keyboard to no window of its own (as to another application): after a moment the
    // frame loop leaves the game, and stays inside its idle step until the game window has the focus again.
    bool leftWhileAway = false;
    OneShot back(
        [&leftWhileAway]
        {
            leftWhileAway = !gEngineData->active && !gDisplayConfiguration.mIsInGameMode;
            FocusTheGame();
        });
    gEngineData->frame->Hide();
    back.StartOnce(800);
    EXPECT_TRUE(WaitFor([&leftWhileAway] { return leftWhileAway; }, 3, KestrelEngine_Idle));
    EXPECT_TRUE(gEngineData->active);
    EXPECT_TRUE(gDisplayConfiguration.mIsInGameMode);

    // A short loss, such as the focus passing to a menu and back, is no deactivation.
    back.mAction = [] { FocusTheGame(); };
    gEngineData->frame->Hide();
    back.StartOnce(50);
    for (wxLongLong start = wxGetLocalTimeMillis(); wxGetLocalTimeMillis() - start < 500;)
    {
        KestrelEngine_Idle();
        EXPECT_TRUE(gEngineData->active);
    }
}

// The toolkit's word that the game lost the focus comes at its next idle time, which between two menus
// can come before the next menu has the keyboard: it counts only if no window of the game has it a
// moment later.
TEST_F(Engine, TheToolkitsWordOfALostFocusWaitsForTheNextWindow)
{
    FocusTheGame();
    for (int i = 0; i < 200 && !gEngineData->frame->IsActive(); ++i)
        Pump();
    if (!gEngineData->frame->IsActive())
        GTEST_SKIP() << "this display gives no window the keyboard";
    KestrelEngine_NotifyActivateApp(false);
    for (wxLongLong start = wxGetLocalTimeMillis(); wxGetLocalTimeMillis() - start < 500;)
    {
        Pump();
        ASSERT_TRUE(gEngineData->active);
    }
    // Gone to no window of the game: the game leaves a moment later, and comes back at once.
    gEngineData->frame->Hide();
    KestrelEngine_NotifyActivateApp(false);
    EXPECT_TRUE(gEngineData->active);
    EXPECT_TRUE(WaitFor([] { return !gEngineData->active; }, 3, Pump));
    KestrelEngine_NotifyActivateApp(true);
    EXPECT_TRUE(gEngineData->active);
    EXPECT_TRUE(gEngineData->frame->IsShown());
    // A word of loss taken back before the moment is up leaves the game where it is.
    KestrelEngine_NotifyActivateApp(false);
    KestrelEngine_NotifyActivateApp(true);
    for (wxLongLong start = wxGetLocalTimeMillis(); wxGetLocalTimeMillis() - start < 500;)
    {
        Pump();
        ASSERT_TRUE(gEngineData->active);
    }
}

struct Motion
{
    std::vector<CVector> deltas;
    std::vector<CScreenPoint> points;
};

void RecordMotion(void* data, unsigned int code, void* payload)
{
    Motion* m = static_cast<Motion*>(data);
    if (code == kEventMouseDelta)
        m->deltas.push_back(*static_cast<CVector*>(payload));
    if (code == kEventMouseMove)
        m->points.push_back(*static_cast<CScreenPoint*>(payload));
}

TEST_F(Engine, DeltaModeHoldsTheRealCursorAndReportsItsMotion)
{
    Motion motion;
    KestrelEngine_PushEventHandler(RecordMotion, &motion);
    wxWindow* stage = gEngineData->stage;
    stage->WarpPointer(100, 200);
    Pump();
    // Where the warp put it: under a window manager that may be a pixel off the asked point.
    const wxPoint before = wxGetMousePosition();
    KestrelEngine_MouseDeltaOn();
    Pump();
    const wxPoint centre = wxGetMousePosition();
    EXPECT_EQ(centre,
        stage->ClientToScreen(
            wxPoint(KestrelEngine_GetSize().width / 2, KestrelEngine_GetSize().height / 2)));

    stage->WarpPointer(centre.x + 30, centre.y - 12);
    Pump();
    KestrelEngine_Idle();
    ASSERT_FALSE(motion.deltas.empty());
    EXPECT_EQ(motion.deltas.back().x, 30.0);
    EXPECT_EQ(motion.deltas.back().y, -12.0);
    // The cursor was put back, so no motion is left over.
    EXPECT_EQ(wxGetMousePosition(), centre);
    KestrelEngine_Idle();
    EXPECT_EQ(motion.deltas.back().x, 0.0);

    // Showing it again puts the real cursor where it was when it was hidden.
    KestrelEngine_MouseDeltaOff();
    Pump();
    EXPECT_EQ(wxGetMousePosition(), before);
    KestrelEngine_Idle();
    ASSERT_FALSE(motion.points.empty());
    EXPECT_EQ(motion.points.back().x, before.x);
    EXPECT_EQ(motion.points.back().y, before.y);
    KestrelEngine_PopEventHandler();
}

TEST_F(Engine, AMenuSurvivesLeavingAndComingBackToTheGame)
{
    CKestrelMenu* menu = new CKestrelMenu(wxID_OK, wxID_CANCEL);
    menu->AddStaticText("Paused");
    menu->AddButton(wxID_CANCEL, "Abort");
    menu->AddButton(wxID_OK, "Continue");
    bool stillModal = false;
    int focusBack = 0;
    wxTheApp->CallAfter(
        [menu, &stillModal, &focusBack]
        {
            Pump();
            KestrelEngine_NotifyActivate(false);
            Pump();
            stillModal = menu->IsModal() && gEngineData->dialog == menu;
            KestrelEngine_NotifyActivate(true);
            Pump();
            EXPECT_TRUE(menu->IsShown());
            // The focused Continue keeps the keyboard, not the first button.
            focusBack = wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0;
            menu->EndModal(wxID_OK);
        });
    // Leaving the game must not end the menu as if it had been cancelled.
    EXPECT_EQ(menu->ShowModal(), wxID_OK);
    EXPECT_TRUE(stillModal);
    EXPECT_EQ(wxID_OK, focusBack);
    EXPECT_TRUE(gEngineData->active);
    menu->Destroy();
    Pump();
}

TEST_F(Engine, ComingBackTellsTheScreenOnce)
{
    auto returns
        = [this] { return std::count(mReceived.codes.begin(), mReceived.codes.end(), kEventActivate); };
    KestrelEngine_NotifyActivate(false);
    wxTheApp->CallAfter([] { KestrelEngine_NotifyActivate(true); });
    KestrelEngine_Idle();
    EXPECT_TRUE(gEngineData->active);
    EXPECT_EQ(returns(), 1) << "told on the idle step that comes back";
    KestrelEngine_Idle();
    EXPECT_EQ(returns(), 1) << "and only once";

    // With a menu up the menu comes back as it was, and the screen beneath is told nothing.
    CKestrelMenu* menu = new CKestrelMenu(wxID_OK, wxID_CANCEL);
    menu->AddButton(wxID_OK, "Continue");
    wxTheApp->CallAfter(
        [menu]
        {
            KestrelEngine_NotifyActivate(false);
            KestrelEngine_NotifyActivate(true);
            menu->EndModal(wxID_OK);
        });
    EXPECT_EQ(menu->ShowModal(), wxID_OK);
    menu->Destroy();
    KestrelEngine_Idle();
    EXPECT_EQ(returns(), 1);
    Pump();
}

TEST_F(Engine, APadDrivesTheScreenAndTheMenuOverIt)
{
    // On a screen (no relative mouse motion): A is Return, the d-pad the arrows.
    mReceived = Received();
    KestrelGamepad_Deliver({ { PlatformGamepadEvent::kAdded, 7, -1, 0 },
        { PlatformGamepadEvent::kButtonDown, 7, kGamepadRight, 0 },
        { PlatformGamepadEvent::kButtonUp, 7, kGamepadRight, 0 },
        { PlatformGamepadEvent::kButtonDown, 7, kGamepadA, 0 },
        { PlatformGamepadEvent::kButtonUp, 7, kGamepadA, 0 } });
    const std::vector<int> keys = { WXK_RIGHT, WXK_RIGHT, WXK_RIGHT, WXK_RETURN, WXK_RETURN, WXK_RETURN };
    EXPECT_EQ(mReceived.keys, keys);
    const std::vector<unsigned> codes
        = { kEventKeyDown, kEventChar, kEventKeyUp, kEventKeyDown, kEventChar, kEventKeyUp };
    EXPECT_EQ(mReceived.codes, codes);

    // In a menu: down moves to the next button, A clicks it; nothing reaches the screen beneath.
    mReceived = Received();
    CKestrelMenu* menu = new CKestrelMenu(wxID_OK, wxID_CANCEL);
    menu->AddButton(wxID_CANCEL, "Abort");
    menu->AddButton(10005, "Other");
    menu->AddButton(wxID_OK, "Continue");
    wxTheApp->CallAfter(
        []
        {
            Pump();
            // Continue has the focus; down wraps to the first button, Abort, then on to Other.
            KestrelGamepad_Deliver({ { PlatformGamepadEvent::kButtonDown, 7, kGamepadDown, 0 },
                { PlatformGamepadEvent::kButtonUp, 7, kGamepadDown, 0 },
                { PlatformGamepadEvent::kButtonDown, 7, kGamepadDown, 0 },
                { PlatformGamepadEvent::kButtonUp, 7, kGamepadDown, 0 } });
            Pump();
            KestrelGamepad_Deliver({ { PlatformGamepadEvent::kButtonDown, 7, kGamepadA, 0 } });
        });
    EXPECT_EQ(menu->ShowModal(), 10005);
    menu->Destroy();
    // Start is the menu's own Return, whichever button has the focus; B is Escape.
    struct Case
    {
        int button;
        int result;
    };
    for (const Case c : { Case { kGamepadStart, wxID_OK }, Case { kGamepadB, wxID_CANCEL } })
    {
        menu = new CKestrelMenu(wxID_OK, wxID_CANCEL);
        menu->AddButton(wxID_CANCEL, "Abort");
        menu->AddButton(wxID_OK, "Continue");
        wxTheApp->CallAfter(
            [c]
            {
                Pump();
                KestrelGamepad_Deliver({ { PlatformGamepadEvent::kButtonUp, 7, kGamepadA, 0 },
                    { PlatformGamepadEvent::kButtonDown, 7, kGamepadLeft, 0 },
                    { PlatformGamepadEvent::kButtonUp, 7, kGamepadLeft, 0 },
                    { PlatformGamepadEvent::kButtonDown, 7, c.button, 0 },
                    { PlatformGamepadEvent::kButtonUp, 7, c.button, 0 } });
            });
        EXPECT_EQ(menu->ShowModal(), c.result) << c.button;
        menu->Destroy();
        Pump();
    }
    EXPECT_TRUE(mReceived.codes.empty());
    KestrelGamepad_Deliver({ { PlatformGamepadEvent::kRemoved, 7, -1, 0 } });
}

TEST_F(Engine, LeavingGameModePresentsABlackFrame)
{
    KestrelEngine_BeginFrame();
    glClearColor(1, 1, 1, 1);
    kgl_clear_screen();
    glClearColor(0, 0, 0, 1);
    KestrelEngine_EndFrame();
    KestrelEngine_EnterGameMode();
    KestrelEngine_LeaveGameMode();
    glReadBuffer(GL_FRONT);
    unsigned char rgba[4] = { 9, 9, 9, 9 };
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0);
}

TEST(EngineLifeCycle, ActivationWithoutAnEngineIsIgnored)
{
    ASSERT_EQ(gEngineData, nullptr);
    KestrelEngine_NotifyActivate(false);
    KestrelEngine_NotifyActivate(true);
    KestrelEngine_Terminate();
    EXPECT_EQ(gEngineData, nullptr);
}

} // namespace
