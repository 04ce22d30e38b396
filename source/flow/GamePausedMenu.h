// What a level in play needs of the menus: the pause menu and the stored sound volumes. It knows
// nothing of the session, so the session can use it while the main menu runs the session.
#pragma once

// Shows the pause menu; true when the player chose to continue the level.
bool GameRunPausedMenu();

// What the player chose in the pause menu of a level in play.
enum : int
{
    kPausedContinue = 0,
    kPausedAbort = 1,
    kPausedRestart = 2, // play the same board again from its start
};

// The id of the pause menu's Restart button.
const int kPausedRestartId = 10003;

// Shows the pause menu with the number of stars still trapped and a Restart button; returns a kPaused code.
int GameRunPausedMenu(unsigned starsLeft);

// Hands the stored music and effects volumes to the sound.
void GameApplySoundVolumes();
