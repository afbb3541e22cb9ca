/*
 * Sums the running camera shakes into one pitch, yaw and roll and applies it to the view. Init
 * creates the single instance, registers it for updates and hands CView a static callback.
 * AddModifier gives a shake an envelope slot and an oscillation at the same index;
 * PreCollideUpdate advances both and stores the summed angles, which the callback later reads
 * without changing them.
 */
#include "framework/camera/CCameraShakeManager.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/view/Camera.h"
#include "framework/camera/CView.h"
#include "framework/camera/LCamera.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"

#include <cmath>

CCameraShakeManager* CCameraShakeManager::spCameraShakeManager = nullptr;

namespace {
// Envelope values smaller than this count as silent: the slot adds nothing and its clock stands
// still.
constexpr float kSilent = 0.001f;

float atMost(float value, float limit)
{
    return value > limit ? limit : value;
}

} // namespace

void* CCameraShakeManager::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken, 16);
}

void CCameraShakeManager::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

CCameraShakeManager::CCameraShakeManager()
{
    _reset();
}

CCameraShakeManager::~CCameraShakeManager()
{
    // Leaves the update manager first, so that it is not left with a pointer to a deleted object.
    if (CUpdateManager* updates = GameState::GetUpdateManager())
        updates->DeactivateObject(this);
}

void CCameraShakeManager::_reset()
{
    mEnvelopes.Reset();
    for (SShake& shake : maShakes)
        shake = SShake{0.0f, kDefaultFrequency, 0.0f, kDefaultFrequency, 0.0f, kDefaultFrequency, 0.0f};
    mfPitch = mfYaw = mfRoll = 0.0f;
}

void CCameraShakeManager::Init()
{
    // A repeated Init only clears the shakes; the instance is already registered and hooked to the
    // view.
    if (spCameraShakeManager)
    {
        spCameraShakeManager->_reset();
        return;
    }
    spCameraShakeManager = new CCameraShakeManager();
    if (!spCameraShakeManager)
        return;
    if (CUpdateManager* updates = GameState::GetUpdateManager())
        updates->ActivateObject(spCameraShakeManager);
    CView::SetShakeSource(&CCameraShakeManager::_applyToView);
}

void CCameraShakeManager::Shutdown()
{
    // The callback is unhooked before the delete; the pointer is nulled afterwards so that
    // GetAngles reports no shake and a later Init builds a new instance.
    CView::SetShakeSource(nullptr);
    delete spCameraShakeManager;
    spCameraShakeManager = nullptr;
}

int CCameraShakeManager::AddModifier(eRumblePriority, float rampUp, float hold, float rampDown, float pitch,
                                     float pitchFrequency, float yaw, float yawFrequency, float roll,
                                     float rollFrequency)
{
    // The displacements stored below carry the shake's strength, so the envelope is asked for 1.
    const int slot = mEnvelopes.AddModifier(eRumblePriorityLow, rampUp, hold, rampDown, 1.0f);
    // Without a usable slot the caller gets the out-of-range index back and no oscillation is
    // stored.
    if (slot < 0 || slot >= static_cast<int>(CRumbleManager::kModifiers))
        return slot;
    maShakes[slot] = SShake{atMost(pitch, kMaxPitchYaw),
                            pitchFrequency,
                            atMost(yaw, kMaxPitchYaw),
                            yawFrequency,
                            atMost(roll, kMaxRoll),
                            rollFrequency,
                            0.0f};
    return slot;
}

void CCameraShakeManager::PreCollideUpdate(float dt)
{
    mEnvelopes.UpdateModifiers(dt);
    mfPitch = mfYaw = mfRoll = 0.0f;
    for (unsigned short i = 0; i < CRumbleManager::kModifiers; ++i)
    {
        const float value = mEnvelopes.GetModifierCurrentValue(i);
        if (std::fabs(value) < kSilent)
            continue;
        SShake& shake = maShakes[i];
        shake.mfTime += dt;
        const float w = Qorv::kTwoPi * shake.mfTime;
        // A displacement of 0.02, an envelope value of 0.5 and 2 Hz give 0.02 * 0.5 * sin(pi / 2)
        // = 0.01 at 0.125 s.
        mfPitch += shake.mfPitch * value * std::sin(w * shake.mfPitchFrequency);
        mfYaw += shake.mfYaw * value * std::sin(w * shake.mfYawFrequency);
        mfRoll += shake.mfRoll * value * std::sin(w * shake.mfRollFrequency);
    }
    // Limited from above only: several shakes may swing further below zero.
    mfPitch = atMost(mfPitch, kMaxPitchYaw);
    mfYaw = atMost(mfYaw, kMaxPitchYaw);
    mfRoll = atMost(mfRoll, kMaxRoll);
}

bool CCameraShakeManager::GetAngles(float& pitch, float& yaw, float& roll)
{
    const CCameraShakeManager* manager = spCameraShakeManager;
    // On false the outputs are left untouched.
    if (!manager || (manager->mfPitch == 0.0f && manager->mfYaw == 0.0f && manager->mfRoll == 0.0f))
        return false;
    pitch = manager->mfPitch;
    yaw = manager->mfYaw;
    roll = manager->mfRoll;
    return true;
}

void CCameraShakeManager::Apply(LCamera* camera)
{
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    if (!camera || !GetAngles(pitch, yaw, roll))
        return;
    Qorv::Quat rotation;
    camera->GetRot(rotation);
    Qorv::Quat shake;
    Qorv::QuatFromEuler(shake, Qorv::Vector3(pitch, yaw, roll));
    // On the right: the shake turns the camera about its own axes.
    camera->SetPosRot(camera->GetEngineCamera()->GetPosition(), rotation * shake);
}

bool CCameraShakeManager::_applyToView(LCamera* camera, Qorv::Vector3& angles)
{
    // x, y and z hold pitch, yaw and roll, the order Apply gives to QuatFromEuler. With a null
    // camera the angles are still reported, though nothing is turned.
    if (!GetAngles(angles.x, angles.y, angles.z))
        return false;
    Apply(camera);
    return true;
}
