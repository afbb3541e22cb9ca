#pragma once
// Swing recognition on one remote's accelerometer: a burst along the long axis
// (channel 13) is a swing. While it lasts the two cross-axis channels are
// recorded; when it ends, stretches where the sensor saturated are rebuilt and
// the swing's direction is derived from its first and last samples.
#include "engine/core/math/Vector2.h"
#include "engine/input/InputStopWatch.h"

class GestureDevice
{
public:
    enum GestureId : int
    {
        kAny = 0,
        kSwingInProgress = 1,
        kSwingEvaluated = 2,
    };

    struct Sample
    {
        float x;  // channel 11, g
        float y;  // channel 12, g
        float dt; // s since the previous update
    };

    static constexpr float kSwingStartThreshold = 1.4f; // g along the long axis
    static constexpr float kClipBound = 3.2f;           // g: the sensor saturates here
    static constexpr int kShortestEvaluatedSwing = 4;
    static constexpr int kShortestRepairedRun = 3;
    static constexpr float kTangentFactor = 0.5f;

    GestureDevice() = default;
    GestureDevice(const GestureDevice&) = delete;
    GestureDevice& operator=(const GestureDevice&) = delete;
    ~GestureDevice();

    // The only allocation: the sample buffer. A second call keeps the buffer
    // when the capacity is unchanged.
    void Init(int consoleController, int capacity);
    void Update();
    void Begin();
    void End();
    bool Detected(GestureId id) const;
    void Evaluate();
    void CorrectClippedSamples();
    void ComputeSwingVector(Qorv::Vector2* out) const;

    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    bool IsEnabled() const { return mbEnabled; }
    bool IsSwinging() const { return mbSwinging; }
    GestureId GetState() const { return meState; }
    float GetSwingAngle() const { return mfSwingAngle; }
    int GetSampleCount() const { return miCount; }
    int GetCapacity() const { return miCapacity; }
    const Sample* GetSamples() const { return mpSamples; }
    // Tests and replays fill the buffer directly; false past the capacity.
    bool AddSample(const Sample& sample);
    void ClearSamples() { miCount = 0; }

private:
    int miConsoleController = -2;
    bool mbEnabled = true;
    bool mbSwinging = false;
    GestureId meState = kAny;
    float mfSwingAngle = 0.0f;
    Sample* mpSamples = nullptr;
    int miCount = 0;
    int miCapacity = 0;
    Qorv::Controls::InputStopWatch mWatch;
    float mfPreviousTime = 0.0f;
};
