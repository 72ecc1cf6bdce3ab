/*
 * Fills a world with a scene's entities, takes them out again, and writes a world back to a scene
 * file. Load and LoadOnSceneLoadThread share LoadInto, which compares the living entities before
 * and after the load and keeps the difference in _entities, the set Unload later destroys. Load
 * and Unload switch to the scene's own world, while Reset and SaveWorld act on whatever world is
 * current, so their caller has to select it first. Load and Reset refuse a scene whose
 * _isInitalised is false.
 */
#include "Managers/GameSceneManager/GameScene.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Assert.h"
#include "Debug/Diagnostics.h"
#include "EditorHub/EditorEvents.h"
#include "Platform/FileSystem.h"
#include "Serialization/Serializer.h"
#include "Serialization/SerializerDetail.h"

#include <exception>
#include <optional>

namespace
{
    const char* const SOURCE = "GameScene";
    const char* const TEMP_SUFFIX = "_temp";

    std::string Quoted(const std::string& text)
    {
        return "\"" + text + "\"";
    }

    std::string CutWorldName(const std::string& name)
    {
        // A name of exactly ECS_NAMELENGTH - 1 characters still passes unchanged; one character
        // more is cut to that length and reported.
        if (name.size() < ECS_NAMELENGTH)
            return name;
        const std::string cut = name.substr(0, ECS_NAMELENGTH - 1);
        Debug::Diagnostic(SOURCE, "The world name " + Quoted(name) + " is longer than " +
                                      std::to_string(ECS_NAMELENGTH - 1) + " characters; the world is named " +
                                      Quoted(cut) + ".");
        return cut;
    }
}

GameScene::GameScene(const SceneJsonText& text, const std::string& name)
    : _isInitalised(true), _sourceKind(SceneSourceKind::Text), _name(name), _jsonText(text.text)
{
}

GameScene::GameScene(const std::string& path)
    : _isInitalised(true), _sourceKind(SceneSourceKind::File), _name(PLACEHOLDER_NAME), _filePath(path)
{
    // Only the header's name is wanted here. A file that does not load is reported once, when the
    // scene is asked for, not here as well.
    std::string text;
    rapidjson::Document document;
    std::string error;
    if (Platform::ReadWholeFile(path, Serializer::MAX_JSON_FILE_BYTES, text) == Platform::FileRead::Read &&
        Serializer::Detail::ParseStrict(document, text.data(), text.size(), error))
    {
        std::size_t count = 0;
        Serializer::ReadWorldHeader(document, _name, count);
    }
}

// _isInitalised starts false because the file may not exist yet, so Load and Reset are refused
// until SaveWorld has written it.
GameScene::GameScene(const std::string& path, const std::string& name)
    : _isInitalised(false), _sourceKind(SceneSourceKind::File), _name(name), _filePath(path)
{
}

// Either callback may be empty; Load and Reset test them before calling.
GameScene::GameScene(Callback resetCallback, Callback loadCallback, const std::string& name)
    : _isInitalised(true),
      _sourceKind(SceneSourceKind::Callbacks),
      _name(name),
      _resetCallback(std::move(resetCallback)),
      _loadCallback(std::move(loadCallback))
{
}

std::string GameScene::TemporaryPath(const std::string& path)
{
    const std::size_t nameStart = path.find_last_of("\\/");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder, not to an extension. For
    // "maps.v2/Level1" the dot is at 4 and the separator at 7, so the suffix is appended:
    // "maps.v2/Level1_temp".
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return path + TEMP_SUFFIX;
    return path.substr(0, dot) + TEMP_SUFFIX + path.substr(dot);
}

void GameScene::Load()
{
    LoadInto(false);
}

void GameScene::LoadOnSceneLoadThread()
{
    Core& core = Core::Get();
    // Before any other Core call of this thread, so that every one of them reaches world 0.
    core.SetThreadedLoadState(0, true, false, Core::GetCurrentThreadHash());
    // The exception is caught here so that the two closing Core calls still run; without them
    // world 0 would stay in its loading state after a failed load.
    try
    {
        LoadInto(true);
    }
    catch (const std::exception& exception)
    {
        Debug::Diagnostic(SOURCE, "Loading " + Quoted(_filePath) + " in the background failed: " + exception.what());
    }
    // Consumed here, so that no later load sees it and re-enables world 0 again.
    core.ConsumeThreadedLoadFinished();
    core.SetThreadedLoadState(0, false, true, 0);
}

void GameScene::LoadInto(bool onSceneLoadThread)
{
    if (!ENGINE_ASSERT(_isInitalised && "Game Scene Data struct not initalised properly!"))
        return;

    Core& core = Core::Get();
    // The job thread reaches world 0 through the Core's routing; it changes no current world.
    const std::uint64_t target = onSceneLoadThread ? 0 : _worldIndex;
    // Held in an optional because the job thread must not open a scope at all, while for Load the
    // scope has to last until the function returns.
    std::optional<WorldScope> scope;
    if (!onSceneLoadThread)
        scope.emplace(target);
    World* world = core.GetWorld(target);
    if (world == nullptr)
    {
        Debug::Diagnostic(SOURCE, "The scene " + Quoted(_name) + " has no world " + std::to_string(target) +
                                      " to load into.");
        return;
    }

    // Snapshot for the comparison at the end. With {1, 2} alive before and {1, 2, 3, 4} after, the
    // scene owns {3, 4}, and Unload leaves 1 and 2 alone.
    const std::set<Entity> before = world->GetLivingEntities();
    if (before.empty())
    {
        // Restarts the id allocation, so the scene's entities are numbered from 1.
        if (onSceneLoadThread)
            world->DestroyAllEntities();
        else
            core.DestroyAllEntities();
    }

    switch (_sourceKind)
    {
    case SceneSourceKind::Callbacks:
        if (_loadCallback)
            _loadCallback();
        break;
    case SceneSourceKind::File:
        // The hierarchy rebuild is requested explicitly only on the branch for worlds other than
        // 0.
        if (target == 0)
            core.LoadScene(_filePath);
        else
        {
            core.LoadSceneIntoWorld(_filePath, target);
            core.Publish(new Editor_UI::OnHeirachyRecreate());
        }
        break;
    case SceneSourceKind::Text:
        core.LoadSceneFromString(_jsonText);
        break;
    }

    // Taken from the world itself, not through the Core's routing, which the Core may already
    // have left at the end of its load.
    const std::set<Entity> after = world->GetLivingEntities();
    // Cleared first, so a repeated load does not keep ids from the previous one.
    _entities.clear();
    for (const Entity entity : after)
        if (before.find(entity) == before.end())
            _entities.insert(entity);
    _isLoaded = true;
}

void GameScene::Reset()
{
    // Resetting changes the current world without a scope of its own;
    // GameSceneManager::ResetScenes opens one around the call.
    if (!ENGINE_ASSERT(_isInitalised && "Game Scene Data struct not initalised properly!"))
        return;
    switch (_sourceKind)
    {
    case SceneSourceKind::Callbacks:
        if (_resetCallback)
            _resetCallback();
        break;
    case SceneSourceKind::File:
        Core::Get().DestroyAllEntities();
        break;
    case SceneSourceKind::Text:
        break;
    }
    _isReset = true;
}

void GameScene::Unload()
{
    Core& core = Core::Get();
    WorldScope scope(_worldIndex);
    for (const Entity entity : _entities)
        core.DestroyEntity(entity, true);
    _isReset = false;
    _isLoaded = false;
}

bool GameScene::SaveWorld(bool throughTemp)
{
    Core& core = Core::Get();
    const std::string temporary = TemporaryPath(_filePath);
    core.SetWorldName(CutWorldName(_name), WORLD_NAME_NO_NUMBER);

    if (throughTemp)
    {
        // Counted before the world is emptied, as the reference for the reload. If 12 entities
        // were alive and the temporary save brings back 11, the method stops before the scene's
        // real file is overwritten.
        const std::size_t entityCount = core.GetLivingEntities().size();
        // The world is only rebuilt from a save that is known to be complete (a failed write is
        // reported by the writer, naming the file).
        if (!core.SaveScene(temporary))
        {
            std::string ignored;
            Platform::RemoveFile(temporary, ignored);
            Debug::Diagnostic(SOURCE, "The world and " + Quoted(_filePath) + " were left as they were.");
            return false;
        }
        // Emptying comes before the reload, otherwise the old entities would be counted together
        // with the loaded ones and the comparison would fail.
        core.DestroyAllEntities();
        core.LoadScene(temporary);
        if (core.GetLivingEntities().size() != entityCount)
        {
            Debug::Diagnostic(SOURCE, "Reloading " + Quoted(temporary) + " gave " +
                                          std::to_string(core.GetLivingEntities().size()) + " entities instead of " +
                                          std::to_string(entityCount) + "; " + Quoted(_filePath) +
                                          " was left as it was and the temporary file kept.");
            return false;
        }
    }

    // A failed write returns before the removal below, so a temporary save made above stays on
    // disk.
    if (!core.SaveScene(_filePath))
        return false;

    std::string error;
    // A failed removal is reported but does not turn the result into false, since the scene file
    // itself has been written by now.
    if (!Platform::RemoveFile(temporary, error))
        Debug::Diagnostic(SOURCE, "remove: " + Quoted(temporary) + ": " + error);

    // From here on the file exists, so a scene built from a path and a name may be loaded and
    // reset.
    _isInitalised = true;
    for (const Entity entity : core.GetLivingEntities())
        _entities.insert(entity);
    return true;
}
