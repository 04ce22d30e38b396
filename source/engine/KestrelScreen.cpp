/*
 * Keeps the display awake for screens that ask for it, and loads and frees a picture's bitmap and
 * texture as a pair. The guard objects only change a count; the hold itself is requested by the
 * per-frame call.
 */
#include "KestrelScreen.h"

#include "ScreenSaver.h"

namespace
{
// A count, not a flag: when two guards overlap, the end of one leaves the other in force.
int sAwakeScreens = 0;
// Long enough to bridge a slow frame, short enough that a menu soon lets the display sleep.
constexpr unsigned kAwakeHoldMs = 2000;
} // namespace

KestrelScreenAwake::KestrelScreenAwake()
{
    ++sAwakeScreens;
}

KestrelScreenAwake::~KestrelScreenAwake()
{
    --sAwakeScreens;
}

void KestrelEngine_KeepScreenAwake()
{
    if (sAwakeScreens > 0)
        PlatformScreenSaver_KeepAwake(kAwakeHoldMs);
}

void KestrelEngine_LoadPicture(Bitmap*& bitmap, Texture*& texture, const char* name, bool alpha)
{
    bitmap = KestrelEngine_LoadBitmap(name);
    texture = KestrelEngine_CreateTexture(bitmap, alpha);
}

void KestrelEngine_LoadPicture(Bitmap*& bitmap, Texture*& texture, const char* name, unsigned int x,
    unsigned int y, unsigned int width, unsigned int height, bool alpha)
{
    bitmap = KestrelEngine_LoadBitmap(name, x, y, width, height);
    texture = KestrelEngine_CreateTexture(bitmap, alpha);
}

void KestrelEngine_FreePicture(Bitmap*& bitmap, Texture*& texture)
{
    KestrelEngine_FreeTexture(texture);
    KestrelEngine_FreeBitmap(bitmap);
    texture = nullptr;
    bitmap = nullptr;
}
