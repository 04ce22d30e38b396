#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orb Vault.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
configure_and_build build
exec "$ROOT/build/bin/orbvault" "$@"
