#include "Managers/ResourceManager/LayerDataResourceManager.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/World.h"
#include "Renderer/RenderSystem.h"

#include <map>
#include "WinFramework/GLContextGlobals.h"

namespace
{
    LayerDataResourceManager* g_instance = nullptr;
}

void LayerDataResourceManager::SetInstance(LayerDataResourceManager* instance)
{
    g_instance = instance;
}

LayerDataResourceManager* LayerDataResourceManager::Get()
{
    return g_instance;
}

void LayerDataResourceManager::Load(const char* name, const char* path)
{
    (void)name;
    if (path == nullptr)
        return;
    // Read outside the table's lock: the reader takes the serializer lock, which scene loading
    // holds while it looks records up in the managers.
    std::set<LayerValueRange> fromFile;
    Serializer::ReadLayerFile(fromFile, path);
    std::set<LayerValueRange> copy;
    {
        std::lock_guard<std::mutex> lock(_tableMutex);
        _layers.insert(fromFile.begin(), fromFile.end()); // a present (from, to) keeps its value
        copy = _layers;
    }
    // World 0 by its index: a loader worker must not follow the main thread's current world.
    World* world = Core::Get().GetWorld(0);
    if (world == nullptr)
        return;
    std::shared_ptr<RenderSystem> renderSystem = world->GetSystemManager().GetSystem<RenderSystem>();
    if (renderSystem == nullptr)
        return;
    // Under the GL lock, so a replacement never overlaps a frame's drawing.
    GLContextLock glLock;
    std::map<RenderSystem::LayerRange, float>& table = renderSystem->GetLayerParallaxMap();
    table.clear();
    for (const LayerValueRange& range : copy)
        table[RenderSystem::LayerRange(range.from, range.to)] = range.value;
}

void LayerDataResourceManager::Clear()
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    _layers.clear();
}

std::set<LayerValueRange> LayerDataResourceManager::GetLayers() const
{
    std::lock_guard<std::mutex> lock(_tableMutex);
    return _layers;
}
