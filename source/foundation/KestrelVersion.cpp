#include "KestrelVersion.h"

const char kApplicationFriendlyName[] = "Orb Vault";
const char kVendorName[] = "Amber Lantern";
const char kPrefAppName[] = "net.amberlantern.OrbVault";
// The project's version, given by the build.
const char kApplicationVersion[] = ORBVAULT_VERSION;
