#pragma once
// The game configuration file: the size of the game view and two volume settings,
// read once at start-up before the window exists.

#include <cstdint>
#include <string>

// Where the entry reads the configuration, relative to the working directory.
constexpr const char* GAME_CONFIG_PATH = "../../Assets//Data/GameConfig.json";

struct GameConfig
{
    uint32_t windowWidth = 1280;   // pixels; "Window Width"
    uint32_t windowHeight = 720;   // pixels; "Window Height"
    uint32_t audioFxVolume = 100;  // "Audio Fx Volume"
    uint32_t audioBgmVolume = 100; // "Audio Bgm Volume"
};

// Fills config from the file at path, field by field in the order above. The first key that
// is missing or not an integer from 0 to 4294967295 stops the reading: it and every later
// field keep the value they had. A width or height of 0 or above the int range keeps its
// previous value too. A missing file changes nothing silently; any other problem prints one
// line naming the file. Never throws.
void LoadGameConfig(GameConfig& config, const std::string& path);
