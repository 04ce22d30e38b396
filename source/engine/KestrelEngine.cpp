#include <wx/wx.h>

#include "KestrelEngine.h"

#include "Display.h"
#include "FramePacing.h"
#include "KestrelConfiguration.h"
#include "KestrelDisplay.h"
#include "KestrelFrameRecord.h"
#include "KestrelGamepad.h"
#include "KestrelMacSound.h"
#include "KestrelVersion.h"
#include "Pointer.h"
#include "ui/Image.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

KestrelEngineData* gEngineData = nullptr;
std::list<std::pair<KestrelEventHandler, void*>> gHandlerList;
const int kOpenGLAttributes[]
    = { WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_MIN_RED, 1, WX_GL_MIN_GREEN, 1, WX_GL_MIN_BLUE, 1, 0 };

namespace
{

// A screen's frames are recorded and drawn at their end only when they differ from the frame on
// screen; sMustPresent says the screen shows something else (an expose, a resize, a menu, a frame
// drawn directly), so the next frame is presented whatever it holds.
bool sRecording = false;
bool sMustPresent = true;
CFrameRecord sFrame;
CFrameRecord sShown;
unsigned long sPresentedFrames = 0;
int64_t sLastFrameEnd = 0;

// The one OpenGL context, made for the canvas.
wxGLContext* sContext = nullptr;

// The menu over the canvas as a window, and what its toolkit answers for it.
wxDialog* sMenuWindow = nullptr;
KestrelMenuHooks sMenuHooks {};

wxLongLong ToolkitLocalTime()
{
    return wxGetLocalTimeMillis();
}

KestrelEngine_TimeSource sTimeSource = ToolkitLocalTime;

// ORBVAULT_FPS=1 prints the frames per second and the longest frame to stderr once a second, for a
// player's bug report.
bool sShowFrameFigures = false;
CFrameFigures sFrameFigures;

bool FrameFiguresWanted()
{
    const char* value = getenv("ORBVAULT_FPS");
    return value && *value && strcmp(value, "0") != 0;
}

// The loop sleeps after each swap until the next frame is due, unless the swap waits for the display
// itself; a test's clock is not the wall's, and its frames are not paced.
bool sPacingWanted = true;
CFramePacer sPacer;

void StartPacing()
{
    unsigned long window = 0;
#if !wxUSE_GLCANVAS_EGL
    window = gEngineData->stage->GetXWindow();
#endif
    const bool vsync = PlatformPacing_RequestVsync(window);
    const int index = gDisplayConfiguration.mDisplayIndex >= 0 ? gDisplayConfiguration.mDisplayIndex : 0;
    const double rate = PlatformPacing_RefreshRate(PlatformDisplay_GetCurrentMode(unsigned(index)).refresh);
    sPacer.Start(int64_t(1e6 / rate + 0.5), vsync);
    if (sShowFrameFigures)
        fprintf(stderr, "orbvault: pacing to %.0f Hz, %s\n", rate,
            vsync ? "vertical sync requested" : "no vertical sync: sleeping");
}

void Pace(int64_t shown)
{
    if (!sPacingWanted || sTimeSource != ToolkitLocalTime)
        return;
    const bool swapPaced = sPacer.SwapPaces();
    PlatformPacing_Sleep(sPacer.AfterSwap(shown));
    if (swapPaced && !sPacer.SwapPaces() && sShowFrameFigures)
        fprintf(stderr, "orbvault: the swap does not wait for the display: sleeping\n");
}

// Frames presented when the figures were last printed: the figures tell how many of the second's
// frames had anything new to show.
unsigned long sPresentedAtFigures = 0;

void CountFrame(int64_t shown)
{
    if (sShowFrameFigures && sFrameFigures.Add(shown))
    {
        fprintf(stderr, "orbvault: %.1f fps, worst frame %.1f ms, %lu drawn\n",
            sFrameFigures.FramesPerSecond(), sFrameFigures.WorstFrameMs(),
            sPresentedFrames - sPresentedAtFigures);
        sPresentedAtFigures = sPresentedFrames;
    }
}

// A frame that is not presented does not wait for the display in its swap: it sleeps until the
// next frame is due instead, so the loop keeps its pace.
void PaceUnshown(int64_t now)
{
    if (!sPacingWanted || sTimeSource != ToolkitLocalTime)
        return;
    if (sPacer.SwapPaces())
        PlatformPacing_Sleep(sLastFrameEnd + sPacer.Period() - now);
    else
        PlatformPacing_Sleep(sPacer.AfterSwap(now));
}

// Draws the recorded frame, which then is the one on screen.
void ReplayFrame()
{
    sRecording = false;
    for (const CFrameRecord::Command& c : sFrame.Commands())
    {
        const double* v = c.values;
        switch (c.op)
        {
        case CFrameRecord::Op::kClear:
            kgl_clear_screen();
            break;
        case CFrameRecord::Op::kQuad:
        {
            const Texture texture { nullptr, c.texture, true, c.alpha };
            kgl_draw_textured_quad(&texture, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
        }
        case CFrameRecord::Op::kLine:
            kgl_draw_line(v[0], v[1], v[2], v[3], v[4]);
            break;
        case CFrameRecord::Op::kColorWhite:
            kgl_color();
            break;
        case CFrameRecord::Op::kColor:
            kgl_color(v[0], v[1], v[2], v[3]);
            break;
        case CFrameRecord::Op::kPush:
            kgl_PushMatrix();
            break;
        case CFrameRecord::Op::kPop:
            kgl_PopMatrix();
            break;
        case CFrameRecord::Op::kRotate:
            kgl_Rotate(v[0]);
            break;
        case CFrameRecord::Op::kTranslate:
            kgl_Translate(v[0], v[1]);
            break;
        case CFrameRecord::Op::kScale:
            kgl_Scale(v[0]);
            break;
        case CFrameRecord::Op::kProjectionPush:
            kgl_ProjectionPushMatrix();
            break;
        case CFrameRecord::Op::kProjectionPop:
            kgl_ProjectionPopMatrix();
            break;
        case CFrameRecord::Op::kProjectionRotate:
            kgl_ProjectionRotate(v[0]);
            break;
        case CFrameRecord::Op::kProjectionTranslate:
            kgl_ProjectionTranslate(v[0], v[1]);
            break;
        case CFrameRecord::Op::kProjectionScale:
            kgl_ProjectionScale(v[0]);
            break;
        }
    }
    sShown.Swap(sFrame);
    sFrame.Clear();
    sMustPresent = false;
}

// A texture made or freed in the middle of a recorded frame: what was recorded is drawn now, while
// its textures are the ones it named, and the rest of the frame is drawn as it comes.
void StopRecording()
{
    if (!sRecording)
        return;
    ReplayFrame();
    sMustPresent = true;
}

uint32_t Now()
{
    return uint32_t(GetCurrentTimeMs().GetValue() & 0xFFFFFFFFu);
}

void SendEvent(unsigned int code, void* payload)
{
    if (gEngineData && gEngineData->handler)
        gEngineData->handler(gEngineData->handler_data, code, payload);
}

void SendKey(unsigned int code, wxKeyEvent& event)
{
    int key = event.GetKeyCode();
    SendEvent(code, &key);
}

// What the pads need of the engine: where their input goes, whether the game is in front, the clock
// and the handler their screen input goes to.
GamepadContext GamepadContextNow()
{
    const KestrelEngineData& e = *gEngineData;
    if (e.dialog)
        return GamepadContext::kMenu;
    if (e.mouse_delta_count > 0 && e.mouse_suspend_count == 0)
        return GamepadContext::kPlay;
    return GamepadContext::kScreen;
}

bool GamepadInFront()
{
    return gEngineData->active;
}

// The pad's mouse button clicks at the middle of the canvas; the handler beneath a menu hears nothing.
void GamepadToHandler(const GamepadInput& input)
{
    KestrelEngineData& e = *gEngineData;
    if (!e.handler || e.dialog)
        return;
    switch (input.code)
    {
    case kEventMouseDown:
    case kEventMouseUp:
    {
        CScreenPoint point(e.size.width / 2, e.size.height / 2);
        e.handler(e.handler_data, input.code, &point);
        break;
    }
    case kEventMouseDelta:
    {
        CVector motion = input.motion;
        e.handler(e.handler_data, input.code, &motion);
        break;
    }
    default:
    {
        int key = input.key;
        e.handler(e.handler_data, input.code, &key);
        break;
    }
    }
}

const KestrelGamepadHost kGamepadHost
    = { GamepadContextNow, GamepadInFront, Now, GamepadToHandler, KestrelEngine_Private_GetDialogWindow };

// Keys that went down on the game window and are not up yet. The toolkit hands a release to
// whichever window has the keyboard when the key comes up, so the release of a key that ended a
// menu (Escape, Return) arrives here once the menu is gone; it belongs to the menu, not to the
// screen underneath, which would otherwise act on it (Escape would pause the level once more).
std::set<int> sKeysDown;

// The control of the menu that had the keyboard when the application was left.
wxWeakRef<wxWindow> sDialogFocus;

void SendKeyDown(wxKeyEvent& event)
{
    sKeysDown.insert(event.GetKeyCode());
    SendKey(kEventKeyDown, event);
}

void SendKeyUp(wxKeyEvent& event)
{
    if (sKeysDown.erase(event.GetKeyCode()) != 0)
        SendKey(kEventKeyUp, event);
}

void PaintBlack(wxWindow* window)
{
    wxPaintDC dc(window);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxSize size = window->GetSize();
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
}

// Ctrl+Q is this desktop's quit command; F11 switches between full screen and a window.
const int kToggleWindowId = 10900;

wxAcceleratorTable GameAccelerators()
{
    wxAcceleratorEntry entries[2] = { wxAcceleratorEntry(wxACCEL_CTRL, 'Q', wxID_EXIT),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F11, kToggleWindowId) };
    return wxAcceleratorTable(2, entries);
}

void OnToggleWindow(wxCommandEvent&)
{
    if (gEngineData)
        KestrelEngine_SetWindowed(!gDisplayConfiguration.mWindowed);
}

// The size the drawing state was last set up for.
CScreenSize sViewSize;

void SetUpView()
{
    const CScreenSize& size = gEngineData->size;
    // The drawing coordinates stay the canvas's logical pixels; on a scaled desktop (GDK_SCALE=2) the
    // canvas has more device pixels than that, and the viewport must cover all of them.
    const CScreenSize device = KestrelEngine_GetDeviceSize();
    glViewport(0, 0, device.width, device.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, size.width, 0, size.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    sViewSize = size;
    sMustPresent = true;
}

// The canvas follows the window; every screen lays itself out from the size at its next frame.
void OnCanvasSize(wxSizeEvent& event)
{
    event.Skip();
    if (!gEngineData)
        return;
    const wxSize size = gEngineData->stage->GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return;
    const bool changed
        = size.GetWidth() != gEngineData->size.width || size.GetHeight() != gEngineData->size.height;
    gEngineData->size = CScreenSize(size.GetWidth(), size.GetHeight());
    if (gEngineData->dialog && sMenuHooks.canvas_resized)
        sMenuHooks.canvas_resized(gEngineData->dialog, changed);
}

// While a switch settles, the window's passing sizes are not remembered.
bool sSettling = false;

// A window remembers where it stood and its size; full screen, minimised or maximised it does not.
void OnFramePlaced()
{
    if (!gEngineData || sSettling || !gDisplayConfiguration.mWindowed || !gDisplayConfiguration.mWindowPlaced
        || !gDisplayConfiguration.mIsInGameMode)
        return;
    CGameFrame* frame = gEngineData->frame;
    if (!frame->IsShown() || frame->IsFullScreen() || frame->IsIconized() || frame->IsMaximized())
        return;
    const wxPoint place = frame->GetPosition();
    const wxSize size = frame->GetClientSize();
    // The toolkit counts the frame's borders into the smallest size it asks of the window manager, which
    // then lets the window a few pixels under it: the window is given its smallest size back, and that
    // is what is remembered.
    if (size.GetWidth() < kWindowMinWidth || size.GetHeight() < kWindowMinHeight)
    {
        frame->SetClientSize(wxSize(std::max(size.GetWidth(), int(kWindowMinWidth)),
            std::max(size.GetHeight(), int(kWindowMinHeight))));
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    config_get_window_rect(&x, &y, &width, &height);
    if (x != place.x || y != place.y || width != size.GetWidth() || height != size.GetHeight())
        config_set_window_rect(place.x, place.y, size.GetWidth(), size.GetHeight());
}

void OnFrameSize(wxSizeEvent& event)
{
    event.Skip();
    OnFramePlaced();
}

void OnFrameMove(wxMoveEvent& event)
{
    event.Skip();
    OnFramePlaced();
}

// The player came back to the game with no menu up; the handler is told at the next idle step.
bool sReturned = false;

void Pump()
{
    if (wxTheApp)
        wxTheApp->Yield(true);
}

// A window manager leaves full screen in its own time and then puts the window back where it was
// before; the window's own place and size are given again until they hold.

void SettleWindow()
{
    if (!gDisplayConfiguration.mWindowed || !gDisplayConfiguration.mWindowPlaced
        || gDisplayConfiguration.mWindowRect.IsEmpty())
        return;
    CGameFrame* frame = gEngineData->frame;
    const wxRect& rect = gDisplayConfiguration.mWindowRect;
    for (int waited = 0; waited < 1500; ++waited)
    {
        Pump();
        if (!gEngineData)
            return;
        if (frame->GetClientSize() == rect.GetSize() && waited >= 50)
            return;
        if (waited % 100 == 20)
        {
            frame->SetClientSize(rect.GetSize());
            frame->Move(rect.GetPosition());
        }
        wxMilliSleep(1);
    }
}

// The canvas has a window of its own on the server, which its OpenGL context draws into.
bool CanvasReady()
{
#if wxUSE_GLCANVAS_EGL
    return gEngineData->stage->IsShownOnScreen();
#else
    return gEngineData->stage->GetXWindow() != 0;
#endif
}

// A window manager puts a shown window on the screen, and makes it full screen, in its own time;
// the drawing state is set up for the canvas's final size.
void WaitForCanvas()
{
    const wxSize expected = gDisplayConfiguration.mWindowed
        ? gDisplayConfiguration.mWindowRect.GetSize()
        : PlatformDisplay_GetGeometry(unsigned(gDisplayConfiguration.mDisplayIndex)).GetSize();
    for (int waited = 0; waited < 3000; ++waited)
    {
        if (CanvasReady() && gEngineData->stage->GetClientSize() == expected)
            return;
        Pump();
        wxMilliSleep(1);
    }
}

// The toolkit tells of the application's activation only from its idle time, which never comes
// while a screen's loop pumps the events; the loop follows the windows' focus itself. Only a game
// window that had the focus can lose it, and a short loss (the focus passing between the game
// window and a menu) does not count.
const uint32_t kFocusLossMs = 250;
wxWeakRef<wxWindow> sFocusedFrame;
bool sLosingFocus = false;
wxLongLong sFocusLostAt = 0;

bool AnyWindowActive()
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        wxTopLevelWindow* top = wxDynamicCast(window, wxTopLevelWindow);
        if (top && top->IsShown() && top->IsActive())
            return true;
    }
    return false;
}

void FollowActivation()
{
    KestrelEngineData& e = *gEngineData;
    if (AnyWindowActive())
    {
        sFocusedFrame = e.frame;
        sLosingFocus = false;
        if (!e.active)
            KestrelEngine_NotifyActivate(true);
        return;
    }
    if (!e.active || sFocusedFrame.get() != e.frame)
        return;
    const wxLongLong now = wxGetLocalTimeMillis();
    if (!sLosingFocus)
    {
        sLosingFocus = true;
        sFocusLostAt = now;
    }
    else if (now - sFocusLostAt >= kFocusLossMs)
    {
        sLosingFocus = false;
        KestrelEngine_NotifyActivate(false);
    }
}

// The toolkit says the application lost the focus at its next idle time after the last of the game's
// windows lost it. Between two menus, or while a menu is built again for a new size, the focus passes
// through none of them, and on a loaded machine the next menu can take longer than that to come up: the
// loss counts only when no window has the focus again kFocusLossMs later.
class CDeactivationCheck : public wxTimer
{
public:
    void Notify() override
    {
        if (gEngineData && !AnyWindowActive())
            KestrelEngine_NotifyActivate(false);
    }
};
CDeactivationCheck* sDeactivationCheck = nullptr;

// Drawing state as the driver last saw it. Changing the bound texture or the blending makes the
// driver validate its state again before the next quad, which software OpenGL pays for with every
// quad drawn; so the texture stays bound until another is needed, and blending is off for opaque
// textures in an opaque colour (the same picture: an opaque source replaces what it covers).
GLuint sBoundTexture = 0;
bool sBlending = true;
double sColorAlpha = 1;

void ResetDrawingState()
{
    sBoundTexture = 0;
    sBlending = true;
    sColorAlpha = 1;
}

void UseTexture(GLuint name)
{
    if (name != sBoundTexture)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        sBoundTexture = name;
    }
}

void UseBlending(bool on)
{
    if (on == sBlending)
        return;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    sBlending = on;
}

// While the game is left, the loop sleeps until the toolkit has an event to deliver (coming back is
// one); the timer only bounds the wait.
const unsigned long kInactiveWaitMs = 200;

void WaitForEvents()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        loop->DispatchTimeout(kInactiveWaitMs);
        return;
    }
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    loop.DispatchTimeout(kInactiveWaitMs);
}

// The one OpenGL context is made, and the drawing state set, when the canvas is first drawn on or a
// texture first made, not when the engine starts: the first menu needs neither (the toolkit paints
// the canvas black under it), and making the context is a large part of what it would wait for.
void EnsureContext()
{
    if (sContext || !gEngineData || !CanvasReady())
        return;
    sContext = new wxGLContext(gEngineData->stage);
    sContext->SetCurrent(*gEngineData->stage);
    glDisable(GL_DITHER);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    ResetDrawingState();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0, 0, 0, 1);
    SetUpView();
    glLoadIdentity();
    StartPacing();
}

void MakeCurrent()
{
    EnsureContext();
    if (sContext && CanvasReady())
        sContext->SetCurrent(*gEngineData->stage);
}

} // namespace

// The game window.

// clang-format off
wxBEGIN_EVENT_TABLE(CGameFrame, wxFrame)
    EVT_PAINT(CGameFrame::OnPaint)
    EVT_ERASE_BACKGROUND(CGameFrame::OnEraseBackground)
    EVT_CHAR(CGameFrame::OnChar)
    EVT_KEY_DOWN(CGameFrame::OnKeyDown)
    EVT_KEY_UP(CGameFrame::OnKeyUp)
    EVT_MENU(wxID_EXIT, CGameFrame::OnExit)
    EVT_CLOSE(CGameFrame::OnClose)
wxEND_EVENT_TABLE()
    // clang-format on

    // The window is made framed and resizable, so that it can become a window at any time; in full screen
    // its frame is taken away (a window made borderless would keep the size it had as its smallest).
    CGameFrame::CGameFrame()
    : wxFrame(nullptr, -1, wxString::FromUTF8(kApplicationFriendlyName), wxPoint(0, 0), wxSize(0, 0),
        wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, "frame")
{
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    SetAcceleratorTable(GameAccelerators());
    Bind(wxEVT_MENU, OnToggleWindow, kToggleWindowId);
    Bind(wxEVT_SIZE, OnFrameSize);
    Bind(wxEVT_MOVE, OnFrameMove);
}

void CGameFrame::OnPaint(wxPaintEvent&)
{
    PaintBlack(this);
}

void CGameFrame::OnEraseBackground(wxEraseEvent&) { }

void CGameFrame::OnChar(wxKeyEvent& event)
{
    SendKey(kEventChar, event);
}

void CGameFrame::OnKeyDown(wxKeyEvent& event)
{
    SendKeyDown(event);
    event.Skip();
}

void CGameFrame::OnKeyUp(wxKeyEvent& event)
{
    SendKeyUp(event);
    event.Skip();
}

void CGameFrame::OnExit(wxCommandEvent&)
{
    if (gEngineData && gEngineData->dialog)
        sMenuWindow->EndModal(wxID_EXIT);
    else
        SendEvent(kEventQuit, nullptr);
}

void CGameFrame::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
        event.Veto();
    if (gEngineData && gEngineData->dialog)
        sMenuWindow->EndModal(wxID_EXIT);
    else if (gDisplayConfiguration.mWindowed)
        // A window's close button is the quit command: play pauses, a screen ends the game.
        SendEvent(kEventQuit, nullptr);
}

// The canvas.

// clang-format off
wxBEGIN_EVENT_TABLE(CGameStage, wxGLCanvas)
    EVT_LEFT_DOWN(CGameStage::OnLeftDown)
    EVT_LEFT_UP(CGameStage::OnLeftUp)
    EVT_CHAR(CGameStage::OnChar)
    EVT_KEY_DOWN(CGameStage::OnKeyDown)
    EVT_KEY_UP(CGameStage::OnKeyUp)
    EVT_PAINT(CGameStage::OnPaint)
    EVT_ERASE_BACKGROUND(CGameStage::OnEraseBackground)
wxEND_EVENT_TABLE()
    // clang-format on

    CGameStage::CGameStage(CGameFrame* parent)
    : wxGLCanvas(
        parent, -1, kOpenGLAttributes, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas", wxNullPalette)
{
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    Bind(wxEVT_SIZE, OnCanvasSize);
}

void CGameStage::OnLeftDown(wxMouseEvent& event)
{
    CScreenPoint point(event.GetX(), event.GetY());
    SendEvent(kEventMouseDown, &point);
}

void CGameStage::OnLeftUp(wxMouseEvent& event)
{
    CScreenPoint point(event.GetX(), event.GetY());
    SendEvent(kEventMouseUp, &point);
}

void CGameStage::OnChar(wxKeyEvent& event)
{
    SendKey(kEventChar, event);
}

void CGameStage::OnKeyDown(wxKeyEvent& event)
{
    SendKeyDown(event);
    event.Skip();
}

void CGameStage::OnKeyUp(wxKeyEvent& event)
{
    SendKeyUp(event);
    event.Skip();
}

void CGameStage::OnPaint(wxPaintEvent&)
{
    sMustPresent = true;
    if (!gEngineData || !gEngineData->dialog)
    {
        wxPaintDC dc(this);
        return;
    }
    PaintBlack(this);
}

void CGameStage::OnEraseBackground(wxEraseEvent&) { }

// Life cycle and frame loop.

void KestrelEngine_Initialize()
{
    if (gEngineData)
        return;
    gEngineData = new KestrelEngineData();
    gEngineData->active = true;
    KestrelGamepad_SetHost(kGamepadHost);
    sKeysDown.clear();
    sShowFrameFigures = FrameFiguresWanted();
    sFrameFigures = CFrameFigures();
    sRecording = false;
    sMustPresent = true;
    sReturned = false;
    gDisplayConfiguration.mWindowed = config_get_windowed() == 1;
    gDisplayConfiguration.mWindowPlaced = false;
    gEngineData->frame = new CGameFrame();
    gEngineData->stage = new CGameStage(gEngineData->frame);
    PlatformPointer_SetWindow(gEngineData->stage);

    // The cursor stays out of sight during the mode switch.
    if (gEngineData->mouse_hide_count == 0 && gEngineData->mouse_suspend_count == 0)
        PlatformHideMouse();
    gEngineData->mouse_hide_count++;

    KestrelDisplay_EnterDisplayMode(gEngineData->frame, gEngineData->stage, true);

    gEngineData->mouse_hide_count--;
    if (gEngineData->mouse_hide_count == 0 && gEngineData->mouse_suspend_count == 0)
        PlatformShowMouse();

    gEngineData->stage->SetFocus();
    Pump();
    WaitForCanvas();

    const wxSize size = gEngineData->stage->GetClientSize();
    gEngineData->size = CScreenSize(size.GetWidth(), size.GetHeight());

    // The OpenGL context and its drawing state come with the first frame or texture (EnsureContext).
    KestrelGamepad_Start();
    gEngineData->active = true;
}

void KestrelEngine_Terminate()
{
    if (!gEngineData)
        return;
    if (sDeactivationCheck)
        sDeactivationCheck->Stop();
    KestrelGamepad_Stop();
    // No picture is decoded on its own thread once the toolkit may end.
    ReleasePngImages();
    KestrelDisplay_LeaveDisplayMode(gEngineData->frame, false);
    PlatformPointer_SetWindow(nullptr);
    delete sContext;
    sContext = nullptr;
    gEngineData->frame->Destroy();
    KestrelGamepad_SetHost(KestrelGamepadHost {});
    delete gEngineData;
    gEngineData = nullptr;
}

void KestrelEngine_Idle()
{
    Pump();
    if (gEngineData)
        FollowActivation();
    // A quit request must not wait for the player to come back.
    while (gEngineData && !gEngineData->active && !gEngineData->quit)
    {
        Pump();
        if (gEngineData)
            FollowActivation();
        if (gEngineData && !gEngineData->active)
            WaitForEvents();
        // Pads are read while away, so that what was pressed meanwhile is not taken for play on return.
        KestrelGamepad_Poll();
    }
    if (!gEngineData)
        return;
    if (sReturned)
    {
        sReturned = false;
        if (!gEngineData->dialog)
            SendEvent(kEventActivate, nullptr);
        if (!gEngineData)
            return;
    }
    KestrelGamepad_Poll();
    if (!gEngineData || !gEngineData->handler)
        return;
    KestrelEngineData& e = *gEngineData;
    if (e.mouse_delta_count > 0 && e.mouse_suspend_count == 0)
    {
        int32_t dx = 0, dy = 0;
        PlatformPointer_GetDelta(&dx, &dy);
        CVector delta(dx, dy);
        SendEvent(kEventMouseDelta, &delta);
    }
    else if (e.mouse_hide_count > 0 && e.mouse_suspend_count == 0)
    {
        int32_t dx = 0, dy = 0;
        PlatformPointer_GetDelta(&dx, &dy);
        CScreenPoint& p = e.mouse_position;
        p.x += dx;
        p.y += dy;
        if (p.x < 0)
            p.x = 0;
        if (p.y < 0)
            p.y = 0;
        if (p.x >= e.size.width)
            p.x = e.size.width - 1;
        if (p.y >= e.size.height)
            p.y = e.size.height - 1;
        SendEvent(kEventMouseMove, &p);
    }
    else
    {
        CScreenPoint p = GetMousePosition();
        SendEvent(kEventMouseMove, &p);
    }
}

void KestrelEngine_Private_FrameClockBegin(KestrelEngineData& data, uint32_t now)
{
    if (uint32_t(data.last_time - now) > 5)
        data.last_time = now;
}

void KestrelEngine_Private_FrameClockEnd(KestrelEngineData& data, uint32_t now)
{
    uint32_t elapsed = now - data.last_time;
    if (elapsed >= 5000)
    {
        data.last_time = now;
        data.frame_delta = 0;
        return;
    }
    if (elapsed > 1000)
        elapsed = 1000;
    data.real_time += elapsed;
    data.frame_count += 1;
    if (data.frame_count < 20)
    {
        data.game_time = data.real_time;
        data.frame_delta = elapsed;
        data.average_frame_time = double(data.real_time) / double(data.frame_count);
    }
    else
    {
        data.average_frame_time = 0.8 * data.average_frame_time + 0.2 * elapsed;
        const double rounded = data.average_frame_time + 0.5;
        uint32_t d = rounded <= 0 ? 0 : rounded >= 4294967295.0 ? 4294967295u : uint32_t(rounded);
        if (uint32_t(data.game_time + d) < data.real_time)
            d += 1;
        else if (uint32_t(data.game_time + d) > data.real_time && d > 0)
            d -= 1;
        data.game_time += d;
        data.frame_delta = d;
    }
    data.last_time = now;
}

void KestrelEngine_BeginFrame()
{
    KestrelEngine_Private_FrameClockBegin(*gEngineData, Now());
    MakeCurrent();
    if (sContext
        && (sViewSize.width != gEngineData->size.width || sViewSize.height != gEngineData->size.height))
        SetUpView();
}

void KestrelEngine_BeginScreenFrame()
{
    KestrelEngine_BeginFrame();
    sFrame.Clear();
    sRecording = true;
}

void KestrelEngine_InvalidateScreen()
{
    sMustPresent = true;
}

unsigned long KestrelEngine_GetPresentedFrameCount()
{
    return sPresentedFrames;
}

void KestrelEngine_EndFrame()
{
    bool present = true;
    if (sRecording)
    {
        present = sMustPresent || !sFrame.SameAs(sShown);
        if (present)
            ReplayFrame();
        sRecording = false;
    }
    else
    {
        // Drawn as it came: the screen now shows what no record holds.
        sMustPresent = true;
    }
    if (present)
    {
        gEngineData->stage->SwapBuffers();
        ++sPresentedFrames;
    }
    // The sleep belongs to the frame, so the frame clock measures the paced frame.
    const int64_t shown = PlatformPacing_Now();
    CountFrame(shown);
    if (present)
        Pace(shown);
    else
        PaceUnshown(shown);
    sLastFrameEnd = PlatformPacing_Now();
    KestrelEngine_Private_FrameClockEnd(*gEngineData, Now());
}

unsigned int KestrelEngine_GetFrameDeltaTime()
{
    return gEngineData->frame_delta;
}

CScreenSize KestrelEngine_GetSize()
{
    return gEngineData->size;
}

CScreenSize KestrelEngine_GetMenuSize()
{
    return gEngineData->size;
}

int KestrelEngine_GetHeight()
{
    return gEngineData->size.height;
}

unsigned KestrelEngine_GetPixelScale()
{
    if (!gEngineData || !gEngineData->stage)
        return 1;
    const double scale = gEngineData->stage->GetContentScaleFactor();
    return scale < 1.5 ? 1u : scale > 4.0 ? 4u : unsigned(scale + 0.5);
}

CScreenSize KestrelEngine_GetDeviceSize()
{
    const double scale = gEngineData->stage->GetContentScaleFactor();
    return CScreenSize(
        int(gEngineData->size.width * scale + 0.5), int(gEngineData->size.height * scale + 0.5));
}

// Input handlers.

void KestrelEngine_PushEventHandler(KestrelEventHandler handler, void* userData)
{
    gHandlerList.emplace_back(handler, userData);
    gEngineData->handler = handler;
    gEngineData->handler_data = userData;
}

void KestrelEngine_PopEventHandler()
{
    if (!gHandlerList.empty())
        gHandlerList.pop_back();
    if (gHandlerList.empty())
    {
        gEngineData->handler = nullptr;
        gEngineData->handler_data = nullptr;
    }
    else
    {
        gEngineData->handler = gHandlerList.back().first;
        gEngineData->handler_data = gHandlerList.back().second;
    }
}

// Activation.

void KestrelEngine_NotifyActivateApp(bool active)
{
    if (active)
    {
        if (sDeactivationCheck)
            sDeactivationCheck->Stop();
        KestrelEngine_NotifyActivate(true);
        return;
    }
    if (!sDeactivationCheck)
        sDeactivationCheck = new CDeactivationCheck();
    sDeactivationCheck->StartOnce(int(kFocusLossMs));
}

void KestrelEngine_NotifyActivate(bool active)
{
    if (!gEngineData || gEngineData->active == active)
        return;
    KestrelEngineData& e = *gEngineData;
    sMustPresent = true;
    if (active)
    {
        KestrelSound_Start();
        KestrelDisplay_EnterDisplayMode(e.frame, e.stage, true);
        e.stage->SetFocus();
        e.frame->Show();
        e.stage->Show();
        e.stage->SetFocus();
        // Play does not go on by itself: the screen is told, and a level opens its pause menu.
        sReturned = !e.dialog;
        if (e.dialog)
        {
            PlatformDisplay_ResumeDialog(sMenuWindow);
            sMenuWindow->Raise();
            // The button that had the keyboard gets it back; the dialog's own focus would go to its
            // first button, and Return would then abort a level instead of continuing it.
            wxWindow* focus = sDialogFocus.get();
            if (focus && focus->GetParent() == sMenuWindow)
                focus->SetFocus();
            else
                sMenuWindow->SetFocus();
        }
        sDialogFocus = nullptr;
    }
    else
    {
        // The window is minimised, never hidden: a hidden window leaves the taskbar and the
        // window list, and the player would have no way back to the game.
        // A window stays where it is on the desktop, frozen, menu and all.
        const bool windowed = gDisplayConfiguration.mWindowed;
        KestrelDisplay_LeaveDisplayMode(nullptr, false);
        if (!windowed)
            e.frame->Iconize(true);
        if (e.dialog)
        {
            wxWindow* focus = wxWindow::FindFocus();
            sDialogFocus = focus && focus->GetParent() == sMenuWindow ? focus : nullptr;
            if (!windowed)
                PlatformDisplay_SuspendDialog(sMenuWindow);
        }
        KestrelGamepad_Release();
        KestrelSound_Stop();
    }
    e.active = active;
}

void KestrelEngine_EnterGameMode() { }

// Full screen or a window.

void KestrelEngine_SetWindowed(bool windowed)
{
    if (config_get_windowed() != (windowed ? 1 : 0))
    {
        config_set_windowed(windowed ? 1 : 0);
        config_flush();
    }
    if (!gEngineData)
        return;
    // From a window, its last place and size are kept for the next time.
    OnFramePlaced();
    sSettling = true;
    gDisplayConfiguration.SetWindowed(gEngineData->frame, gEngineData->stage, windowed);
    SettleWindow();
    sSettling = false;
    gEngineData->stage->SetFocus();
}

bool KestrelEngine_IsWindowed()
{
    return gEngineData ? gDisplayConfiguration.mWindowed : config_get_windowed() == 1;
}

void KestrelEngine_LeaveGameMode()
{
    KestrelEngine_BeginFrame();
    glClear(GL_COLOR_BUFFER_BIT);
    KestrelEngine_EndFrame();
}

// Cursor hiding, delta mode and suspension.

void KestrelEngine_MouseHide()
{
    KestrelEngineData& e = *gEngineData;
    if (e.mouse_hide_count == 0 && e.mouse_suspend_count == 0)
        PlatformHideMouse();
    e.mouse_hide_count++;
}

void KestrelEngine_MouseShow()
{
    KestrelEngineData& e = *gEngineData;
    e.mouse_hide_count--;
    if (e.mouse_hide_count == 0 && e.mouse_suspend_count == 0)
        PlatformShowMouse();
}

void KestrelEngine_MouseDeltaOn()
{
    KestrelEngineData& e = *gEngineData;
    if (e.mouse_delta_count == 0 && e.mouse_suspend_count == 0)
    {
        if (e.mouse_hide_count == 0)
            PlatformHideMouse();
        e.mouse_hide_count++;
    }
    e.mouse_delta_count++;
}

void KestrelEngine_MouseDeltaOff()
{
    KestrelEngineData& e = *gEngineData;
    e.mouse_delta_count--;
    if (e.mouse_delta_count == 0 && e.mouse_suspend_count == 0)
    {
        e.mouse_hide_count--;
        if (e.mouse_hide_count == 0)
            PlatformShowMouse();
    }
}

void KestrelEngine_SuspendMouseDelta()
{
    KestrelEngineData& e = *gEngineData;
    if (e.mouse_hide_count > 0 && e.mouse_suspend_count == 0)
        PlatformShowMouse();
    e.mouse_suspend_count++;
}

void KestrelEngine_ResumeMouseDelta()
{
    KestrelEngineData& e = *gEngineData;
    e.mouse_suspend_count--;
    if (e.mouse_hide_count > 0 && e.mouse_suspend_count == 0)
        PlatformHideMouse();
}

// The quit flag.

void Kestrel_PropogateQuit()
{
    if (gEngineData)
        gEngineData->quit = true;
}

bool Kestrel_WantsQuit()
{
    return gEngineData && gEngineData->quit;
}

void KestrelEngine_RequestQuit()
{
    if (!gEngineData)
        return;
    Kestrel_PropogateQuit();
    if (gEngineData->dialog)
        sMenuWindow->EndModal(wxID_EXIT);
}

void KestrelEngine_Raise()
{
    if (!gEngineData)
        return;
    KestrelEngineData& e = *gEngineData;
    // Restoring the window activates the application, which brings the game back as usual.
    e.frame->Iconize(false);
    e.frame->Show();
    e.frame->Raise();
    if (e.dialog && sMenuWindow->IsShown())
        sMenuWindow->Raise();
}

// Menus over the canvas.

wxWindow* KestrelEngine_Private_GetParentWindow()
{
    return gEngineData->stage;
}

CKestrelMenu* KestrelEngine_Private_GetDialog()
{
    return gEngineData ? gEngineData->dialog : nullptr;
}

wxDialog* KestrelEngine_Private_GetDialogWindow()
{
    return gEngineData && gEngineData->dialog ? sMenuWindow : nullptr;
}

void KestrelEngine_Private_SetDialog(CKestrelMenu* dialog, wxDialog* window, const KestrelMenuHooks& hooks)
{
    sMustPresent = true;
    if (dialog)
    {
        gEngineData->dialog = dialog;
        sMenuWindow = window;
        sMenuHooks = hooks;
        // The quit command and F11 reach the menu while it has the keyboard.
        window->SetAcceleratorTable(GameAccelerators());
        window->Bind(wxEVT_MENU, OnToggleWindow, kToggleWindowId);
        gEngineData->stage->Refresh(true);
        KestrelEngine_SuspendMouseDelta();
        KestrelGamepad_MenuShown(true);
    }
    else
    {
        KestrelGamepad_MenuShown(false);
        KestrelEngine_ResumeMouseDelta();
        gEngineData->stage->Refresh(true);
        gEngineData->dialog = nullptr;
        sMenuWindow = nullptr;
        sMenuHooks = KestrelMenuHooks {};
    }
}

// Clock and pointer.

void KestrelEngine_SetFramePacing(bool on)
{
    sPacingWanted = on;
}

void KestrelEngine_SetTimeSource(KestrelEngine_TimeSource source)
{
    sTimeSource = source ? source : ToolkitLocalTime;
}

wxLongLong GetCurrentTimeMs()
{
    return sTimeSource();
}

// Positions are the canvas's own; in full screen the canvas sits at the desktop's origin, and in a
// window they are taken relative to it.
CScreenPoint GetMousePosition()
{
    int32_t x = 0, y = 0;
    PlatformPointer_GetPosition(&x, &y);
    if (gEngineData && gEngineData->stage && gDisplayConfiguration.mWindowed)
    {
        const wxPoint p = gEngineData->stage->ScreenToClient(wxPoint(x, y));
        return CScreenPoint(p.x, p.y);
    }
    return CScreenPoint(x, y);
}

void PlatformHideMouse()
{
    gEngineData->mouse_position = GetMousePosition();
    PlatformPointer_Hide();
    PlatformPointer_Detach();
}

void PlatformShowMouse()
{
    wxPoint p(gEngineData->mouse_position.x, gEngineData->mouse_position.y);
    if (gEngineData->stage && gDisplayConfiguration.mWindowed)
        p = gEngineData->stage->ClientToScreen(p);
    PlatformPointer_Warp(float(p.x), float(p.y));
    PlatformPointer_Attach();
    PlatformPointer_Show();
}

// Bitmaps.

Bitmap* KestrelEngine_CreateBitmap(
    const wxImage& image, unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    if (!image.IsOk())
        return nullptr;
    const uint64_t imageWidth = uint64_t(image.GetWidth());
    const uint64_t imageHeight = uint64_t(image.GetHeight());
    // A rectangle that leaves the picture would read outside it.
    if (uint64_t(x) + width > imageWidth || uint64_t(y) + height > imageHeight)
        return nullptr;
    const size_t bytes = size_t(width) * height * 4;
    void* block = std::malloc(sizeof(Bitmap) + bytes);
    if (!block)
        return nullptr;
    Bitmap* bitmap = static_cast<Bitmap*>(block);
    bitmap->height = height;
    bitmap->width = width;
    bitmap->stride = width * 4;
    bitmap->data = reinterpret_cast<uint8_t*>(bitmap + 1);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (unsigned int i = 0; i < height; ++i)
    {
        uint8_t* out = bitmap->data + size_t(height - 1 - i) * bitmap->stride;
        const size_t row = size_t(y + i) * imageWidth;
        for (unsigned int j = 0; j < width; ++j)
        {
            const size_t pixel = row + x + j;
            out[4 * j + 0] = rgb[3 * pixel + 0];
            out[4 * j + 1] = rgb[3 * pixel + 1];
            out[4 * j + 2] = rgb[3 * pixel + 2];
            out[4 * j + 3] = alpha ? alpha[pixel] : 255;
        }
    }
    return bitmap;
}

Bitmap* KestrelEngine_CreateBitmap(const wxImage& image)
{
    if (!image.IsOk())
        return nullptr;
    return KestrelEngine_CreateBitmap(image, 0, 0, image.GetWidth(), image.GetHeight());
}

Bitmap* KestrelEngine_LoadBitmap(const char* name)
{
    wxImage image = LoadPngImage(name);
    if (!image.IsOk())
        return nullptr;
    return KestrelEngine_CreateBitmap(image);
}

Bitmap* KestrelEngine_LoadBitmap(
    const char* name, unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    wxImage image = LoadPngImage(name);
    if (!image.IsOk())
        return nullptr;
    return KestrelEngine_CreateBitmap(image, x, y, width, height);
}

void KestrelEngine_FreeBitmap(Bitmap* bitmap)
{
    std::free(bitmap);
}

void KestrelEngine_MakeBitmapMonochrome(Bitmap* bitmap)
{
    if (!bitmap)
        return;
    for (uint32_t row = 0; row < bitmap->height; ++row)
    {
        uint8_t* p = bitmap->data + size_t(row) * bitmap->stride;
        for (uint32_t i = 0; i < bitmap->width; ++i, p += 4)
        {
            const uint32_t grey = (5033164u * p[0] + 9898557u * p[1] + 1845493u * p[2]) >> 24;
            p[0] = p[1] = p[2] = uint8_t(grey);
        }
    }
}

// Textures.

Texture* KestrelEngine_CreateTexture(Bitmap* bitmap, bool alpha)
{
    if (bitmap)
        EnsureContext();
    StopRecording();
    // A new texture may take the name of one freed, which a recorded frame would not tell apart.
    sMustPresent = true;
    Texture* texture = new (std::nothrow) Texture();
    if (!texture)
        return nullptr;
    texture->bitmap = bitmap;
    texture->name = 0;
    texture->created = false;
    texture->alpha = alpha;
    if (!bitmap)
        return texture;
    GLuint name = 0;
    glGenTextures(1, &name);
    UseTexture(name);
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(bitmap->stride / 4));
    glPixelTransferf(GL_ALPHA_SCALE, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, GLsizei(bitmap->width), GLsizei(bitmap->height),
        0, GL_RGBA, GL_UNSIGNED_BYTE, bitmap->data);
    texture->name = name;
    texture->created = true;
    return texture;
}

void KestrelEngine_CreateTextures(CSprite* sprite, bool alpha, Texture** textures, unsigned int count)
{
    if (!sprite)
        return;
    for (unsigned int i = 0; i < count; ++i)
        textures[i] = KestrelEngine_CreateTexture(sprite->Get(i, 0), alpha);
}

void KestrelEngine_FreeTexture(Texture* texture)
{
    if (!texture)
        return;
    StopRecording();
    sMustPresent = true;
    if (texture->created)
    {
        GLuint name = texture->name;
        glDeleteTextures(1, &name);
        // Deleting the bound texture binds none.
        if (name == sBoundTexture)
            sBoundTexture = 0;
    }
    delete texture;
}

void KestrelEngine_FreeTextures(Texture** textures, unsigned int count)
{
    if (!textures)
        return;
    for (unsigned int i = 0; i < count; ++i)
        KestrelEngine_FreeTexture(textures[i]);
}

// Sprites.

CSprite::CSprite(const char* name, unsigned int columns, unsigned int rows, unsigned int frameWidth,
    unsigned int frameHeight)
    : mColumns(0)
    , mRows(0)
    , mFrameWidth(0)
    , mFrameHeight(0)
{
    wxImage image = LoadPngImage(name);
    if (!image.IsOk() || columns == 0 || rows == 0)
        return;
    mColumns = columns;
    mRows = rows;
    mFrames.assign(size_t(columns) * rows, nullptr);
    const unsigned int cellWidth = unsigned(image.GetWidth()) / columns;
    const unsigned int cellHeight = unsigned(image.GetHeight()) / rows;
    const unsigned int fw = frameWidth == 0xFFFFFFFFu ? cellWidth : frameWidth;
    const unsigned int fh = frameHeight == 0xFFFFFFFFu ? cellHeight : frameHeight;
    if (fw != cellWidth || fh != cellHeight)
        image = UtilityScaleImage(image, int(columns * fw), int(rows * fh));
    if (fw != 0 && fh != 0)
    {
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned int c = 0; c < columns; ++c)
                mFrames[c + size_t(r) * columns] = KestrelEngine_CreateBitmap(image, c * fw, r * fh, fw, fh);
    }
    mFrameWidth = fw;
    mFrameHeight = fh;
}

CSprite::~CSprite()
{
    for (Bitmap* frame : mFrames)
        KestrelEngine_FreeBitmap(frame);
}

Bitmap* CSprite::Get(unsigned int column, unsigned int row) const
{
    if (column >= mColumns || row >= mRows)
        return nullptr;
    return mFrames[column + size_t(row) * mColumns];
}

// Drawing.

void kgl_clear_screen()
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kClear);
    glClear(GL_COLOR_BUFFER_BIT);
}

void kgl_draw_textured_quad(const Texture* texture, double x1, double y1, double x2, double y2, double uSize,
    double vSize, double uStart, double vStart)
{
    if (!texture || !texture->created)
        return;
    if (sRecording)
        return sFrame.AddQuad(texture->name, texture->alpha, x1, y1, x2, y2, uSize, vSize, uStart, vStart);
    UseBlending(texture->alpha || sColorAlpha < 1);
    UseTexture(texture->name);
    glBegin(GL_QUADS);
    glTexCoord2f(float(uStart), float(vStart));
    glVertex2d(x1, y1);
    glTexCoord2f(float(uStart), float(vStart + vSize));
    glVertex2d(x1, y2);
    glTexCoord2f(float(uStart + uSize), float(vStart + vSize));
    glVertex2d(x2, y2);
    glTexCoord2f(float(uStart + uSize), float(vStart));
    glVertex2d(x2, y1);
    glEnd();
}

void kgl_draw_line(double x1, double y1, double x2, double y2, double width)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kLine, x1, y1, x2, y2, width);
    // Lines are plain colour, blended.
    UseBlending(true);
    UseTexture(0);
    glLineWidth(float(width));
    glBegin(GL_LINES);
    glVertex2d(x1, y1);
    glVertex2d(x2, y2);
    glEnd();
}

void kgl_color()
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kColorWhite);
    glColor3d(1, 1, 1);
    sColorAlpha = 1;
}

void kgl_color(const double* rgb)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kColor, rgb[0], rgb[1], rgb[2], 1);
    glColor4d(rgb[0], rgb[1], rgb[2], 1);
    sColorAlpha = 1;
}

void kgl_color(double r, double g, double b)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kColor, r, g, b, 1);
    glColor4d(r, g, b, 1);
    sColorAlpha = 1;
}

void kgl_color(double r, double g, double b, double a)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kColor, r, g, b, a);
    glColor4d(r, g, b, a);
    sColorAlpha = a;
}

void kgl_PushMatrix()
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kPush);
    glPushMatrix();
}

void kgl_PopMatrix()
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kPop);
    glPopMatrix();
}

void kgl_Rotate(double angle)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kRotate, angle);
    glRotatef(float(angle), 0, 0, 1);
}

void kgl_Translate(double x, double y)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kTranslate, x, y);
    glTranslatef(float(x), float(y), 0);
}

void kgl_Scale(double s)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kScale, s);
    glScalef(float(s), float(s), float(s));
}

void kgl_ProjectionPushMatrix()
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kProjectionPush);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void kgl_ProjectionPopMatrix()
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kProjectionPop);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void kgl_ProjectionRotate(double angle)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kProjectionRotate, angle);
    glMatrixMode(GL_PROJECTION);
    glRotatef(float(angle), 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
}

void kgl_ProjectionTranslate(double x, double y)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kProjectionTranslate, x, y);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(float(x), float(y), 0);
    glMatrixMode(GL_MODELVIEW);
}

void kgl_ProjectionScale(double s)
{
    if (sRecording)
        return sFrame.Add(CFrameRecord::Op::kProjectionScale, s);
    glMatrixMode(GL_PROJECTION);
    glScalef(float(s), float(s), float(s));
    glMatrixMode(GL_MODELVIEW);
}
