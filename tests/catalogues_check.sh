#!/usr/bin/env bash
# The catalogues against the code: every text the code marks is in the template (po/orbvault.pot), every
# language's .po compiles cleanly, keeps the positional markers (%1 ... %9) of each text it translates,
# and uses only letters that the Comfortaa font of the pictures has.
set -euo pipefail
export LC_ALL=C.UTF-8
ROOT="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

source "$ROOT/po/extract.sh"
orbvault_extract_template "$ROOT" "$work/code.pot"
if ! msgcmp --use-untranslated "$ROOT/po/orbvault.pot" "$work/code.pot" 2> "$work/missing"; then
  echo "Texts in the code that po/orbvault.pot lacks (run scripts/update-po.sh):"
  cat "$work/missing"
  status=1
fi

# One line per translated message: the id, a tab, the translation (escapes kept as written).
flatten() {
  msgattrib --translated --no-obsolete --no-wrap --no-location "$1" | awk '
    function flush() { if (id != "" && str != "") print id "\t" str; id = ""; str = "" }
    /^msgid / { flush(); part = "id"; s = $0; sub(/^msgid "/, "", s); sub(/"$/, "", s); id = s; next }
    /^msgstr / { part = "str"; s = $0; sub(/^msgstr "/, "", s); sub(/"$/, "", s); str = s; next }
    /^"/ { s = $0; sub(/^"/, "", s); sub(/"$/, "", s); if (part == "id") id = id s; else str = str s; next }
    END { flush() }'
}

while read -r lang; do
  [ -z "$lang" ] && continue
  po="$ROOT/po/$lang.po"
  if ! msgfmt --check --output-file=/dev/null "$po"; then
    echo "$lang: the catalogue does not compile cleanly"
    status=1
  fi
  while IFS=$'\t' read -r id str; do
    want="$(grep -o '%[1-9]' <<< "$id" | sort | tr -d '\n' || true)"
    have="$(grep -o '%[1-9]' <<< "$str" | sort | tr -d '\n' || true)"
    if [ "$want" != "$have" ]; then
      echo "$lang: \"$str\" does not keep the markers of \"$id\""
      status=1
    fi
  done < <(flatten "$po")
  # Every letter of the translations, one per line, each once.
  flatten "$po" | cut -f2 | sed 's/\\n/ /g; s/\\"/"/g' | grep -o . | sort -u > "$work/letters" || true
  while IFS= read -r letter; do
    [ "$letter" = " " ] && continue
    code="$(printf '%x' "'$letter")"
    if [ -z "$(fc-list "Comfortaa:charset=$code" family)" ]; then
      echo "$lang: Comfortaa has no glyph for \"$letter\" (U+$code)"
      status=1
    fi
  done < "$work/letters"
done < <(grep -v '^#' "$ROOT/po/LINGUAS")
exit $status
