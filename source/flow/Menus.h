// The main and settings menus of the game; the pause menu is in GamePausedMenu.h.
#pragma once

// Runs the main menu until the player quits or the engine's quit flag is set.
void GameRunMenus();

// Shows the settings menu over the current values and stores them all on OK, applying the volumes; a quit
// request sets the quit flag.
void GameRunSettingsMenu();
