# po_translation(OUT WORD): WORD's translation in the catalogue ${PO} (found with ${MSGGREP}), or an empty
# string when it has none. Included by the picture scripts that translate their words.
function(po_translation out word)
  execute_process(COMMAND ${MSGGREP} --no-wrap -K -E -e "^${word}$" ${PO}
    OUTPUT_VARIABLE entry RESULT_VARIABLE grep_status)
  set(translation "")
  if(grep_status EQUAL 0 AND entry MATCHES "\nmsgid \"${word}\"\nmsgstr \"([^\"\n]*)\"")
    set(translation "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${translation}" PARENT_SCOPE)
endfunction()
