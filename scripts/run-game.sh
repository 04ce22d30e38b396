#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game alone, and starts Orb Vault.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages "${PACKAGES_BUILD[@]}" "${PACKAGES_RUN[@]}"
# A tree set up by the test command keeps its tests; a new one is set up for the game alone.
if [ -f "$ROOT/build/CMakeCache.txt" ]; then
  configure_and_build build --target orbvault
else
  configure_and_build build -DBUILD_TESTING=OFF --target orbvault
fi
exec "$ROOT/build/bin/orbvault" "$@"
