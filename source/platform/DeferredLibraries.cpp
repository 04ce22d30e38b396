// SDL and FluidSynth, loaded when the game first calls them instead of when it starts: the game
// needs neither before its main menu (the pads open at their first reading, the audio device and
// the synthesizer with the first session), and loading them with their own libraries at start-up
// took a large part of the time before the menu. Each function the game calls is defined here and
// forwards to the library's own, found once; where the library cannot be loaded, it answers as the
// library answers a failure, so the game is silent and has no pads, as without a device.
#include <SDL.h>
#include <fluidsynth.h>

#include <dlfcn.h>

#include <cstring>

namespace
{
void* Library(const char* soname)
{
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

void* Sdl(const char* name)
{
    static void* const library = Library(ORBVAULT_SDL2_SONAME);
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void* FluidSynth(const char* name)
{
    static void* const library = Library(ORBVAULT_FLUIDSYNTH_SONAME);
    return library != nullptr ? dlsym(library, name) : nullptr;
}
} // namespace

// Defines name with the parameters given, forwarding the arguments to the library's function;
// failure is what it returns when the library is missing (nothing for a function without a result).
#define ORBVAULT_FORWARD(from, failure, result, name, parameters, arguments)                         \
    result name parameters                                                                          \
    {                                                                                               \
        static const auto function = reinterpret_cast<decltype(&name)>(from(#name));                \
        if (function == nullptr)                                                                    \
            return failure;                                                                         \
        return function arguments;                                                                  \
    }

extern "C" {

// SDL: the audio device and the game controllers.
ORBVAULT_FORWARD(Sdl, SDL_FALSE, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
ORBVAULT_FORWARD(Sdl, -1, int, SDL_InitSubSystem, (Uint32 flags), (flags))
ORBVAULT_FORWARD(Sdl, , void, SDL_QuitSubSystem, (Uint32 flags), (flags))
ORBVAULT_FORWARD(Sdl, , void, SDL_LogSetOutputFunction, (SDL_LogOutputFunction callback, void* data),
    (callback, data))
ORBVAULT_FORWARD(Sdl, 0, SDL_AudioDeviceID, SDL_OpenAudioDevice,
    (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),
    (device, capture, desired, obtained, changes))
ORBVAULT_FORWARD(Sdl, , void, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))
ORBVAULT_FORWARD(Sdl, , void, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause))
ORBVAULT_FORWARD(Sdl, , void, SDL_LockAudioDevice, (SDL_AudioDeviceID device), (device))
ORBVAULT_FORWARD(Sdl, , void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID device), (device))
ORBVAULT_FORWARD(Sdl, , void, SDL_PumpEvents, (void), ())
ORBVAULT_FORWARD(Sdl, -1, int, SDL_PeepEvents,
    (SDL_Event * events, int count, SDL_eventaction action, Uint32 first, Uint32 last),
    (events, count, action, first, last))
ORBVAULT_FORWARD(Sdl, , void, SDL_FlushEvents, (Uint32 first, Uint32 last), (first, last))
ORBVAULT_FORWARD(Sdl, SDL_FALSE, SDL_bool, SDL_IsGameController, (int index), (index))
ORBVAULT_FORWARD(Sdl, nullptr, SDL_GameController*, SDL_GameControllerOpen, (int index), (index))
ORBVAULT_FORWARD(Sdl, , void, SDL_GameControllerClose, (SDL_GameController * pad), (pad))
ORBVAULT_FORWARD(Sdl, nullptr, SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * pad), (pad))
ORBVAULT_FORWARD(Sdl, -1, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * stick), (stick))
ORBVAULT_FORWARD(Sdl, -1, SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int index), (index))

// SDL_zero's: needs nothing of the library.
void* SDL_memset(void* destination, int value, size_t size)
{
    return std::memset(destination, value, size);
}

// FluidSynth: the synthesizer of the music.
ORBVAULT_FORWARD(FluidSynth, nullptr, fluid_settings_t*, new_fluid_settings, (void), ())
ORBVAULT_FORWARD(FluidSynth, , void, delete_fluid_settings, (fluid_settings_t * settings), (settings))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_settings_setint,
    (fluid_settings_t * settings, const char* name, int value), (settings, name, value))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_settings_setnum,
    (fluid_settings_t * settings, const char* name, double value), (settings, name, value))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_settings_dupstr,
    (fluid_settings_t * settings, const char* name, char** value), (settings, name, value))
ORBVAULT_FORWARD(FluidSynth, , void, fluid_free, (void* memory), (memory))
ORBVAULT_FORWARD(FluidSynth, nullptr, fluid_log_function_t, fluid_set_log_function,
    (int level, fluid_log_function_t log, void* data), (level, log, data))
ORBVAULT_FORWARD(FluidSynth, nullptr, fluid_synth_t*, new_fluid_synth, (fluid_settings_t * settings), (settings))
ORBVAULT_FORWARD(FluidSynth, , void, delete_fluid_synth, (fluid_synth_t * synth), (synth))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_sfload,
    (fluid_synth_t * synth, const char* file, int reset), (synth, file, reset))
ORBVAULT_FORWARD(FluidSynth, 0, int, fluid_synth_sfcount, (fluid_synth_t * synth), (synth))
ORBVAULT_FORWARD(FluidSynth, nullptr, fluid_sfont_t*, fluid_synth_get_sfont, (fluid_synth_t * synth, unsigned int n),
    (synth, n))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_sfont_get_id, (fluid_sfont_t * font), (font))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_get_bank_offset, (fluid_synth_t * synth, int font),
    (synth, font))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_set_bank_offset,
    (fluid_synth_t * synth, int font, int offset), (synth, font, offset))
ORBVAULT_FORWARD(FluidSynth, nullptr, fluid_preset_t*, fluid_synth_get_channel_preset,
    (fluid_synth_t * synth, int channel), (synth, channel))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_get_program,
    (fluid_synth_t * synth, int channel, int* font, int* bank, int* preset), (synth, channel, font, bank, preset))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_system_reset, (fluid_synth_t * synth), (synth))
ORBVAULT_FORWARD(FluidSynth, , void, fluid_synth_set_gain, (fluid_synth_t * synth, float gain), (synth, gain))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_noteon,
    (fluid_synth_t * synth, int channel, int key, int velocity), (synth, channel, key, velocity))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_noteoff, (fluid_synth_t * synth, int channel, int key),
    (synth, channel, key))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_cc,
    (fluid_synth_t * synth, int channel, int control, int value), (synth, channel, control, value))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_program_change,
    (fluid_synth_t * synth, int channel, int program), (synth, channel, program))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_bank_select, (fluid_synth_t * synth, int channel, int bank),
    (synth, channel, bank))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_pitch_bend, (fluid_synth_t * synth, int channel, int value),
    (synth, channel, value))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_channel_pressure,
    (fluid_synth_t * synth, int channel, int value), (synth, channel, value))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_key_pressure,
    (fluid_synth_t * synth, int channel, int key, int value), (synth, channel, key, value))
ORBVAULT_FORWARD(FluidSynth, FLUID_FAILED, int, fluid_synth_write_float,
    (fluid_synth_t * synth, int length, void* left, int left_offset, int left_step, void* right, int right_offset,
        int right_step),
    (synth, length, left, left_offset, left_step, right, right_offset, right_step))

} // extern "C"
