#pragma once
// A countdown in simulated seconds, stepped by the update manager's
// pre-collision pass while it runs. At expiry it runs its agent, then restarts
// (repeat), stays stopped (keep) or destroys itself. Made by code, never by
// the level loader.
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

#include <memory>

namespace Qorv {
class Agent;
}

class CSimpleTimer : public CGameObject, public CUpdateObject
{
public:
    CSimpleTimer();
    ~CSimpleTimer() override; // frees the agent

    QORV_RUNTIME_CLASS(CSimpleTimer)
    void DeInit() override; // also deactivates the countdown

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // Restarts the countdown from duration seconds and activates the timer.
    void Start(float duration, bool keep, bool repeat);
    void Pause(bool pause) { mbPaused = pause; }
    // Takes ownership; the previous agent is freed.
    void SetAgent(Qorv::Agent* agent);

    float GetTimeLeft() const { return mfTimeLeft < 0.0f ? 0.0f : mfTimeLeft; }
    // Seconds since the countdown (or its last repeat) started; -1 when not running.
    float GetTimeSinceStarted() const { return mfTimeLeft < 0.0f ? -1.0f : mfDuration - mfTimeLeft; }
    bool IsPaused() const { return mbPaused; }

private:
    std::unique_ptr<Qorv::Agent> mpAgent;
    float mfTimeLeft = -1.0f;
    float mfDuration = -1.0f;
    bool mbKeep = true;
    bool mbRepeat = false;
    bool mbPaused = false;
};
