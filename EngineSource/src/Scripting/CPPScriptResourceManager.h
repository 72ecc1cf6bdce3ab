#pragma once
// The registry of the scripts compiled into the program, by name. Its contents are not built yet:
// it is created in its place among the resource managers and holds no scripts.

#include "Managers/ResourceManager/IResourceManager.h"

class CPPScriptResourceManager : public IResourceManager
{
};
