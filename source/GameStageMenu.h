// The stage selection screen: a carousel of the tutorial and the four stages.
#pragma once

#include "ui/Geometry.h"

#include <cstdint>
#include <string>

struct Bitmap;
struct Texture;
struct GameConfig;
class CSprite;

// Everything the stage screen keeps; zero-filled at the start, the input handler's user data.
struct StageMenuState
{
    // A button in canvas coordinates (y upward), and the key it stands for.
    struct Button
    {
        CScreenRect rect;
        bool enabled;
        bool pressed;
        int32_t key;
    };
    struct Display
    {
        struct Buttons
        {
            Button left_arrow;
            Button right_arrow;
            Button continue_button;
            Button abort_button;
        } buttons;
    };

    CSprite* arrow_sprite;
    Texture* arrow_textures[2];
    Bitmap* continue_bitmap;
    Texture* continue_texture;
    Bitmap* abort_bitmap;
    Texture* abort_texture;
    CSprite* stage_sprite;
    Texture* stage_textures[5];
    Bitmap* text_bitmaps[5];
    Texture* text_textures[5];
    bool left_requested;
    bool right_requested;
    bool continue_requested;
    bool abort_requested;
    bool left_enabled;
    bool right_enabled;
    bool continue_enabled;
    bool return_down;
    bool escape_down;
    bool result;
    bool done;
    uint32_t max_level;
    uint32_t current;
    uint32_t target;
    double transition;
    Display display;
    Button* captured;
    double rotation;
};

// Runs the stage screen; true to continue with the entry in front (written to config), false to abort.
bool GameRunStageMenu(GameConfig& config);

// Draws a button's texture over its rectangle, dimmed when pressed or disabled.
void DrawButton(Texture* texture, StageMenuState::Button& button, bool enabled);

// The progress line under stage index 0..3 for the furthest level unlocked.
std::string StageMenuProgressText(unsigned stage, unsigned max_level);

namespace StageMenu
{
// Input handler of the stage screen; user data is its StageMenuState.
void MenuEventHandler(void* state, unsigned code, void* payload);
}
