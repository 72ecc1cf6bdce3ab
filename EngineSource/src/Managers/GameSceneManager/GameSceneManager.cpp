/*
 * Keeps the table of known scenes, the current scene and a stack of overlay scenes, and moves the
 * game between them. Requests such as ChangeScene mostly set flags; the work is done in
 * SwitchToPendingScene, ResetScenes and InitScenes, which unload, prepare and load. The request
 * queries answer false while a background load runs, so a request is held back rather than lost.
 * An overlay is described by the same index in four parallel vectors, which have to grow and
 * shrink together. The table's mutex also guards _pendingScene.
 */
#include "Managers/GameSceneManager/GameSceneManager.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Diagnostics.h"
#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Platform/FileSystem.h"
#include "Serialization/SceneListFile.h"
#include "Serialization/Serializer.h"

#include <algorithm>
#include <rapidjson/document.h>
#include <rttr/registration>

namespace
{
    const char* const SOURCE = "GameSceneManager";
    const char* const NO_DATA_PATH = "NoData";
    const char* const NO_SCENE_NAME = "NoScene";
    const char* const NO_OVERLAY_NAME = "No Scene";
    const char* const SNAPSHOT_NAME = "Test Snapshot";
    const char* const HARDCODED_SCENE_NAME = "Hardcoded_Scene";
    const char* const HARDCODED_WORLD_NAME = "Hardcoded_World";
    const char* const SCENE_EXTENSION = ".scene";
    // SaveCurrentScene gives up looking for a free "Hardcoded_Scene<n>" name after this many.
    constexpr int MAX_HARDCODED_CANDIDATES = 10000;

    // Not owned: the constructor does not set it, SetInstance does, and the destructor clears it
    // only when it points to the manager being destroyed.
    GameSceneManager* g_instance = nullptr;

    std::string Quoted(const std::string& text)
    {
        return "\"" + text + "\"";
    }

    // The check for a free name and the creation of the scene both build their path here, so they
    // cannot disagree about which file is meant.
    std::string ScenePathForFileName(const std::string& fileName)
    {
        return SceneAssetPaths::GetResourcePath(GameSceneManager::NewSceneFileName(fileName));
    }
}

// GameScene has no default constructor, so the pending and snapshot scenes start as placeholders.
// The constructor taking a path and a name leaves them uninitialised, which makes Load refuse
// them.
GameSceneManager::GameSceneManager(GameScene initialScene)
    : _currentScene(initialScene),
      _pendingScene(NO_DATA_PATH, NO_SCENE_NAME),
      _snapshotScene(NO_DATA_PATH, NO_SCENE_NAME),
      _sceneTable(std::make_unique<SceneTable>())
{
    // Keyed by name, unlike RegisterScene, which keys by path: a scene made from callbacks has an
    // empty path.
    _sceneTable->scenes.emplace(initialScene.GetName(), initialScene);
    // A missing or faulty list is reported by the reader, naming the file.
    Serializer::ReadSceneManagerFile(_commonScenes);
}

GameSceneManager::~GameSceneManager()
{
    // Jobs call into the manager; none may outlive it.
    WaitForBackgroundJobs();
    if (g_instance == this)
        g_instance = nullptr;
}

GameSceneManager* GameSceneManager::Get()
{
    return g_instance;
}

void GameSceneManager::SetInstance(GameSceneManager* manager)
{
    g_instance = manager;
}

// ---------------------------------------------------------------------------------------------
// Scene table

void GameSceneManager::RegisterScene(const GameScene& scene)
{
    std::lock_guard<std::mutex> lock(_sceneTable->tableMutex);
    // emplace keeps an existing entry, so registering a path a second time changes nothing.
    _sceneTable->scenes.emplace(scene.GetPath(), scene);
}

void GameSceneManager::RegisterSceneFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_managerMutex);
    // The GameScene constructor reads and parses the file before RegisterScene takes the table
    // lock, so lookups in the table do not wait for the disk. The lock order is manager mutex
    // first, then table mutex.
    RegisterScene(GameScene(path));
}

std::vector<std::string> GameSceneManager::GetSceneList() const
{
    // The keys are copied under the lock, so the caller can walk the list while other threads
    // register scenes.
    std::lock_guard<std::mutex> lock(_sceneTable->tableMutex);
    std::vector<std::string> keys;
    keys.reserve(_sceneTable->scenes.size());
    for (const auto& entry : _sceneTable->scenes)
        keys.push_back(entry.first);
    return keys;
}

// Hands out a copy, so a name or world index set on it never reaches the table. On false, out
// keeps what the caller put there.
bool GameSceneManager::FindScene(const std::string& path, GameScene& out) const
{
    std::lock_guard<std::mutex> lock(_sceneTable->tableMutex);
    auto found = _sceneTable->scenes.find(path);
    if (found == _sceneTable->scenes.end())
    {
        // The asset scan writes "/" where the game's own paths write "\": both name one file.
        const std::string wanted = Platform::NormalizePath(path);
        // Fallback for a key that did not match literally; it normalises the stored paths one
        // after another until one fits.
        found = std::find_if(_sceneTable->scenes.begin(), _sceneTable->scenes.end(),
                             [&](const auto& entry) { return Platform::NormalizePath(entry.first) == wanted; });
        if (found == _sceneTable->scenes.end())
            return false;
    }
    out = found->second;
    return true;
}

// Runs before a request changes any state, so a missing or unparsable file leaves the current
// scene and the overlays as they were. Scenes that do not come from a file pass at once.
bool GameSceneManager::SceneFileReadable(const GameScene& scene, const std::string& request) const
{
    if (scene.GetSourceKind() != SceneSourceKind::File)
        return true;
    if (!Platform::FileExists(scene.GetPath()))
    {
        Debug::Diagnostic(SOURCE, "The scene " + Quoted(request) + " has no file " + Quoted(scene.GetPath()) +
                                      "; the request was ignored.");
        return false;
    }
    // A local document: the shared one is not needed to learn whether the file parses.
    rapidjson::Document document;
    if (!Serializer::LoadJsonFile(document, scene.GetPath()))
    {
        Debug::Diagnostic(SOURCE, "The scene " + Quoted(request) + " cannot be read; the request was ignored.");
        return false;
    }
    return true;
}

bool GameSceneManager::CommonSceneEntry(std::int32_t index, std::string& entry, bool report) const
{
    // An empty entry counts as missing, like an index outside the list: with three entries, 3 and
    // -1 are both refused. The negative test comes first because the cast to size_t would turn -1
    // into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= _commonScenes.size() || _commonScenes[index].empty())
    {
        if (report)
            Debug::Diagnostic(SOURCE, "The common-scene list has no scene " + std::to_string(index) + ".");
        return false;
    }
    entry = _commonScenes[index];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests

bool GameSceneManager::ChangeScene(const std::string& name)
{
    const std::string path = SceneAssetPaths::GetResourcePath(name);
    // Just a value for FindScene to overwrite, as GameScene cannot be built empty.
    GameScene scene(path, name);
    if (!FindScene(path, scene))
    {
        Debug::Diagnostic(SOURCE, "No scene " + Quoted(name) + " is registered (" + Quoted(path) +
                                      "); the scene does not change.");
        return false;
    }
    if (!SceneFileReadable(scene, name))
        return false;
    {
        std::lock_guard<std::mutex> lock(_sceneTable->tableMutex);
        _pendingScene = scene;
    }
    // After the pending scene: the main loop reads it once it has seen the flag.
    _changeRequested = true;
    // Overlays go at once, while the scene itself changes later in SwitchToPendingScene. Working
    // from the last index down means no remaining element has to move.
    while (!_overlayStack.empty())
        TakeDownOverlay(_overlayStack.size() - 1);
    return true;
}

void GameSceneManager::ChangeSceneByIndex(std::int32_t index)
{
    std::string entry;
    if (CommonSceneEntry(index, entry, true))
        ChangeScene(entry);
}

void GameSceneManager::RequestRestart()
{
    _restartRequested = true;
}

void GameSceneManager::RequestQuit()
{
    _quitRequested = true;
}

void GameSceneManager::TogglePause(bool force, bool /*unused*/)
{
    // A forced call always ends paused, also when the game was paused already; it never resumes.
    if (force)
        _paused = true;
    else
        _paused = !_paused.load();
}

void GameSceneManager::SetLoadMode(std::uint64_t mode)
{
    // Takes effect at the next InitScenes, which sets the background mode back to none after one
    // use.
    _loadMode = mode;
}

std::uint64_t GameSceneManager::GetLoadMode() const
{
    return _loadMode;
}

// Also tidies up: the first call after the job has ended collects it and sets the id to 0, the
// value that stands for no job.
bool GameSceneManager::SceneLoadBusy()
{
    if (_sceneLoadJob == 0)
        return false;
    if (IsBackgroundJobRunning(_sceneLoadJob))
        return true;
    WaitForBackgroundJob(_sceneLoadJob);
    _sceneLoadJob = 0;
    return false;
}

// The blocking counterpart of SceneLoadBusy, for callers that need world 0 and _currentScene back
// before they continue.
void GameSceneManager::WaitForSceneLoad()
{
    if (_sceneLoadJob == 0)
        return;
    WaitForBackgroundJob(_sceneLoadJob);
    _sceneLoadJob = 0;
}

bool GameSceneManager::IsSceneLoadRunning()
{
    return SceneLoadBusy();
}

bool GameSceneManager::IsChangeRequested()
{
    // The flag itself stays set during a background load, so the request is reported by the first
    // query after the job has ended.
    return _changeRequested && !SceneLoadBusy();
}

bool GameSceneManager::IsRestartRequested()
{
    return _restartRequested && !SceneLoadBusy();
}

bool GameSceneManager::IsQuitRequested()
{
    return _quitRequested && !SceneLoadBusy();
}

bool GameSceneManager::IsPaused() const
{
    return _paused;
}

// ---------------------------------------------------------------------------------------------
// Queries

std::string GameSceneManager::GetCurrentScenePath(bool raw) const
{
    const std::string path = _currentScene.GetPath();
    return raw ? path : SceneAssetPaths::MakeRelativePath(path);
}

std::int32_t GameSceneManager::GetCurrentSceneIndex() const
{
    const std::string fileName = Platform::FileNameOf(_currentScene.GetPath());
    // Compares bare file names exactly; if the list holds a name twice, the lower index is
    // returned.
    for (std::size_t i = 0; i < _commonScenes.size(); ++i)
        if (_commonScenes[i] == fileName)
            return static_cast<std::int32_t>(i);
    return NOT_A_COMMON_SCENE;
}

bool GameSceneManager::IsOverlaySceneActive(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= _commonScenes.size())
        return false;
    // Just the top of the stack is compared. The name matches because LoadOverlayScene renames the
    // overlay to the requested name, which for a load by index is the list entry itself.
    const std::string top = _overlayStack.empty() ? NO_OVERLAY_NAME : _overlayStack.back().GetName();
    return top == _commonScenes[index];
}

std::vector<std::string> GameSceneManager::GetCommonSceneList() const
{
    return _commonScenes;
}

bool GameSceneManager::SetCommonSceneList(const std::vector<std::string>& list)
{
    // The list in memory is replaced before the write, so false means the file was not written
    // although the new list is already in use.
    _commonScenes = list;
    return Serializer::WriteSceneManagerFile(_commonScenes);
}

// ---------------------------------------------------------------------------------------------
// Main-loop steps

void GameSceneManager::ResetScenes()
{
    Core& core = Core::Get();
    {
        // Reset works on the current world, so the scene's world is made current for the call. The
        // inner block ends that scope before the overlay's world is handled.
        WorldScope scope(_currentScene.GetWorldIndex());
        _currentScene.Reset();
    }
    // Catches a top overlay that was loaded as deferred and has no world yet. Overlays further
    // down the stack are not looked at.
    if (!_overlayStack.empty() && !_overlayStack.back().IsReset() && !_overlayWorldCreated.back())
    {
        const std::uint64_t world = core.CreateWorld();
        if (world == Core::NO_WORLD)
        {
            Debug::Diagnostic(SOURCE, "No world is free for the overlay " + Quoted(_overlayStack.back().GetName()) +
                                          "; it was dropped.");
            _overlayStack.pop_back();
            _overlayRecords.pop_back();
            _loadedOverlayPaths.pop_back();
            _overlayWorldCreated.pop_back();
        }
        else
        {
            // Replaces the provisional index LoadOverlayScene stored with the one the Core really
            // gave out.
            _overlayStack.back().SetWorldIndex(world);
            _overlayRecords.back().SetWorldIndex(world);
            _overlayWorldCreated.back() = true;
            // The overlay's own world, not the current one, is the one its reset prepares.
            WorldScope scope(world);
            _overlayStack.back().Reset();
        }
    }
    _changeRequested = false;
}

void GameSceneManager::InitScenes()
{
    Core& core = Core::Get();
    // Both conditions are needed: text and callback scenes are loaded on the calling thread even
    // when the background mode was requested.
    const bool background =
        _loadMode == LOAD_MODE_BACKGROUND_SCENE && _currentScene.GetSourceKind() == SceneSourceKind::File;
    if (!background)
        _currentScene.Load();
    // An overlay whose world is still to be made (deferred, and no ResetScenes since) waits.
    if (!_overlayStack.empty() && !_overlayStack.back().IsLoaded() && _overlayWorldCreated.back())
        _overlayStack.back().Load();
    if (_loadMode == LOAD_MODE_BACKGROUND_SCENE)
    {
        // The mode is used up here even when the scene turned out not to be a file, so it cannot
        // affect a later load.
        _loadMode = LOAD_MODE_NONE;
        if (background)
        {
            // World 0 is put into its loading state before the job starts. The job then repeats
            // the second call with its own thread hash in place of the final 0.
            core.SetWorldFlags(0, true, false, false);
            core.SetThreadedLoadState(0, true, false, 0);
            // The job works on _currentScene through this pointer, so the member must not be
            // replaced while the job runs. That is why SwitchToPendingScene waits first and the
            // destructor waits for the jobs.
            GameScene* scene = &_currentScene;
            _sceneLoadJob = StartSceneLoaderThread([scene] { scene->LoadOnSceneLoadThread(); });
        }
    }
    _restartRequested = false;
}

void GameSceneManager::SwitchToPendingScene()
{
    // The frame loop never gets here during a background load (the requests are held back);
    // any other caller waits until the job has given world 0 and the current scene back.
    WaitForSceneLoad();
    // Has to come before the assignment below, which overwrites the entity set that tells Unload
    // what to destroy.
    _currentScene.Unload();
    if (!_overlayStack.empty())
        _overlayStack.back().Unload();
    // ChangeScene writes _pendingScene under the same mutex, so the copy cannot catch it half
    // written.
    std::lock_guard<std::mutex> lock(_sceneTable->tableMutex);
    _currentScene = _pendingScene;
}

// ---------------------------------------------------------------------------------------------
// Overlays

bool GameSceneManager::LoadOverlayScene(const std::string& name, bool deferred)
{
    Core& core = Core::Get();
    const std::string path = SceneAssetPaths::GetResourcePath(name);
    GameScene scene(path, name);
    if (!FindScene(path, scene))
    {
        Debug::Diagnostic(SOURCE, "No overlay scene " + Quoted(name) + " is registered (" + Quoted(path) + ").");
        return false;
    }
    if (!SceneFileReadable(scene, name))
        return false;
    // The registered copy may carry the world name read from its file. IsOverlaySceneActive
    // compares with the common-scene list, so the overlay has to carry the requested name instead.
    scene.SetName(name);
    // Provisional: with world 0 current this stores 1, and the index CreateWorld returns replaces
    // it, here or in ResetScenes.
    scene.SetWorldIndex(core.GetCurrentWorldIndex() + 1);
    _loadedOverlayPaths.push_back(path);
    _overlayStack.push_back(scene);
    _overlayRecords.push_back(scene);
    _overlayWorldCreated.push_back(false);
    // A deferred overlay stops here without a world. The next ResetScenes creates and resets it,
    // and InitScenes then loads the scene into it.
    if (deferred)
        return true;

    const std::uint64_t world = core.CreateWorld();
    if (world == Core::NO_WORLD)
    {
        Debug::Diagnostic(SOURCE, "No world is free for the overlay " + Quoted(name) + ".");
        // Undoes the four pushes above; leaving one out would shift the vectors against each other
        // for later overlays.
        _loadedOverlayPaths.pop_back();
        _overlayStack.pop_back();
        _overlayRecords.pop_back();
        _overlayWorldCreated.pop_back();
        return false;
    }
    _overlayStack.back().SetWorldIndex(world);
    _overlayRecords.back().SetWorldIndex(world);
    _overlayWorldCreated.back() = true;
    // Needed for Reset, which prepares the current world; without it the scene below the overlay
    // would be emptied. Load selects the overlay's world by itself.
    WorldScope scope(world);
    _overlayStack.back().Reset();
    _overlayStack.back().Load();
    return true;
}

void GameSceneManager::LoadOverlaySceneByIndex(std::int32_t index, bool deferred)
{
    std::string entry;
    if (CommonSceneEntry(index, entry, true))
        LoadOverlayScene(entry, deferred);
}

void GameSceneManager::TakeDownOverlay(std::size_t i)
{
    // A reference into the vector, valid only until the erase below, so unloading and destroying
    // the world have to come first.
    GameScene& overlay = _overlayStack[i];
    overlay.Unload();
    // Its entities go with the world, at the end of the Core's next update.
    if (_overlayWorldCreated[i])
        Core::Get().DestroyWorld(overlay.GetWorldIndex());
    _overlayStack.erase(_overlayStack.begin() + static_cast<std::ptrdiff_t>(i));
    _overlayRecords.erase(_overlayRecords.begin() + static_cast<std::ptrdiff_t>(i));
    _loadedOverlayPaths.erase(_loadedOverlayPaths.begin() + static_cast<std::ptrdiff_t>(i));
    _overlayWorldCreated.erase(_overlayWorldCreated.begin() + static_cast<std::ptrdiff_t>(i));
}

void GameSceneManager::UnloadOverlayScene(const std::string& name)
{
    if (_overlayStack.empty())
        return;
    const std::string path = SceneAssetPaths::GetResourcePath(name);
    // Searches from the top, so of two overlays with the same path the later one goes. With paths
    // A, B, A, unloading A tests index 2 first and removes that one.
    for (std::size_t i = _loadedOverlayPaths.size(); i-- > 0;)
        if (_loadedOverlayPaths[i] == path)
        {
            TakeDownOverlay(i);
            return;
        }
}

void GameSceneManager::UnloadOverlaySceneByIndex(std::int32_t index)
{
    std::string entry;
    // Asks for no report, so unloading by an index outside the list does nothing and stays silent,
    // unlike loading.
    if (CommonSceneEntry(index, entry, false))
        UnloadOverlayScene(entry);
}

// ---------------------------------------------------------------------------------------------
// Asset-loader progress

void GameSceneManager::ResetLoadProgress(std::uint64_t total)
{
    // Both counters change under one lock, so GetLoadProgress cannot pair the new total with the
    // old loaded count.
    std::lock_guard<std::mutex> lock(_progressMutex);
    _totalAssetCount = total;
    _loadedAssetCount = 0;
}

void GameSceneManager::IncrementLoadedAssetCount(std::uint64_t count)
{
    std::lock_guard<std::mutex> lock(_progressMutex);
    _loadedAssetCount += count;
}

std::uint64_t GameSceneManager::GetTotalAssetCount() const
{
    std::lock_guard<std::mutex> lock(_progressMutex);
    return _totalAssetCount;
}

std::uint64_t GameSceneManager::GetLoadedAssetCount() const
{
    std::lock_guard<std::mutex> lock(_progressMutex);
    return _loadedAssetCount;
}

// Use this rather than the two single getters when a ratio is needed: a reset may fall between two
// separate calls.
void GameSceneManager::GetLoadProgress(std::uint64_t& loaded, std::uint64_t& total) const
{
    std::lock_guard<std::mutex> lock(_progressMutex);
    loaded = _loadedAssetCount;
    total = _totalAssetCount;
}

// ---------------------------------------------------------------------------------------------
// Editor

void GameSceneManager::TakeSnapshot()
{
    // Held while the text is copied out, because the writer is shared. The method does not
    // serialise the world itself; it takes what the writer holds at this moment.
    auto lock = Serializer::LockShared();
    JsonWriter* writer = Serializer::GetWriter();
    _snapshotScene = GameScene(SceneJsonText{writer ? writer->GetString() : ""}, SNAPSHOT_NAME);
    _snapshotTaken = true;
}

bool GameSceneManager::RestoreSnapshot()
{
    // Without a snapshot there is nothing to go back to: emptying the world would only lose it.
    if (!_snapshotTaken)
    {
        Debug::Diagnostic(SOURCE, "No snapshot was taken; the world is left as it is.");
        return false;
    }
    // A running job still fills world 0 and uses _currentScene, both of which are changed below.
    WaitForSceneLoad();
    std::vector<GameScene> removed;
    // Empties the stack from the top and refills it from the bottom. A, B, C is collected as C, B,
    // A, and walking that backwards restores A, B, C. The three other overlay vectors are left
    // alone, as the stack ends with the same length and order.
    while (!_overlayStack.empty())
    {
        GameScene top = _overlayStack.back();
        _overlayStack.pop_back();
        top.Unload();
        removed.push_back(top);
    }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
    {
        it->Load();
        _overlayStack.push_back(*it);
    }
    Core::Get().DestroyAllEntities();
    _snapshotScene.Load();
    // The restored entities now belong to the current scene, so that its next Unload destroys
    // these and not the ids from before the restore.
    _currentScene.SetEntities(_snapshotScene.GetEntities());
    // Each snapshot is restored once; the next play takes a new one.
    _snapshotScene = GameScene(NO_DATA_PATH, NO_SCENE_NAME);
    _snapshotTaken = false;
    return true;
}

bool GameSceneManager::SaveCurrentScene()
{
    if (_currentScene.GetSourceKind() != SceneSourceKind::Callbacks)
        return _currentScene.SaveWorld(_saveThroughTemp);
    // The initial callback scene has no file: the first free "Hardcoded_Scene<n>" gets one.
    for (int n = 0; n < MAX_HARDCODED_CANDIDATES; ++n)
    {
        // The first candidate carries no number. With Hardcoded_Scene and Hardcoded_Scene1
        // registered, n = 2 gives Hardcoded_Scene2.
        const std::string candidate = n == 0 ? HARDCODED_SCENE_NAME : HARDCODED_SCENE_NAME + std::to_string(n);
        GameScene registered(NO_DATA_PATH, NO_SCENE_NAME);
        if (FindScene(ScenePathForFileName(candidate), registered))
            continue;
        return CreateSceneFromWorld(candidate, HARDCODED_WORLD_NAME);
    }
    Debug::Diagnostic(SOURCE, "No free \"Hardcoded_Scene\" name is left; the scene was not saved.");
    return false;
}

std::string GameSceneManager::NewSceneFileName(const std::string& fileName)
{
    // Cuts at the first dot, not the last: "Level.1.scene" becomes "Level.scene". Without a dot
    // find returns npos and the whole name is kept, so "Level1" becomes "Level1.scene".
    return fileName.substr(0, fileName.find('.')) + SCENE_EXTENSION;
}

bool GameSceneManager::CanCreateScene(const std::string& fileName, std::string& why) const
{
    if (!Platform::IsPlainFileName(fileName, why))
    {
        why = "not a plain file name (" + why + ")";
        return false;
    }
    GameScene registered(NO_DATA_PATH, NO_SCENE_NAME);
    // Looks up the path after the extension has been replaced, so "Level1.txt" is refused when
    // Level1.scene is registered.
    if (FindScene(ScenePathForFileName(fileName), registered))
    {
        // Writing it would replace a scene the game knows with the current world.
        why = "the registered scene " + Quoted(NewSceneFileName(fileName)) + " has that file";
        return false;
    }
    return true;
}

bool GameSceneManager::CreateSceneFromWorld(const std::string& fileName, const std::string& worldName)
{
    std::string why;
    if (!CanCreateScene(fileName, why))
    {
        Debug::Diagnostic(SOURCE, "The scene name " + Quoted(fileName) + " is refused: " + why +
                                      "; nothing was saved.");
        return false;
    }
    // Starts uninitialised; a successful SaveWorld makes it loadable before the copy goes into the
    // table.
    GameScene scene(ScenePathForFileName(fileName), worldName);
    if (!scene.SaveWorld(_saveThroughTemp))
        return false;
    // Registered after the write has succeeded, so a failed save adds no entry to the table.
    RegisterScene(scene);
    return true;
}

// ---------------------------------------------------------------------------------------------

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<CommonScenes>("Common Scenes")(
        value("Loading Screen", COMMON_LOADING_SCREEN), value("Splash Screen", COMMON_SPLASH_SCREEN),
        value("Main Menu", COMMON_MAIN_MENU), value("Custscene 1", COMMON_CUTSCENE_1),
        value("Level 1 Village", COMMON_LEVEL_1_VILLAGE), value("Custscene 2", COMMON_CUTSCENE_2),
        value("Level 2 Cave Column", COMMON_LEVEL_2_CAVE_COLUMN), value("Custscene 3", COMMON_CUTSCENE_3),
        value("Level 3 UG", COMMON_LEVEL_3_UG), value("Level 4 Ending", COMMON_LEVEL_4_ENDING),
        value("Custscene 4", COMMON_CUTSCENE_4), value("End Credits", COMMON_END_CREDITS),
        value("Pause Screen", COMMON_PAUSE_SCREEN), value("Loading Screen2", COMMON_LOADING_SCREEN_2),
        value("Win Screen", COMMON_WIN_SCREEN));
}
