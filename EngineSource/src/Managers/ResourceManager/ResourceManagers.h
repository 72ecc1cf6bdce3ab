#pragma once
// Creation and shut-down of the asset index and every resource manager, in the memory manager's
// pool and in a fixed order, each registered with its display name and published through its
// Get/SetInstance accessor. Main thread only.

#include <functional>
#include <string>

// The asset index ("ResourceFile Manager"): root "../Assets/" or the first line of
// "../ContentSource.txt"; the root less its last character goes to the editor store's handle 26.
// Needs the memory manager and the editor store.
void CreateResourceFileinfoManager();
// Managers 1 to 15, from "Texture ResourceManager" to "LayerData ResourceManager"; the script
// registry is filled right after its creation. Needs the asset index.
void CreateResourceManagers();
// Saves the texture table, then ends every manager in place (destructor only: the pool belongs
// to the memory manager) in the shut-down order, and clears their accessors. The OpenGL context
// must be current on the calling thread. onDestroyed, when given, is told each registered name
// right after that manager's destructor has run.
void ShutdownResourceManagers(const std::function<void(const std::string&)>& onDestroyed = {});
