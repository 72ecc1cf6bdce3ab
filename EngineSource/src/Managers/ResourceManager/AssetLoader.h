#pragma once
// The one-time load of the whole asset tree behind the loading-screen scene, and the start-up
// steps before it (the splash assets, the window icon's path, the fonts and texture mode).
//
// The loader thread scans the asset index while a helper thread starts the worker threads, which
// wait at a gate until the entries are there and then claim them in runs. It joins them, then
// registers on its own thread what must be handled once the workers are done (fonts, prefabs,
// tilemaps, audio settings, dialogues, scenes) and asks for the main menu. While it runs
// AssetLoadingActive is set, and every thread uses the OpenGL context only while holding
// GLContextMutex with the context current on itself.

#include "Managers/ResourceManager/ResourceFileinfoManager.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

// The lists the workers fill for the loader's own steps; one lock per list.
struct AssetLoadResults
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    struct List
    {
        std::mutex mutex;
        Pairs pairs;
        void Append(const std::string& first, const std::string& second);
    };

    List prefabs;  // (file name, file name)
    List tilemaps; // (file name, file name)
    List fonts;    // (file name, path)
    List audio;    // (file name, path)
    List dialogues; // (file name, path)
    List scenes;   // (file name, path)
};

// What one worker is given. The workers claim runs of entries through nextClaim, so no worker
// holds up a fixed share; entries is read only once the start gate has been opened (the loader
// holds it exclusively until the scan is done; the workers take it shared, so its opening wakes
// them all).
struct AssetLoadTask
{
    AssetLoadResults& results;
    const std::vector<FileInfo>& entries;
    std::uint64_t workerIndex = 0;
    std::atomic<std::size_t>& nextClaim;
    std::shared_mutex& startGate;
    // Set before the gate opens: the worker opens and closes its files in a descriptor table of
    // its own (only where it uses no OpenGL context, whose driver may keep descriptors, and never
    // on a thread that goes on after the load).
    bool privateDescriptors = false;
};

// Entries a worker claims at once: the sprite sheets, clips and timelines of a run are stored
// with one table lock per manager.
constexpr std::size_t ASSET_ENTRY_RUN = 8;
// The runs are handed out from this many equal stretches of the sorted entries in turn, so the
// workers meet several kinds of file, and so several managers' tables, at the same time.
constexpr std::size_t ASSET_CLAIM_STRETCHES = 4;
// The runs of n entries, and the claims that hand them all out (whole stretches, so a few name no run).
std::size_t AssetRunCount(std::size_t entryCount);
std::size_t AssetClaimCount(std::size_t entryCount);
// Run r of claim c of n entries, or n's run count when c names no run.
std::size_t AssetRunOfClaim(std::size_t claim, std::size_t entryCount);

// Whether workers may take descriptor tables of their own for these entries: none of them uses
// the OpenGL context (no ".DDS" texture to upload, no light-weight texture share).
bool AssetWorkersMayOwnDescriptors(const std::vector<FileInfo>& entries);

// Workers for h hardware threads: h - 4 when h >= 4, else h; at least 1.
std::uint64_t ComputeAssetWorkerCount(std::uint64_t hardwareThreads);

// The asset-loader thread's body, with the worker count of the machine.
void LoadAssetsThreaded();
// The same with a given worker count (at least 1).
void LoadAssetsWithWorkers(std::uint64_t workers);
// One worker's body: waits at the start gate, then claims runs of entries until none is left,
// loads each entry by extension and counts each run as loaded.
void LoadAssetEntries(AssetLoadTask& task);

// Start-up: the textures, sprite sheets and clips of the splash and loading screens.
void PreloadStartupAssets();
// Root + "/Sprites//UI_GameIcon_1.ico".
std::string GetGameIconPath();
// The two fonts (the first is the default font), then the texture load mode.
void LoadGraphicsEssentials(int textureLoadMode);
