#pragma once
// Handlers of the editor's asset requests: the names of the loaded assets, single records handed
// over by address, and saves of clips, sprite sheets and tilemaps that are written into the
// asset tree and loaded at once, so the running game uses them.

#include "EditorHub/EditorEvents.h"

#include <cstdint>
#include <string>

namespace EditorLink
{
    // Handles 39 and 40: a texture's details. name points at the texture's own name.
    struct TextureDetails
    {
        std::uint32_t id = 0; // GL texture id
        std::int32_t height = 0;
        std::int32_t width = 0;
        std::uint32_t unused = 0;
        const std::string* name = nullptr;
    };
    static_assert(sizeof(TextureDetails) == 24, "the front end reads 24 bytes");

    // Name lists, handles 9 to 14 (scripts sorted, in 30-byte slots); false without the manager.
    bool OnRequestAvailTextures(std::int32_t subscriberId, Editor_UI::OnRequestAvailTextures* event);
    bool OnRequestAvailSpriteMetaData(std::int32_t subscriberId, Editor_UI::OnRequestAvailSpriteMetaData* event);
    bool OnRequestAvailAnimMetaData(std::int32_t subscriberId, Editor_UI::OnRequestAvailAnimMetaData* event);
    bool OnRequestScriptingCPP(std::int32_t subscriberId, Editor_UI::OnRequestScriptingCPP* event);
    bool OnRequestAvailAnimGraph(std::int32_t subscriberId, Editor_UI::OnRequestAvailAnimGraph* event);
    bool OnRequestAvailAnimGraphState(std::int32_t subscriberId, Editor_UI::OnRequestAvailAnimGraphState* event);

    // Handle 39 = the texture's details; an unknown name leaves it as it was (false).
    bool OnAnyTextureReq(std::int32_t subscriberId, Editor_UI::OnAnyTextureReq* event);
    // Handle 40 = the texture's details; an unknown name erases handle 40 (false).
    bool OnSpriteTextureReq(std::int32_t subscriberId, Editor_UI::OnSpriteTextureReq* event);
    // The texture of that name into handle 39 when there is one; handle 29 = the address of the
    // sprite record of that name, or invalidated (false) when there is none.
    bool OnSpriteDataReq(std::int32_t subscriberId, Editor_UI::OnSpriteDataReq* event);
    // Handle 30 = the clip record's address (null and false for an unknown name).
    bool ReqAnimationDetils(std::int32_t subscriberId, Editor_UI::ReqAnimationDetils* event);
    // Handle 45 = the tilemap record's address (null and false for an unknown name).
    bool OnTileMapReq(std::int32_t subscriberId, Editor_UI::OnTileMapReq* event);

    // Each writes the file under its plain file name and loads it into its manager, whose stored
    // record (the one handles 29, 30 and 45 point at) then holds the saved content. False, with
    // nothing written, for a name that is not plain, null lists or a handle 42 packet shorter
    // than its frame count; false when the write failed.
    bool SaveAnimationDetils(std::int32_t subscriberId, Editor_UI::SaveAnimationDetils* event);
    // Frames from handle 42, which is freed once the file is saved.
    bool OnSpriteDataRec(std::int32_t subscriberId, Editor_UI::OnSpriteDataRec* event);
    bool OnTileMapSave(std::int32_t subscriberId, Editor_UI::OnTileMapSave* event);

    // Whether a name from a request may name a file in the asset tree; else a diagnostic
    // naming the request. Shared by every file-writing request.
    bool IsPlainRequestName(const std::string& name, const char* source, const char* request);
}
