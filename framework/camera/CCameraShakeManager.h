#pragma once
// Sums up to six running camera shakes once per simulation tick; every view
// turns its render camera by the sum at the end of its Manage (all views shake
// alike). Each shake
// follows an envelope of the rumble mixer: ramp up, hold, ramp down. The main
// game mode creates the manager when it initialises and deletes it when it
// de-initialises; without a manager, shakes neither start nor stop.
#include "framework/control/CRumbleManager.h"
#include "framework/update/CUpdateObject.h"

#include <cstddef>

namespace Qorv {
struct Vector3;
}

class LCamera;

class CCameraShakeManager : public CUpdateObject
{
public:
    static constexpr float kDefaultFrequency = 5.0f;   // Hz
    static constexpr float kMaxPitchYaw = 0.08726645f; // 5 degrees, radians
    static constexpr float kMaxRoll = 0.7853981f;      // 45 degrees, radians

    // Creates the manager (or resets the one there is).
    static void Init();
    static void Shutdown();
    static CCameraShakeManager* Instance() { return spCameraShakeManager; }

    // Displacements in radians, frequencies in Hz. Every shake enters at the
    // same priority, so a seventh simultaneous shake is refused: the slot, or -1.
    int AddModifier(eRumblePriority priority, float rampUp, float hold, float rampDown, float pitchDisplacement,
                    float pitchFrequency, float yawDisplacement, float yawFrequency, float rollDisplacement,
                    float rollFrequency);
    // Sends every running shake into its ramp down.
    void StopAll() { mEnvelopes.AdvanceTimeToEnd(); }

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // This tick's summed angles in radians; false when they are all 0.
    static bool GetAngles(float& pitch, float& yaw, float& roll);
    // Turns the camera about its own axes by this tick's sum; a camera is not
    // touched without a manager or while the sum is 0.
    static void Apply(LCamera* camera);

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

private:
    struct SShake
    {
        float mfPitch, mfPitchFrequency, mfYaw, mfYawFrequency, mfRoll, mfRollFrequency;
        float mfTime; // s
    };

    CCameraShakeManager();
    ~CCameraShakeManager() override;
    void _reset();
    // The views' hook: applies and reports the angles applied.
    static bool _applyToView(LCamera* camera, Qorv::Vector3& angles);

    CRumbleManager mEnvelopes;
    SShake maShakes[CRumbleManager::kModifiers];
    float mfPitch = 0.0f;
    float mfYaw = 0.0f;
    float mfRoll = 0.0f;

    static CCameraShakeManager* spCameraShakeManager;
};
