#!/usr/bin/env bash
# Regenerates po/orbvault.pot from the code and merges it into every language's .po, so that new
# texts appear (untranslated, shown in English) and changed ones are marked fuzzy for the translator.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/po/extract.sh"
orbvault_extract_template "$ROOT" "$ROOT/po/orbvault.pot"
# The creation date would change the template on every run for nothing.
sed -i '/^"POT-Creation-Date:/d' "$ROOT/po/orbvault.pot"
while read -r lang; do
  [ -z "$lang" ] || [ "${lang#\#}" != "$lang" ] && continue
  msgmerge --quiet --update --backup=none --no-wrap "$ROOT/po/$lang.po" "$ROOT/po/orbvault.pot"
done < "$ROOT/po/LINGUAS"
