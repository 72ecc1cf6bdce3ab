#pragma once
// A sound source: which audio settings record plays, in which channel group, how loud.

#include "Architecture/ECS/ComponentStorage.h"
#include "Math/Vector3D.h"

#include <string>

enum CHANNEL_GTYPE : std::int32_t
{
    SFX = 0,
    BGM = 1,
    NARRATION = 2,
    SFX_PAUSE = 3,
};

class cAudioSource : public Component
{
public:
    std::string Audio; // name of an audio settings record
    CHANNEL_GTYPE ChannelGroup = SFX;
    bool isPlaying = false;
    bool Loop = false;
    bool Audio3D = false;
    float Volume = 0.0f;
    MathLib::Vector3D Position;
};

DECLARE_COMPONENT(cAudioSource);
