# The template of every player text in the code, written to the file given (po/orbvault.pot when
# none is): the message ids are the English texts marked with Translate, TranslatedText or
# TranslateNoop, plus the desktop entry and the metainfo. Sourced by scripts/update-po.sh and the
# suite's check; needs xgettext (gettext).
orbvault_extract_template() {
  local root="$1" out="$2"
  (cd "$root" && find source -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "$out.files")
  (cd "$root" && xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Translate \
    --keyword=TranslatedText --keyword=TranslateNoop --add-comments=TRANSLATORS: \
    --package-name="Orb Vault" --msgid-bugs-address="https://amberlantern.net/orbvault" \
    --sort-by-file --no-wrap --files-from="$out.files" --output="$out")
  rm -f "$out.files"
}
