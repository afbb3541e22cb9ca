#pragma once
// The game-side ear of one local player: wraps an engine listener, keeps its
// position, rotation and velocity, and may carry a small sensor body so that
// trigger zones notice the ears entering them. The sound manager owns two.
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CLocatable.h"
#include "framework/physics/CPhysicsBody.h"

namespace Qorv {
namespace Sound {
class Listener;
}
} // namespace Qorv

class CListener : public CLocatable, public CRigidBodyOwner
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    // A move this long (squared) in one tick is a jump: no Doppler from it.
    static constexpr float kJumpDistanceSq = 25.0f;

    CListener() = default;
    ~CListener();

    // Zero motion, identity rotation; takes an engine listener when it has
    // none. False when none is free (the writes to it are then skipped).
    bool Initialize();
    // Frees the engine listener and destroys the body.
    void Deinitialize();
    // A keyframed, non-solid sphere: a sensor, not in the world until enabled.
    bool CreatePhysicsBody(float radius, unsigned int layer);
    void EnablePhysicsBody();
    void DisablePhysicsBody();
    void DestroyPhysicsBody();
    void Activate(); // the engine listener, when held

    void SetPos(const Qorv::Vector3& pos) { mPosition = pos; }
    void SetControlPos(const Qorv::Vector3& pos) override { mPosition = pos; }
    void SetControlRot(const Qorv::Quat& rot) override { mRotation = rot; }
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    void SetListenerForward(const Qorv::Vector3& forward);
    // Places everything at once; the next Update is skipped.
    void Teleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity);
    void Update(float dt);

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerListener; }
    void* GetAs(const void* classInfo) override { return CLocatable::GetAs(classInfo); }
    bool OnOutsideCollisionWorld(CGameRigidBody*) override { return false; }

    Qorv::Sound::Listener* GetEngineListener() const { return mpEngineListener; }
    const CPhysicsBody& GetBody() const { return mBody; }
    const Qorv::Vector3& GetVelocity() const { return mVelocity; }
    const Qorv::Vector3& GetPreviousPos() const { return mPreviousPosition; }
    bool IsTeleported() const { return mbTeleported; }

private:
    bool _hasBody() const { return mBody.GetRigidBody() != nullptr; }

    Qorv::Sound::Listener* mpEngineListener = nullptr;
    CPhysicsBody mBody;
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mPreviousPosition{0.0f, 0.0f, 0.0f};
    Qorv::Quat mRotation;
    Qorv::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    bool mbTeleported = false;
};
