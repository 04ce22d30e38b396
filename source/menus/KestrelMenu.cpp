#include "KestrelMenu.h"
#include "Language.h"

#include "KestrelEngine.h"
#include "PopUpStyle.h"
#include "ui/DialogLayout.h"
#include "ui/Image.h"
#include "ui/MultiLineSizedText.h"
#include "ui/Utilities.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Layout flags of the builder: pictures centred, everything else at the start; both bordered.
const unsigned int kPictureFlags = 16;
const unsigned int kItemFlags = 17;
// Ids of the pop-up list entries of a choice.
const int kFirstChoiceItemId = 10001;

// The recommended text height of the menus.
int MenuTextHeight()
{
    return KestrelEngine_GetMenuSize().height / 24;
}

// Every static text of the sizer tree, with the sizer that holds it.
void CollectLabels(wxSizer* sizer, std::vector<std::pair<wxSizerItem*, wxSizer*>>& labels)
{
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (item->IsSizer())
            CollectLabels(item->GetSizer(), labels);
        else if (item->IsWindow() && dynamic_cast<wxStaticText*>(item->GetWindow()))
            labels.push_back(std::make_pair(item, sizer));
    }
}

// Labels sit level with the buttons beside them, and the buttons after the labels of the sections line up in
// one column.
void AlignLabels(wxSizer* root, const std::list<std::pair<wxString, wxSizer*>>& sections)
{
    std::vector<std::pair<wxSizerItem*, wxSizer*>> labels;
    CollectLabels(root, labels);
    for (const auto& label : labels)
    {
        wxBoxSizer* box = dynamic_cast<wxBoxSizer*>(label.second);
        bool inRow
            = (box && box->GetOrientation() == wxHORIZONTAL) || dynamic_cast<wxFlexGridSizer*>(label.second);
        if (inRow)
            label.first->SetFlag(label.first->GetFlag() | wxALIGN_CENTER_VERTICAL);
    }
    // One column for the whole menu, so that the sections line up with each other too.
    std::vector<std::pair<wxSizerItem*, wxSizer*>> sectionLabels;
    for (const auto& section : sections)
        CollectLabels(section.second, sectionLabels);
    int width = 0;
    for (const auto& label : sectionLabels)
    {
        wxStaticText* text = static_cast<wxStaticText*>(label.first->GetWindow());
        width = std::max(width, text->GetTextExtent(text->GetLabel()).GetWidth());
        width = std::max(width, text->GetBestSize().GetWidth());
    }
    for (const auto& label : sectionLabels)
        label.first->GetWindow()->SetMinSize(wxSize(width, -1));
}

// The pop-up lists of choices are the platform's own menus; they get the look of the game's menus: white
// text of the menus' height on black, a white frame, and the entry under the keys or the pointer in gold;
// the mark of the current value is drawn as the text is.
// Where the platform takes no style the lists keep its look.
void StylePopUpLists(int textHeight)
{
    static int sStyledHeight = 0;
    if (textHeight == sStyledHeight)
        return;
    // The character height of a font is about four thirds of its size.
    const std::string css
        = "menu { background-color: #000000; border: 1px solid #ffffff; padding: 4px 0px; }\n"
          "menu menuitem { padding: 2px 24px; }\n"
          "menu menuitem label { color: #ffffff; font-size: "
        + std::to_string(std::max(8, textHeight * 3 / 4))
        + "px; }\n"
          "menu menuitem:hover { background-color: #ffd36a; }\n"
          "menu menuitem:hover label { color: #000000; }\n"
          // The mark of the current value takes the text's colour, or the theme draws it too dark to read.
          "menu menuitem check { color: #ffffff; }\n"
          "menu menuitem:hover check { color: #000000; }\n";
    if (PlatformPopUpStyle_Set(css.c_str()))
        sStyledHeight = textHeight;
}

// The layout under construction; building a menu that is already finished is a programming error.
CDialogLayout& OpenLayout(CDialogLayout* layout)
{
    if (!layout)
        throw "{A7ED3D4A-450A-4f37-90c8-2CF59235177D}";
    return *layout;
}

int CountChoices(const char** choices)
{
    int count = 0;
    while (choices && choices[count])
        ++count;
    return count;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// CKestrelMenuButton

wxBitmap CKestrelMenuButton::sButtonBitmapNormal;
wxBitmap CKestrelMenuButton::sButtonBitmapSelected;
wxBitmap CKestrelMenuButton::sButtonBitmapFocused;
int CKestrelMenuButton::sButtonWidth = 0;
int CKestrelMenuButton::sButtonHeight = 0;

// clang-format off
wxBEGIN_EVENT_TABLE(CKestrelMenuButton, CBaseHomemadeButton)
    EVT_PAINT(CKestrelMenuButton::OnPaint)
    EVT_ERASE_BACKGROUND(CKestrelMenuButton::OnEraseBackground)
wxEND_EVENT_TABLE()
    // clang-format on

    CKestrelMenuButton::CKestrelMenuButton(wxWindow* parent, int id, wxString title)
    : CBaseHomemadeButton(parent, id)
    , mTitle(title)
{
    int buttonHeight = KestrelEngine_GetMenuSize().height / 20;
    // The images are shared by every button and reloaded only when the display mode changed the height.
    if (buttonHeight != sButtonHeight)
    {
        sButtonBitmapNormal = LoadScaledPngBitmap("button_normal", -1, buttonHeight);
        sButtonBitmapSelected = LoadScaledPngBitmap("button_selected", -1, buttonHeight);
        sButtonBitmapFocused = LoadScaledPngBitmap("button_focused", -1, buttonHeight);
        sButtonHeight = buttonHeight;
        sButtonWidth = sButtonBitmapNormal.IsOk() ? sButtonBitmapNormal.GetWidth() : 0;
    }
    SetMinSize(wxSize(sButtonWidth, sButtonHeight));
    SetMaxSize(wxSize(sButtonWidth, sButtonHeight));
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
}

wxString CKestrelMenuButton::GetButtonTitle()
{
    return mTitle;
}

void CKestrelMenuButton::DrawButtonEmbelishments(wxDC*, CScreenRect&) { }

void CKestrelMenuButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxSize size = GetClientSize();
    int w = size.GetWidth();
    int h = size.GetHeight();

    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, w, h);

    bool selected = IsSelected();
    const wxBitmap& image
        = selected ? sButtonBitmapSelected : (HasFocus() ? sButtonBitmapFocused : sButtonBitmapNormal);
    if (image.IsOk())
        dc.DrawBitmap(image, 0, 0, true);

    const CScreenRect textRect = TitleRect(dc, w, h, selected);
    wxString title = GetButtonTitle();
    dc.SetTextForeground(*wxBLACK);
    DrawCenteredTextLimited(&dc, textRect, title, textRect.bottom - textRect.top, 0);
}

CScreenRect CKestrelMenuButton::TitleRect(wxDC& dc, int width, int height, bool selected)
{
    // A pressed button gets a larger inset, so its title shrinks a little with the pressed image.
    int inset = (selected ? 12 : 10) * height / 100;
    CScreenRect textRect;
    textRect.left = inset;
    textRect.top = inset;
    textRect.right = width - inset;
    textRect.bottom = height - inset;
    DrawButtonEmbelishments(&dc, textRect);
    return textRect;
}

CenteredTextLayout CKestrelMenuButton::LayoutTitle(wxDC& dc, const wxString& title, bool selected)
{
    const wxSize size = GetClientSize();
    const CScreenRect r = TitleRect(dc, size.GetWidth(), size.GetHeight(), selected);
    return LayoutCenteredTextLimited(
        &dc, r.left, r.top, r.right - r.left, r.bottom - r.top, title, r.bottom - r.top, 0);
}

void CKestrelMenuButton::OnEraseBackground(wxEraseEvent&) { }

// ---------------------------------------------------------------------------------------------------------
// CKestrelMenuChoice

// clang-format off
wxBEGIN_EVENT_TABLE(CKestrelMenuChoice, CKestrelMenuButton)
    EVT_MENU(wxID_ANY, CKestrelMenuChoice::OnMenu)
    EVT_BUTTON(wxID_ANY, CKestrelMenuChoice::OnButton)
    EVT_CHAR(CKestrelMenuChoice::OnChar)
wxEND_EVENT_TABLE()
    // clang-format on

    CKestrelMenuChoice::CKestrelMenuChoice(wxWindow* parent, const char** choices, int* value)
    : CKestrelMenuButton(parent, -1, wxString())
    , mChoices(choices)
    , mValue(value)
{
    // The gamepad steps a choice on where it would click another button.
    SetName("choice");
    // A stored index outside the list (beyond the end or negative) starts at the first entry.
    if (*mValue < 0 || CountChoices(mChoices) <= *mValue)
        *mValue = 0;
}

wxString CKestrelMenuChoice::GetButtonTitle()
{
    if (0 <= *mValue && *mValue < CountChoices(mChoices))
        return TranslatedText(mChoices[*mValue]);
    return wxString("-");
}

void CKestrelMenuChoice::DrawButtonEmbelishments(wxDC* dc, CScreenRect& rect)
{
    // The triangle sits in a square cut off the right; the title is centred in what remains.
    int side = rect.bottom - rect.top;
    rect.right -= side;
    int cx = rect.right + side / 2;
    int cy = rect.top + side / 2;
    int a = (2 * side) / 16;
    wxPoint triangle[3] = { wxPoint(cx - 2 * a, cy - a), wxPoint(cx + 2 * a, cy - a), wxPoint(cx, cy + a) };
    dc->SetBrush(*wxBLACK_BRUSH);
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->DrawPolygon(3, triangle);
}

void CKestrelMenuChoice::OnMenu(wxCommandEvent& event)
{
    int count = CountChoices(mChoices);
    for (int i = 0; i < count; ++i)
    {
        if (kFirstChoiceItemId + i == event.GetId())
            *mValue = i;
    }
    Refresh();
}

void CKestrelMenuChoice::OnButton(wxCommandEvent&)
{
    SetWindowFontSize(this, MenuTextHeight());
    StylePopUpLists(MenuTextHeight());
    wxMenu list;
    int count = CountChoices(mChoices);
    // The entry chosen now carries a check mark; a value outside the list marks none.
    for (int i = 0; i < count; ++i)
    {
        wxMenuItem* item = list.AppendCheckItem(kFirstChoiceItemId + i, TranslatedText(mChoices[i]));
        if (i == *mValue)
            item->Check(true);
    }
    wxSize size = GetClientSize();
    PopupMenu(&list, size.GetWidth() - size.GetHeight(), 0);
}

void CKestrelMenuChoice::OnChar(wxKeyEvent& event)
{
    // The arrows step through the list without wrapping; they never move the focus off a choice.
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_UP:
        if (*mValue > 0)
        {
            --*mValue;
            Refresh();
        }
        return;
    case WXK_RIGHT:
    case WXK_DOWN:
        if (0 <= *mValue && *mValue + 1 < CountChoices(mChoices))
        {
            ++*mValue;
            Refresh();
        }
        return;
    default:
        event.Skip();
        return;
    }
}

// ---------------------------------------------------------------------------------------------------------
// CKestrelMenuKeyButton

// clang-format off
wxBEGIN_EVENT_TABLE(CKestrelMenuKeyButton, CKestrelMenuButton)
    EVT_KEY_DOWN(CKestrelMenuKeyButton::OnKeyDown)
    EVT_KILL_FOCUS(CKestrelMenuKeyButton::OnLostFocus)
    EVT_BUTTON(wxID_ANY, CKestrelMenuKeyButton::OnButton)
wxEND_EVENT_TABLE()
    // clang-format on

    CKestrelMenuKeyButton::CKestrelMenuKeyButton(wxWindow* parent, int id, int* keyCode)
    : CKestrelMenuButton(parent, id, wxString())
    , mWaitingForKey(false)
    , mKeyCode(keyCode)
{
}

wxString CKestrelMenuKeyButton::GetButtonTitle()
{
    if (mWaitingForKey)
        return TranslatedText("Press Key...");
    return GetKeyCodeName(*mKeyCode);
}

void CKestrelMenuKeyButton::OnKeyDown(wxKeyEvent& event)
{
    if (!mWaitingForKey)
    {
        event.Skip();
        return;
    }
    // Consumed, so no character follows: Tab becomes the key; the keys the game and the menus keep for
    // themselves only disarm.
    const int key = event.GetKeyCode();
    if (KestrelMenuKeyIsBindable(key))
    {
        // A key that another action has already is swapped, so no key ever does two things.
        const int old = *mKeyCode;
        for (wxWindow* sibling : GetParent()->GetChildren())
        {
            CKestrelMenuKeyButton* other = dynamic_cast<CKestrelMenuKeyButton*>(sibling);
            if (other && other != this && *other->mKeyCode == key)
            {
                *other->mKeyCode = old;
                other->Refresh();
            }
        }
        *mKeyCode = key;
    }
    mWaitingForKey = false;
    Refresh();
}

bool KestrelMenuKeyIsBindable(int key)
{
    return key != WXK_ESCAPE && key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_F11;
}

void CKestrelMenuKeyButton::OnLostFocus(wxFocusEvent& event)
{
    mWaitingForKey = false;
    event.Skip();
}

void CKestrelMenuKeyButton::OnButton(wxCommandEvent&)
{
    mWaitingForKey = !mWaitingForKey;
    SetFocus();
}

// ---------------------------------------------------------------------------------------------------------
// CKestrelMenu

// clang-format off
wxBEGIN_EVENT_TABLE(CKestrelMenu, wxDialog)
    EVT_PAINT(CKestrelMenu::OnPaint)
    EVT_ERASE_BACKGROUND(CKestrelMenu::OnEraseBackground)
    EVT_MENU(wxID_EXIT, CKestrelMenu::OnExit)
    EVT_BUTTON(wxID_ANY, CKestrelMenu::OnButton)
    EVT_CHAR(CKestrelMenu::OnChar)
    EVT_CLOSE(CKestrelMenu::OnClose)
wxEND_EVENT_TABLE()
    // clang-format on

    CKestrelMenu::CKestrelMenu(int affirmativeId, int escapeId)
    : wxDialog(KestrelEngine_Private_GetParentWindow(), -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
        wxCLIP_CHILDREN | wxBORDER_NONE, wxDialogNameStr)
    , mLayout(nullptr)
    , mRelayoutResult(0)
{
    SetBackgroundColour(*wxBLACK);
    SetBackgroundStyle(wxBG_STYLE_COLOUR);
    SetAffirmativeId(affirmativeId);
    SetEscapeId(escapeId);
    mLayout = new CDialogLayout(this, true);
}

CKestrelMenu::~CKestrelMenu()
{
    // A menu never shown still owns its layout; a broken one must not escape a destructor.
    if (mLayout)
    {
        try
        {
            delete mLayout;
        }
        catch (...)
        {
        }
        mLayout = nullptr;
    }
}

void CKestrelMenu::BeginGroup(bool vertical, bool bordered)
{
    OpenLayout(mLayout).BeginGroup(vertical, bordered);
}

void CKestrelMenu::EndGroup()
{
    OpenLayout(mLayout).EndGroup();
}

void CKestrelMenu::BeginGrid(int rows, int columns)
{
    OpenLayout(mLayout).BeginGrid(rows, columns);
}

void CKestrelMenu::EndGrid()
{
    OpenLayout(mLayout).EndGrid();
}

void CKestrelMenu::BeginSection(wxString title)
{
    BeginGroup(false, false);
    wxSizer* outer = OpenLayout(mLayout).mSizerStack.back();
    AddSpace(0.01, 0);
    BeginGroup(true, false);
    // Room for the title, whose line the frame's top edge runs through.
    AddSpace(0, 0.05);
    mSections.push_back(std::make_pair(title, outer));
}

void CKestrelMenu::EndSection()
{
    AddSpace(0, 0.01);
    EndGroup();
    AddSpace(0.01, 0);
    EndGroup();
}

void CKestrelMenu::AddBitmap(const char* name, double widthFraction, double heightFraction)
{
    CScreenSize size = KestrelEngine_GetMenuSize();
    wxBitmap picture = LoadFitPngBitmap(
        name, static_cast<int>(size.width * widthFraction), static_cast<int>(size.height * heightFraction));
    OpenLayout(mLayout).AddBitmap(-1, picture, kPictureFlags);
}

void CKestrelMenu::AddSpace(double widthFraction, double heightFraction)
{
    CScreenSize size = KestrelEngine_GetMenuSize();
    OpenLayout(mLayout).AddSpacer(
        static_cast<int>(size.width * widthFraction), static_cast<int>(size.height * heightFraction), 0);
}

void CKestrelMenu::AddStretch(int proportion)
{
    OpenLayout(mLayout).AddSpacer(0, 0, proportion);
}

void CKestrelMenu::AddStaticText(wxString text)
{
    wxStaticText* label = OpenLayout(mLayout).AddStaticText(-1, text, kItemFlags);
    SetRecommendedFont(label);
    label->SetForegroundColour(*wxWHITE);
}

void CKestrelMenu::AddWrappedText(wxString text, double widthFraction, double heightFraction, bool centred)
{
    CScreenSize size = KestrelEngine_GetMenuSize();
    CMultiLineSizedText* wrapped = new CMultiLineSizedText(this, text.utf8_str(), centred);
    SetRecommendedFont(wrapped);
    wrapped->SetForegroundColour(*wxWHITE);
    wxSize box(static_cast<int>(size.width * widthFraction), static_cast<int>(size.height * heightFraction));
    wrapped->SetMinSize(box);
    wrapped->SetMaxSize(box);
    OpenLayout(mLayout).Add(wrapped, kItemFlags);
}

void CKestrelMenu::AddButton(int id, wxString title)
{
    OpenLayout(mLayout).Add(new CKestrelMenuButton(this, id, title), kItemFlags);
}

void CKestrelMenu::AddChoice(int* value, const char** choices)
{
    OpenLayout(mLayout).Add(new CKestrelMenuChoice(this, choices, value), kItemFlags);
}

void CKestrelMenu::AddChoice(wxString label, int* value, const char** choices)
{
    BeginGroup(false, false);
    AddStaticText(label);
    AddChoice(value, choices);
    EndGroup();
}

void CKestrelMenu::AddKeySelect(int* keyCode)
{
    OpenLayout(mLayout).Add(new CKestrelMenuKeyButton(this, -1, keyCode), kItemFlags);
}

void CKestrelMenu::AddWindow(wxWindow* window)
{
    OpenLayout(mLayout).Add(window, kItemFlags);
}

void CKestrelMenu::SetRecommendedFont(wxWindow* window) const
{
    SetWindowFontSize(window, MenuTextHeight());
}

namespace
{
// A menu is laid out for the size it opened at: one that can be built again ends, the others stay in
// the middle.
void CanvasResized(CKestrelMenu* menu, bool size_changed)
{
    if (size_changed && menu->mRelayoutResult != 0 && menu->IsModal())
        menu->EndModal(menu->mRelayoutResult);
    else
        menu->CentreOnParent();
}
}

void CKestrelMenu::FinishLayout()
{
    if (!mLayout)
        return;
    if (!mLayout->mSizerStack.empty())
        AlignLabels(mLayout->mSizerStack.front(), mSections);
    // Finishing sizes the menu to its contents and centres it over the canvas.
    CDialogLayout* layout = mLayout;
    mLayout = nullptr;
    delete layout;
}

int CKestrelMenu::ShowModal()
{
    FinishLayout();
    wxWindow* initial = FindWindow(GetAffirmativeId());
    if (!initial || initial == this)
    {
        // The focus that other toolkits give a dialog on their own: its first button, so that the keys work
        // from the start.
        initial = nullptr;
        for (wxWindow* child : GetChildren())
        {
            if (dynamic_cast<CBaseHomemadeButton*>(child))
            {
                initial = child;
                break;
            }
        }
    }
    if (initial)
    {
        initial->SetFocus();
        // Until the menu is on the screen the toolkit only notes the focus; it is given again once the
        // modal loop runs, so that the keys reach the button.
        CallAfter([initial] { initial->SetFocus(); });
    }
    KestrelEngine_Private_SetDialog(this, this, KestrelMenuHooks { CanvasResized });
    int result = wxDialog::ShowModal();
    KestrelEngine_Private_SetDialog(nullptr);
    return result;
}

void CKestrelMenu::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PaintMenu(dc);
}

void CKestrelMenu::PaintMenu(wxDC& dc)
{
    wxSize size = GetClientSize();
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());

    int textHeight = MenuTextHeight();
    SetDcFontSize(&dc, textHeight);
    int half = textHeight / 2;
    for (const auto& section : mSections)
    {
        wxPoint at = section.second->GetPosition();
        wxSize extent = section.second->GetSize();
        // The frame's top edge runs through the middle of the title's line.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawRoundedRectangle(
            at.x + 3, at.y + half, extent.GetWidth() - 6, extent.GetHeight() - half - 3, 6.0);

        wxCoord titleWidth = 0;
        wxCoord titleHeight = 0;
        dc.GetTextExtent(section.first, &titleWidth, &titleHeight);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(at.x + 12, at.y, titleWidth + 12, titleHeight);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(section.first, at.x + 18, at.y);
    }
}

void CKestrelMenu::OnEraseBackground(wxEraseEvent&) { }

void CKestrelMenu::EndMenu(int result)
{
    // Two endings can be queued in one pass of the event loop; only the first counts.
    if (IsModal())
        EndModal(result);
}

void CKestrelMenu::OnExit(wxCommandEvent&)
{
    EndMenu(wxID_EXIT);
}

void CKestrelMenu::OnButton(wxCommandEvent& event)
{
    EndMenu(event.GetId());
}

void CKestrelMenu::OnChar(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        EndMenu(GetEscapeId());
        return;
    case WXK_RETURN:
        EndMenu(GetAffirmativeId());
        return;
    default:
        event.Skip();
        return;
    }
}

void CKestrelMenu::OnClose(wxCloseEvent&)
{
    EndMenu(wxID_EXIT);
}
