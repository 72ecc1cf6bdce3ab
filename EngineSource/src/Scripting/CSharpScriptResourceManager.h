#pragma once
// The managed-script files. Its contents are not built yet: it is created in its place among the
// resource managers and holds nothing.

#include "Managers/ResourceManager/IResourceManager.h"

class CSharpScriptResourceManager : public IResourceManager
{
public:
    // The program's instance, set by the resource set-up right after its creation; null before.
    static void SetInstance(CSharpScriptResourceManager* instance);
    static CSharpScriptResourceManager* Get();
};
