// The shared parts of the stage and level carousels.
#include "GameCarousel.h"

#include "KestrelUtilityText.h"

void CarouselLoadButtons(CarouselState& state)
{
    state.arrow_sprite = new CSprite("arrows", 2, 1, 64, 64);
    KestrelEngine_CreateTextures(state.arrow_sprite, true, state.arrow_textures, 2);
    state.continue_bitmap = CreateButtonBitmap("Continue");
    state.continue_texture = KestrelEngine_CreateTexture(state.continue_bitmap, true);
    state.abort_bitmap = CreateButtonBitmap("Abort");
    state.abort_texture = KestrelEngine_CreateTexture(state.abort_bitmap, true);
}

void CarouselFreeButtons(CarouselState& state)
{
    KestrelEngine_FreeTextures(state.arrow_textures, 2);
    delete state.arrow_sprite;
    KestrelEngine_FreeTexture(state.continue_texture);
    KestrelEngine_FreeBitmap(state.continue_bitmap);
    KestrelEngine_FreeTexture(state.abort_texture);
    KestrelEngine_FreeBitmap(state.abort_bitmap);
}

void DrawButton(Texture* texture, CarouselState::Button& button, bool enabled)
{
    double grey = 1;
    if (button.pressed)
        grey = 0.7;
    if (!enabled)
        grey = 0.4;
    CScreenRect rect = button.rect;
    if (button.pressed)
    {
        const int dx = (rect.right - rect.left) / 50;
        const int dy = (rect.bottom - rect.top) / 50;
        rect.left += dx;
        rect.right -= dx;
        rect.top += dy;
        rect.bottom -= dy;
    }
    kgl_color(grey, grey, grey);
    kgl_draw_textured_quad(texture, rect.left, rect.top, rect.right, rect.bottom, 1, 1, 0, 0);
}
