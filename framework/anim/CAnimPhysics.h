#pragma once
// A keyframed collision body that follows one bone of an animated mesh every
// tick, so that animated parts push and block other bodies. Built outside
// the world; Enable places it at the bone and adds it, Disable takes it out.
// Both are idempotent.
#include <cstdint>
#include <memory>

#include "engine/collision/CRigidBodyOwner.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
struct Quat;
struct Vector3;
} // namespace Qorv

class CMesh;
class CPhysicsBody;
class CPhysicsParams;

class CAnimPhysics : public CUpdateObject, public CRigidBodyOwner
{
public:
    CAnimPhysics(CPhysicsParams* params, CMesh* mesh, int boneId, unsigned int layer, unsigned short systemGroup);
    ~CAnimPhysics() override;

    void Enable();
    void Disable();
    bool IsEnabled() const { return muEnabled != 0; }
    // Another system group on the layer given at construction (an owner
    // attached to another object stops colliding with it).
    void ChangeGroup(unsigned short systemGroup);

    // Drives the body to the bone's pose over dt, before the physics step.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAnimPhysics; }
    CPhysicsBody* GetPhysicsBody() const { return mpBody.get(); }
    int GetBoneIndex() const { return miBoneIndex; }

private:
    // The bone's world position and rotation; its scale is dropped.
    void _getBonePose(Qorv::Vector3& position, Qorv::Quat& rotation) const;

    CMesh* mpMesh;
    std::unique_ptr<CPhysicsBody> mpBody;
    uint32_t muLayer;
    int miBoneIndex;
    uint32_t muEnabled = 0;
};
