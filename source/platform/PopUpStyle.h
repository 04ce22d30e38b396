// The look of the application's pop-up menus (the lists that open from the menus' choices).
#pragma once

// Makes the CSS text the style of every pop-up menu of the application, in place of the text given
// before; false when the desktop's toolkit takes no such style (the menus then keep its own look).
bool PlatformPopUpStyle_Set(const char* css);
