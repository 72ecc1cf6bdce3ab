#pragma once
// What a system's Init uses to declare its signature on the current world's system manager.

#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Architecture/ECS/SystemManager.h"

#include <initializer_list>

// The system manager of the Core's current world (the world being created during its Init).
SystemManager& CurrentWorldSystemManager();

// The signature with the bit of each given component id set.
inline Signature MakeSignature(std::initializer_list<COMPONENTID> ids)
{
    Signature signature;
    for (COMPONENTID id : ids)
        signature.set(id);
    return signature;
}

// Declares system T's signature in the current world.
template <typename T>
void DeclareSystemSignature(std::initializer_list<COMPONENTID> ids)
{
    CurrentWorldSystemManager().SetSignature<T>(MakeSignature(ids));
}
