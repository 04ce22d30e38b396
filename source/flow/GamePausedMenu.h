// What a level in play needs of the menus: the pause menu and the stored sound volumes. It knows
// nothing of the session, so the session can use it while the main menu runs the session.
#pragma once

// Shows the pause menu; true when the player chose to continue the level.
bool GameRunPausedMenu();

// Hands the stored music and effects volumes to the sound.
void GameApplySoundVolumes();
