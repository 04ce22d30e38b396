/*
 * Lets wxWidgets create and run the application object.
 */
#include "KestrelApplication.h"

// Defines the entry point, so once per program.
wxIMPLEMENT_APP(CKestrelApplication);
