# Resources: pictures, sounds and music built from art/ into share/orbvault.
#
# Every resource is made at build time from its source in art/: pictures are
# SVG rendered by rsvg-convert, sound effects are sox recipes, the music is ABC
# compiled by abc2midi (then its tracks are made to end together). The files
# land in ${ORBVAULT_SHARE_DIR}, which mirrors the installed share/orbvault.

find_program(RSVG_CONVERT rsvg-convert)
find_program(SOX sox)
find_program(ABC2MIDI abc2midi)
foreach(tool RSVG_CONVERT SOX ABC2MIDI)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: install librsvg2-bin, sox and abcmidi (scripts/common.sh)")
  endif()
endforeach()

# The text in the pictures is set in Comfortaa; without it fontconfig would
# quietly substitute another face.
execute_process(COMMAND fc-list Comfortaa OUTPUT_VARIABLE ORBVAULT_COMFORTAA ERROR_QUIET)
if(NOT ORBVAULT_COMFORTAA)
  message(WARNING "The Comfortaa font (fonts-comfortaa) is missing: the text in the pictures will use another font")
endif()

set(ORBVAULT_ART_DIR ${CMAKE_SOURCE_DIR}/art)

# The names the game loads, one SVG each under art/pictures.
set(ORBVAULT_PICTURES
  bubble star center dispenser backgrounds
  stages levels arrows text_numbers text_level text_completed
  text_orbvault text_settings text_paused about
  button button_normal button_selected button_focused
  tutorial_plate text_out_of_bubbles bubble_symbols daily text_statistics)
set(ORBVAULT_SOUNDS bounce fire pop star)

# The pictures of the main menu are stored uncompressed (art/tools/png_store.cpp): they are decoded
# before the first menu can be seen, and a stored picture decodes at the speed of a copy.
set(ORBVAULT_STORED_PICTURES text_orbvault about button_normal button_selected button_focused)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
add_executable(ov_png_store ${ORBVAULT_ART_DIR}/tools/png_store.cpp)
target_link_libraries(ov_png_store PRIVATE PkgConfig::LIBPNG)
set_target_properties(ov_png_store PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
orbvault_warnings(ov_png_store)

set(ORBVAULT_RESOURCE_FILES "")
foreach(name IN LISTS ORBVAULT_PICTURES)
  set(src ${ORBVAULT_ART_DIR}/pictures/${name}.svg)
  set(out ${ORBVAULT_SHARE_DIR}/${name}.png)
  if(name IN_LIST ORBVAULT_STORED_PICTURES)
    set(rendered ${CMAKE_BINARY_DIR}/art/stored/${name}.png)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/art/stored
      COMMAND ${RSVG_CONVERT} --format=png --output=${rendered} ${src}
      COMMAND $<TARGET_FILE:ov_png_store> ${rendered} ${out}
      DEPENDS ${src} ov_png_store
      COMMENT "Rendering ${name}.png, stored"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${out}
      COMMAND ${RSVG_CONVERT} --format=png --output=${out} ${src}
      DEPENDS ${src}
      COMMENT "Rendering ${name}.png"
      VERBATIM)
  endif()
  list(APPEND ORBVAULT_RESOURCE_FILES ${out})
endforeach()

# The pictures of words, once more for every language of po/LINGUAS, into <share>/<lang>/: the word
# translated from the same catalogue as the game's texts and shrunk when it would not fit.
set(ORBVAULT_WORD_PICTURES text_settings text_paused text_completed text_level text_out_of_bubbles text_statistics
  daily)
set(ORBVAULT_CARD_PICTURES stages)
find_program(MSGGREP msggrep)
if(NOT MSGGREP)
  message(FATAL_ERROR "msggrep not found: install gettext (scripts/common.sh)")
endif()
add_executable(ov_ink_extent ${ORBVAULT_ART_DIR}/tools/ink_extent.cpp)
target_link_libraries(ov_ink_extent PRIVATE wx::gui)
set_target_properties(ov_ink_extent PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
orbvault_warnings(ov_ink_extent)
set(ORBVAULT_WORD_PICTURE_FILES "")
# A word picture has one word to translate; a picture of several cards has each card's word translated
# and fitted to its own card.
set(ORBVAULT_TRANSLATE_SCRIPT_picture ${ORBVAULT_ART_DIR}/tools/translate-picture.cmake)
set(ORBVAULT_TRANSLATE_SCRIPT_cards ${ORBVAULT_ART_DIR}/tools/translate-cards.cmake)
foreach(lang IN LISTS ORBVAULT_LANGUAGES)
  foreach(kind picture cards)
    if(kind STREQUAL "picture")
      set(names ${ORBVAULT_WORD_PICTURES})
    else()
      set(names ${ORBVAULT_CARD_PICTURES})
    endif()
    set(script ${ORBVAULT_TRANSLATE_SCRIPT_${kind}})
    foreach(name IN LISTS names)
      set(src ${ORBVAULT_ART_DIR}/pictures/${name}.svg)
      set(out ${ORBVAULT_SHARE_DIR}/${lang}/${name}.png)
      set(work ${CMAKE_BINARY_DIR}/art/words/${lang}/${name})
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ORBVAULT_SHARE_DIR}/${lang} ${work}
        COMMAND ${CMAKE_COMMAND} -DSVG=${src} -DPO=${ORBVAULT_PO_DIR}/${lang}.po -DOUT=${out}
                -DRSVG=${RSVG_CONVERT} -DMSGGREP=${MSGGREP} -DINK=$<TARGET_FILE:ov_ink_extent> -DWORK=${work}
                -P ${script}
        DEPENDS ${src} ${ORBVAULT_PO_DIR}/${lang}.po ${script} ${ORBVAULT_ART_DIR}/tools/po-lookup.cmake ov_ink_extent
        COMMENT "Rendering ${lang}/${name}.png"
        VERBATIM)
      list(APPEND ORBVAULT_WORD_PICTURE_FILES ${out})
    endforeach()
  endforeach()
endforeach()

set(sound_script ${ORBVAULT_ART_DIR}/sounds/make-sound.sh)
foreach(name IN LISTS ORBVAULT_SOUNDS)
  set(out ${ORBVAULT_SHARE_DIR}/${name}.wav)
  add_custom_command(OUTPUT ${out}
    COMMAND sh ${sound_script} ${name} ${out}
    DEPENDS ${sound_script}
    COMMENT "Synthesizing ${name}.wav"
    VERBATIM)
  list(APPEND ORBVAULT_RESOURCE_FILES ${out})
endforeach()

# A host tool of the build, kept out of bin/ (which mirrors the installed tree).
add_executable(ov_midi_align ${ORBVAULT_ART_DIR}/tools/midi_align.cpp)
set_target_properties(ov_midi_align PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
orbvault_warnings(ov_midi_align)

set(music_src ${ORBVAULT_ART_DIR}/music/music.abc)
set(music_raw ${CMAKE_BINARY_DIR}/art/music-abc2midi.mid)
set(music_out ${ORBVAULT_SHARE_DIR}/music.mid)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/art)
add_custom_command(OUTPUT ${music_out}
  COMMAND ${ABC2MIDI} ${music_src} -o ${music_raw} -silent
  COMMAND ov_midi_align ${music_raw} ${music_out}
  DEPENDS ${music_src} ov_midi_align
  COMMENT "Compiling music.mid"
  VERBATIM)
list(APPEND ORBVAULT_RESOURCE_FILES ${music_out})

add_custom_target(ov_resources ALL DEPENDS ${ORBVAULT_RESOURCE_FILES} ${ORBVAULT_WORD_PICTURE_FILES})

include(${CMAKE_SOURCE_DIR}/packaging/packaging.cmake)
