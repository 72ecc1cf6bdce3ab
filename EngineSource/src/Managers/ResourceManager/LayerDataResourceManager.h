#pragma once
// The layer table (".layers" files): a parallax factor per range of draw layers, handed to the
// render system of world 0, which applies it to sprites while drawing.
//
// Threads: Load runs on a loader worker; the manager's lock guards its table and GLContextMutex
// guards the render system's copy; the two are never held together.

#include "Managers/ResourceManager/IResourceManager.h"
#include "Serialization/SpriteFiles.h"

#include <mutex>
#include <set>

class LayerDataResourceManager : public IResourceManager
{
public:
    static void SetInstance(LayerDataResourceManager* instance);
    static LayerDataResourceManager* Get();

    // name is not used. Adds the file's ranges to the table (a (from, to) already present keeps
    // its first value), then hands a copy of the table to world 0's render system.
    void Load(const char* name, const char* path) override;
    // Empties the table; the render system keeps its copy.
    void Clear() override;

    std::set<LayerValueRange> GetLayers() const;

private:
    mutable std::mutex _tableMutex;
    std::set<LayerValueRange> _layers;
};
