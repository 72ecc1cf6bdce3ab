#pragma once
// Handlers of the editor's layer requests: the parallax factors that the current world's
// RenderSystem applies to ranges of sprite layers, shown in handle 67 and saved to the layer file.

#include "EditorHub/EditorEvents.h"

#include <cstdint>
#include <string>

namespace EditorLink
{
    // The layer file the editor saves, resolved through the asset index.
    extern const char* const LAYER_FILE_NAME; // "Layers/LayerData.layers"

    // Sets the range's factor, adding the range when it is new.
    bool OnAddLayerInfo(std::int32_t subscriberId, Editor_UI::OnAddLayerInfo* event);
    // Removes the range; a range that is not there changes nothing.
    bool OnDeleteLayerInfo(std::int32_t subscriberId, Editor_UI::OnDeleteLayerInfo* event);
    // Writes the file, making its folder when needed; false when nothing was written.
    bool OnSaveLayerInfo(std::int32_t subscriberId, Editor_UI::OnSaveLayerInfo* event);
    // Handle 67 = the address of the render system's layer map (8 bytes), read in place.
    bool OnLoadLayerInfo(std::int32_t subscriberId, Editor_UI::OnLoadLayerInfo* event);

    // The four handlers above, in that order.
    void SubscribeLayerEvents();
}
