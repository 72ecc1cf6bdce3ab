#pragma once
// The registry of the scripts compiled into the program, by name. Its contents are not built yet:
// it is created in its place among the resource managers and holds no scripts.

#include "Managers/ResourceManager/IResourceManager.h"

class CPPScriptResourceManager : public IResourceManager
{
public:
    // The program's instance, set by the resource set-up right after its creation; null before.
    static void SetInstance(CPPScriptResourceManager* instance);
    static CPPScriptResourceManager* Get();
};
