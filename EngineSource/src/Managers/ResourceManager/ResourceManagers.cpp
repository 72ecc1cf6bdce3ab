/*
 * Builds the engine's resource managers in the memory manager's pool at start-up and ends them in
 * place at shut-down. Start-up takes two calls: the asset index comes first and its root goes to
 * the editor hub, then the other managers follow, one of them with a callback into that index.
 * Both directions run through a pair of templates keyed by type, so a type's Get() accessor is
 * what tells whether its manager exists. Shut-down keeps an order of its own, not the reverse of
 * creation: the texture table is saved while the textures are still stored, and the index goes
 * last.
 */
#include "Managers/ResourceManager/ResourceManagers.h"

#include "Debug/Assert.h"
#include "EditorHub/EditorHub.h"
#include "Managers/MemoryManager/MemoryManager.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/AudioResourceManager.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/LayerDataResourceManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Managers/ResourceManager/ResourceFileinfoManager.h"
#include "Managers/ResourceManager/ShaderResourceManager.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Renderer/Font/Font.h" // FontManager's inline constructor needs the complete type
#include "Renderer/Font/FontManager.h"
#include "Scripting/CPPScriptResourceManager.h"
#include "Scripting/CSharpScriptResourceManager.h"

namespace
{
    constexpr std::uint8_t ASSET_ROOT_WRITER_TAG = 1;

    // Constructs T in the pool under name and publishes it; null (reported) without a pool.
    template <typename T>
    T* CreateInPool(const char* name)
    {
        MemoryManager* memory = MemoryManager::Get();
        // The text is a non-null pointer, so joining it with && leaves the truth of the test
        // unchanged and only carries the message. Execution goes on after a failed assert, which
        // is why the result is also used to return before memory is dereferenced.
        if (!ENGINE_ASSERT(memory != nullptr && "The memory manager must exist before the resource managers."))
            return nullptr;
        T* manager = memory->CreateNamed<T>(name);
        // This failure is reported without returning: a null manager is then published, so Get()
        // yields null, and the caller gets null too.
        ENGINE_ASSERT(manager != nullptr && "The memory manager's pool cannot hold the resource manager.");
        T::SetInstance(manager);
        return manager;
    }

    // Ends the published T in place and clears its accessor.
    template <typename T>
    void DestroyInPlace(const char* name, const std::function<void(const std::string&)>& onDestroyed)
    {
        // Null when the manager was not created or has already been ended, so a repeated shut-down
        // skips it and does not call onDestroyed for it.
        T* manager = T::Get();
        if (manager == nullptr)
            return;
        // The accessor still points at the manager while its destructor runs and is cleared before
        // the callback, so Get() for this type gives null inside onDestroyed.
        manager->~T();
        T::SetInstance(nullptr);
        if (onDestroyed)
            onDestroyed(name);
    }
}

void CreateResourceFileinfoManager()
{
    ResourceFileinfoManager* index = CreateInPool<ResourceFileinfoManager>("ResourceFile Manager");
    if (index == nullptr)
        return;
    EditorHub* hub = EditorHub::Get();
    if (hub == nullptr)
        return;
    // With the root "../Assets/" the hub receives "../Assets". The test for empty is needed
    // because pop_back on an empty string is undefined.
    std::string root = index->GetRootPath();
    if (!root.empty())
        root.pop_back();
    // The sizes include the terminating null: "../Assets" has 9 characters, so 10 bytes are
    // written, and an empty root still writes one byte.
    hub->WriteData(root.c_str(), root.size() + 1, root.size() + 1, Hdl_ASSET_ROOT, ASSET_ROOT_WRITER_TAG);
}

// A manager that could not be created does not stop the ones after it; the two that need a further
// call here are tested for null first.
void CreateResourceManagers()
{
    CreateInPool<Texture2DResourceManager>("Texture ResourceManager");
    CreateInPool<ShaderResourceManager>("Shader ResourceManager");
    CreateInPool<SpriteMetaDataResourceManager>("SpriteMetaData ResourceManager");
    CreateInPool<AnimationMetaDataResourceManager>("AnimMetaData ResourceManager");
    CreateInPool<TilemapResourceManager>("TileMap ResourceManager");
    if (PrefabResourceManager* prefabs = CreateInPool<PrefabResourceManager>("Prefab ResourceManager"))
        prefabs->SetPathResolver([](const std::string& fileName) {
            // The index is looked up at each call instead of being captured, so the resolver holds
            // no pointer that could outlive it; without an index the file name comes back
            // unchanged.
            const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
            return index ? index->GetResourcePath(fileName) : fileName;
        });
    if (CPPScriptResourceManager* scripts = CreateInPool<CPPScriptResourceManager>("CPPScript ResourceManager"))
        scripts->Load("", ""); // fills the script registry; the arguments are not used
    CreateInPool<CSharpScriptResourceManager>("CSharpScript ResourceManager");
    CreateInPool<FontManager>("Font Manager");
    CreateInPool<TimelineResourceManager>("Timeline Manager");
    CreateInPool<AudioResourceManager>("Audio ResourceManager");
    CreateInPool<AnimGraphResourceManager>("AnimGraph ResourceManager");
    CreateInPool<AnimStateResourceManager>("AnimGraphState ResourceManager");
    CreateInPool<DialogueResourceManager>("Dialogue ResourceManager");
    CreateInPool<LayerDataResourceManager>("LayerData ResourceManager");
}

// The names repeat those given at creation, and they are what onDestroyed receives, so a renamed
// manager has to be changed in both functions.
void ShutdownResourceManagers(const std::function<void(const std::string&)>& onDestroyed)
{
    DestroyInPlace<PrefabResourceManager>("Prefab ResourceManager", onDestroyed);
    // Saving counts the stored textures and needs the accessor, so it has to come before the next
    // call, which empties the table and clears that accessor.
    if (Texture2DResourceManager* textures = Texture2DResourceManager::Get())
        textures->SaveTextureTable();
    DestroyInPlace<Texture2DResourceManager>("Texture ResourceManager", onDestroyed);
    DestroyInPlace<ShaderResourceManager>("Shader ResourceManager", onDestroyed);
    DestroyInPlace<SpriteMetaDataResourceManager>("SpriteMetaData ResourceManager", onDestroyed);
    DestroyInPlace<AnimationMetaDataResourceManager>("AnimMetaData ResourceManager", onDestroyed);
    DestroyInPlace<TilemapResourceManager>("TileMap ResourceManager", onDestroyed);
    DestroyInPlace<CPPScriptResourceManager>("CPPScript ResourceManager", onDestroyed);
    DestroyInPlace<CSharpScriptResourceManager>("CSharpScript ResourceManager", onDestroyed);
    DestroyInPlace<FontManager>("Font Manager", onDestroyed);
    DestroyInPlace<TimelineResourceManager>("Timeline Manager", onDestroyed);
    DestroyInPlace<AudioResourceManager>("Audio ResourceManager", onDestroyed);
    DestroyInPlace<DialogueResourceManager>("Dialogue ResourceManager", onDestroyed);
    DestroyInPlace<AnimGraphResourceManager>("AnimGraph ResourceManager", onDestroyed);
    DestroyInPlace<AnimStateResourceManager>("AnimGraphState ResourceManager", onDestroyed);
    DestroyInPlace<LayerDataResourceManager>("LayerData ResourceManager", onDestroyed);
    // Last, because the texture, tilemap and prefab code above reaches the index through its
    // accessor whenever it needs a path.
    DestroyInPlace<ResourceFileinfoManager>("ResourceFile Manager", onDestroyed);
}
