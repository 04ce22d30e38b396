# Engine: game window, OpenGL canvas, frame loop, drawing, images, dialogs, display.
orbvault_library(ov_engine
  SOURCES
  LIBS ov_foundation ov_sound wx::gui OpenGL::GL)
