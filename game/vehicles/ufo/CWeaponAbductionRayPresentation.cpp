// What the player sees of the abduction ray: the beam mesh and the spinning
// reticule while it searches, the tether or drain beam while it holds. Both
// reticules draw with one matrix, which the scale step scales about the aim
// point once for each level of detail of each of them: the drawn size is the
// reticule scale squared.
#include <cmath>
#include <initializer_list>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/UVAnimShader.h"
#include "framework/effect/CEffect.h"
#include "framework/object/CLocatable.h"
#include "game/props/CGameOidProp.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/vehicles/ufo/CWeaponAbductionRay.h"
#include "game/world/CGameTriggerZones.h"

namespace {

// Every property animation on a UV-animated mesh of every level of detail.
template <class TVisit>
void abductRayVisitUVAnims(Qorv::GfxObject* object, TVisit visit)
{
    // A null object is passed over, so callers can hand in a mesh that was not built.
    if (!object)
        return;
    for (unsigned int lod = 0; lod < object->GetNumLods(); ++lod)
    {
        Qorv::RenderObject* model = object->mapLods[lod].get();
        // The null test sits in the loop condition, so a level of detail without a model is
        // skipped and the later levels are still visited.
        for (unsigned int i = 0; model && i < model->GetNumMeshInstances(); ++i)
        {
            Qorv::MeshInstance* mesh = model->GetMeshInstance(i);
            Qorv::ShaderData* data = mesh ? mesh->GetShaderData() : nullptr;
            if (data && data->GetId() == Qorv::SingleTextureUVAnimShaderData::kId && data->GetPropertyAnim())
                visit(*data->GetPropertyAnim());
        }
    }
}

void abductRaySetUpBeam(CEffectFireBeam& beam, Qorv::Raster* texture, const Qorv::Color& colour, bool& registered)
{
    // Without a texture the beam is left uninitialised and its registered flag unchanged.
    // Otherwise the one texture and colour fill both of InitBeam's pairs.
    if (texture)
        CBeamVisuals::InitBeam(beam, texture, colour, texture, colour, registered);
}

} // namespace

void CWeaponAbductionRay::_buildPresentation()
{
    // Meshes from an earlier build go first, since overwriting the pointers below would leak them.
    _destroyPresentation();
    // _updatePresentation writes only the first three columns, and for the beam not even row 1, so
    // the fourth column and the beam's upright axis keep the identity values set here.
    mReticuleMatrix = Qorv::Matrix4::IDENTITY;
    mBeamMatrix = Qorv::Matrix4::IDENTITY;
    mpReticuleNoTarget = CBeamVisuals::MakeModelObject(mpTuning->mpReticuleNoTarget, &mReticuleMatrix);
    mpReticuleHasTarget = CBeamVisuals::MakeModelObject(mpTuning->mpReticuleHasTarget, &mReticuleMatrix);
    mpBeamObject = CBeamVisuals::MakeModelObject(mpTuning->mpAbductionBeam, &mBeamMatrix);
    // The beam's animation follows the saucer's height, never its own clock.
    abductRayVisitUVAnims(mpBeamObject, [](Qorv::PropertyAnim& anim) { anim.mfTimeScale = 0.0f; });
    abductRaySetUpBeam(mTetherBeam, mpTuning->mpTetherTexture, mpTuning->mTetherColor, mbTetherBeamRegistered);
    abductRaySetUpBeam(mDrainBeam, mpTuning->mpDrainTexture, mpTuning->mDrainColor, mbDrainBeamRegistered);
}

void CWeaponAbductionRay::_destroyPresentation()
{
    // The pointers are cleared after deletion, so this can run again, as it does at the start of
    // every build, without deleting twice.
    delete mpReticuleNoTarget;
    delete mpReticuleHasTarget;
    delete mpBeamObject;
    mpReticuleNoTarget = nullptr;
    mpReticuleHasTarget = nullptr;
    mpBeamObject = nullptr;
    CBeamVisuals::ReleaseBeam(mTetherBeam, mbTetherBeamRegistered);
    CBeamVisuals::ReleaseBeam(mDrainBeam, mbDrainBeamRegistered);
}

void CWeaponAbductionRay::_setBeamAnimFraction(float fraction)
{
    // Clamps to 0..1, so 1.3 becomes 1 and -0.2 becomes 0. NaN fails both comparisons and passes
    // through unchanged, which is why it needs the test below: only NaN differs from itself.
    fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    if (!(fraction == fraction))
        fraction = 0.0f;
    mfBeamAnimFraction = fraction;
    // The time scale was set to 0 when the mesh was built, so the position set here holds until
    // the next call instead of running on.
    abductRayVisitUVAnims(mpBeamObject, [fraction](Qorv::PropertyAnim& anim) { anim.SetAnimTimePercent(fraction); });
}

void CWeaponAbductionRay::_updatePresentation(float dt, float scale)
{
    // Places both matrices for this tick, then advances the spin, then scales the reticule. The
    // angle drawn is therefore the one from before this tick's step.
    const CGameOidUfo* saucer = _saucer();
    const float yaw = saucer ? saucer->GetYaw() : 0.0f;
    const Qorv::Vector3 beamPos = _saucerPos() + Qorv::Vector3(0.0f, mpTuning->mfAbductionYOffset, 0.0f);
    Qorv::Vector3 h;
    Qorv::muGetHeadingVecFromYaw(h, yaw);
    // The heading turned a quarter turn about the vertical gives the sideways axis: a heading of
    // (0, 0, 1) yields (-1, 0, 0).
    const Qorv::Vector3 s(-h.z, h.y, h.x);
    Qorv::Vector3 side;
    Qorv::Vector3 ahead;
    Qorv::VectorRotateY(side, s, mfReticuleSpinAngle);
    Qorv::VectorRotateY(ahead, h, mfReticuleSpinAngle);
    // One vector per matrix row: sideways, up, ahead and position. Only the horizontal axes take
    // the spin, so the reticule turns flat about the aim point.
    const Qorv::Vector3 rows[4] = {side, Qorv::Vector3(0.0f, 1.0f, 0.0f), ahead, mAimPoint};
    // The rows are rewritten from unspun axes on every update, so the scaling at the end does not
    // build up from one tick to the next.
    for (int r = 0; r < 4; ++r)
    {
        mReticuleMatrix.m[4 * r + 0] = rows[r].x;
        mReticuleMatrix.m[4 * r + 1] = rows[r].y;
        mReticuleMatrix.m[4 * r + 2] = rows[r].z;
    }
    const Qorv::Vector3 beamRows[3] = {s, h, beamPos};
    // Row 1 is left out, so the beam turns with the saucer's yaw but stays upright.
    const int beamRowIndex[3] = {0, 2, 3};
    for (int i = 0; i < 3; ++i)
    {
        mBeamMatrix.m[4 * beamRowIndex[i] + 0] = beamRows[i].x;
        mBeamMatrix.m[4 * beamRowIndex[i] + 1] = beamRows[i].y;
        mBeamMatrix.m[4 * beamRowIndex[i] + 2] = beamRows[i].z;
    }
    mfReticuleSpinAngle += mpTuning->mfReticuleSpinVelocity * dt;
    // Keeps the angle within half a turn either way, so it does not grow and lose precision: 3.2
    // becomes about -3.08. One correction is enough while a single step stays below a full turn.
    if (mfReticuleSpinAngle > Qorv::kPi)
        mfReticuleSpinAngle -= 2.0f * Qorv::kPi;
    else if (mfReticuleSpinAngle < -Qorv::kPi)
        mfReticuleSpinAngle += 2.0f * Qorv::kPi;
    // Scaled about the aim point, so the translation row stays the aim point.
    for (Qorv::GfxObject* reticule : {mpReticuleNoTarget, mpReticuleHasTarget})
        for (unsigned int lod = 0; reticule && lod < reticule->GetNumLods(); ++lod)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    mReticuleMatrix.m[4 * r + c] *= scale;
}

void CWeaponAbductionRay::_updateFireBeamEffect(CEffectFireBeam& beam, float dt)
{
    Qorv::Vector3 end;
    // The held object decides where the beam ends. With nothing held, a scripted drain ends at the
    // special zone's end point, and with neither the beam is left untouched.
    if (mpHeld)
    {
        mpHeld->GetSaucerCarryPos(end);
    }
    else if (CLocatable* drainEnd = mpSpecialZone ? mpSpecialZone->GetDrainEndPoint() : nullptr)
    {
        drainEnd->GetProvidedPos(end);
    }
    else
    {
        return;
    }
    beam.SetDrawFireBeam(true);
    beam.SetPosition(_saucerPos(), end);
    beam.Update(dt);
    // The end effects follow a held object only; in a scripted drain they are not moved here.
    if (mpHeld)
    {
        if (mpTetherEndEffect)
            mpTetherEndEffect->SetPos(end);
        if (mpDrainEffect)
            mpDrainEffect->SetPos(end);
    }
}

bool CWeaponAbductionRay::_presentationHidden() const
{
    return IsEMPEffectOn() || meMode != kModeNone || !mpTuning;
}

bool CWeaponAbductionRay::WouldDrawBeam() const
{
    return !_presentationHidden() && mpBeamObject;
}

Qorv::GfxObject* CWeaponAbductionRay::GetReticuleToDraw() const
{
    if (_presentationHidden() || !_isGroundInRange())
        return nullptr;
    // A special zone counts as a target even with nothing held, because a drain can start there.
    return (mpHeld || mpSpecialZone) ? mpReticuleHasTarget : mpReticuleNoTarget;
}

void CWeaponAbductionRay::Render()
{
    if (_presentationHidden())
        return;
    if (mpBeamObject)
        mpBeamObject->Render();
    if (Qorv::GfxObject* reticule = GetReticuleToDraw())
        reticule->Render();
}

void CWeaponAbductionRay::PreRenderUpdate(float dt)
{
    if (_presentationHidden())
        return;
    // Ground range is not tested here, so the reticule goes on updating while Render leaves it
    // out. The range is checked only at drawing time.
    if (Qorv::GfxObject* reticule = (mpHeld || mpSpecialZone) ? mpReticuleHasTarget : mpReticuleNoTarget)
        reticule->PerFrameUpdate(dt);
    if (mpBeamObject)
        mpBeamObject->PerFrameUpdate(dt);
}

void CWeaponAbductionRay::PerCameraPreRender(Qorv::Camera& camera)
{
    if (_presentationHidden())
        return;
    // Selects by the same rule as PreRenderUpdate, again without the range test, so both steps
    // prepare the same reticule.
    if (Qorv::GfxObject* reticule = (mpHeld || mpSpecialZone) ? mpReticuleHasTarget : mpReticuleNoTarget)
        reticule->PerCameraUpdate(camera);
    if (mpBeamObject)
        mpBeamObject->PerCameraUpdate(camera);
}
