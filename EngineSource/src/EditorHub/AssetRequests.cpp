/*
 * Answers the editor's asset requests by moving data between the resource managers and the editor
 * store. List requests publish a manager's names under a handle, and lookups publish either
 * texture details or the address of a live record, so the front end reads the result from the
 * store and the returned bool only says whether there is one. Saves run in a fixed order: check
 * the input and the name, write the file through Serializer, then bring the manager up to date. A
 * refused or failed write therefore leaves the loaded records as they were. Managers and the store
 * are fetched anew for each request, and a null one ends it with false.
 */
#include "EditorHub/AssetRequests.h"

#include "Debug/Diagnostics.h"
#include "EditorHub/EditorHub.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Platform/FileSystem.h"
#include "Scripting/CPPScriptResourceManager.h"

#include <algorithm>
#include <cstring>

namespace EditorLink
{
    namespace
    {
        constexpr const char* SOURCE = "AssetRequests";
        constexpr std::uint8_t WRITER_TAG = 1;
        constexpr std::uint8_t READER_TAG = 1;
        // Handle 42: the frame count, then per frame two Vector2D.
        constexpr std::uint64_t FRAME_COUNT_SIZE = 8;
        // A packet of three frames takes 8 + 3 * 16 = 56 bytes.
        constexpr std::uint64_t FRAME_SIZE = 16;
        // OnSpriteDataRec copies packet bytes straight into an array of UVRectangle, so padding or
        // a new member there would shift the frames after the first.
        static_assert(sizeof(UVRectangle) == FRAME_SIZE, "a frame is two Vector2D");

        // Returns false so that a handler can report and leave in one expression.
        bool NoManager(const char* what)
        {
            Debug::Diagnostic(SOURCE, std::string("There is no ") + what + "; the request did nothing.");
            return false;
        }

        // An empty list is published as well, so true means the list was handed to the store, not
        // that it holds names.
        bool PublishList(EditorHubHandle handle, std::vector<std::string> names)
        {
            EditorHub* hub = EditorHub::Get();
            if (hub == nullptr)
                return NoManager("editor store");
            hub->PublishNameList(handle, names);
            return true;
        }

        // Stores the pointer itself, not the record it points to: a reader gets the live record
        // and may use it only while that record exists.
        template <typename T>
        bool WriteAddress(EditorHubHandle handle, T* record)
        {
            EditorHub* hub = EditorHub::Get();
            // The write comes before the null test on purpose: an unknown name publishes a null
            // address over the earlier one and still returns false.
            return hub != nullptr && hub->WriteData(&record, sizeof record, sizeof record, handle, WRITER_TAG) != nullptr &&
                   record != nullptr;
        }

        // The texture's details into handle; false for an unknown name.
        bool WriteTextureDetails(const std::string& name, EditorHubHandle handle)
        {
            Texture2DResourceManager* textures = Texture2DResourceManager::Get();
            EditorHub* hub = EditorHub::Get();
            Texture* texture = textures != nullptr ? textures->GetTexture(name) : nullptr;
            if (texture == nullptr || hub == nullptr)
                return false;
            // Number fields are copied, but the name is a pointer into the texture, so a reader
            // must not use it after the texture is gone.
            TextureDetails details;
            details.id = texture->GetID();
            details.height = texture->GetHeight();
            details.width = texture->GetWidth();
            details.name = &texture->GetName();
            return hub->WriteData(&details, sizeof details, sizeof details, handle, WRITER_TAG) != nullptr;
        }
    }

    // Call this before a request's name becomes part of a path. The source and request texts only
    // shape the diagnostic, which lets other request files share the check.
    bool IsPlainRequestName(const std::string& name, const char* source, const char* request)
    {
        std::string why;
        if (Platform::IsPlainFileName(name, why))
            return true;
        Debug::Diagnostic(source, std::string(request) + " refused the name \"" + name + "\": " + why +
                                      "; nothing was written.");
        return false;
    }

    bool OnRequestAvailTextures(std::int32_t, Editor_UI::OnRequestAvailTextures*)
    {
        Texture2DResourceManager* textures = Texture2DResourceManager::Get();
        return textures != nullptr ? PublishList(Hdl_LIST_TEXTURES, textures->GetTextureNames())
                                   : NoManager("texture manager");
    }

    bool OnRequestAvailSpriteMetaData(std::int32_t, Editor_UI::OnRequestAvailSpriteMetaData*)
    {
        SpriteMetaDataResourceManager* sprites = SpriteMetaDataResourceManager::Get();
        return sprites != nullptr ? PublishList(Hdl_LIST_SPRITEMETA, sprites->GetSpriteMetaDataNames())
                                  : NoManager("sprite manager");
    }

    bool OnRequestAvailAnimMetaData(std::int32_t, Editor_UI::OnRequestAvailAnimMetaData*)
    {
        AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
        return clips != nullptr ? PublishList(Hdl_LIST_ANIMMETA, clips->GetAnimationNames())
                                : NoManager("animation clip manager");
    }

    bool OnRequestScriptingCPP(std::int32_t, Editor_UI::OnRequestScriptingCPP*)
    {
        CPPScriptResourceManager* scripts = CPPScriptResourceManager::Get();
        if (scripts == nullptr)
            return NoManager("script manager");
        // The table has no order of its own; the front end's list should not change between runs.
        std::vector<std::string> names = scripts->GetScriptNames();
        std::sort(names.begin(), names.end());
        return PublishList(Hdl_LIST_SCRIPTS, std::move(names));
    }

    bool OnRequestAvailAnimGraph(std::int32_t, Editor_UI::OnRequestAvailAnimGraph*)
    {
        AnimGraphResourceManager* graphs = AnimGraphResourceManager::Get();
        return graphs != nullptr ? PublishList(Hdl_LIST_ANIMGRAPHS, graphs->GetGraphNames())
                                 : NoManager("animation graph manager");
    }

    bool OnRequestAvailAnimGraphState(std::int32_t, Editor_UI::OnRequestAvailAnimGraphState*)
    {
        AnimStateResourceManager* states = AnimStateResourceManager::Get();
        return states != nullptr ? PublishList(Hdl_LIST_ANIMSTATES, states->GetStateNames())
                                 : NoManager("animation state manager");
    }

    // An unknown name writes nothing to the handle, so the caller must go by the returned false.
    bool OnAnyTextureReq(std::int32_t, Editor_UI::OnAnyTextureReq* event)
    {
        return WriteTextureDetails(event->name, Hdl_TEXTURE_INFO);
    }

    // On failure the handle is invalidated, so details left by an earlier request are not taken
    // for this sprite's texture.
    bool OnSpriteTextureReq(std::int32_t, Editor_UI::OnSpriteTextureReq* event)
    {
        if (WriteTextureDetails(event->name, Hdl_SPRITE_TEXTURE_INFO))
            return true;
        if (EditorHub* hub = EditorHub::Get())
            hub->InvalidateData(Hdl_SPRITE_TEXTURE_INFO, true, READER_TAG);
        return false;
    }

    // Looks up a texture and a sprite record under the same name. The texture half is optional:
    // its result is ignored, and the sprite record alone decides what is returned.
    bool OnSpriteDataReq(std::int32_t, Editor_UI::OnSpriteDataReq* event)
    {
        WriteTextureDetails(event->name, Hdl_TEXTURE_INFO);
        SpriteMetaDataResourceManager* sprites = SpriteMetaDataResourceManager::Get();
        SpriteMetaData* record = sprites != nullptr ? sprites->GetSpriteMetaData(event->name) : nullptr;
        if (record != nullptr)
            return WriteAddress(Hdl_SPRITEMETA_DATA, record);
        if (EditorHub* hub = EditorHub::Get())
            hub->InvalidateData(Hdl_SPRITEMETA_DATA, false, READER_TAG);
        return false;
    }

    // A missing manager and an unknown clip look the same to the reader: a null address under the
    // handle.
    bool ReqAnimationDetils(std::int32_t, Editor_UI::ReqAnimationDetils* event)
    {
        AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
        return WriteAddress(Hdl_ANIMMETA_DATA, clips != nullptr ? clips->GetAnimation(event->name) : nullptr);
    }

    bool OnTileMapReq(std::int32_t, Editor_UI::OnTileMapReq* event)
    {
        TilemapResourceManager* tilemaps = TilemapResourceManager::Get();
        return WriteAddress(Hdl_TILEMAP_DATA, tilemaps != nullptr ? tilemaps->GetTilemap(event->name) : nullptr);
    }

    bool SaveAnimationDetils(std::int32_t, Editor_UI::SaveAnimationDetils* event)
    {
        AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
        if (clips == nullptr)
            return NoManager("animation clip manager");
        // Both lists arrive as pointers and are copied below, so they must be tested before
        // anything is dereferenced.
        if (event->frameTimings == nullptr || event->frameIndices == nullptr)
        {
            Debug::Diagnostic(SOURCE, "A clip save without its frame lists was refused; nothing was written.");
            return false;
        }
        if (!IsPlainRequestName(event->name, SOURCE, "The clip save"))
            return false;
        AnimMetaDataType clip;
        clip.frameTimings = *event->frameTimings;
        clip.frameIndices = *event->frameIndices;
        clip.totalTime = event->totalTime;
        clip.looping = event->looping;
        // An empty path means that no file was written, and the manager is then left alone.
        const std::string path = Serializer::WriteAnimationClipFile(clip, event->name);
        if (path.empty())
            return false;
        clips->Load(event->name.c_str(), path.c_str());
        // The stored record keeps its address: clips playing it see the new frames.
        clips->SwapAnimation(event->name, clip);
        return true;
    }

    // The event carries only the names and the texture id; the frames must already be in the store
    // when it arrives. A refusal leaves that packet there, and it is invalidated only after the
    // file has been written.
    bool OnSpriteDataRec(std::int32_t, Editor_UI::OnSpriteDataRec* event)
    {
        EditorHub* hub = EditorHub::Get();
        SpriteMetaDataResourceManager* sprites = SpriteMetaDataResourceManager::Get();
        if (hub == nullptr || sprites == nullptr)
            return NoManager("sprite manager or editor store");
        void* block = nullptr;
        const std::uint64_t size = hub->GetDataSize(Hdl_SPRITE_FRAMES);
        // The size test runs first, so a packet too short for its count is not read, and the
        // subtractions below cannot wrap.
        if (size < FRAME_COUNT_SIZE || !hub->ReadData(block, Hdl_SPRITE_FRAMES, false, false, READER_TAG))
        {
            Debug::Diagnostic(SOURCE, "A sprite save came without its frames; nothing was written.");
            return false;
        }
        std::uint64_t count = 0;
        std::memcpy(&count, block, sizeof count);
        // Dividing the size avoids an overflow that multiplying the count would allow: 2^60 frames
        // * 16 wraps to 0 and would pass. With 56 bytes the limit is (56 - 8) / 16 = 3 frames.
        if (count > (size - FRAME_COUNT_SIZE) / FRAME_SIZE)
        {
            Debug::Diagnostic(SOURCE, "The sprite frames packet claims " + std::to_string(count) +
                                          " frames but holds " + std::to_string((size - FRAME_COUNT_SIZE) / FRAME_SIZE) +
                                          "; nothing was written.");
            return false;
        }
        if (!IsPlainRequestName(event->fileName, SOURCE, "The sprite save"))
            return false;
        // The frames are copied out of the store's block. With a count of zero the vector's data
        // pointer may be null, so the copy is skipped and a file without frames is written.
        std::vector<UVRectangle> frames(static_cast<std::size_t>(count));
        if (count != 0)
            std::memcpy(frames.data(), static_cast<const std::uint8_t*>(block) + FRAME_COUNT_SIZE, count * FRAME_SIZE);
        const std::string path =
            Serializer::WriteSpriteMetaFile(frames, event->textureId, event->textureName, event->fileName);
        if (path.empty())
            return false;
        // In place: a plain load keeps a record already held, and sprites would show the old frames.
        const bool loaded = sprites->Reload(event->fileName.c_str(), path.c_str());
        // The packet is used up even when the reload fails, because its frames are already in the
        // file.
        hub->InvalidateData(Hdl_SPRITE_FRAMES, true, READER_TAG);
        return loaded;
    }

    // The tilemap brings its own name, which serves as both the file name and the manager's key,
    // so it is checked before either use.
    bool OnTileMapSave(std::int32_t, Editor_UI::OnTileMapSave* event)
    {
        TilemapResourceManager* tilemaps = TilemapResourceManager::Get();
        if (tilemaps == nullptr)
            return NoManager("tilemap manager");
        const std::string name = event->tilemap.name;
        if (!IsPlainRequestName(name, SOURCE, "The tilemap save"))
            return false;
        const std::string path = Serializer::WriteTilemapFile(event->tilemap, name);
        if (path.empty())
            return false;
        tilemaps->Load(name.c_str(), name.c_str());
        return true;
    }
}
