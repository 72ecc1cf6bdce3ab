/*
 * Carries out the editor's layer requests on the render system of the current world, which is
 * looked up anew for each request. Adding and deleting change its parallax map directly, saving
 * copies the map into a set for the file writer, and loading publishes the address of the live map
 * through the EditorHub. The handlers return false when there is no render system.
 * SubscribeLayerEvents has to run once the global event bus exists, or the requests reach nothing.
 */
#include "EditorHub/LayerRequests.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/EventHandlerMap.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditorHub.h"
#include "Platform/FileSystem.h"
#include "Renderer/RenderSystem.h"
#include "Serialization/DataFilePaths.h"
#include "Serialization/SpriteFiles.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace EditorLink
{
    const char* const LAYER_FILE_NAME = "Layers/LayerData.layers";

    namespace
    {
        constexpr const char* SOURCE = "LayerRequests";
        constexpr std::uint8_t WRITER_TAG = 1;

        // Reports a missing system itself, so callers just return false. The shared pointer keeps
        // the system alive while a handler works on it.
        std::shared_ptr<RenderSystem> CurrentRenderSystem()
        {
            std::shared_ptr<RenderSystem> render = Core::Get().GetSystem<RenderSystem>();
            if (render == nullptr)
                Debug::Diagnostic(SOURCE, "The current world has no render system; the layers were not touched.");
            return render;
        }

        // The writer does not make folders, and the asset tree need not have one for layers yet.
        bool MakeFolderFor(const std::string& path)
        {
            // "Layers/LayerData.layers" gives the folder "Layers"; a bare file name gives an empty
            // path and needs no folder.
            const std::filesystem::path folder = std::filesystem::path(Platform::NormalizePath(path)).parent_path();
            if (folder.empty())
                return true;
            std::error_code error;
            // The error code is tested instead of the return value, because create_directories
            // also returns false when the folder already exists.
            std::filesystem::create_directories(folder, error);
            if (error)
            {
                Debug::Diagnostic(SOURCE, "Cannot make the folder \"" + folder.string() + "\": " + error.message() +
                                              "; the layers were not saved.");
                return false;
            }
            return true;
        }
    }

    bool OnAddLayerInfo(std::int32_t, Editor_UI::OnAddLayerInfo* event)
    {
        std::shared_ptr<RenderSystem> render = CurrentRenderSystem();
        if (render == nullptr)
            return false;
        render->SetLayerParallax(event->firstLayer, event->lastLayer, event->factor);
        return true;
    }

    bool OnDeleteLayerInfo(std::int32_t, Editor_UI::OnDeleteLayerInfo* event)
    {
        std::shared_ptr<RenderSystem> render = CurrentRenderSystem();
        if (render == nullptr)
            return false;
        render->RemoveLayerParallax(event->firstLayer, event->lastLayer);
        return true;
    }

    bool OnSaveLayerInfo(std::int32_t, Editor_UI::OnSaveLayerInfo*)
    {
        std::shared_ptr<RenderSystem> render = CurrentRenderSystem();
        if (render == nullptr)
            return false;
        // Flattens the map's nested keys: range (2, 5) with factor 0.5 becomes the entry {2, 5,
        // 0.5}.
        std::set<LayerValueRange> layers;
        for (const auto& entry : render->GetLayerParallaxMap())
            layers.insert(LayerValueRange{entry.first.first, entry.first.second, entry.second});
        // The resolved path serves only to find the folder; the writer below receives the
        // unresolved name.
        if (!MakeFolderFor(Serializer::ResolveResourcePath(LAYER_FILE_NAME)))
            return false;
        // An empty result from the writer counts as a failed save.
        return !Serializer::WriteLayerFile(layers, LAYER_FILE_NAME).empty();
    }

    bool OnLoadLayerInfo(std::int32_t, Editor_UI::OnLoadLayerInfo*)
    {
        std::shared_ptr<RenderSystem> render = CurrentRenderSystem();
        EditorHub* hub = EditorHub::Get();
        if (render == nullptr || hub == nullptr)
            return false;
        // The map's address, not its bytes: a copy of a node-based map cannot be walked.
        const std::map<RenderSystem::LayerRange, float>* map = &render->GetLayerParallaxMap();
        // Passing &map makes WriteData read the bytes of the pointer itself. A reader may follow
        // that address only while the render system lives, since the shared pointer held here is
        // released on return.
        return hub->WriteData(&map, sizeof map, sizeof map, Hdl_LAYER_DATA, WRITER_TAG) != nullptr;
    }

    void SubscribeLayerEvents()
    {
        // Without a bus this returns silently, with no handler subscribed.
        EventHandlerMap* bus = EventHandlerMap::GetGlobal();
        if (bus == nullptr)
            return;
        bus->Subscribe<Editor_UI::OnAddLayerInfo>(&OnAddLayerInfo, 0);
        bus->Subscribe<Editor_UI::OnDeleteLayerInfo>(&OnDeleteLayerInfo, 0);
        bus->Subscribe<Editor_UI::OnSaveLayerInfo>(&OnSaveLayerInfo, 0);
        bus->Subscribe<Editor_UI::OnLoadLayerInfo>(&OnLoadLayerInfo, 0);
    }
}
