// Product constants.
#pragma once

// Title of the game window and of the display prompt.
extern const char kApplicationFriendlyName[];
// Vendor name of the settings store.
extern const char kVendorName[];
// The application's reverse-domain identifier; names the settings file.
extern const char kPrefAppName[];
