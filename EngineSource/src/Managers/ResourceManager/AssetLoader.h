#pragma once
// The one-time load of the whole asset tree behind the loading-screen scene, and the start-up
// steps before it (the splash assets, the window icon's path, the fonts and texture mode).
//
// The loader thread scans the asset index, splits its entries over worker threads, joins them,
// then registers on its own thread what must be handled once the workers are done (fonts,
// prefabs, tilemaps, audio settings, dialogues, scenes) and asks for the main menu. While it
// runs AssetLoadingActive is set, and every thread uses the OpenGL context only while holding
// GLContextMutex with the context current on itself.

#include "Managers/ResourceManager/ResourceFileinfoManager.h"

#include <cstdint>
#include <mutex>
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

// What one worker is given: its share [first, end) of the index entries.
struct AssetLoadTask
{
    AssetLoadResults& results;
    const std::vector<FileInfo>& entries;
    std::uint64_t workerIndex = 0;
    std::size_t first = 0;
    std::size_t end = 0;
    std::mutex& startGate;
};

// Workers for h hardware threads: h - 4 when h >= 4, else h; at least 1.
std::uint64_t ComputeAssetWorkerCount(std::uint64_t hardwareThreads);
// The shares [first, end) of n entries over workers: n / workers each, the last to n.
std::vector<std::pair<std::size_t, std::size_t>> SplitAssetEntries(std::size_t entryCount, std::uint64_t workers);

// The asset-loader thread's body, with the worker count of the machine.
void LoadAssetsThreaded();
// The same with a given worker count (at least 1).
void LoadAssetsWithWorkers(std::uint64_t workers);
// One worker's body: loads each entry of its share by extension and counts it as loaded.
void LoadAssetEntries(AssetLoadTask& task);

// Start-up: the textures, sprite sheets and clips of the splash and loading screens.
void PreloadStartupAssets();
// Root + "/Sprites//UI_GameIcon_1.ico".
std::string GetGameIconPath();
// The two fonts (the first is the default font), then the texture load mode.
void LoadGraphicsEssentials(int textureLoadMode);
