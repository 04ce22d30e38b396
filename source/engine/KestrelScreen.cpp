#include "KestrelScreen.h"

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
