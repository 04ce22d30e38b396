// The dialogs shown before the game window exists (the agreement, the display dialog, the boxes that
// say why the game cannot start) answer gamepads as the game's own menus do.
#pragma once

#include "Gamepad.h"

#include <vector>

class wxDialog;

// Shows dialog modally and, while it is up, reads the pads: the result of its ShowModal. While the
// engine runs (its own pads are open) this is plain ShowModal.
int KestrelEngine_ShowModalWithPads(wxDialog& dialog);
// What the pads did, applied to dialog: the d-pad steps the keyboard focus between its controls (up
// and down step the selection of a focused list instead), A presses the focused button (the
// dialog's default one when the focus is on no button, as Return does), B presses its cancel button.
// A dialog without the keyboard is worked from the control it would focus. A native message box is
// closed by A or B.
void KestrelDialogPads_Deliver(wxDialog& dialog, const std::vector<PlatformGamepadEvent>& events);
