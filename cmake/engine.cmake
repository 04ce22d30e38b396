find_package(X11 REQUIRED)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# Engine: game window, OpenGL canvas, frame loop, drawing, text bitmaps, images, dialogs, display.
orbvault_library(ov_engine
  SOURCES
    source/KestrelEngine.cpp
    source/KestrelDisplay.cpp
    source/KestrelGamepad.cpp
    source/KestrelUtilityText.cpp
    source/platform/Pointer.cpp
    source/platform/Display.cpp
    source/platform/FramePacing.cpp
    source/platform/Gamepad.cpp
    source/platform/Lifecycle.cpp
    source/foundation/source/ui/Image.cpp
    source/foundation/source/ui/DialogLayout.cpp
    source/foundation/source/ui/Utilities.cpp
    source/foundation/source/ui/MultiLineSizedText.cpp
    source/foundation/source/ui/LicenseAgreementDialog.cpp
  LIBS ov_sound ov_foundation PkgConfig::SDL2 wx::gui OpenGL::GL X11::X11 PkgConfig::GLIB ${CMAKE_DL_LIBS})
if(TARGET OpenGL::GLX)
  target_link_libraries(ov_engine PUBLIC OpenGL::GLX)
endif()
