/*
 * Times each frame as the span between FrameStart and FrameEnd, which must be called in that
 * order, and keeps the last span and a running average in raw ticks; the getters turn them into
 * seconds through the global frequency that the constructor reads.
 */
#include "engine/frame_timer.h"

#include "platform/platform.h"

uint64_t frequency = 1;

FrameTimer::FrameTimer() : frameCount(0), frameStart(0), lastFrame(0), averageFrame(0) {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    QueryPerformanceFrequency(&value);
    frequency = static_cast<uint64_t>(value.QuadPart);
}

void FrameTimer::FrameStart() {
    frameStart = GetTicks();
}

void FrameTimer::FrameEnd() {
    lastFrame = TicksSince(frameStart);
    if (frameCount <= 0) {
        averageFrame = lastFrame;
    } else {
        uint64_t count = static_cast<uint64_t>(frameCount);
        // With the count held at 20 the newest frame weighs 1/21: an average of 100 ticks and a
        // frame of 310 give 2310 / 21 = 110.
        averageFrame = (averageFrame * count + lastFrame) / (count + 1);
    }
    frameCount = frameCount + 1;
    if (frameCount > 20) {
        frameCount = 20;
    }
}

double FrameTimer::GetFps() const {
    if (frameCount == 0) {
        return 0.0;
    }
    return 1.0 / TicksToSeconds(lastFrame);
}

float FrameTimer::GetAverageFrameTime() const {
    return static_cast<float>(TicksToSeconds(averageFrame));
}

uint64_t FrameTimer::GetTicks() const {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    QueryPerformanceCounter(&value);
    return static_cast<uint64_t>(value.QuadPart);
}

uint64_t FrameTimer::TicksSince(uint64_t start) const {
    return GetTicks() - start;
}

double FrameTimer::TicksToSeconds(uint64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(frequency);
}
