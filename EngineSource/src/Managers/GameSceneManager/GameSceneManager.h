#pragma once
// The single owner of the game's scenes: every known scene in a table keyed by its file path,
// the scene that runs, the one asked for next, the editor's snapshot, and a stack of overlay
// scenes, each in its own world above the current one. Scripts, menus, the window and the
// editor only post requests (change, restart, quit, pause, load mode); the main loop acts on
// them between frames through ResetScenes, InitScenes and SwitchToPendingScene.
//
// While a background scene load runs (load mode 2), change, restart and quit requests are
// held back: they are reported only once the job has finished, so the switch that follows
// never touches world 0 or the current scene while the job owns them.

#include "Managers/GameSceneManager/GameScene.h"
#include "Managers/GameSceneManager/SceneJobs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The well-known scenes; the values index the common-scene list.
enum CommonScenes : std::int32_t
{
    COMMON_LOADING_SCREEN = 0,
    COMMON_SPLASH_SCREEN = 1,
    COMMON_MAIN_MENU = 2,
    COMMON_CUTSCENE_1 = 3,
    COMMON_LEVEL_1_VILLAGE = 4,
    COMMON_CUTSCENE_2 = 5,
    COMMON_LEVEL_2_CAVE_COLUMN = 6,
    COMMON_CUTSCENE_3 = 7,
    COMMON_LEVEL_3_UG = 8,
    COMMON_LEVEL_4_ENDING = 9,
    COMMON_CUTSCENE_4 = 10,
    COMMON_END_CREDITS = 11,
    COMMON_PAUSE_SCREEN = 12,
    COMMON_LOADING_SCREEN_2 = 13,
    COMMON_WIN_SCREEN = 14,
};
constexpr std::int32_t COMMON_SCENE_COUNT = 15;
// GetCurrentSceneIndex of a scene that is not in the list.
constexpr std::int32_t NOT_A_COMMON_SCENE = 15;

// Load modes of GetLoadMode / SetLoadMode.
constexpr std::uint64_t LOAD_MODE_NONE = 0;
constexpr std::uint64_t LOAD_MODE_ASSET_LOADER = 1;
constexpr std::uint64_t LOAD_MODE_BACKGROUND_SCENE = 2;

class GameSceneManager
{
public:
    // The initial scene becomes the current scene and is registered under its name; the
    // common-scene list is read from the scene list file.
    explicit GameSceneManager(GameScene initialScene);
    // Waits for any background job still running, then frees the scenes.
    ~GameSceneManager();
    GameSceneManager(const GameSceneManager&) = delete;
    GameSceneManager& operator=(const GameSceneManager&) = delete;

    static GameSceneManager* Get();
    static void SetInstance(GameSceneManager* manager);

    // Adds a copy under its path unless that path is registered (the first one stays).
    void RegisterScene(const GameScene& scene);
    // Registers the ".scene" file at the full path, named after its "Game World".
    void RegisterSceneFile(const std::string& path);
    // The table's keys, in no particular order.
    std::vector<std::string> GetSceneList() const;

    // Requests: take effect between frames.
    // name: a scene file name ("Splash_Screen.scene"). An unregistered name, or a scene file
    // that cannot be read, is reported and changes nothing (false). Takes every overlay down.
    bool ChangeScene(const std::string& name);
    void ChangeSceneByIndex(std::int32_t index);
    void RequestRestart();
    void RequestQuit();
    // force sets the pause request; otherwise it is inverted. The second flag has no effect.
    void TogglePause(bool force, bool unused = false);
    void SetLoadMode(std::uint64_t mode);
    std::uint64_t GetLoadMode() const;

    bool IsChangeRequested();
    bool IsRestartRequested();
    bool IsQuitRequested();
    bool IsPaused() const;
    // True while a background scene load (load mode 2) has not finished.
    bool IsSceneLoadRunning();

    // The current scene's path; unless raw, relative to the asset root.
    std::string GetCurrentScenePath(bool raw) const;
    // Index in the common-scene list of the current scene's file name; 15 when not listed.
    std::int32_t GetCurrentSceneIndex() const;
    // Whether the top overlay is the common scene index.
    bool IsOverlaySceneActive(std::int32_t index) const;
    std::vector<std::string> GetCommonSceneList() const;
    // Replaces the list and writes the scene list file; false when the file was not written.
    bool SetCommonSceneList(const std::vector<std::string>& list);

    // The main loop's three steps.
    void ResetScenes();
    void InitScenes();
    void SwitchToPendingScene();

    // Overlays: name is a scene file name; a deferred overlay gets its world in the next
    // ResetScenes and its entities in the next InitScenes. False (reported) when nothing was
    // pushed: an unregistered or unreadable scene, or no world free for it.
    bool LoadOverlayScene(const std::string& name, bool deferred);
    void LoadOverlaySceneByIndex(std::int32_t index, bool deferred);
    void UnloadOverlayScene(const std::string& name);
    void UnloadOverlaySceneByIndex(std::int32_t index);

    // Asset-loader progress.
    void ResetLoadProgress(std::uint64_t total);
    // count entries more are loaded (the loader's workers count a run of them at once).
    void IncrementLoadedAssetCount(std::uint64_t count = 1);
    std::uint64_t GetTotalAssetCount() const;
    std::uint64_t GetLoadedAssetCount() const;
    // Both counters read under one hold of the progress lock, so they belong together.
    void GetLoadProgress(std::uint64_t& loaded, std::uint64_t& total) const;
    bool AreAssetsLoaded() const { return _assetsLoaded.load(); }
    void SetAssetsLoaded(bool loaded) { _assetsLoaded = loaded; }

    // Editor: play snapshot, save, new scene.
    void TakeSnapshot();
    // Whether a snapshot was taken and not yet restored.
    bool HasSnapshot() const { return _snapshotTaken; }
    // Brings the current world and the overlays back to the snapshot, which is then used up.
    // Without a snapshot nothing is touched (false).
    bool RestoreSnapshot();
    // False when nothing was written.
    bool SaveCurrentScene();
    // The file name a new scene gets: fileName cut at its first ".", with ".scene" added.
    static std::string NewSceneFileName(const std::string& fileName);
    // Whether CreateSceneFromWorld would take fileName: a plain file name
    // (Platform::IsPlainFileName) whose scene file is not a registered scene's. On refusal why
    // says what is wrong.
    bool CanCreateScene(const std::string& fileName, std::string& why) const;
    // Saves the current world as root + "Scene\" + NewSceneFileName(fileName) and registers it.
    // A name CanCreateScene refuses is reported and nothing is written; false then and when the
    // write fails.
    bool CreateSceneFromWorld(const std::string& fileName, const std::string& worldName);
    void SetSaveThroughTemp(bool throughTemp) { _saveThroughTemp = throughTemp; }
    bool GetSaveThroughTemp() const { return _saveThroughTemp; }

    // Read access for the editor and tests.
    const GameScene& GetCurrentScene() const { return _currentScene; }
    const std::vector<GameScene>& GetOverlayStack() const { return _overlayStack; }

private:
    struct SceneTable
    {
        std::unordered_map<std::string, GameScene> scenes;
        mutable std::mutex tableMutex;
    };

    // Copy of the registered record at path; false when the path is not registered.
    bool FindScene(const std::string& path, GameScene& out) const;
    // True when a file scene's file opens and parses; otherwise reported under the request's name.
    bool SceneFileReadable(const GameScene& scene, const std::string& request) const;
    // The common-scene entry; false (reported when report is set) for an index outside the list
    // or an empty entry.
    bool CommonSceneEntry(std::int32_t index, std::string& entry, bool report) const;
    // Removes the overlay at position i of the three lists and destroys its world; the overlays
    // above it move down with their worlds.
    void TakeDownOverlay(std::size_t i);
    // Joins a finished scene-load job; true while it still runs.
    bool SceneLoadBusy();
    void WaitForSceneLoad();

    std::atomic<bool> _assetsLoaded{false};
    std::uint64_t _totalAssetCount = 0;
    std::uint64_t _loadedAssetCount = 0;
    bool _saveThroughTemp = false;
    std::mutex _managerMutex;
    mutable std::mutex _progressMutex;
    GameScene _currentScene;
    GameScene _pendingScene;
    GameScene _snapshotScene;
    bool _snapshotTaken = false;
    std::unique_ptr<SceneTable> _sceneTable;
    std::vector<std::string> _loadedOverlayPaths;
    std::vector<GameScene> _overlayRecords;
    std::vector<GameScene> _overlayStack;
    // Parallel to the stack: whether the overlay's world has been created yet (a deferred
    // overlay gets it in ResetScenes).
    std::vector<bool> _overlayWorldCreated;
    std::vector<std::string> _commonScenes;
    std::atomic<bool> _quitRequested{false};
    std::atomic<bool> _restartRequested{false};
    std::atomic<bool> _paused{false};
    std::atomic<bool> _changeRequested{false};
    std::atomic<std::uint64_t> _loadMode{LOAD_MODE_NONE};
    // The running scene-load job of load mode 2; 0 when none.
    BackgroundJobId _sceneLoadJob = 0;
};
