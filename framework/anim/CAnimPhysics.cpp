/*
 * Moves a collision body along with a mesh bone. Enable puts the body into the world and registers
 * this object with the current update manager, whose PreCollideUpdate calls then feed it the
 * bone's pose until Disable undoes both. A body that could not be allocated stays null, and the
 * methods skip it.
 */
#include "framework/anim/CAnimPhysics.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector3.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"

CAnimPhysics::CAnimPhysics(CPhysicsParams* params, CMesh* mesh, int boneId, unsigned int layer,
                           unsigned short systemGroup)
    : mpMesh(mesh), mpBody(new CPhysicsBody()), muLayer(layer), miBoneIndex(mesh ? mesh->GetBoneIndex(boneId) : -1)
{
    if (!mpBody)
        return;
    mpBody->SetupPhysicsBody(params, layer, systemGroup, this, 0);
    mpBody->ChangeMotionType(1);
}

CAnimPhysics::~CAnimPhysics()
{
    // Leaves the update manager and the world while the body still exists; mpBody is released
    // after this.
    Disable();
}

void CAnimPhysics::_getBonePose(Qorv::Vector3& position, Qorv::Quat& rotation) const
{
    Qorv::Matrix4 bone = Qorv::Matrix4::IDENTITY;
    // Without a mesh the matrix stays the identity, so the pose is the origin with no rotation.
    if (mpMesh)
        mpMesh->GetBoneMatrix(miBoneIndex, bone);
    Qorv::Vector3 scale;
    Qorv::MatrixBreakdown(position, scale, rotation, bone);
}

void CAnimPhysics::Enable()
{
    if (muEnabled)
        return;
    muEnabled = 1;
    Qorv::Vector3 position;
    Qorv::Quat rotation;
    _getBonePose(position, rotation);
    if (mpBody)
    {
        // Placed before it is added, so the body does not enter the world at a stale pose from an
        // earlier Enable.
        mpBody->SetPosRot(position, rotation);
        mpBody->Add();
    }
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CAnimPhysics::Disable()
{
    if (!muEnabled)
        return;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    muEnabled = 0;
    if (mpBody)
        mpBody->Remove();
}

void CAnimPhysics::ChangeGroup(unsigned short systemGroup)
{
    if (mpBody)
        mpBody->SetCollisionLayer(muLayer, systemGroup);
}

void CAnimPhysics::PreCollideUpdate(float dt)
{
    Qorv::Vector3 position;
    Qorv::Quat rotation;
    _getBonePose(position, rotation);
    // Passing dt lets the body travel to the pose during the step, where Enable sets it there at
    // once.
    if (mpBody)
        mpBody->UpdateBody(position, rotation, dt);
}
