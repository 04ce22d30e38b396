find_package(X11 REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# GLib: the signal sources of the lifecycle, and quieting the log of the libinstpatch that
# FluidSynth loads SoundFonts with.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# GIO's D-Bus calls and the X screen saver extension: keeping the screen awake during play.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(XSS REQUIRED IMPORTED_TARGET xscrnsaver)
# Platform: our stand-ins for the services the game expects of its desktop (audio device, MIDI
# player, pointer, gamepad, frame pacing, display modes, lifecycle, the pop-up menus' style). Every
# GTK, X11 and SDL call lives here.
orbvault_library(ov_platform
  SOURCES
    AudioOutput.cpp
    MusicSequence.cpp
    MusicPlayer.cpp
    Pointer.cpp
    Display.cpp
    FramePacing.cpp
    Gamepad.cpp
    Lifecycle.cpp
    PopUpStyle.cpp
    ScreenSaver.cpp
    DeferredLibraries.cpp
  LIBS PkgConfig::SDL2 PkgConfig::FLUIDSYNTH PkgConfig::ALSA PkgConfig::GLIB PkgConfig::GIO PkgConfig::XSS wx::gui OpenGL::GL X11::X11
    ${CMAKE_DL_LIBS} Threads::Threads)
if(TARGET OpenGL::GLX)
  target_link_libraries(ov_platform PUBLIC OpenGL::GLX)
endif()
# SDL and FluidSynth are opened by name when first called (DeferredLibraries.cpp): the names are
# those of the libraries built against, read from them here.
function(orbvault_soname out library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dump}")
  if(NOT found)
    message(FATAL_ERROR "cannot read the library name (SONAME) of ${library}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
find_library(ORBVAULT_SDL2_LIBRARY NAMES SDL2-2.0 SDL2 HINTS ${SDL2_LIBRARY_DIRS})
find_library(ORBVAULT_FLUIDSYNTH_LIBRARY NAMES fluidsynth HINTS ${FLUIDSYNTH_LIBRARY_DIRS})
orbvault_soname(sdl2_soname ${ORBVAULT_SDL2_LIBRARY})
orbvault_soname(fluidsynth_soname ${ORBVAULT_FLUIDSYNTH_LIBRARY})
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/DeferredLibraries.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  ORBVAULT_SDL2_SONAME="${sdl2_soname}" ORBVAULT_FLUIDSYNTH_SONAME="${fluidsynth_soname}")
