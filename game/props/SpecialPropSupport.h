#pragma once
// Pieces the special props share: the zap glow that the mech's antenna and
// the satellite dish show while zapped, and the carry on a carrier's bone
// used by the antenna and the bomb.
#include <cstdint>
#include <memory>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/Color.h"

class CGameOidProp;
class CMesh;
class CPhysicsBody;
class CPhysicsParams;

namespace Qorv {
class GfxObject;
}

// A 0.3 s glow that fades in when a zap starts and out when it stops, with a
// random flicker on top while the zap lasts; the colour is added to the lit
// model through the colour-add effect shader.
class CZapGlow
{
public:
    CZapGlow();

    // The tick's zap bookkeeping: a zap that starts fades the glow in, one that stops fades it out.
    void StartZap();
    void StopZap();
    // Advances the glow or the flicker and applies the colour; false when nothing was applied.
    bool Update(float dt, bool zapped, Qorv::GfxObject* gfx);

    const Qorv::Color& GetColour() const { return mColour; }
    const CColorInterpolator& GetGlow() const { return mGlow; }

private:
    void _apply(Qorv::GfxObject* gfx);

    CColorInterpolator mGlow;
    CColorInterpolator mFlicker;
    Qorv::Color mColour;
    uint8_t muFlickerPhase = 0;
};

// A prop held on a carrier's bone: the local matrix Rx x Ry x Rz x T of the
// carry rotation and offset, times the bone's world matrix.
struct SBoneCarry
{
    // Keeps the mesh and builds the local matrix; false when the mesh lacks the bone.
    bool Attach(CMesh* mesh, int boneId, const Qorv::Vector3& offset, const Qorv::Vector3& rotation);
    // Where the prop goes: from pos and rot (its own) unless there is a mesh.
    void Place(Qorv::Vector3& pos, Qorv::Quat& rot) const;

    CMesh* mpMesh = nullptr;
    int32_t miBoneIndex = -1;
    Qorv::Vector3 mOffset;
    Qorv::Matrix4 mLocal;
};

// The second, fixed body of a gate's arm or a dish, in its prop's collision
// system group, reporting its contacts to the prop. Retired for good once the
// prop's own body turns dynamic.
class CFixedPartBody
{
public:
    CFixedPartBody();
    ~CFixedPartBody();

    // Nothing without params or when the body exists; group is the prop's new system group.
    void Setup(const CPhysicsParams* params, uint16_t group, CGameOidProp* prop);
    // Out of the world and destroyed; the retired mark stays.
    void Cleanup(CGameOidProp* prop);
    // The prop's body turned dynamic: out of the world, retired, destroyed at the next update.
    void Retire(CGameOidProp* prop);
    // Into the world at the pose unless retired, missing or there already.
    void AddAt(const Qorv::Vector3& pos, const Qorv::Quat& rot);
    void RemoveFromWorld();

    CPhysicsBody* GetBody() const { return mpBody.get(); }
    bool IsInWorld() const;
    bool IsRetired() const { return mbRetired; }
    bool IsToBeDestroyed() const { return mbToBeDestroyed; }

private:
    std::unique_ptr<CPhysicsBody> mpBody;
    bool mbRetired = false;
    bool mbToBeDestroyed = false;
};
