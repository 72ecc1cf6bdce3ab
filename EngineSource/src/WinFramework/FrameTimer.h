#pragma once
// Frame timing for the frame loop: free functions over process-wide values.
// Times are nanoseconds of the performance counter; getters return seconds.

#include <cstdint>

namespace FrameTimer
{
    // Takes the program start once; later calls do nothing.
    void Init();
    // Called first in every frame.
    void StartFrame();
    // Called last in every frame; the frame time becomes this frame's duration.
    void EndFrame();

    // Duration of the last measured frame in seconds (0 before the first EndFrame).
    float GetDeltaTime();
    double GetDeltaTimeDouble();
    // Seconds since Init.
    float GetTimeSinceStart();
    double GetTimeSinceStartDouble();
    // Frames begun so far (StartFrame calls): tells whether two moments lie in one frame.
    std::uint64_t GetFrameNumber();
}
