// The game executable: WinMain's work behind an ordinary main.

#include "Platform/Window.h"
#include "WinFramework/GameProgram.h"

int WinMain(Platform::HINSTANCE instance, Platform::HINSTANCE /*previous*/, char* /*commandLine*/, int showCommand)
{
    return RunGame(instance, showCommand);
}

int main()
{
    // The command line is not read.
    return WinMain(Platform::GetModuleHandleW(nullptr), nullptr, nullptr, Platform::SW_SHOWDEFAULT);
}
