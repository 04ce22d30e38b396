/*
 * Chooses the display and mode the game plays in, then switches the desktop and the game window
 * into that mode and back. A choice comes from memory, from the stored configuration or from the
 * dialog, which ranks the modes of whichever display it lies on. The one configuration object
 * keeps the choice, the desktop mode to return to and whether the game mode is on, so
 * ChooseDisplay should come before entering, and each entry is undone by one leave. Windowed play
 * takes the same path but leaves the desktop's mode alone.
 */
#include <wx/wx.h>

#include "KestrelDisplay.h"
#include "Language.h"

#include "Display.h"
#include "KestrelConfiguration.h"
#include "KestrelDialogPads.h"
#include "KestrelVersion.h"
#include "string/format.h"
#include "ui/DialogLayout.h"
#include "ui/Image.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

CDisplayConfiguration gDisplayConfiguration;

namespace
{
// The mode list, the dialog's one control of its own.
const int kModeListId = 10001;

// Squared distance from a 4:3 shape, taken as short side over long side so that a turned display
// is judged alike. 1024 by 768 gives 0; 1920 by 1080 gives (0.75 - 0.5625) squared, about 0.035. A
// mode without a size counts as ratio 0 and avoids the division.
double ShapeDistance(const wxVideoMode& m)
{
    const double shortSide = std::min(m.w, m.h);
    const double longSide = std::max(m.w, m.h);
    const double d = 0.75 - (longSide > 0 ? shortSide / longSide : 0.0);
    return d * d;
}

// Squared distance from 1.6 million pixels, worked in doubles because the square would overflow an
// int. 1440 by 1080 misses by 44,800 and 1600 by 1200 by 320,000, so the former is preferred.
double PixelDistance(const wxVideoMode& m)
{
    const double d = double(m.w) * double(m.h) - 1600000.0;
    return d * d;
}

// Alt is this desktop's Option key.
bool OptionKeyDown()
{
    // Keeps wxWidgets from logging anything while the key state is read; it lasts until the
    // function returns.
    wxLogNull noLog;
    return wxGetMouseState().AltDown();
}

} // namespace

// Needs at least 16 bits and 640 by 480 as the mode is turned: 480 by 640 is refused for its
// width.
bool IsModeAcceptable(const wxVideoMode& mode)
{
    return mode.bpp > 15 && mode.h >= 480 && mode.w >= 640;
}

// Depth decides first, then shape, then pixel count, so 1024 by 768 at 32 bits beats 1920 by 1080
// at 32 bits, but loses to it when only the latter has 32 bits. Full ties return false both ways,
// as sorting requires.
bool IsModeBetter(const wxVideoMode& a, const wxVideoMode& b)
{
    const bool a32 = a.bpp == 32;
    const bool b32 = b.bpp == 32;
    if (a32 != b32)
        return a32;
    const double shapeA = ShapeDistance(a);
    const double shapeB = ShapeDistance(b);
    if (shapeA != shapeB)
        return shapeA < shapeB;
    return PixelDistance(a) < PixelDistance(b);
}

// The refresh rate takes no part, so modes differing only in rate count as equal here.
bool operator<(const wxVideoMode& a, const wxVideoMode& b)
{
    if (a.bpp != b.bpp)
        return a.bpp < b.bpp;
    if (a.w != b.w)
        return a.w < b.w;
    return a.h < b.h;
}

std::vector<wxVideoMode> KestrelDisplay_RankModes(const std::vector<wxVideoMode>& modes)
{
    // A desktop offers a resolution at several depths and rates; the player chooses a resolution. Each is
    // kept once, at its best depth (32 bits first, then the deepest) and the highest rate offered there.
    std::vector<wxVideoMode> kept;
    for (const wxVideoMode& mode : modes)
    {
        if (!IsModeAcceptable(mode))
            continue;
        auto same = std::find_if(
            kept.begin(), kept.end(), [&](const wxVideoMode& k) { return k.w == mode.w && k.h == mode.h; });
        if (same == kept.end())
        {
            kept.push_back(mode);
            continue;
        }
        // When exactly one of the two has 32 bits it wins, even over a deeper one; otherwise the
        // larger depth wins. A 16-bit mode at 75 Hz therefore never replaces a 32-bit one at 60
        // Hz.
        const bool deeper = (mode.bpp == 32) != (same->bpp == 32) ? mode.bpp == 32 : mode.bpp > same->bpp;
        if (deeper || (mode.bpp == same->bpp && mode.refresh > same->refresh))
            *same = mode;
    }
    // This first sort gives ties in the later stable sort a fixed order, whatever order the
    // desktop listed them in. 768 by 1024 and 1024 by 768 tie in shape and pixels, so the narrower
    // comes first.
    std::sort(kept.begin(), kept.end(), [](const wxVideoMode& a, const wxVideoMode& b) { return a < b; });
    for (wxVideoMode& mode : kept)
        if (mode.refresh < 0)
            mode.refresh = 0;
    std::stable_sort(kept.begin(), kept.end(), IsModeBetter);
    return kept;
}

wxString KestrelDisplay_DescribeMode(const wxVideoMode& mode)
{
    if (mode.refresh > 0)
        return wxString::FromUTF8(
            Format(Translate("%1 by %2 pixels at %3 Hz."), mode.w, mode.h, mode.refresh));
    return wxString::FromUTF8(Format(Translate("%1 by %2 pixels."), mode.w, mode.h));
}

// The stored choice holds only if its display still has the same position and size, since an index
// alone may now mean another display. Failing that, a lone display is taken in its current mode.
// With several displays, or none, the result is false and the outputs are untouched.
bool KestrelDisplay_FindCandidate(const std::vector<wxRect>& geometries, const wxVideoMode& firstCurrentMode,
    int storedIndex, const wxRect& storedGeometry, const wxVideoMode& storedMode, int* index,
    wxVideoMode* mode)
{
    if (storedIndex >= 0 && storedIndex < int(geometries.size()))
    {
        const wxRect& now = geometries[storedIndex];
        if (now.y == storedGeometry.y && now.x == storedGeometry.x && now.width == storedGeometry.width
            && now.height == storedGeometry.height)
        {
            *index = storedIndex;
            *mode = wxVideoMode(storedMode.w, storedMode.h, storedMode.bpp, storedMode.refresh);
            return true;
        }
    }
    if (geometries.size() == 1)
    {
        *index = 0;
        *mode = firstCurrentMode;
        // A rate of 0 leaves the refresh open: EnterDisplayMode then does not switch on account of
        // it.
        mode->refresh = 0;
        return true;
    }
    return false;
}

// The display configuration.

CDisplayConfiguration::CDisplayConfiguration()
    : mDisplay(nullptr)
    , mDisplayIndex(0)
    , mGameMode(nullptr)
    , mSavedMode(nullptr)
    , mIsInGameMode(false)
    , mWindowed(false)
    , mWindowPlaced(false)
{
}

CDisplayConfiguration::~CDisplayConfiguration()
{
    delete mDisplay;
    delete mGameMode;
    delete mSavedMode;
}

// Returns false only when the dialog is not accepted, and then neither the configuration nor an
// earlier choice has changed.
bool CDisplayConfiguration::ChooseDisplay(bool forceDialog)
{
    if (OptionKeyDown())
        forceDialog = true;

    bool found = false;
    int index = 0;
    wxVideoMode mode;
    // A choice already made in this run wins over the stored one, so the configuration is not read
    // again.
    if (mDisplay && mGameMode)
    {
        found = true;
        index = mDisplayIndex;
        mode = *mGameMode;
    }
    else
    {
        std::vector<wxRect> geometries;
        const unsigned int count = PlatformDisplay_GetCount();
        for (unsigned int i = 0; i < count; ++i)
            geometries.push_back(PlatformDisplay_GetGeometry(i));
        const wxVideoMode current = count > 0 ? PlatformDisplay_GetCurrentMode(0) : wxVideoMode();
        const wxRect storedGeometry(config_get_display_client_left(), config_get_display_client_top(),
            config_get_display_client_width(), config_get_display_client_height());
        const wxVideoMode storedMode(config_get_display_game_width(), config_get_display_game_height(),
            config_get_display_game_depth(), config_get_display_refresh());
        found = KestrelDisplay_FindCandidate(
            geometries, current, config_get_display_index(), storedGeometry, storedMode, &index, &mode);
    }
    const bool usable = found && IsModeAcceptable(mode);

    if (forceDialog || !usable)
    {
        CDisplayDialog dialog;
        if (KestrelEngine_ShowModalWithPads(dialog) != wxID_OK)
            return false;
        index = dialog.mDisplayIndex;
        mode = dialog.mChosenMode;
        // The display's rectangle is stored beside the mode because KestrelDisplay_FindCandidate
        // compares it on the next start.
        const wxRect geometry = PlatformDisplay_GetGeometry(index);
        config_set_display_index(index);
        config_set_display_client_top(geometry.y);
        config_set_display_client_left(geometry.x);
        config_set_display_client_width(geometry.width);
        config_set_display_client_height(geometry.height);
        config_set_display_game_width(mode.w);
        config_set_display_game_height(mode.h);
        config_set_display_game_depth(mode.bpp);
        config_set_display_refresh(mode.refresh);
        config_flush();
    }

    wxDisplay* display = nullptr;
    {
        wxLogNull noLog;
        // An index past the displays wxWidgets knows falls back to the first one.
        display = new wxDisplay(unsigned(index) < wxDisplay::GetCount() ? unsigned(index) : 0u);
    }
    delete mDisplay;
    mDisplay = display;
    mDisplayIndex = index;
    delete mGameMode;
    mGameMode = new wxVideoMode(mode.w, mode.h, mode.bpp, mode.refresh > 0 ? mode.refresh : 0);
    return true;
}

// A usable stored rectangle is returned unchanged. Otherwise the window is centred at three
// quarters of the display's height in a 4:3 shape: 1920 by 1080 gives 1080 by 810 at (420, 135) if
// the minimum size allows. On a display of 1080 by 1920 the width of 1920 is too much, so it
// becomes 972 by 729.
wxRect KestrelDisplay_PlaceWindow(const std::vector<wxRect>& displays, int index, const wxRect& stored)
{
    const bool sized = stored.width >= kWindowMinWidth && stored.height >= kWindowMinHeight;
    if (sized)
    {
        // Enough of the window to catch with the mouse must be on some display.
        for (const wxRect& display : displays)
        {
            const wxRect shown = display.Intersect(stored);
            if (shown.width >= 100 && shown.height >= 50)
                return stored;
        }
    }
    // The wanted display, else the first, else an assumed 1024 by 768 when there are none.
    const wxRect display = index >= 0 && index < int(displays.size()) ? displays[size_t(index)]
        : displays.empty()                                            ? wxRect(0, 0, 1024, 768)
                                                                      : displays[0];
    wxSize size;
    if (sized)
        size = wxSize(std::min(stored.width, display.width), std::min(stored.height, display.height));
    else
    {
        size.y = display.height * 3 / 4;
        size.x = size.y * 4 / 3;
        if (size.x > display.width * 9 / 10)
        {
            size.x = display.width * 9 / 10;
            size.y = size.x * 3 / 4;
        }
    }
    // The minimum is applied last and wins over the display's size, so on a very small display the
    // centred window can reach past the edges.
    size.x = std::max(size.x, int(kWindowMinWidth));
    size.y = std::max(size.y, int(kWindowMinHeight));
    return wxRect(
        wxPoint(display.x + (display.width - size.x) / 2, display.y + (display.height - size.y) / 2), size);
}

// While the game mode is on, this leaves it and enters again in the other style; otherwise it only
// records the style for the next entry.
void CDisplayConfiguration::SetWindowed(wxTopLevelWindow* window, wxWindow* canvas, bool windowed)
{
    if (windowed == mWindowed)
        return;
    const bool wasIn = mIsInGameMode;
    if (wasIn)
    {
        // Out of the game's mode without hiding the window, so the switch shows no desktop in between.
        if (mSavedMode)
        {
            const unsigned int index = unsigned(mDisplayIndex);
            const wxVideoMode current = PlatformDisplay_GetCurrentMode(index);
            if (current.w != mSavedMode->w || current.h != mSavedMode->h || current.bpp != mSavedMode->bpp
                || current.refresh != mSavedMode->refresh)
                PlatformDisplay_ChangeMode(index, *mSavedMode);
        }
        // Must be cleared here, or EnterDisplayMode below would return at once.
        mIsInGameMode = false;
    }
    if (window && !windowed)
        PlatformDisplay_SetDecorated(window, false);
    mWindowed = windowed;
    // Makes the next windowed entry work out the place afresh from the stored rectangle.
    mWindowPlaced = false;
    if (wasIn)
        EnterDisplayMode(window, canvas, false);
}

void CDisplayConfiguration::EnterDisplayMode(wxTopLevelWindow* window, wxWindow* canvas, bool fade)
{
    if (mIsInGameMode)
        return;
    if (mWindowed)
    {
        // The desktop keeps its mode; the window goes where it was, or is given a place once.
        const unsigned int index = unsigned(mDisplayIndex);
        delete mSavedMode;
        mSavedMode = new wxVideoMode(PlatformDisplay_GetCurrentMode(index));
        // Placed only on the first entry since the style changed; later entries leave the window
        // where the player moved it.
        if (window && !mWindowPlaced)
        {
            std::vector<wxRect> displays;
            for (unsigned int i = 0; i < PlatformDisplay_GetCount(); ++i)
                displays.push_back(PlatformDisplay_GetGeometry(i));
            int x = 0, y = 0, width = 0, height = 0;
            config_get_window_rect(&x, &y, &width, &height);
            mWindowRect = KestrelDisplay_PlaceWindow(displays, mDisplayIndex, wxRect(x, y, width, height));
            PlatformDisplay_SetFullScreen(window, false);
            PlatformDisplay_SetDecorated(window, true);
            window->SetMinClientSize(wxSize(kWindowMinWidth, kWindowMinHeight));
            window->SetClientSize(mWindowRect.GetSize());
            window->Move(mWindowRect.GetPosition());
            if (canvas)
                canvas->SetSize(0, 0, mWindowRect.width, mWindowRect.height);
        }
        if (window)
        {
            window->Show();
            window->Iconize(false);
            // The window exists on the desktop only once shown; its frame and resize border are set again.
            if (!mWindowPlaced)
                PlatformDisplay_SetDecorated(window, true);
        }
        mWindowPlaced = true;
        mIsInGameMode = true;
        return;
    }
    const bool faded = fade && PlatformDisplay_FadeOut();
    PlatformDisplay_HideMenuBar();

    const unsigned int index = unsigned(mDisplayIndex);
    const wxVideoMode current = PlatformDisplay_GetCurrentMode(index);
    delete mSavedMode;
    // Kept before any switch, since LeaveDisplayMode returns the desktop to this mode.
    mSavedMode = new wxVideoMode(current);

    const wxVideoMode game = mGameMode ? *mGameMode : current;
    bool switched = true;
    // A zero in the chosen mode means no preference. The rate counts only when it is higher than
    // the current one: 60 Hz chosen on a 75 Hz desktop causes no switch, 85 Hz does.
    if ((game.w != 0 && game.w != current.w) || (game.h != 0 && game.h != current.h)
        || (game.bpp != 0 && game.bpp != current.bpp)
        || (game.refresh != 0 && game.refresh > current.refresh))
        switched = PlatformDisplay_ChangeMode(index, game);

    // The window covers the chosen display; the window manager is asked for full screen so that
    // it goes over the desktop's panels.
    const wxRect geometry = PlatformDisplay_GetGeometry(index);
    // The rectangle was read after the mode change, so it has the size the display has now.
    if (window)
    {
        window->SetSize(geometry);
        if (canvas)
            canvas->SetSize(0, 0, geometry.width, geometry.height);
        window->Show();
        window->Iconize(false);
        // The game window is a framed window; full screen shows no frame even where the window
        // manager does not take it away.
        PlatformDisplay_SetDecorated(window, false);
        PlatformDisplay_SetFullScreen(window, true);
        // Set a second time so that the window ends on the display's rectangle whatever the frame
        // and full-screen calls did to it.
        window->SetSize(geometry);
    }
    if (canvas)
    {
        canvas->SetSize(0, 0, geometry.width, geometry.height);
        // Where the display keeps its mode, the canvas keeps the display's size.
        if (switched && game.w > 0 && game.h > 0)
            canvas->SetClientSize(game.w, game.h);
    }

    if (faded)
        PlatformDisplay_FadeIn();
    mIsInGameMode = true;
}

void CDisplayConfiguration::LeaveDisplayMode(wxTopLevelWindow* window, bool fade)
{
    if (!mIsInGameMode)
        return;
    const bool faded = fade && PlatformDisplay_FadeOut();
    const unsigned int index = unsigned(mDisplayIndex);
    if (mSavedMode)
    {
        // The mode is compared first so that a desktop already in its own mode is not switched
        // again.
        const wxVideoMode current = PlatformDisplay_GetCurrentMode(index);
        if (current.w != mSavedMode->w || current.h != mSavedMode->h || current.bpp != mSavedMode->bpp
            || current.refresh != mSavedMode->refresh)
            PlatformDisplay_ChangeMode(index, *mSavedMode);
    }
    if (window)
    {
        PlatformDisplay_SetFullScreen(window, false);
        window->Hide();
    }
    PlatformDisplay_ShowMenuBar();
    if (faded)
        PlatformDisplay_FadeIn();
    mIsInGameMode = false;
}

bool KestrelDisplay_ChooseDisplay(bool forceDialog)
{
    return gDisplayConfiguration.ChooseDisplay(forceDialog);
}

bool KestrelDisplay_EnterDisplayMode(wxTopLevelWindow* window, wxWindow* canvas, bool fade)
{
    gDisplayConfiguration.EnterDisplayMode(window, canvas, fade);
    // True even if the mode could not be changed, as the game then runs at the display's own size.
    return true;
}

bool KestrelDisplay_LeaveDisplayMode(wxTopLevelWindow* window, bool fade)
{
    gDisplayConfiguration.LeaveDisplayMode(window, fade);
    return true;
}

// The display dialog.

// clang-format off
wxBEGIN_EVENT_TABLE(CDisplayDialog, wxDialog)
    EVT_BUTTON(wxID_OK, CDisplayDialog::OnOk)
    EVT_SIZE(CDisplayDialog::OnSize)
    EVT_MOVE(CDisplayDialog::OnMove)
    EVT_LISTBOX(kModeListId, CDisplayDialog::OnList)
    EVT_LISTBOX_DCLICK(kModeListId, CDisplayDialog::OnOk)
wxEND_EVENT_TABLE()
    // clang-format on

    CDisplayDialog::CDisplayDialog()
    : wxDialog(nullptr, -1, TranslatedText("Display Settings"))
    , mListBox(nullptr)
    , mOkButton(nullptr)
    , mDisplayIndex(-1)
{
    const wxString prompt = wxString::FromUTF8(PlatformDisplay_GetCount() < 2
            ? Format(Translate("Please choose the display settings you would like to \nuse to play %1."),
                kApplicationFriendlyName)
            : Format(Translate("Please drag this window to the display and choose \nthe display settings you "
                               "would like to use to play \n%1."),
                kApplicationFriendlyName));
    {
        CDialogLayout layout(this, true);
        layout.BeginGroup(false, false);
        const wxBitmap picture = LoadScaledPngBitmap("about", 50, -1);
        if (picture.IsOk())
            layout.AddBitmap(-1, picture, 16);
        layout.BeginGroup(true, false);
        layout.AddStaticText(-1, prompt, 17);
        layout.AddStaticText(
            -1, TranslatedText("The settings are listed from most recommended \nto least recommended."), 17);
        layout.EndGroup();
        layout.EndGroup();
        mListBox = new wxListBox(this, kModeListId, wxDefaultPosition, wxSize(300, 150), 0, nullptr,
            wxLB_SINGLE | wxLB_NEEDED_SB | wxLB_HSCROLL);
        layout.Add(mListBox, 17);
        layout.AddStaticText(
            -1, TranslatedText("Hold down the Alt key to see this dialog in the future."), 17);
        mOkButton = layout.AddDialogButton(wxID_OK, true, wxString());
        layout.AddDialogButton(wxID_CANCEL, false, CancelButtonLabel());
        // Nothing is selected yet, so the OK button starts disabled.
        UpdateDialog();
    }
    FillList();
    // The list takes no focus of its own: a list given the keyboard selects its first line, and the
    // player would have chosen a mode without touching the list.
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
    {
        cancel->SetFocus();
        // The queued call runs when the event loop gets to it, and so takes the focus back if
        // showing the dialog moved it.
        CallAfter([cancel] { cancel->SetFocus(); });
    }
}

void CDisplayDialog::OnOk(wxCommandEvent&)
{
    const int selection = mListBox->GetSelection();
    // A double click on the list arrives here as well as the button, so the selection is checked
    // again before it indexes mItems.
    if (selection == wxNOT_FOUND || size_t(selection) >= mItems.size())
        return;
    mChosenMode = mItems[size_t(selection)];
    EndModal(wxID_OK);
}

void CDisplayDialog::OnSize(wxSizeEvent& event)
{
    // Size and move events may arrive while the dialog is still being built; FillList returns
    // until the list exists.
    FillList();
    event.Skip();
}

void CDisplayDialog::OnMove(wxMoveEvent& event)
{
    FillList();
    event.Skip();
}

void CDisplayDialog::OnList(wxCommandEvent&)
{
    UpdateDialog();
}

void CDisplayDialog::FillList()
{
    if (!mListBox)
        return;
    const int index = PlatformDisplay_FromWindow(this);
    // On the same display the list stays, so dragging the dialog about does not lose the
    // selection. An empty list is tried again at the next event.
    if (!mItems.empty() && index == mDisplayIndex)
        return;
    // Off every display, the last list stays in use.
    if (index < 0)
        return;
    mDisplayIndex = index;
    // mItems and the list's lines must keep the same order, because OnOk uses the selected line as
    // an index into mItems.
    mItems = KestrelDisplay_RankModes(PlatformDisplay_GetModes(unsigned(index)));
    mListBox->Clear();
    for (const wxVideoMode& mode : mItems)
        mListBox->Append(KestrelDisplay_DescribeMode(mode));
    // Clearing the list dropped the selection, so OK is disabled until a mode of the new display
    // is picked.
    UpdateDialog();
}

void CDisplayDialog::UpdateDialog()
{
    if (mOkButton && mListBox)
        mOkButton->Enable(mListBox->GetSelection() != wxNOT_FOUND);
}
