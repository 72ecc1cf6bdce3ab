#pragma once
// The player's sample content that the gameplay scripts name: the spark effect's sheet and the
// four sounds of walking, jumping, landing and throwing, generated deterministically (integer
// arithmetic only: the same bytes on every machine).

#include "Tools/ContentBuilder/ContentImages.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One generated sound: its file, its audio-settings record and how it plays.
struct GameplaySound
{
    std::string file;   // "Gravel2.wav", in the audio folder
    std::string record; // "Gravel2.audio", in the audio-settings folder
    bool looping = false;
    float volume = 1.0f;
    std::vector<std::int16_t> samples; // mono
};

constexpr int GAMEPLAY_SOUND_RATE = 44100;
constexpr int SPARK_FRAMES = 3;

// A strip of frames square frames of a spark that flares and fades.
Image SparkSheet(int frames, int size);
// A strip of frames square frames of one colour: a round figure that bobs from frame to frame,
// so that each frame of a clip differs.
Image FigureSheet(int frames, int size, Rgb8 colour);
// frames filled squares with a lighter top edge and a dark rim: ground, walls and platforms.
Image BlockSheet(int frames, int size, Rgb8 colour);
// seconds of a generated sound: "tune" (square-wave notes), "chirp" (a rising, fading tone) or
// "noise" (a soft burst); seed gives each sound its own notes and noise.
std::vector<std::int16_t> ToneSamples(const std::string& tone, float seconds, std::uint32_t seed);
// The walking (looping), jump, landing and throw sounds under the names the scripts play.
std::vector<GameplaySound> GameplaySounds();
