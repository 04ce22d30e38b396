#include "PopUpStyle.h"

#include <dlfcn.h>

// GTK, which the toolkit has loaded already, is reached by name, so the game needs no GTK headers to
// build; under another toolkit the names are not found and nothing is styled.
bool PlatformPopUpStyle_Set(const char* css)
{
    typedef void* (*ScreenGetDefault)();
    typedef void* (*ProviderNew)();
    typedef void (*AddProviderForScreen)(void* screen, void* provider, unsigned priority);
    typedef int (*LoadFromData)(void* provider, const char* data, long length, void** error);
    const unsigned kApplicationPriority = 600;
    static ScreenGetDefault sScreenGetDefault
        = reinterpret_cast<ScreenGetDefault>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static ProviderNew sProviderNew
        = reinterpret_cast<ProviderNew>(dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
    static AddProviderForScreen sAddProvider = reinterpret_cast<AddProviderForScreen>(
        dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider_for_screen"));
    static LoadFromData sLoad
        = reinterpret_cast<LoadFromData>(dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
    // One provider for the whole run: loading it again replaces the text it had.
    static void* sProvider = nullptr;
    if (!sScreenGetDefault || !sProviderNew || !sAddProvider || !sLoad)
        return false;
    void* screen = sScreenGetDefault();
    if (!screen)
        return false;
    if (!sProvider)
    {
        sProvider = sProviderNew();
        if (!sProvider)
            return false;
        sAddProvider(screen, sProvider, kApplicationPriority);
    }
    return sLoad(sProvider, css, -1, nullptr) != 0;
}
