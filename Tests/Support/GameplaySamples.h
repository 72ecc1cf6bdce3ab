#pragma once
// Values other than the defaults for every stored field of the game components, shared by
// the JSON tests and the whole-scene save test. Entity handles get the given id.

#include "GameComponents/AllComponents.h"

namespace TestSupport
{
    template <typename T>
    void SetSampleValues(T& component, Entity handleTarget = 7);
}
