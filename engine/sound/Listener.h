#pragma once
// Listeners: the ears of the sound world, two of them in a split screen. The
// game writes each one's position, facing and velocity directly; emitters read
// the active ones every frame. Fixed pool, main thread only.
#include "engine/core/math/Vector3.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

constexpr uint8_t kNoListener = 255;

class Listener
{
public:
    static void InitListeners(uint16_t count); // at most 255
    static void ResetListeners();              // nothing allocated or active
    static void ShutdownListeners();           // host teardown
    // Index of the first listener not allocated, now marked; kNoListener when none.
    static uint8_t ListenerAllocate();
    static void ListenerDeAllocate(uint8_t index);
    static Listener* GetListener(uint8_t index); // null out of range
    static uint16_t GetNumListeners() { return suNumListeners; }
    static uint16_t GetNumActiveListeners() { return suNumActiveListeners; }

    void Reset(); // inactive, vectors zero
    void Activate();
    void Deactivate();
    bool IsActive() const { return muActive != 0; }
    bool IsAllocated() const { return muAllocated != 0; }
    uint8_t GetIndex() const { return muIndex; }
    void GetPositionOrientation(Vector3& position, Vector3& forward) const;

    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mForward{0.0f, 0.0f, 0.0f}; // only x and z are used
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};

private:
    uint8_t muIndex = 0;
    uint8_t muAllocated = 0;
    uint8_t muActive = 0;

    static Listener* spListeners;
    static uint16_t suNumListeners;
    static uint16_t suNumActiveListeners;
};

} // namespace Sound
} // namespace Qorv
