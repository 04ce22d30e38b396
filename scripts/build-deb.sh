#!/usr/bin/env bash
# Builds the Debian source and binary packages from this tree (tracked files and new ones not
# ignored) with dpkg-buildpackage -us -uc in a scratch copy (which runs the display-free tests),
# checks both with lintian, every tag shown (pedantic, experimental, info) and none allowed, and
# leaves the packages in build-deb/. Installs the build and packaging tools that are missing.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages "${PACKAGES_BUILD[@]}" "${PACKAGES_RUN[@]}" "${PACKAGES_DEBIAN[@]}"

cd "$ROOT"
version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
# The version and the homepage are the project's: debian/ must say the same.
project_version="$(sed -n 's/^project(OrbVault VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
homepage="$(sed -n 's/^ *HOMEPAGE_URL "\(.*\)".*/\1/p' CMakeLists.txt)"
[ "$version" = "$project_version" ] || { echo "debian/changelog is at $version, the project at $project_version" >&2; exit 1; }
grep -qx "Homepage: $homepage" debian/control || { echo "debian/control's Homepage is not $homepage" >&2; exit 1; }

work="$(mktemp -d /tmp/orbvault-deb-XXXXXX)"
trap 'rm -rf "$work"' EXIT
tree="$work/orbvault-$version"
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$tree"
(cd "$tree" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc 2>/dev/null || echo 2)}" \
  dpkg-buildpackage -us -uc)

out="$ROOT/build-deb"
mkdir -p "$out"
cp "$work"/*.deb "$work"/*.dsc "$work"/*.tar.* "$work"/*.buildinfo "$work"/*.changes "$out"/
deb="$(ls "$out"/orbvault_"$version"_*.deb | head -n 1)"
echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb" | awk '{print $6 $7 $8}' | grep -v '/$'
dsc="$out/orbvault_$version.dsc"
status=0
for package in "$dsc" "$deb"; do
  echo "== lintian $(basename "$package")"
  # Only the tags: lintian's own remarks (such as running as root) go to stderr and are shown as they come.
  tags="$(lintian --pedantic --display-experimental --display-info --fail-on none "$package")"
  if [ -n "$tags" ]; then
    echo "$tags"
    status=1
  else
    echo "no tags"
  fi
done
exit $status
