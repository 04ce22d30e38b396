// Shared fixture of the menu tests: the toolkit, a running engine record over a real game window of a chosen
// size, a private settings store, and helpers that drive a modal menu from inside its own loop.
#pragma once

#include "KestrelEngine.h"
#include "KestrelMenu.h"
#include "support/ToolkitEnvironment.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>
#include <wx/window.h>

// The engine record over a real game window and canvas of the given size (no display mode switch).
class TestEngine
{
public:
    TestEngine(int width, int height);
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;
};

// A fresh settings store in a temporary home, loaded with config_init; removed afterwards.
class TestSettingsStore
{
public:
    TestSettingsStore();
    ~TestSettingsStore();
    // Reads a key of the store's memory image as text ("" when missing).
    std::string Read(const char* key) const;
    // The settings file's contents on disk ("" when it does not exist).
    std::string FileContents() const;

private:
    std::string mHome;
    // Which of the stores made so far this one is; only the newest is installed.
    int mGeneration = 0;
    static int sNewestGeneration;
};

// The result of a menu that no script ended (or that no script expected); the test then fails.
const int kMenuLeftOpen = -12345;

// A script that drives one menu from inside its modal loop, once the menu is up.
typedef std::function<void(CKestrelMenu&)> MenuScript;

// Queues scripts for the next menus shown, one menu each, in order. A menu shown with no script left, or
// left open by its script for 20 seconds, is ended with kMenuLeftOpen and fails the test.
void ScriptMenus(const std::vector<MenuScript>& scripts);

// Shows the menu modally with the script driving it; returns the result.
int RunMenu(CKestrelMenu& menu, const MenuScript& script);

// Number of menus the scripts have driven so far.
int MenusScripted();

// Sends a key press to the window as the toolkit does: key down, then the character unless it was consumed.
void PressKey(wxWindow* window, int keyCode, int modifiers = 0);
// Sends only the character event.
void SendChar(wxWindow* window, int keyCode, int modifiers = 0);

// The first child of the window of that exact class, in creation order (null if none).
template <class T> T* FindChild(wxWindow* parent, int index = 0)
{
    for (wxWindow* child : parent->GetChildren())
    {
        T* typed = dynamic_cast<T*>(child);
        if (typed && typeid(*child) == typeid(T) && index-- == 0)
            return typed;
    }
    return nullptr;
}

// The menu button of the window with that title, or null.
CKestrelMenuButton* FindButton(wxWindow* parent, const wxString& title);
