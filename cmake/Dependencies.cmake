# Third-party packages, all from Debian.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)

# wxWidgets through wx-config: a headless target (base) for the game core and a
# GUI target (core, gl) for everything on screen.
find_program(WX_CONFIG NAMES wx-config REQUIRED)
function(orbvault_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  set(incs "")
  set(defs "")
  set(opts "")
  foreach(f IN LISTS cflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND incs ${CMAKE_MATCH_1})
    elseif(f MATCHES "^-DwxUSE_GUI=0$")
      # Headless code never needs it, and it must not leak into GUI code that
      # links the same libraries.
    elseif(f MATCHES "^-D(.*)")
      list(APPEND defs ${CMAKE_MATCH_1})
    else()
      list(APPEND opts ${f})
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  # System includes keep the toolkit's own warnings out of our -Wall.
  set_target_properties(${name} PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_COMPILE_DEFINITIONS "${defs}"
    INTERFACE_COMPILE_OPTIONS "${opts}"
    INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()
orbvault_wx_target(wx::base "base")
orbvault_wx_target(wx::gui "gl,core,base")

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# zlib's checksum for the pictures' chunks at start-up.
find_package(ZLIB REQUIRED)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()
if(ORBVAULT_BENCH)
  find_package(benchmark REQUIRED)
endif()

# An area of the code is one static library in a folder of its own, named in the fragment that
# sits in that folder. Its sources are given relative to the folder. It compiles with its own folder
# and the folders of the libraries it links, so an include that reaches upward fails to compile.
# Each is recorded so that the graph can be checked once all are defined.
function(orbvault_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_LIST_DIR})
  list(TRANSFORM A_SOURCES PREPEND ${dir}/)
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  orbvault_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY ORBVAULT_LIBRARIES ${name})
endfunction()
