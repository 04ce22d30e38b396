// The game's own menus: a borderless black modal dialog built from a small builder, and its buttons.
#pragma once

#include "ui/Screen.h"
#include "ui/Utilities.h"
#include "utility.h"

#include <list>
#include <utility>
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/string.h>

class CDialogLayout;
class wxDC;
class wxSizer;

// A push button painted from the shared menu button images with its title on top.
class CKestrelMenuButton : public CBaseHomemadeButton
{
public:
    // A button of the shared size for the current menu height; clicking it reaches the parent with the id.
    CKestrelMenuButton(wxWindow* parent, int id, wxString title);

    // The text drawn on the button.
    virtual wxString GetButtonTitle();
    // Draws decoration into the text rectangle and may shrink it to keep the title clear.
    virtual void DrawButtonEmbelishments(wxDC* dc, CScreenRect& rect);
    // Where a title goes on the button as painted now (pressed when selected), with its decoration drawn
    // into the dc and the title's font selected there.
    CenteredTextLayout LayoutTitle(wxDC& dc, const wxString& title, bool selected);

    wxString mTitle;

    static wxBitmap sButtonBitmapNormal;
    static wxBitmap sButtonBitmapSelected;
    static wxBitmap sButtonBitmapFocused;
    static int sButtonWidth; // width of the normal image
    static int sButtonHeight; // the height the three images were loaded for

protected:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    // The rectangle the title is centred in on a button of that size, after the decoration took its part.
    CScreenRect TitleRect(wxDC& dc, int width, int height, bool selected);

private:
    wxDECLARE_EVENT_TABLE();
};

// A button showing one entry of a null-terminated list; edits the caller's index in place.
class CKestrelMenuChoice : public CKestrelMenuButton
{
public:
    // A choice over choices editing *value; a value outside the list is reset to 0.
    CKestrelMenuChoice(wxWindow* parent, const char** choices, int* value);

    // The selected entry, or "-" when the value is outside the list.
    wxString GetButtonTitle() override;
    // Draws the downward triangle in a square cut off the right of the rectangle.
    void DrawButtonEmbelishments(wxDC* dc, CScreenRect& rect) override;

    const char** mChoices; // not owned, ends with a null pointer
    int* mValue; // not owned

protected:
    void OnMenu(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

// False for the keys the game keeps for itself (Escape, Return, keypad Enter, F11), which no action takes.
bool KestrelMenuKeyIsBindable(int key);

// A button showing the name of a key; a click arms it and the next key pressed becomes its value; a key
// another key button of the same menu holds passes that button this one's old key.
class CKestrelMenuKeyButton : public CKestrelMenuButton
{
public:
    // A key button editing *keyCode, not waiting.
    CKestrelMenuKeyButton(wxWindow* parent, int id, int* keyCode);

    // "Press Key..." while armed, otherwise the name of the key.
    wxString GetButtonTitle() override;

    bool mWaitingForKey;
    int* mKeyCode; // not owned

protected:
    void OnKeyDown(wxKeyEvent& event);
    void OnLostFocus(wxFocusEvent& event);
    void OnButton(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

// The result a menu ends with when it is to be built again for a new game size (see mRelayoutResult).
const int kMenuRelayoutId = 10901;

// A modal menu over the game canvas; every size is a fraction of the menu size. The layout operations are
// valid only before ShowModal; afterwards they throw their site's string.
class CKestrelMenu : public wxDialog
{
public:
    // Creates the dialog over the canvas with the two ids and opens the root group.
    CKestrelMenu(int affirmativeId, int escapeId);
    // Deletes an unfinished layout; the toolkit destroys the children.
    ~CKestrelMenu() override;

    // Opens a box group inside the open one.
    void BeginGroup(bool vertical, bool bordered);
    // Closes the innermost group.
    void EndGroup();
    // Opens a grid that following items fill row by row.
    void BeginGrid(int rows, int columns);
    // Closes the innermost grid.
    void EndGrid();
    // Opens a section whose frame and title the dialog paints.
    void BeginSection(wxString title);
    // Closes the innermost section.
    void EndSection();
    // Adds a picture resource fitted into the given fractions of the menu size, centred.
    void AddBitmap(const char* name, double widthFraction, double heightFraction);
    // Adds a fixed gap of the given fractions of the menu size.
    void AddSpace(double widthFraction, double heightFraction);
    // Adds a gap that takes this share of the free space along the open group.
    void AddStretch(int proportion);
    // Adds a white line of text at the recommended height.
    void AddStaticText(wxString text);
    // Adds a white wrapped text of a fixed size given as fractions of the menu size.
    void AddWrappedText(wxString text, double widthFraction, double heightFraction, bool centred);
    // Adds a push button that ends the menu with its id.
    void AddButton(int id, wxString title);
    // Adds a choice editing *value in place.
    void AddChoice(int* value, const char** choices);
    // Adds a label and a choice side by side.
    void AddChoice(wxString label, int* value, const char** choices);
    // Adds a key button editing *keyCode in place.
    void AddKeySelect(int* keyCode);
    // Adds any child window of the dialog.
    void AddWindow(wxWindow* window);
    // Gives the window the recommended text height of the menus.
    void SetRecommendedFont(wxWindow* window) const;

    // Finishes the layout: the menu takes the size of its contents, centred over the canvas. ShowModal does
    // it when it has not been done; afterwards the layout operations are no longer valid.
    void FinishLayout();
    // Finishes the layout, runs the menu modally over the canvas and returns the id that ended it.
    int ShowModal() override;
    // Paints the black background and the section frames with their titles, as the menu shows them.
    void PaintMenu(wxDC& dc);

    CDialogLayout* mLayout; // owned; null once the layout is finished
    // When not 0, the menu ends with this id as soon as the game's size changes while it is up (the
    // window was switched or resized), so that its caller can build it again for the new size.
    int mRelayoutResult;
    std::list<std::pair<wxString, wxSizer*>> mSections; // title and outer group of each section, for painting

protected:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    // Ends the modal run with the result, unless it has already ended.
    void EndMenu(int result);

private:
    wxDECLARE_EVENT_TABLE();
};
