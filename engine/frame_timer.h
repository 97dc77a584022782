// Measures each frame with the performance counter; the rate is that of the last frame alone.
#pragma once

#include "engine/singleton.h"

#include <cstdint>

// Ticks per second; 1 until the first timer reads the real frequency.
extern uint64_t frequency;

class FrameTimer : public Singleton<FrameTimer> {
  public:
    FrameTimer();
    ~FrameTimer() override = default;

    void FrameStart();
    void FrameEnd();
    // 0 until the first frame has been measured.
    double GetFps() const;
    float GetAverageFrameTime() const;

    uint64_t GetTicks() const;
    uint64_t TicksSince(uint64_t start) const;
    static double TicksToSeconds(uint64_t ticks);

    int frameCount;
    uint64_t frameStart;
    uint64_t lastFrame;
    uint64_t averageFrame;
};
