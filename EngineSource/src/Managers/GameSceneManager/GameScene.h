#pragma once
// One scene as the scene manager handles it: where its entities come from (a ".scene" file, a
// JSON text held in memory, or two callbacks), which world it lives in, whether it has been
// reset and loaded, and which entities its last load created, so that unloading takes exactly
// those out of the world. Records are values and are copied freely.

#include "Architecture/ECS/ECSTypes.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

enum class SceneSourceKind : std::int32_t
{
    Callbacks = 0,
    File = 1,
    Text = 2,
};

// Marks a constructor argument as scene JSON text rather than a file path.
struct SceneJsonText
{
    std::string text;
};

class GameScene
{
public:
    using Callback = std::function<void()>;

    // The name a file scene keeps when its file has no readable "Game World".
    static constexpr const char* PLACEHOLDER_NAME = "WAITING FOR SERIALIZER TO READ SCENE NAME FROM JSON";

    // A scene held as JSON text (the layout of a ".scene" file).
    GameScene(const SceneJsonText& text, const std::string& name);
    // A file scene, named after its file's "Game World".
    explicit GameScene(const std::string& path);
    // A file scene that need not exist yet; it can be loaded once SaveWorld has written it.
    GameScene(const std::string& path, const std::string& name);
    GameScene(Callback resetCallback, Callback loadCallback, const std::string& name);

    // Fills the scene's world (made current meanwhile): the file, the text or the load callback.
    // The entities the load created become the scene's entity set.
    void Load();
    // The scene-load job's Load, run on the job thread: registers that thread with the Core so
    // that its calls reach world 0 from the first one, loads the file into world 0 without
    // changing any current world, and then asks the Core to enable world 0 again (also when
    // the load failed).
    void LoadOnSceneLoadThread();
    // Prepares the current world (not the scene's): a file scene empties it, a callback scene
    // runs its reset callback, a text scene does nothing.
    void Reset();
    // Destroys the entities of the last load in the scene's world.
    void Unload();
    // Saves the current world into the scene's file, optionally rebuilding the world from a
    // temporary save first (fresh ids from 1). The world is named after the scene (cut to 19
    // characters). False, with the world and the old file kept, when a write fails.
    bool SaveWorld(bool throughTemp);

    bool IsInitialised() const { return _isInitalised; }
    bool IsLoaded() const { return _isLoaded; }
    bool IsReset() const { return _isReset; }
    std::uint64_t GetWorldIndex() const { return _worldIndex; }
    void SetWorldIndex(std::uint64_t index) { _worldIndex = index; }
    std::string GetName() const { return _name; }
    void SetName(const std::string& name) { _name = name; }
    std::string GetPath() const { return _filePath; }
    SceneSourceKind GetSourceKind() const { return _sourceKind; }
    const std::set<Entity>& GetEntities() const { return _entities; }
    void SetEntities(const std::set<Entity>& entities) { _entities = entities; }

    // Path of the temporary save: "_temp" before the file name's last "." (Level1_temp.scene).
    static std::string TemporaryPath(const std::string& path);

private:
    void LoadInto(bool onSceneLoadThread);

    bool _isInitalised = false;
    bool _isReset = false;
    bool _isLoaded = false;
    std::uint64_t _worldIndex = 0;
    SceneSourceKind _sourceKind = SceneSourceKind::Callbacks;
    std::string _name;
    Callback _resetCallback;
    Callback _loadCallback;
    std::string _filePath;
    std::string _jsonText;
    std::set<Entity> _entities;
};
