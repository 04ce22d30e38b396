/*
 * Defines the product strings; the included extern declarations give them external linkage.
 */
#include "KestrelVersion.h"

const char kApplicationFriendlyName[] = "Orb Vault";
const char kVendorName[] = "Amber Lantern";
const char kPrefAppName[] = "net.amberlantern.OrbVault";
