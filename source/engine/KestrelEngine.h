// The game window, its OpenGL canvas, the frame loop, input handlers, and the
// drawing primitives, bitmaps, textures and sprite sheets drawn on it.
#pragma once

#include "KestrelEvents.h"
#include "ui/Geometry.h"
#include "ui/Screen.h"

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/longlong.h>

class CKestrelMenu;
class CGameFrame;
class CGameStage;
class wxImage;
class wxDialog;

struct KestrelEngineData
{
    int32_t mouse_hide_count;
    int32_t mouse_delta_count;
    int32_t mouse_suspend_count;
    uint32_t frame_count;
    uint32_t last_time;
    uint32_t game_time;
    uint32_t frame_delta;
    uint32_t real_time;
    double average_frame_time;
    bool active;
    bool quit;
    CGameFrame* frame;
    CGameStage* stage;
    CKestrelMenu* dialog;
    CScreenSize size;
    KestrelEventHandler handler;
    void* handler_data;
    CScreenPoint mouse_position;
};

// The running engine's record; null while the engine is not running.
extern KestrelEngineData* gEngineData;

// The handler stack; its back is the current handler.
extern std::list<std::pair<KestrelEventHandler, void*>> gHandlerList;

// RGBA, double buffered, at least one bit of each colour.
extern const int kOpenGLAttributes[];

// The borderless game window; it never closes itself.
class CGameFrame : public wxFrame
{
public:
    // Creates the hidden, borderless game window.
    CGameFrame();

private:
    // Paints the whole window black.
    void OnPaint(wxPaintEvent& event);
    // Does nothing: the paint handler covers the window.
    void OnEraseBackground(wxEraseEvent& event);
    // Sends the character to the current handler.
    void OnChar(wxKeyEvent& event);
    // Sends the key press to the current handler, then lets the character event follow.
    void OnKeyDown(wxKeyEvent& event);
    // Sends the key release to the current handler, if the key went down on the game window.
    void OnKeyUp(wxKeyEvent& event);
    // The quit command: ends the shown menu, or sends the quit code to the current handler.
    void OnExit(wxCommandEvent& event);
    // Vetoes the close request and ends the shown menu, if any.
    void OnClose(wxCloseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The OpenGL canvas that fills the game window.
class CGameStage : public wxGLCanvas
{
public:
    // Creates the canvas as the only child of the game window.
    explicit CGameStage(CGameFrame* parent);

private:
    // Sends the left button press to the current handler.
    void OnLeftDown(wxMouseEvent& event);
    // Sends the left button release to the current handler.
    void OnLeftUp(wxMouseEvent& event);
    // Sends the character to the current handler.
    void OnChar(wxKeyEvent& event);
    // Sends the key press to the current handler, then lets the character event follow.
    void OnKeyDown(wxKeyEvent& event);
    // Sends the key release to the current handler, if the key went down on the game window.
    void OnKeyUp(wxKeyEvent& event);
    // Paints black behind a shown menu; otherwise the frame loop draws.
    void OnPaint(wxPaintEvent& event);
    // Does nothing: all drawing is done by the frame loop or the paint handler.
    void OnEraseBackground(wxEraseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// Engine life cycle and frame loop.

// Creates the record, the window and the canvas, enters the display mode and sets the drawing state.
void KestrelEngine_Initialize();
// Leaves the display mode, destroys the window and deletes the record.
void KestrelEngine_Terminate();
// Pumps events, waits while the application is inactive, and delivers one mouse event.
void KestrelEngine_Idle();
// Restarts the frame clock and makes the canvas's OpenGL context current.
void KestrelEngine_BeginFrame();
// Begins a frame as KestrelEngine_BeginFrame does, recording its drawing: the frame is drawn and
// presented at its end only if it differs from the frame on screen.
void KestrelEngine_BeginScreenFrame();
// Swaps the canvas's buffers (for a recorded frame: draws and swaps, unless it shows what the screen
// already shows) and computes the next frame delta.
void KestrelEngine_EndFrame();
// The next recorded frame is presented whatever it holds (the screen shows something else now).
void KestrelEngine_InvalidateScreen();
// Frames presented since the program began.
unsigned long KestrelEngine_GetPresentedFrameCount();
// The frame delta for this frame's logic, in milliseconds.
unsigned int KestrelEngine_GetFrameDeltaTime();
// The canvas size in pixels.
CScreenSize KestrelEngine_GetSize();
// The size that menus lay themselves out in; the canvas size.
CScreenSize KestrelEngine_GetMenuSize();
// The canvas height in pixels.
int KestrelEngine_GetHeight();
// The canvas's size in device pixels: the drawing size times the desktop's scale (2 at 200 %).
CScreenSize KestrelEngine_GetDeviceSize();
// The whole number of device pixels per drawing pixel (the desktop's scale rounded, at least 1; 1
// when the engine does not run); pictures made for the screen are made this much larger.
unsigned KestrelEngine_GetPixelScale();

// Input handlers.

// Pushes a handler and its user data; it becomes the current handler.
void KestrelEngine_PushEventHandler(KestrelEventHandler handler, void* userData);
// Pops the current handler; the one below (or none) becomes current. Must follow a push.
void KestrelEngine_PopEventHandler();

// Hides or restores the game when the application is deactivated or activated.
void KestrelEngine_NotifyActivate(bool active);
// The toolkit's word that the application was activated (acts at once) or deactivated (acts only when, a
// moment later, still no window of the game has the focus).
void KestrelEngine_NotifyActivateApp(bool active);
// Switches between full screen and a window, and stores the choice; before the engine runs it only stores it.
void KestrelEngine_SetWindowed(bool windowed);
// True while the game plays in a window (before the engine runs: the stored choice).
bool KestrelEngine_IsWindowed();
// Called when a game session starts; does nothing.
void KestrelEngine_EnterGameMode();
// Presents one black frame.
void KestrelEngine_LeaveGameMode();

// Cursor hiding, delta mode and their suspension; each pair nests with a count.

// Hides the cursor; the game follows a virtual cursor.
void KestrelEngine_MouseHide();
// Balances one hide; the last one shows the cursor at the virtual position.
void KestrelEngine_MouseShow();
// Starts relative mouse motion (and hides the cursor).
void KestrelEngine_MouseDeltaOn();
// Balances one delta-mode request.
void KestrelEngine_MouseDeltaOff();
// Shows the real cursor for a menu, suspending hiding and delta mode.
void KestrelEngine_SuspendMouseDelta();
// Balances one suspension; hiding resumes when it was in force.
void KestrelEngine_ResumeMouseDelta();

// The quit flag.

// Sets the quit flag; ignored when the engine does not run.
void Kestrel_PropogateQuit();
// The quit flag; false when the engine does not run.
bool Kestrel_WantsQuit();
// Ends the game from outside its input (a signal): sets the quit flag and ends the menu that is up
// with wxID_EXIT, so every loop unwinds as after Quit. Ignored when the engine does not run.
void KestrelEngine_RequestQuit();
// Brings the game window, and the menu over it, to the front; ignored when the engine does not run.
void KestrelEngine_Raise();

// The parent window of every menu dialog: the canvas.
wxWindow* KestrelEngine_Private_GetParentWindow();
// What the engine asks of the menu over the canvas; the menu toolkit registers it with each menu, so
// the engine needs nothing of the toolkit's own.
struct KestrelMenuHooks
{
    // The canvas took a new size (size_changed false: the same size again); the menu lays itself out.
    void (*canvas_resized)(CKestrelMenu* menu, bool size_changed);
};
// Registers (or, with null, clears) the menu dialog shown over the canvas, its window and its hooks.
void KestrelEngine_Private_SetDialog(CKestrelMenu* dialog, wxDialog* window = nullptr,
    const KestrelMenuHooks& hooks = KestrelMenuHooks {});
// The menu dialog shown over the canvas; null when none is up or the engine does not run.
CKestrelMenu* KestrelEngine_Private_GetDialog();
// The window of the menu shown over the canvas; null when none is up or the engine does not run.
wxDialog* KestrelEngine_Private_GetDialogWindow();

// The clock and the pointer behind the engine.

// Turns the sleep to the display's refresh rate on (the default) or off; benchmarks time frames
// without it.
void KestrelEngine_SetFramePacing(bool on);
// A clock in milliseconds.
typedef wxLongLong (*KestrelEngine_TimeSource)();
// Replaces the clock (null restores the toolkit's local time); for tests.
void KestrelEngine_SetTimeSource(KestrelEngine_TimeSource source);
// The clock reading in milliseconds.
wxLongLong GetCurrentTimeMs();
// The cursor's global position in screen pixels.
CScreenPoint GetMousePosition();
// Remembers the cursor position, hides the cursor and detaches it from the mouse.
void PlatformHideMouse();
// Moves the cursor to the virtual position, attaches and shows it.
void PlatformShowMouse();

// The frame clock's arithmetic on a record, given the clock reading now.

// The start of a frame: restarts last_time unless the clock reads up to 5 ms earlier.
void KestrelEngine_Private_FrameClockBegin(KestrelEngineData& data, uint32_t now);
// The end of a frame: measures, clamps and smooths the frame time into frame_delta.
void KestrelEngine_Private_FrameClockEnd(KestrelEngineData& data, uint32_t now);

// Bitmaps, textures and sprites.

// RGBA pixels stored bottom-up; the record and its pixels are one allocation.
struct Bitmap
{
    uint32_t height;
    uint32_t width;
    uint32_t stride;
    uint8_t* data;
};

// An OpenGL texture made from a bitmap.
struct Texture
{
    Bitmap* bitmap;
    uint32_t name;
    bool created;
    bool alpha;
};

// A sprite sheet cut into a grid of equally sized frames.
class CSprite
{
public:
    // Loads the sheet and cuts it into columns x rows frames; 0xFFFFFFFF derives a frame size from the image.
    CSprite(const char* name, unsigned int columns, unsigned int rows, unsigned int frameWidth = 0xFFFFFFFF,
        unsigned int frameHeight = 0xFFFFFFFF);
    // Frees every frame.
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // The frame at (column, row), or null outside the grid.
    Bitmap* Get(unsigned int column, unsigned int row) const;

    uint32_t mColumns;
    uint32_t mRows;
    uint32_t mFrameWidth;
    uint32_t mFrameHeight;
    std::vector<Bitmap*> mFrames;
};

// Copies the rectangle at (x, y) (top-left origin) into a new bottom-up bitmap; null if it leaves the image.
Bitmap* KestrelEngine_CreateBitmap(
    const wxImage& image, unsigned int x, unsigned int y, unsigned int width, unsigned int height);
// Copies the whole image into a new bitmap; null for an invalid image.
Bitmap* KestrelEngine_CreateBitmap(const wxImage& image);
// Loads a PNG resource into a new bitmap; null if it does not load.
Bitmap* KestrelEngine_LoadBitmap(const char* name);
// Loads a rectangle of a PNG resource into a new bitmap; null if it does not load or leaves the image.
Bitmap* KestrelEngine_LoadBitmap(
    const char* name, unsigned int x, unsigned int y, unsigned int width, unsigned int height);
// Frees a bitmap and its pixels; null is ignored.
void KestrelEngine_FreeBitmap(Bitmap* bitmap);
// Turns the bitmap's colours into greys in place; null is ignored.
void KestrelEngine_MakeBitmapMonochrome(Bitmap* bitmap);

// Uploads the bitmap into a new texture; a null bitmap gives a texture that draws nothing.
Texture* KestrelEngine_CreateTexture(Bitmap* bitmap, bool alpha);
// Makes textures of the first count frames of the sheet's top row; nothing for a null sprite.
void KestrelEngine_CreateTextures(CSprite* sprite, bool alpha, Texture** textures, unsigned int count);
// Deletes the texture object and the record; null is ignored; the bitmap is untouched.
void KestrelEngine_FreeTexture(Texture* texture);
// Frees count textures of the array; a null array is ignored.
void KestrelEngine_FreeTextures(Texture** textures, unsigned int count);

// Drawing, in canvas pixels with the origin at the bottom left.

// Clears the colour buffer to black.
void kgl_clear_screen();
// Draws the texture region (uStart, vStart, uSize, vSize) over the rectangle (x1, y1)-(x2, y2).
void kgl_draw_textured_quad(const Texture* texture, double x1, double y1, double x2, double y2, double uSize,
    double vSize, double uStart, double vStart);
// Draws a line of the given width.
void kgl_draw_line(double x1, double y1, double x2, double y2, double width);
// Current colour opaque white.
void kgl_color();
// Current colour from three doubles, opaque.
void kgl_color(const double* rgb);
// Current colour, opaque.
void kgl_color(double r, double g, double b);
// Current colour with alpha.
void kgl_color(double r, double g, double b, double a);
// Pushes the modelview matrix.
void kgl_PushMatrix();
// Pops the modelview matrix.
void kgl_PopMatrix();
// Rotates the modelview matrix by degrees about z.
void kgl_Rotate(double angle);
// Translates the modelview matrix.
void kgl_Translate(double x, double y);
// Scales the modelview matrix uniformly.
void kgl_Scale(double s);
// Pushes the projection matrix.
void kgl_ProjectionPushMatrix();
// Pops the projection matrix.
void kgl_ProjectionPopMatrix();
// Rotates the projection matrix by degrees about z.
void kgl_ProjectionRotate(double angle);
// Translates the projection matrix.
void kgl_ProjectionTranslate(double x, double y);
// Scales the projection matrix uniformly.
void kgl_ProjectionScale(double s);
