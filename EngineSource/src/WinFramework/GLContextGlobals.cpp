#include "WinFramework/GLContextGlobals.h"

std::mutex GLContextMutex;
std::atomic<bool> AssetLoadingActive{false};
Platform::HDC* MainDeviceContext = nullptr;
Platform::HGLRC* MainGLContext = nullptr;
