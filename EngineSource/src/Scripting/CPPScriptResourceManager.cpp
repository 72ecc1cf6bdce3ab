#include "Scripting/CPPScriptResourceManager.h"

namespace
{
    CPPScriptResourceManager* s_instance = nullptr;
}

void CPPScriptResourceManager::SetInstance(CPPScriptResourceManager* instance)
{
    s_instance = instance;
}

CPPScriptResourceManager* CPPScriptResourceManager::Get()
{
    return s_instance;
}
