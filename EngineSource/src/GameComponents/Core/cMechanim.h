#pragma once
// Animation state machine of an entity: its graph, current state and parameter values.

#include "Architecture/ECS/ComponentStorage.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationGraph;
struct AnimState;

// One parameter value of the graph: value (one byte for bool and trigger) and its type
// (0 int, 1 unsigned, 2 float, 3 bool, 4 trigger).
struct MechanimParameter
{
    std::uint64_t value = 0;
    std::int32_t type = 0;
};

class cMechanim : public Component
{
public:
    AnimationGraph* graph = nullptr; // owned by the graph manager
    std::string currentStateName = " ";
    std::string animGraphName = " ";
    std::uint32_t currentStateIndex = 0;
    AnimState* currentState = nullptr; // owned by the state manager
    std::vector<MechanimParameter> parameters;
    bool isSetUp = false;
};

DECLARE_COMPONENT(cMechanim);
