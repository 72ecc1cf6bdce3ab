/*
 * Loads the game's assets with a group of worker threads and finishes on the calling thread what
 * has to wait for them. Workers are created while the caller is still scanning and wait at a gate;
 * once open, they claim runs of entries from one shared counter. Most file kinds go straight to
 * their managers, while prefabs, tilemaps, fonts, audio settings, dialogues and scenes are
 * collected in shared lists. After all workers are joined, those lists are processed, the main
 * menu is requested and the loading flag is cleared. Separate functions load the few assets needed
 * before that.
 */
#include "Managers/ResourceManager/AssetLoader.h"

#include "Debug/Diagnostics.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/ResourceManager/AnimationResourceManagers.h"
#include "Managers/ResourceManager/AudioResourceManager.h"
#include "Managers/ResourceManager/DialogueResourceManager.h"
#include "Managers/ResourceManager/LayerDataResourceManager.h"
#include "Managers/ResourceManager/PrefabResourceManager.h"
#include "Managers/ResourceManager/SpriteMetaDataResourceManager.h"
#include "Managers/ResourceManager/Texture2DResourceManager.h"
#include "Managers/ResourceManager/TimelineResourceManager.h"
#include "Platform/FileSystem.h"
#include "Platform/Threads.h"
#include "Platform/WGL.h"
#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"
#include "Renderer/GLContextScope.h"
#include "Scripting/CSharpScriptResourceManager.h"
#include "WinFramework/GLContextGlobals.h"

#include <algorithm>
#include <exception>
#include <shared_mutex>
#include <thread>

namespace
{
    const char* const SOURCE = "AssetLoader";
    constexpr std::uint64_t RESERVED_HARDWARE_THREADS = 4;
    constexpr float ESSENTIAL_FONT_SIZE = 40.0f;

    // A manager that does not exist is skipped silently, so a partial set of managers can still
    // run the load.
    template <typename Manager>
    void LoadInto(Manager* manager, const std::string& name, const std::string& path)
    {
        if (manager != nullptr)
            manager->Load(name.c_str(), path.c_str());
    }

    // Either loads the entry now or notes it for the loader thread to handle after the join.
    // Extensions are compared exactly, case included, so ".dds" would not match ".DDS". Sprites,
    // clips and timelines normally bypass this function because LoadAssetEntries batches them.
    void LoadEntry(const FileInfo& entry, AssetLoadResults& results, bool loadTextures)
    {
        const std::string& extension = entry.extension;
        const std::string& name = entry.fileName;
        const std::string& path = entry.path;
        if (extension == ".DDS")
        {
            // When false, textures come from LoadThreadShare at the end of each worker instead.
            if (loadTextures)
                LoadInto(Texture2DResourceManager::Get(), name, path);
        }
        else if (extension == ".sprite")
            LoadInto(SpriteMetaDataResourceManager::Get(), name, path);
        else if (extension == ".anim")
            LoadInto(AnimationMetaDataResourceManager::Get(), name, path);
        else if (extension == ".timeline")
            LoadInto(TimelineResourceManager::Get(), name, path);
        else if (extension == ".cs" || extension == ".dll")
            LoadInto(CSharpScriptResourceManager::Get(), name, path);
        else if (extension == ".wav" || extension == ".mp3")
        {
            // Only records the sound file; the ".audio" settings that name sounds are loaded after
            // the join.
            if (AudioResourceManager* audio = AudioResourceManager::Get())
                audio->AddSoundFile(name, path);
        }
        else if (extension == ".animgraph")
            LoadInto(AnimGraphResourceManager::Get(), name, path);
        else if (extension == ".animstate")
            LoadInto(AnimStateResourceManager::Get(), name, path);
        else if (extension == ".layers")
            LoadInto(LayerDataResourceManager::Get(), name, path);
        else if (extension == ".prefab")
            results.prefabs.Append(name, name);
        else if (extension == ".tilemap")
            results.tilemaps.Append(name, name);
        else if (extension == ".ttf")
            results.fonts.Append(name, path);
        else if (extension == ".audio")
            results.audio.Append(name, path);
        else if (extension == ".dialog")
            results.dialogues.Append(name, path);
        else if (extension == ".scene")
            results.scenes.Append(name, path);
        // ".png", ".jpg" are indexed for later use; everything else only counts.
    }

    // Runs one entry's or step's work; anything it throws is reported and ends only that work.
    // A batch names its first file and how many files follow it.
    template <typename Body>
    void Guarded(const std::string& what, Body&& body, std::size_t following = 0)
    {
        // Built only when something fails. With "a.sprite" and 2 following files it reads
        // "a.sprite" and the 2 files after it were skipped; with none following, "a.sprite" was
        // skipped.
        const auto skipped = [&] {
            return "\"" + what + "\"" +
                   (following == 0 ? std::string(" was")
                                   : " and the " + std::to_string(following) + " files after it were") +
                   " skipped";
        };
        // Nothing may escape: on a worker an exception would otherwise abandon the remaining
        // entries of its run.
        try
        {
            body();
        }
        catch (const std::exception& exception)
        {
            Debug::Diagnostic(SOURCE, skipped() + ": " + exception.what());
        }
        catch (...)
        {
            Debug::Diagnostic(SOURCE, skipped() + ".");
        }
    }

    // A sandbox may refuse a private table; the worker then shares the process's, said once.
    void TakePrivateDescriptorTable()
    {
        static std::atomic<bool> refusalShown{false};
        std::string error;
        // The exchange runs only after a refusal and returns the old value, so just the first
        // refused worker prints the line.
        if (!Platform::UsePrivateDescriptorTable(error) && !refusalShown.exchange(true))
            Debug::WriteLine("Asset workers share the descriptor table: " + error);
    }

    void ReleaseContextOnThisThread()
    {
        if (Platform::wglGetCurrentContext() != nullptr)
            Platform::wglMakeCurrent(nullptr, nullptr);
    }
}

void AssetLoadResults::List::Append(const std::string& first, const std::string& second)
{
    // Workers append at the same time, so the order in a list is the order of arrival, not that of
    // the scan.
    std::lock_guard<std::mutex> lock(mutex);
    pairs.emplace_back(first, second);
}

bool AssetWorkersMayOwnDescriptors(const std::vector<FileInfo>& entries)
{
    const Texture2DResourceManager* textures = Texture2DResourceManager::Get();
    if (textures != nullptr && !textures->LoadsScannedTextures())
        return false; // the light-weight mode's texture shares are uploaded by the workers
    // A single ".DDS" entry turns private tables off for all workers. Without entries the answer
    // is true, unless the texture check above has already returned.
    return std::none_of(entries.begin(), entries.end(), [](const FileInfo& entry) { return entry.extension == ".DDS"; });
}

std::uint64_t ComputeAssetWorkerCount(std::uint64_t hardwareThreads)
{
    // Leaves some hardware threads to the rest of the program where there are enough. 16 gives 12
    // and 3 stays 3; 4 gives 0, which the next line raises to 1. An unknown count of 0 also ends
    // as 1.
    const std::uint64_t workers =
        hardwareThreads >= RESERVED_HARDWARE_THREADS ? hardwareThreads - RESERVED_HARDWARE_THREADS : hardwareThreads;
    return std::max<std::uint64_t>(workers, 1);
}

std::size_t AssetRunCount(std::size_t entryCount)
{
    // Rounds up so a partial last run counts. If a run held 10 entries, 21 entries would make 3
    // runs; no entries make 0.
    return (entryCount + ASSET_ENTRY_RUN - 1) / ASSET_ENTRY_RUN;
}

std::size_t AssetClaimCount(std::size_t entryCount)
{
    // Rounds the runs up to a multiple of the stretches, so that every stretch has the same number
    // of claims. With 4 stretches, 10 runs give 12 claims; the 2 extra ones lead to no run.
    return (AssetRunCount(entryCount) + ASSET_CLAIM_STRETCHES - 1) / ASSET_CLAIM_STRETCHES * ASSET_CLAIM_STRETCHES;
}

// Spreads successive claims over the list instead of handing out neighbours. Each run is reached
// by exactly one claim, and a result equal to the run count means there is nothing to load.
std::size_t AssetRunOfClaim(std::size_t claim, std::size_t entryCount)
{
    const std::size_t runs = AssetRunCount(entryCount);
    const std::size_t claims = AssetClaimCount(entryCount);
    if (claim >= claims)
        return runs;
    const std::size_t perStretch = claims / ASSET_CLAIM_STRETCHES;
    // With 4 stretches and 10 runs there are 12 claims, 3 per stretch. Claims 0 to 3 give runs 0,
    // 3, 6 and 9; claims 4 to 6 give 1, 4 and 7. Claim 7 gives 10, which is past the last run, and
    // claim 11 gives 11, which is cut to 10.
    const std::size_t run = (claim % ASSET_CLAIM_STRETCHES) * perStretch + claim / ASSET_CLAIM_STRETCHES;
    return std::min(run, runs);
}

// The body of one worker, also called by the loader thread for a worker that could not start. It
// must not be called by the thread that holds the gate, which would wait for itself.
void LoadAssetEntries(AssetLoadTask& task)
{
    // No worker starts before the entries are scanned.
    task.startGate.lock_shared();
    // Released at once, since the lock serves only as a gate. Passing it also makes the entries
    // and the privateDescriptors flag, written before the gate opened, visible here.
    task.startGate.unlock_shared();
    if (task.privateDescriptors)
        TakePrivateDescriptorTable();

    Texture2DResourceManager* textures = Texture2DResourceManager::Get();
    const bool loadTextures = textures == nullptr || textures->LoadsScannedTextures();
    GameSceneManager* scenes = GameSceneManager::Get();
    SpriteMetaDataResourceManager* sprites = SpriteMetaDataResourceManager::Get();
    AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
    TimelineResourceManager* timelines = TimelineResourceManager::Get();
    // The files of a run that are stored in one batch per manager.
    std::vector<const FileInfo*> sheetFiles, clipFiles, timelineFiles;
    // A run cannot put more entries than this into one list, so the lists never reallocate and are
    // reused for every run.
    sheetFiles.reserve(ASSET_ENTRY_RUN);
    clipFiles.reserve(ASSET_ENTRY_RUN);
    timelineFiles.reserve(ASSET_ENTRY_RUN);
    // Clears the list even when the manager is missing or the batch failed, so no file is carried
    // over into the next run.
    const auto loadBatch = [](auto* manager, std::vector<const FileInfo*>& files) {
        if (manager != nullptr && !files.empty())
            Guarded(files.front()->path, [&] { manager->LoadFiles(files); }, files.size() - 1);
        files.clear();
    };

    const std::size_t count = task.entries.size();
    const std::size_t runs = AssetRunCount(count);
    const std::size_t claims = AssetClaimCount(count);
    while (true)
    {
        // Relaxed order is enough, because the counter only has to give each claim to one thread.
        // It goes past the end by one for each thread that finds no work left.
        const std::size_t claim = task.nextClaim.fetch_add(1, std::memory_order_relaxed);
        if (claim >= claims)
            break;
        const std::size_t run = AssetRunOfClaim(claim, count);
        if (run >= runs)
            continue; // the last stretch is shorter
        const std::size_t first = run * ASSET_ENTRY_RUN;
        const std::size_t end = std::min(first + ASSET_ENTRY_RUN, count);
        for (std::size_t i = first; i < end; ++i)
        {
            const FileInfo& entry = task.entries[i];
            // Pointers into the entry list are kept until the batch is loaded; the list does not
            // change while workers run.
            if (entry.extension == ".sprite")
                sheetFiles.push_back(&entry);
            else if (entry.extension == ".anim")
                clipFiles.push_back(&entry);
            else if (entry.extension == ".timeline")
                timelineFiles.push_back(&entry);
            else
                Guarded(entry.path, [&] { LoadEntry(entry, task.results, loadTextures); });
        }
        loadBatch(sprites, sheetFiles);
        loadBatch(clips, clipFiles);
        loadBatch(timelines, timelineFiles);
        // Counts the whole run, including entries that failed or have no loader, so progress moves
        // on regardless.
        if (scenes != nullptr)
            scenes->IncrementLoadedAssetCount(end - first);
    }
    // The share belongs to the worker index and cannot be claimed by others. That is why a worker
    // that failed to start still has to be run by the loader thread.
    if (textures != nullptr && !loadTextures)
        textures->LoadThreadShare(task.workerIndex);
}

void LoadAssetsThreaded()
{
    LoadAssetsWithWorkers(ComputeAssetWorkerCount(std::thread::hardware_concurrency()));
}

// Runs the whole load and returns when it is finished, so it belongs on a background thread. The
// order matters: scan, set up the texture manager and tasks, open the gate, join, then process the
// collected lists.
void LoadAssetsWithWorkers(std::uint64_t workers)
{
    ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
    GameSceneManager* scenes = GameSceneManager::Get();
    Texture2DResourceManager* textures = Texture2DResourceManager::Get();
    // Zero workers would load nothing and would divide by zero in the entries-per-thread line
    // below.
    workers = std::max<std::uint64_t>(workers, 1);

    // The tasks refer to these locals, so all workers must be joined before this function returns.
    AssetLoadResults results;
    std::vector<FileInfo> entries;
    std::atomic<std::size_t> nextClaim{0};
    std::shared_mutex startGate;
    std::vector<AssetLoadTask> tasks;
    // The list is complete before the group starts and is not resized afterwards, because workers
    // hold references to its elements.
    tasks.reserve(workers);
    for (std::uint64_t i = 0; i < workers; ++i)
        tasks.push_back(AssetLoadTask{results, entries, i, nextClaim, startGate});

    // The workers are made on a helper thread while this one scans; they wait at the gate until the
    // entries are there, and workers made after that start at once.
    startGate.lock();
    Platform::ThreadGroup group;
    group.Start(tasks.size(), [&tasks](std::size_t i) { LoadAssetEntries(tasks[i]); });

    // A scan that throws is reported and leaves the list empty. The load still goes on, since the
    // waiting workers need the gate opened.
    if (index != nullptr)
        Guarded("asset scan", [&] { entries = index->ScanAssetTree(); });
    const std::size_t n = entries.size();
    const std::uint64_t reduced = textures ? textures->GetReducedTextureCount() : 0;
    // The comparison guards the unsigned subtraction: 100 entries with 30 reduced textures give
    // 70, and 20 with 30 give 0 rather than a huge number.
    if (scenes != nullptr)
        scenes->ResetLoadProgress(n > reduced ? n - reduced : 0);
    Debug::WriteLine("Number of Asset Entry: " + std::to_string(n));

    // Has to be known before the gate opens, since workers may ask for their thread share after
    // it.
    if (textures != nullptr)
        textures->SetThreadCount(workers);
    Debug::WriteLine("Entry Per Thread: " + std::to_string(n / workers));
    Debug::WriteLine("Number Of Threads in use: " + std::to_string(workers));

    const bool privateDescriptors = AssetWorkersMayOwnDescriptors(entries);
    for (AssetLoadTask& task : tasks)
        task.privateDescriptors = privateDescriptors;

    // The flag and the release both precede the gate. A context can be current on one thread at a
    // time, so a worker could not take it while this thread still had it.
    AssetLoadingActive = true;
    ReleaseContextOnThisThread();
    startGate.unlock();

    std::size_t joined = 0;
    std::vector<std::size_t> notStarted;
    for (std::size_t i = 0; i < tasks.size(); ++i)
    {
        // A failed join means the thread never ran, so its task is untouched and can be run below.
        // The printed number counts successful joins, not worker indices.
        std::string error;
        if (group.Join(i, error))
            Debug::WriteLine("JOINED" + std::to_string(joined++));
        else
        {
            Debug::Diagnostic(SOURCE, "Worker " + std::to_string(i) + " could not be started (" + error +
                                          "); its share is loaded by the loader thread.");
            notStarted.push_back(i);
        }
    }
    // The workers that ran have normally used up the claims, leaving only texture shares. If none
    // started, the first pass here loads all entries.
    for (std::size_t i : notStarted)
    {
        // This thread goes on after the load, and what it opens later must be the process's.
        tasks[i].privateDescriptors = false;
        LoadAssetEntries(tasks[i]);
    }

    // From here on the lists are read without their locks, because no worker is left to append to
    // them.
    for (const auto& [name, path] : results.fonts.pairs)
    {
        GLContextScope scope(SOURCE);
        if (FontManager* fonts = FontManager::Get())
            fonts->RegisterFontFile(name, path);
    }
    // Pairs are captured whole: structured bindings cannot be captured in C++17.
    for (const auto& prefab : results.prefabs.pairs)
        Guarded(prefab.second, [&] { LoadInto(PrefabResourceManager::Get(), prefab.first, prefab.second); });
    for (const auto& tilemap : results.tilemaps.pairs)
        Guarded(tilemap.second, [&] { LoadInto(TilemapResourceManager::Get(), tilemap.first, tilemap.second); });
    // After the join: every sound file is recorded before a setting names it.
    for (const auto& setting : results.audio.pairs)
        Guarded(setting.second, [&] { LoadInto(AudioResourceManager::Get(), setting.first, setting.second); });
    for (const auto& dialogue : results.dialogues.pairs)
        Guarded(dialogue.second, [&] { LoadInto(DialogueResourceManager::Get(), dialogue.first, dialogue.second); });
    if (scenes != nullptr)
        for (const auto& [name, path] : results.scenes.pairs)
            scenes->RegisterSceneFile(path);
    // Done after the join, when the workers have stored all the timelines they loaded.
    if (TimelineResourceManager* timelines = TimelineResourceManager::Get())
        timelines->RebuildFreeNumbers();
    if (scenes != nullptr)
    {
        // The main loop makes the main menu current after its frame, on the main thread.
        scenes->ChangeSceneByIndex(COMMON_MAIN_MENU);
        scenes->SetAssetsLoaded(true);
    }
    // Cleared last, so the rules for sharing the context hold through every step above.
    AssetLoadingActive = false;
}

// Loads a fixed handful of assets on the calling thread, under the same file names the scan uses.
// The full load meets them again; for clips the record stored here is the one that stays. Nothing
// is guarded here, so an exception from a manager reaches the caller.
void PreloadStartupAssets()
{
    const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
    if (index == nullptr)
        return;
    // Joined to the folder names by plain concatenation, so the root has to end with a separator.
    const std::string root = index->GetRootPath();
    Texture2DResourceManager* textures = Texture2DResourceManager::Get();
    SpriteMetaDataResourceManager* sprites = SpriteMetaDataResourceManager::Get();
    AnimationMetaDataResourceManager* clips = AnimationMetaDataResourceManager::Get();
    LoadInto(textures, "UI_PauseMenu_ZuzSketch_1.DDS", root + "Sprites\\UI\\Paused\\UI_PauseMenu_ZuzSketch_1.DDS");
    LoadInto(textures, "SS_Zuz_Run-WHITE2.DDS", root + "Sprites\\Gameplay\\SS_Zuz_Run-WHITE2.DDS");
    LoadInto(sprites, "SS_Zuz_Run-WHITE2.sprite", root + "SpritesMetaData\\SS_Zuz_Run-WHITE2.sprite");
    LoadInto(clips, "SS_Zuz_Run-WHITE2.anim", root + "Animation\\SS_Zuz_Run-WHITE2.anim");
    LoadInto(textures, "CorvaneLogo.DDS", root + "Sprites\\UI\\CorvaneLogo.DDS");
    LoadInto(textures, "MadeWithFMOD.DDS", root + "Sprites\\UI\\MadeWithFMOD.DDS");
    LoadInto(textures, "UI_KVRLogo_1.DDS", root + "Sprites\\UI\\MainMenu\\UI_KVRLogo_1.DDS");
    LoadInto(sprites, "UI_KVRLogo_1.sprite", root + "SpritesMetaData\\UI_KVRLogo_1.sprite");
    LoadInto(clips, "UI_KVRLogo_1.anim", root + "Animation\\UI_KVRLogo_1.anim");
    LoadInto(textures, "CorvaneCopyrightText.DDS", root + "Sprites\\UI\\Credits\\CorvaneCopyrightText.DDS");
}

std::string GetGameIconPath()
{
    const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
    // Works before the index exists by falling back to the default root.
    return (index ? index->GetRootPath() : std::string(ResourceFileinfoManager::DEFAULT_ROOT)) +
           "/Sprites//UI_GameIcon_1.ico";
}

void LoadGraphicsEssentials(int textureLoadMode)
{
    const ResourceFileinfoManager* index = ResourceFileinfoManager::Get();
    const std::string root = index ? index->GetRootPath() : std::string(ResourceFileinfoManager::DEFAULT_ROOT);
    if (FontManager* fonts = FontManager::Get())
    {
        const struct
        {
            const char* file;
            const char* name;
        } essentials[] = {{"Gaegu-Bold.ttf", "Gaegu-Bold"}, {"Ruda-Bold.ttf", "Ruda-Bold"}};
        for (const auto& font : essentials)
        {
            // The font library opens plain paths: the text goes through the path helper.
            const std::string path = Platform::NormalizePath(root + "Fonts\\" + font.file);
            // Registered with and without the extension, so "Ruda-Bold.ttf" and "Ruda-Bold" both
            // lead to the same file.
            fonts->RegisterFontFile(font.file, path);
            fonts->RegisterFontFile(font.name, path);
            // The font object is named by file, extension included, and made at one fixed size of
            // 40.
            fonts->AddFont(new Font(font.file, path, ESSENTIAL_FONT_SIZE));
        }
    }
    if (Texture2DResourceManager* textures = Texture2DResourceManager::Get())
        textures->SetLoadMode(textureLoadMode);
    Debug::WriteLine("Loaded Graphics Essentials");
}
