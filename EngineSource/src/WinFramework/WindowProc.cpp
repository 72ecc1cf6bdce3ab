// The game window's procedure and the focus reaction.

#include "WinFramework/Window.h"

#include "GameSystems/Audio/AudioEngine.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Platform/Window.h"
#include "WinFramework/WindowKeyboard.h"
#include "WinFramework/WindowMouse.h"

using namespace Platform;

namespace
{
    bool g_focusPauseEnabled = false;
    // The window's first showing gains the focus; its message may arrive only once the frame loop
    // pumps, after focus pausing is enabled. A return with no loss before it is that one.
    bool g_focusLostSinceEnabled = false;

    // The highest lParam of a keyboard menu request (a mouse request carries coordinates).
    constexpr LPARAM KEYBOARD_MENU_LIMIT = 65536;

    // Common-scenes indices whose sound follows the focus: "Loading Screen", "Splash Screen",
    // "Main Menu" and "Loading Screen2".
    constexpr int LAST_FRONT_END_SCENE = 2;
    constexpr int SECOND_LOADING_SCENE = 13;

    void ClipCursorToClient(HWND window)
    {
        RECT client;
        GetClientRect(window, &client);
        POINT topLeft{client.left, client.top};
        POINT bottomRight{client.right, client.bottom};
        ClientToScreen(window, &topLeft);
        ClientToScreen(window, &bottomRight);
        const RECT clip{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        ClipCursor(&clip);
    }
}

bool FocusPauseSoundPaused(bool lost, int sceneIndex)
{
    const bool followsFocus = sceneIndex <= LAST_FRONT_END_SCENE || sceneIndex == SECOND_LOADING_SCENE;
    return followsFocus ? lost : true;
}

void HandleFocusPause(bool lost)
{
    if (!g_focusPauseEnabled || (!lost && !g_focusLostSinceEnabled))
        return;
    g_focusLostSinceEnabled = true;
    GameSceneManager* scenes = GameSceneManager::Get();
    if (scenes == nullptr)
        return;
    // force = lost: losing the focus sets the pause request, regaining it inverts it.
    scenes->TogglePause(lost);
    AudioEngine* audio = AudioEngine::Get();
    if (audio == nullptr)
        return;
    // SFX_PAUSE is left alone: the pause menu's own sounds play into it.
    const bool paused = FocusPauseSoundPaused(lost, scenes->GetCurrentSceneIndex());
    audio->SetGroupPaused(BGM, paused);
    audio->SetGroupPaused(SFX, paused);
    audio->SetGroupPaused(NARRATION, paused);
}

void EnableFocusPause()
{
    g_focusPauseEnabled = true;
    g_focusLostSinceEnabled = false;
}

void DisableFocusPause()
{
    g_focusPauseEnabled = false;
}

bool IsFocusPauseEnabled()
{
    return g_focusPauseEnabled;
}

void EnableWindowFocusPause()
{
    EnableFocusPause();
}

void DisableWindowFocusPause()
{
    DisableFocusPause();
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The receivers exist from the input start-up on; messages before it change no input.
    GameInput::WinKeyboardInputReciever* keyboard = GameInput::WinKeyboardInputReciever::Get();
    GameInput::WinMouseInputReciever* mouse = GameInput::WinMouseInputReciever::Get();
    switch (message)
    {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        return 0;
    case WM_SETFOCUS:
        HandleFocusPause(false);
        return 0;
    case WM_KILLFOCUS:
        HandleFocusPause(true);
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (keyboard != nullptr)
            keyboard->Receive(wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // Alt and F10 never open the system menu: the game keeps the keyboard.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam < KEYBOARD_MENU_LIMIT)
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetCapture(window);
        // A second button while one is down keeps the clip the first one set.
        if (mouse != nullptr && mouse->TryCapture())
            ClipCursorToClient(window);
        if (mouse != nullptr)
            mouse->Receive(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        if (mouse != nullptr)
            mouse->Receive(wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (mouse != nullptr)
            mouse->Receive(wParam, lParam);
        if (mouse == nullptr || mouse->IsCaptureReleased())
        {
            ClipCursor(nullptr);
            ReleaseCapture();
        }
        return 0;
    case WM_DROPFILES:
        return 0; // accepted, not read
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
