// Trouble with the settings file, told to the player in a menu of the game's own.
#pragma once

#include "KestrelConfiguration.h"

// Shows the first trouble of this run with the settings file (see config_trouble) in a menu with an OK
// button, once per run; does nothing when there was none or it was shown already, or when the game quits.
void GameShowSettingsTrouble();
// Shows the menu that tells the trouble in the player's language, until the player confirms it.
void GameRunSettingsTroubleMenu(const SettingsTrouble& trouble);
