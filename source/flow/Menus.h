// The main, settings and pause menus of the game.
#pragma once

// Runs the main menu until the player quits or the engine's quit flag is set.
void GameRunMenus();

// Shows the pause menu; true when the player chose to continue the level.
bool GameRunPausedMenu();

// Shows the settings menu over the current values and stores them all on OK, applying the volumes; a quit
// request sets the quit flag.
void GameRunSettingsMenu();

// Hands the stored music and effects volumes to the sound.
void GameApplySoundVolumes();
