#pragma once
// The one game window: creation with its OpenGL context, borderless full-screen sizing,
// OpenGL entry points and vertical sync, icons, the optional debug console and teardown.

#include "Platform/Win32Types.h"

#include <cstddef>
#include <string>

struct WindowDesc
{
    static constexpr std::size_t NAME_CAPACITY = 32; // 31 characters and the terminator

    wchar_t className[NAME_CAPACITY] = {};
    wchar_t title[NAME_CAPACITY] = {};
    int width = 0;  // pixels, the size the window is created with
    int height = 0;

    // Copies the two names, cut at 31 characters (null reads as empty), and stores the size.
    static void Init(WindowDesc& desc, const wchar_t* className, const wchar_t* title, int width, int height);
};

// Sizes the whole game reads; owned by the entry, published through g_WindowSettings.
struct WindowSettings
{
    float viewWidth = 0.0f;  // design size of the game view in pixels (the configured size)
    float viewHeight = 0.0f;
    int screenWidth = 0;     // client area in pixels: the desktop size after SetBorderlessFullscreen
    int screenHeight = 0;
    float pixelsPerUnit = 256.0f; // pixels in one world unit
};

extern WindowSettings* g_WindowSettings;

// Registers the window class, creates the (hidden) window, sets its pixel format and creates
// its OpenGL 3.3 core context, current on the calling thread. On any failure shows the
// failure's message box ("Error"), writes its error text to standard error, releases what was
// made and ends the program with EXIT_FAILURE.
void CreateGameWindow(Platform::HINSTANCE instance, Platform::HWND& window, Platform::HDC& deviceContext,
                      Platform::HGLRC& renderingContext, const WindowDesc& desc);

// With enable true: removes the frame, covers the desktop and returns its size in pixels.
// With enable false: does nothing and leaves the outputs untouched.
void SetBorderlessFullscreen(Platform::HWND window, int& width, int& height, bool enable);

// Loads the OpenGL entry points (a context must be current), reports the versions on standard
// output and turns vertical sync on (a driver that refuses is reported, and frames then run
// unsynchronised). version receives the driver's OpenGL version text. False when loading fails.
bool InitGlew(std::string& version);

// This platform has no console to allocate: the standard streams already go wherever the
// program was started from and are kept as they are. With enable false nothing happens and
// the result is false; with true the result is true.
bool CreateDebugConsole(bool enable);
// True when a console made by CreateDebugConsole was released; the streams are left alone.
bool ReleaseDebugConsole();

// Sets the window's 32 x 32 and 16 x 16 icons from an icon file (UTF-8 path). A file that
// cannot be read leaves the window's icons as they were and writes one line naming it.
void SetWindowIcon(Platform::HWND window, const char* path);

// Makes no context current, releases the device context, deletes the rendering context and
// destroys the window (which posts the quit message), then frees the window's icons.
void DestroyGameWindow(Platform::HWND window, Platform::HDC deviceContext, Platform::HGLRC renderingContext);

// The window procedure of the game window (see WindowProc.cpp for the messages it answers).
Platform::LRESULT WindowProc(Platform::HWND window, Platform::UINT message, Platform::WPARAM wParam,
                             Platform::LPARAM lParam);

// Focus pausing: while enabled, losing the focus pauses the game and its sound.
void HandleFocusPause(bool lost);
void EnableFocusPause();
void DisableFocusPause();
bool IsFocusPauseEnabled();
// What the entry calls: after the sound starts, and at shut-down.
void EnableWindowFocusPause();
void DisableWindowFocusPause();
// Whether the BGM, SFX and NARRATION groups are paused after a focus change in the scene with
// this index in the common-scenes list (15 when not listed): the loading screens, the splash
// screen and the main menu follow the focus; every other scene stays paused on return.
bool FocusPauseSoundPaused(bool lost, int sceneIndex);
