/*
 * Holds three helpers for special props: a glow for a zapped prop, a carrier that keeps a part at
 * a bone, and a fixed physics body for such a part. The glow mixes a slow fade with a quick random
 * flicker and hands the sum to a colour-adding shader. The carrier works out a pose from a mesh,
 * and the body can be put into the world at a given pose, taken out again or retired for good.
 */
#include "game/props/SpecialPropSupport.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/render/CEffectShaders.h"
#include "framework/visual/CMesh.h"
#include "game/props/CGameOidProp.h"

namespace {

constexpr float kGlowSeconds = 0.3f;
constexpr float kFlickerSeconds = 0.1f;
const Qorv::FloatColor kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const Qorv::FloatColor kGlowColour{0.15f, 0.15f, 0.15f, 1.0f};
const Qorv::FloatColor kFlickerColour{0.25f, 0.25f, 0.25f, 1.0f};

} // namespace

CZapGlow::CZapGlow() : mColour(255, 255, 255, 255)
{
    // Both start dark, so the first zap fades in from nothing.
    mGlow.Init(kBlack);
    mFlicker.Init(kBlack);
}

// The flicker jumps straight to its bright colour but stays unseen until the 0.3 second glow fade
// has finished, because Update shows the glow alone until then.
void CZapGlow::StartZap()
{
    mGlow.Fade(kGlowColour, kGlowSeconds);
    mFlicker.Init(kFlickerColour);
}

void CZapGlow::StopZap()
{
    mGlow.Fade(kBlack, kGlowSeconds);
}

void CZapGlow::_apply(Qorv::GfxObject* gfx)
{
    if (gfx)
        gfx->SetEffectShader(&CColorAddShader::GetInstance(), &mColour);
}

// Returns true when it has set a colour this tick, and false once the zap is over and the fade to
// black is done.
bool CZapGlow::Update(float dt, bool zapped, Qorv::GfxObject* gfx)
{
    if (mGlow.IsActive())
    {
        mGlow.Update(dt);
        mGlow.GetCurrentAsInt(mColour);
        _apply(gfx);
        return true;
    }
    if (!zapped)
        return false;
    // Each flicker fade heads for the opposite end from the last, bright or black, and lasts a
    // random part of 0.1 second.
    if (!mFlicker.IsActive())
    {
        muFlickerPhase ^= 1;
        mFlicker.Fade(muFlickerPhase ? kFlickerColour : kBlack, kFlickerSeconds * Qorv::frand1());
    }
    mFlicker.Update(dt);
    Qorv::Color glow;
    Qorv::Color flicker;
    mGlow.GetCurrentAsInt(glow);
    mFlicker.GetCurrentAsInt(flicker);
    // At most 0.15 and 0.25 of full scale each: no channel overflows.
    mColour = Qorv::Color(static_cast<uint8_t>(glow.r + flicker.r), static_cast<uint8_t>(glow.g + flicker.g),
                          static_cast<uint8_t>(glow.b + flicker.b), 255);
    _apply(gfx);
    return true;
}

// Each turn is multiplied in front of what mLocal already holds, so the part is turned about X,
// then Y, then Z, and moved by the offset last, which the turns leave unrotated. A false result
// means the bone was not found; Place still works then, from the mesh's own position.
bool SBoneCarry::Attach(CMesh* mesh, int boneId, const Qorv::Vector3& offset, const Qorv::Vector3& rotation)
{
    mpMesh = mesh;
    miBoneIndex = mesh ? mesh->GetBoneIndex(boneId) : -1;
    mOffset = offset;
    Qorv::Matrix4 turn;
    Qorv::MatrixTranslate(mLocal, offset);
    Qorv::MatrixRotateZ(turn, rotation.z);
    Qorv::MatrixMult(mLocal, turn, mLocal);
    Qorv::MatrixRotateY(turn, rotation.y);
    Qorv::MatrixMult(mLocal, turn, mLocal);
    Qorv::MatrixRotateX(turn, rotation.x);
    Qorv::MatrixMult(mLocal, turn, mLocal);
    return miBoneIndex != -1;
}

// Without a mesh, both outputs keep the caller's values. Without a bone, the offset is added along
// the world axes and the rotation given to Attach is not used.
void SBoneCarry::Place(Qorv::Vector3& pos, Qorv::Quat& rot) const
{
    if (!mpMesh)
        return;
    if (miBoneIndex == -1)
    {
        Qorv::Vector3 at;
        mpMesh->GetProvidedPos(at);
        pos = Qorv::Vector3(at.x + mOffset.x, at.y + mOffset.y, at.z + mOffset.z);
        mpMesh->GetProvidedRot(rot);
        return;
    }
    Qorv::Matrix4 bone;
    mpMesh->GetBoneMatrix(miBoneIndex, bone);
    Qorv::Matrix4 world;
    Qorv::MatrixMult(world, mLocal, bone);
    Qorv::Vector3 scale;
    Qorv::MatrixBreakdown(pos, scale, rot, world);
}

CFixedPartBody::CFixedPartBody() = default;

CFixedPartBody::~CFixedPartBody()
{
    if (mpBody)
        mpBody->DestroyPhysicsBody();
}

// Leaves the body out of the world until AddAt. The motion is forced to fixed whatever the
// parameters say, and a failed setup leaves no body, which the other methods accept.
void CFixedPartBody::Setup(const CPhysicsParams* params, uint16_t group, CGameOidProp* prop)
{
    if (!params || mpBody)
        return;
    mpBody.reset(new CPhysicsBody());
    if (!mpBody->SetupPhysicsBody(params, CGameOidProp::kPropBodyLayer, group, prop, 0))
    {
        mpBody.reset();
        return;
    }
    mpBody->ChangeMotionType(CPhysicsParams::kMotionFixed);
    if (CGameRigidBody* rigid = mpBody->GetRigidBody())
        rigid->AddContactListener(prop);
}

bool CFixedPartBody::IsInWorld() const
{
    return mpBody && mpBody->IsAdded();
}

// Keeps the body and its contact listener, so AddAt can bring the part back.
void CFixedPartBody::RemoveFromWorld()
{
    if (IsInWorld())
        mpBody->Remove();
}

void CFixedPartBody::Cleanup(CGameOidProp* prop)
{
    if (IsInWorld())
    {
        if (CGameRigidBody* rigid = mpBody->GetRigidBody())
            rigid->RemoveContactListener(prop);
        mpBody->Remove();
    }
    if (mpBody)
    {
        mpBody->DestroyPhysicsBody();
        mpBody.reset();
    }
    mbToBeDestroyed = false;
}

// The body leaves the world now but stays allocated until Cleanup. mbRetired is not cleared by
// Cleanup, so AddAt refuses from here on.
void CFixedPartBody::Retire(CGameOidProp* prop)
{
    if (IsInWorld())
    {
        if (CGameRigidBody* rigid = mpBody->GetRigidBody())
            rigid->RemoveContactListener(prop);
        mpBody->Remove();
    }
    mbRetired = true;
    mbToBeDestroyed = true;
}

void CFixedPartBody::AddAt(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (mbRetired || !mpBody || mpBody->IsAdded())
        return;
    // The pose is set before adding, so the body never enters the world at an old place.
    mpBody->SetPosRot(pos, rot);
    mpBody->Add();
}
