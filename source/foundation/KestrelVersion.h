// Product constants.
#pragma once

// Title of the game window and of the display prompt.
extern const char kApplicationFriendlyName[];
// Vendor name of the settings store.
extern const char kVendorName[];
// The application's reverse-domain identifier; names the settings file.
extern const char kPrefAppName[];
// The version of the game, as the build's project version gives it (also in the man page and metainfo).
extern const char kApplicationVersion[];
