# Keeps the libraries an acyclic graph, each linked only with the libraries below it.
#
# Two checks: at configure time the declared links must have no cycle; at build time
# each library is linked whole into a small program with only its declared links, so
# a call into a library that is not declared below it fails the build.

# The game's libraries that lib links, whichever way the link is written (PUBLIC, PRIVATE or
# INTERFACE, bare or inside a generator expression such as $<LINK_ONLY:...>).
function(orbvault_library_links lib libs out)
  set(found "")
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${lib} ${property})
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST libs AND NOT link IN_LIST found)
        list(APPEND found ${link})
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# True in out when target can be reached from start by following the links.
function(orbvault_library_reaches start target libs out)
  set(seen "")
  set(queue ${start})
  while(queue)
    list(POP_FRONT queue lib)
    orbvault_library_links(${lib} "${libs}" deps)
    foreach(dep IN LISTS deps)
      if(dep STREQUAL target)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      if(NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(orbvault_check_library_graph)
  get_property(libs GLOBAL PROPERTY ORBVAULT_LIBRARIES)
  # A library is on a cycle when its links lead back to it; only those are named, each with the
  # links that keep it there.
  set(report "")
  foreach(lib IN LISTS libs)
    orbvault_library_reaches(${lib} ${lib} "${libs}" cyclic)
    if(NOT cyclic)
      continue()
    endif()
    orbvault_library_links(${lib} "${libs}" deps)
    set(back "")
    foreach(dep IN LISTS deps)
      orbvault_library_reaches(${dep} ${lib} "${libs}" returns)
      if(returns OR dep STREQUAL lib)
        list(APPEND back ${dep})
      endif()
    endforeach()
    list(JOIN back ", " back)
    string(APPEND report "\n  ${lib} -> ${back}")
  endforeach()
  if(report)
    message(FATAL_ERROR "The libraries link in a cycle; each library on it, with its links along it:${report}")
  endif()

  foreach(lib IN LISTS libs)
    add_executable(ov_link_check_${lib} ${CMAKE_SOURCE_DIR}/cmake/LinkCheck.cpp)
    set_target_properties(ov_link_check_${lib} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-check)
    target_link_libraries(ov_link_check_${lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
