# The template of every player text in the code, written to the file given (po/orbvault.pot when
# none is): the message ids are the English texts marked with Translate, TranslatedText or
# TranslateNoop, the words drawn as pictures, the desktop entry, the metainfo and the man page. Sourced by
# scripts/update-po.sh and the suite's check; needs xgettext (gettext) and po4a.
orbvault_extract_template() {
  local root="$1" out="$2"
  (cd "$root" && find source -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "$out.files")
  (cd "$root" && xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Translate \
    --keyword=TranslatedText --keyword=TranslateNoop --add-comments=TRANSLATORS: \
    --package-name="Orb Vault" --msgid-bugs-address="https://amberlantern.net/orbvault" \
    --sort-by-file --no-wrap --files-from="$out.files" --output="$out")
  # The words drawn as pictures: the text of their SVG's <text> elements.
  (cd "$root" && xgettext --its=po/svg.its --no-wrap --join-existing --output="$out" \
    art/pictures/text_settings.svg art/pictures/text_paused.svg art/pictures/text_completed.svg \
    art/pictures/text_level.svg art/pictures/text_out_of_bubbles.svg art/pictures/text_statistics.svg \
    art/pictures/daily.svg art/pictures/stages.svg)
  # The desktop entry and the metainfo, merged back by msgfmt at build time.
  (cd "$root" && xgettext --no-wrap --join-existing --output="$out" \
    packaging/net.amberlantern.OrbVault.desktop packaging/net.amberlantern.OrbVault.metainfo.xml.in)
  # The man page's paragraphs, by po4a (its deprecation notice is no news).
  (cd "$root" && po4a-updatepo -f man -M UTF-8 -m packaging/orbvault.6.in -p "$out.man.pot" \
    --msgmerge-opt --no-wrap >/dev/null 2>&1)
  msgcat --no-wrap --use-first --output-file="$out" "$out" "$out.man.pot"
  rm -f "$out.files" "$out.man.pot"
}
