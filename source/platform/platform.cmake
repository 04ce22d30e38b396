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
  LIBS PkgConfig::SDL2 PkgConfig::FLUIDSYNTH PkgConfig::ALSA PkgConfig::GLIB PkgConfig::GIO PkgConfig::XSS wx::gui OpenGL::GL X11::X11
    ${CMAKE_DL_LIBS} Threads::Threads)
if(TARGET OpenGL::GLX)
  target_link_libraries(ov_platform PUBLIC OpenGL::GLX)
endif()
