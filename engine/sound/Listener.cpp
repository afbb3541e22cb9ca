/*
 * Keeps a fixed array of listeners and hands them out by index. Being allocated and being active
 * are separate: ListenerAllocate only marks a slot, while Activate and Deactivate keep the shared
 * active count in step. InitListeners must run first, as until then lookups give null and
 * allocation gives kNoListener.
 */
#include "engine/sound/Listener.h"

#include "engine/sound/SoundPool.h"
#include "platform/Log.h"

namespace Qorv {
namespace Sound {

Listener* Listener::spListeners = nullptr;
uint16_t Listener::suNumListeners = 0;
uint16_t Listener::suNumActiveListeners = 0;

void Listener::InitListeners(uint16_t count)
{
    ShutdownListeners();
    // With 255 listeners the indices run from 0 to 254, so kNoListener never names a real one.
    if (count > kNoListener)
    {
        Log::Error("sound", "Listener::InitListeners: %u listeners, at most %u", count, kNoListener);
        count = kNoListener;
    }
    spListeners = BuildPool<Listener>(count);
    // A failed build leaves the count at zero, which makes every loop and lookup here find
    // nothing.
    suNumListeners = spListeners ? count : 0;
    ResetListeners();
}

void Listener::ResetListeners()
{
    for (uint16_t i = 0; i < suNumListeners; ++i)
    {
        Listener& listener = spListeners[i];
        listener.muIndex = uint8_t(i);
        listener.muAllocated = 0;
        listener.Reset();
    }
    suNumActiveListeners = 0;
}

void Listener::ShutdownListeners()
{
    ReleasePool(spListeners, suNumListeners);
    suNumListeners = 0;
    suNumActiveListeners = 0;
}

uint8_t Listener::ListenerAllocate()
{
    for (uint16_t i = 0; i < suNumListeners; ++i)
    {
        if (spListeners[i].muAllocated)
            continue;
        spListeners[i].muAllocated = 1;
        return uint8_t(i);
    }
    return kNoListener;
}

void Listener::ListenerDeAllocate(uint8_t index)
{
    // Clears only the mark; the vectors and the active state stay.
    if (Listener* listener = GetListener(index))
        listener->muAllocated = 0;
}

Listener* Listener::GetListener(uint8_t index)
{
    return index < suNumListeners ? &spListeners[index] : nullptr;
}

void Listener::Reset()
{
    // Goes through Deactivate so that the active count drops with it.
    Deactivate();
    mPosition = Vector3(0.0f, 0.0f, 0.0f);
    mForward = Vector3(0.0f, 0.0f, 0.0f);
    mVelocity = Vector3(0.0f, 0.0f, 0.0f);
}

void Listener::Activate()
{
    // Repeated calls must not count the same listener twice.
    if (muActive)
        return;
    muActive = 1;
    ++suNumActiveListeners;
}

void Listener::Deactivate()
{
    if (!muActive)
        return;
    muActive = 0;
    --suNumActiveListeners;
}

void Listener::GetPositionOrientation(Vector3& position, Vector3& forward) const
{
    position = mPosition;
    forward = mForward;
}

} // namespace Sound
} // namespace Qorv
