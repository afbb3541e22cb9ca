#pragma once
// Stand-in for the sprite and geometry components of an effect until their
// renderers exist: each runs for its component's lifetime (a negative
// lifetime runs until it is killed), follows the instance's placement and
// draws nothing. A fixed pool of 128; Update retires the finished ones, after
// which DoesExist answers false.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"

namespace Qorv {

struct SfxParams;

class TimedEffect
{
public:
    static constexpr unsigned int kPoolSize = 128;

    // A running component from the pool; null when the pool is full.
    static TimedEffect* Add(const SfxParams& common);
    static void Remove(TimedEffect* effect); // back to the pool at once
    static bool DoesExist(const TimedEffect* effect);
    // Ages every enabled component; true when one of them finished (and left the pool).
    static bool Update(float dt);
    static void RemoveAll();
    static unsigned int GetLiveCount();

    void Enable() { mbEnabled = true; }
    void Disable() { mbEnabled = false; }
    void SetEnabled(bool on) { mbEnabled = on; }
    void Kill() { mbKilled = true; } // ends at the next update
    void SetOffset(float x, float y, float z) { mPosition = Vector3(x, y, z); }
    void SetOrientation(const Quat& rotation) { mOrientation = rotation; }
    void SetVisible(bool visible) { mbVisible = visible; }
    const Vector3& GetPosition() const { return mPosition; }
    bool IsVisible() const { return mbVisible; }
    bool IsEnabled() const { return mbEnabled; }

private:
    Quat mOrientation;
    Vector3 mPosition;
    float mfLifetime = 0.0f;
    float mfAge = 0.0f;
    bool mbLive = false;
    bool mbEnabled = false;
    bool mbKilled = false;
    bool mbVisible = false;
};

} // namespace Qorv
