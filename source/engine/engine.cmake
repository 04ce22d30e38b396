# Engine: game window, OpenGL canvas, frame loop, input, drawing, text bitmaps, images, dialogs,
# display modes.
orbvault_library(ov_engine
  SOURCES
    KestrelEngine.cpp
    KestrelDisplay.cpp
    KestrelGamepad.cpp
    KestrelDialogPads.cpp
    KestrelUtilityText.cpp
    KestrelScreen.cpp
    KestrelFrameRecord.cpp
    Language.cpp
    ui/Image.cpp
    ui/DialogLayout.cpp
    ui/Utilities.cpp
    ui/MultiLineSizedText.cpp
    ui/LicenseAgreementDialog.cpp
  LIBS ov_sound ov_platform ov_foundation wx::gui OpenGL::GL ZLIB::ZLIB)
# The resampler's row loops are worth vectorising: they scale every picture of the first menu.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/ui/Image.cpp APPEND PROPERTY COMPILE_OPTIONS -O3)
