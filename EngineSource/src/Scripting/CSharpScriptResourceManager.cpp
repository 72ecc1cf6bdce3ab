#include "Scripting/CSharpScriptResourceManager.h"

namespace
{
    CSharpScriptResourceManager* s_instance = nullptr;
}

void CSharpScriptResourceManager::SetInstance(CSharpScriptResourceManager* instance)
{
    s_instance = instance;
}

CSharpScriptResourceManager* CSharpScriptResourceManager::Get()
{
    return s_instance;
}
