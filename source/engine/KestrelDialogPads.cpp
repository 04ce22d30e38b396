#include "KestrelDialogPads.h"

#include "KestrelEngine.h"
#include "Lifecycle.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

namespace
{
// Often enough that a press feels immediate, as the menus' own poll does.
constexpr int kPollIntervalMs = 16;

// The dialog's control that has the keyboard focus, if it is one of the dialog's.
wxWindow* FocusIn(wxDialog& dialog)
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus != nullptr && wxGetTopLevelParent(focus) == &dialog ? focus : nullptr;
}

// As a click would: the button's event, which the dialog handles as it handles the mouse's.
void Press(wxWindow* window)
{
    wxButton* button = dynamic_cast<wxButton*>(window);
    if (button == nullptr || !button->IsEnabled())
        return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void StepList(wxListBox& list, int step)
{
    const int count = static_cast<int>(list.GetCount());
    if (count == 0)
        return;
    int selection = list.GetSelection();
    selection = selection == wxNOT_FOUND ? (step > 0 ? 0 : count - 1) : selection + step;
    if (selection < 0 || selection >= count)
        return;
    list.SetSelection(selection);
    // The dialog hears of it as it hears of the player's choice.
    wxCommandEvent changed(wxEVT_LISTBOX, list.GetId());
    changed.SetEventObject(&list);
    changed.SetInt(selection);
    list.GetEventHandler()->ProcessEvent(changed);
}

class CDialogPadTimer : public wxTimer
{
public:
    explicit CDialogPadTimer(wxDialog& dialog)
        : mDialog(dialog)
    {
    }
    void Notify() override
    {
        std::vector<PlatformGamepadEvent> events;
        PlatformGamepad_Poll(events);
        KestrelDialogPads_Deliver(mDialog, events);
    }

private:
    wxDialog& mDialog;
};
} // namespace

void KestrelDialogPads_Deliver(wxDialog& dialog, const std::vector<PlatformGamepadEvent>& events)
{
    for (const PlatformGamepadEvent& event : events)
    {
        if (event.type != PlatformGamepadEvent::kButtonDown || !dialog.IsModal())
            continue;
        if (dynamic_cast<wxMessageDialog*>(&dialog) != nullptr)
        {
            // A native box with one button: either face button answers it.
            if (event.button == kGamepadA || event.button == kGamepadB)
                PlatformLifecycle_DismissMessageBox(dialog.GetHandle());
            continue;
        }
        wxWindow* focus = FocusIn(dialog);
        if (focus == nullptr)
        {
            // The window does not have the keyboard (a window manager that keeps it elsewhere, or
            // none and the pointer outside): the pads work the control the dialog would focus, as
            // they do once it has the keyboard.
            dialog.SetFocus();
            focus = FocusIn(dialog);
        }
        switch (event.button)
        {
        case kGamepadA:
            // As Return does: the focused button, or the dialog's default one.
            if (dynamic_cast<wxButton*>(focus) != nullptr)
                Press(focus);
            else
                Press(dialog.GetDefaultItem());
            break;
        case kGamepadB:
            if (wxWindow* cancel = dialog.FindWindow(wxID_CANCEL))
                Press(cancel);
            else
                dialog.EndModal(wxID_CANCEL);
            break;
        case kGamepadUp:
        case kGamepadDown:
            if (wxListBox* list = dynamic_cast<wxListBox*>(focus))
            {
                StepList(*list, event.button == kGamepadDown ? 1 : -1);
                break;
            }
            [[fallthrough]];
        case kGamepadLeft:
        case kGamepadRight:
        {
            const bool forward = event.button == kGamepadRight || event.button == kGamepadDown;
            if (focus != nullptr)
                focus->Navigate(forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
            else
                dialog.NavigateIn(
                    forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
            break;
        }
        default:
            break;
        }
    }
}

int KestrelEngine_ShowModalWithPads(wxDialog& dialog)
{
    if (gEngineData != nullptr || !PlatformGamepad_Open())
        return dialog.ShowModal();
    CDialogPadTimer timer(dialog);
    timer.Start(kPollIntervalMs);
    const int result = dialog.ShowModal();
    timer.Stop();
    PlatformGamepad_Close();
    return result;
}
