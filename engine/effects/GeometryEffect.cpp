/*
 * Animates and draws cloned render objects for effects, and manages the pool they live in.
 * AddGeometryEffect builds an effect in a free slot and copies the parameters into it. Each Update
 * ages the effect, places it, evaluates its curves and composes the world matrix that the clone
 * draws with; when it returns false, the manager destroys the effect and frees the slot. Effects
 * facing the camera are an exception, as their rotation and world matrix are completed in Draw. A
 * new effect is neither enabled nor visible, so both have to be switched on before it shows.
 */
#include "engine/effects/GeometryEffect.h"

#include <new>

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/effects/SfxParams.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/view/Camera.h"

namespace Qorv {

namespace {
// Cubic Bezier value for u from 0 to 1. It starts at c[0] and ends at c[3], while the middle two
// only pull the curve: {0, 1, 1, 0} at u = 0.5 gives 0.375 + 0.375 = 0.75, not 1.
float Weigh(const float* c, float u)
{
    const float s = 1.0f - u;
    return s * s * s * c[0] + 3.0f * u * s * s * c[1] + 3.0f * u * u * s * c[2] + u * u * u * c[3];
}

bool AllEqual(float c0, float c1, float c2, float c3)
{
    return c0 == c1 && c0 == c2 && c0 == c3;
}

uint8_t ToByte(float value)
{
    // The clamp keeps the conversion to a byte in range when a curve leaves 0 to 1. The fraction
    // is cut off, so 0.5 gives 127.
    return static_cast<uint8_t>(255.0f * Clamp01(value));
}

// Writes one axis of the rotation part; the fourth column is left alone.
void SetRow(Matrix4& m, int row, const Vector3& v)
{
    m(row, 0) = v.x;
    m(row, 1) = v.y;
    m(row, 2) = v.z;
}

} // namespace

void GeomEffectParams::Clear()
{
    mRotationAxis = mMovementDirection = mPosition = Vector3();
    mfStartTime = 0.0f;
    // The object is only forgotten, not deleted: these parameters do not own it, and effects draw
    // their own clone.
    mpGeometry = nullptr;
    // Keeps the low four bits, so 0xC3 becomes 0x03.
    muFlags = static_cast<uint8_t>(muFlags & 0x0f);
}

void GeometryEffect::CleanUp()
{
    delete mpGeometry;
    // Set to null so that a second CleanUp, such as the one in the destructor, deletes nothing and
    // Draw skips the effect.
    mpGeometry = nullptr;
}

bool GeometryEffect::SetGeometry(RenderObject* source)
{
    // The old clone goes first, so after a failed call the effect has no geometry at all.
    CleanUp();
    mpGeometry = RenderObject::Clone(source, RenderObject::kCloneShareMeshes | RenderObject::kCloneShareShaders);
    if (!mpGeometry)
        return false;
    // The matrix is passed by address and never passed again, though its contents change later.
    // The effect must therefore stay at one address, which the pool and the deleted copy
    // operations ensure.
    mpGeometry->SetMatrix(&mWorld);
    return true;
}

void GeometryEffect::SetPosition(float x, float y, float z)
{
    mPosition = Vector3(x, y, z);
    // An effect that neither moves nor spins is placed again only when this flag is set.
    muTransform |= kTransformChanged;
}

void GeometryEffect::SetOffset(float x, float y, float z)
{
    mOffset = Vector3(x, y, z);
    muTransform |= kTransformChanged;
}

void GeometryEffect::SetOrientation(const Quat& q)
{
    mOrientation = q;
    muTransform |= kTransformChanged;
}

void GeometryEffect::SetScale(float x, float y, float z)
{
    // No change flag is needed, because _composeWorld applies the current scale each time it runs.
    mScale = Vector3(x, y, z);
    mfBoundingRadius = VectorMax(mScale);
}

void GeometryEffect::SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    maColor[0] = r;
    maColor[1] = g;
    maColor[2] = b;
    maColor[3] = a;
}

void GeometryEffect::SetMovementDirection(float x, float y, float z)
{
    // Unit length makes the movement speed the distance per unit of age. A zero direction stays
    // zero, so the effect does not move.
    mMovementDirection = VectorNormalisedOrZero(Vector3(x, y, z));
}

void GeometryEffect::_setColorCurve(int channel, uint8_t flag, float c0, float c1, float c2, float c3)
{
    float* curve = mafColorCurves[channel];
    curve[0] = c0;
    curve[1] = c1;
    curve[2] = c2;
    curve[3] = c3;
    // The first value takes effect at once. It is also the final one for a constant curve, whose
    // flag stays clear so that Update does not evaluate it: 1, 1, 1, 1 stores 255 and sets no
    // flag.
    maColor[channel] = static_cast<uint8_t>(c0 * 255.0f);
    _set(muState, flag, !AllEqual(c0, c1, c2, c3));
}

void GeometryEffect::_setScaleCurve(int axis, uint8_t flag, float c0, float c1, float c2, float c3)
{
    float* curve = mafScaleCurves[axis];
    curve[0] = c0;
    curve[1] = c1;
    curve[2] = c2;
    curve[3] = c3;
    (axis == 0 ? mScale.x : axis == 1 ? mScale.y : mScale.z) = c0;
    // The scale curve flags live in muTransform, unlike those for colour and time, which are in
    // muState.
    _set(muTransform, flag, !AllEqual(c0, c1, c2, c3));
}

void GeometryEffect::SetTimeScaleCurve(float c0, float c1, float c2, float c3)
{
    mafTimeScale[0] = c0;
    mafTimeScale[1] = c1;
    mafTimeScale[2] = c2;
    mafTimeScale[3] = c3;
    // A constant time curve is ignored rather than applied, since it would hold all other curves
    // at one point; time then runs evenly.
    _set(muState, kTimeScaleCurve, !AllEqual(c0, c1, c2, c3));
}

// The world matrix is rebuilt from the unscaled placement every time, so the
// scale neither compounds on a still effect nor goes missing on an endless one.
void GeometryEffect::_composeWorld()
{
    mWorld = mPlacement;
    // Rows 0 to 2 are the object's own axes, so a scale of (2, 1, 1) doubles row 0 and stretches
    // the object along its own x however it is turned. Row 3 holds the translation and is not
    // scaled.
    const float scale[3] = {mScale.x, mScale.y, mScale.z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            mWorld(row, column) *= scale[row];
}

bool GeometryEffect::Update(float dt)
{
    // A disabled effect reports that it is still running, so the manager keeps it and its age does
    // not advance.
    if (!IsEnabled())
        return true;
    mfAge += dt;
    if (mfAge >= mfStartTime)
        muState |= kStarted;
    // Moving and spinning effects are placed again in each update; a still one keeps its placement
    // until a setter raises the flag.
    if ((muTransform & kTransformChanged) || mfMovementSpeed != 0.0f || mfRotationSpeed != 0.0f)
    {
        Vector3 move = mMovementDirection;
        // Unless marked world relative, the direction is given in the effect's frame and turns
        // with its orientation.
        if (!(muTransform & kMovementWorldRelative))
            QuatTransformVector(move, mMovementDirection, mOrientation);
        // Computed from the whole age, so no rounding error builds up over the frames. The age
        // includes the wait before the start: with speed 2 and start time 1, the effect is already
        // about 2 units along when it starts.
        mfDisplacement = mfMovementSpeed * mfAge;
        mTranslation = mPosition + mOffset + move * mfDisplacement;
        if (!(muTransform & kCameraFacing))
        {
            // The rotation speed counts turns per unit of age, so speed 0.5 at age 1 is half a
            // turn.
            const float angle = kTwoPiShort * mfAge * mfRotationSpeed;
            Quat rotation;
            // A world relative object does not take on the effect's orientation; at most its spin
            // axis is turned by it.
            if (muTransform & kObjectWorldRelative)
            {
                Vector3 axis = mRotationAxis;
                if (!(muTransform & kRotationAxisWorldRelative))
                    QuatTransformVector(axis, mRotationAxis, mOrientation);
                QuatFromAxisAngle(rotation, axis, angle);
            }
            else
            {
                Quat spin;
                QuatFromAxisAngle(spin, mRotationAxis, angle);
                // The order of the product decides the frame of the axis: spin on the left turns
                // about a world axis, spin on the right about an axis that follows the
                // orientation.
                rotation = (muTransform & kRotationAxisWorldRelative) ? spin * mOrientation : mOrientation * spin;
            }
            QuatToMatrix(mPlacement, rotation);
        }
        mPlacement(3, 0) = mTranslation.x;
        mPlacement(3, 1) = mTranslation.y;
        mPlacement(3, 2) = mTranslation.z;
        muTransform &= static_cast<uint8_t>(~kTransformChanged);
    }
    // A negative lifespan means endless: no curve is evaluated and the effect does not end by
    // itself.
    if (mfLifespan >= 0.0f && IsStarted())
    {
        // Kill sets the lifespan to 0. That skips the division here, and the end test below then
        // holds as soon as the effect has started.
        if (mfLifespan > 0.0f)
        {
            // Runs from 0 at the start to 1 at the end of life: with start time 1 and lifespan 4,
            // age 3 gives 0.5.
            float t = Clamp01((mfAge - mfStartTime) / mfLifespan);
            if (muState & kTimeScaleCurve)
                t = Clamp01(Weigh(mafTimeScale, t));
            const uint8_t colourFlags[4] = {kRedCurve, kGreenCurve, kBlueCurve, kAlphaCurve};
            for (int c = 0; c < 4; ++c)
                if (muState & colourFlags[c])
                    maColor[c] = ToByte(Weigh(mafColorCurves[c], t));
            if (muTransform & kScaleXCurve)
                mScale.x = Weigh(mafScaleCurves[0], t);
            if (muTransform & kScaleYCurve)
                mScale.y = Weigh(mafScaleCurves[1], t);
            if (muTransform & kScaleZCurve)
                mScale.z = Weigh(mafScaleCurves[2], t);
        }
        if (mfAge >= mfStartTime + mfLifespan)
        {
            // The manager destroys the effect after this false, so the pointer must not be used
            // once its Update has returned.
            muState &= static_cast<uint8_t>(~kStarted);
            return false;
        }
    }
    // The axes of a camera facing effect are not known until Draw has a camera.
    if (!(muTransform & kCameraFacing))
        _composeWorld();
    return true;
}

void GeometryEffect::Draw(Camera* camera, Frustum*)
{
    // Done in each Draw because every view has its own camera. The axes are the camera's negated
    // left, its up and its negated at, and the current scale is applied on top.
    if ((muTransform & kCameraFacing) && camera)
    {
        SetRow(mPlacement, 0, -camera->GetLeft());
        SetRow(mPlacement, 1, camera->GetUp());
        SetRow(mPlacement, 2, -camera->GetAt());
        mPlacement(3, 0) = mTranslation.x;
        mPlacement(3, 1) = mTranslation.y;
        mPlacement(3, 2) = mTranslation.z;
        _composeWorld();
    }
    // All three bits must be set together: an effect that is enabled and visible but still waiting
    // for its start time draws nothing.
    if ((muState & (kEnabled | kVisible | kStarted)) != (kEnabled | kVisible | kStarted) || !mpGeometry)
        return;
    mpGeometry->SetAlpha(maColor[3]);
    mpGeometry->Render();
    ++muDraws;
}

bool GeometryEffect::GetBoundingSphere(Sphere& sphere) const
{
    // Without geometry the result is false and the sphere is left untouched.
    return mpGeometry && mpGeometry->ComputeWorldBoundingSphereComposed(0, sphere, mfBoundingRadius);
}

GeometryEffectManager* GeometryEffectManager::spInstance = nullptr;

namespace {

Memory::Token sGeometryToken(Memory::kPermanent, "SfxGeometry", Memory::kCategoryNone, 0);

} // namespace

GeometryEffectManager* GeometryEffectManager::CreateInstance()
{
    if (!spInstance)
        spInstance = new GeometryEffectManager();
    return spInstance;
}

void GeometryEffectManager::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}

GeometryEffectManager::GeometryEffectManager()
{
    mActive.Init(&sGeometryToken, 16, kMaxEffects, 0, kGrowDouble, 0);
    // This is raw memory; an effect is constructed in its slot when taken and destroyed when
    // released.
    mpPool = static_cast<GeometryEffect*>(Memory::Malloc(sizeof(GeometryEffect) * kMaxEffects, nullptr, 16));
    // With muFreeCount still 0, every later AddGeometryEffect returns null.
    if (!mpPool)
        return;
    // The last slot is taken first.
    for (uint32_t i = 0; i < kMaxEffects; ++i)
        mauFree[i] = static_cast<uint16_t>(i);
    muFreeCount = kMaxEffects;
}

GeometryEffectManager::~GeometryEffectManager()
{
    // The clones are released with their effects rather than leaked with the pool.
    while (mActive.GetCount() > 0)
        _erase(mActive.GetCount() - 1);
    Memory::Free(mpPool);
}

GeometryEffect* GeometryEffectManager::AddGeometryEffect(const SfxParams& sfx, const GeomEffectParams& geom)
{
    if (!mbEnabled || muFreeCount == 0)
        return nullptr;
    // The slot is only looked at here and is taken off the stack once the effect is complete, so a
    // refusal needs no undo there.
    const uint16_t slot = mauFree[muFreeCount - 1];
    GeometryEffect* effect = new (&mpPool[slot]) GeometryEffect();
    // An effect with nothing to show is refused: it could never draw.
    if (!effect->SetGeometry(geom.mpGeometry) || !mActive.PushBack(effect))
    {
        // Placement new has no matching delete, so the destructor is called by hand; it also frees
        // the clone when only the list push failed.
        effect->~GeometryEffect();
        return nullptr;
    }
    --muFreeCount;
    const uint8_t flags = geom.muFlags;
    effect->SetPosition(geom.mPosition.x, geom.mPosition.y, geom.mPosition.z);
    effect->SetStartTime(geom.mfStartTime);
    effect->SetLifeSpan(sfx.mfLifetime);
    const float* time = sfx.mafScaleCurves[SfxParams::kScaleTime];
    effect->SetTimeScaleCurve(time[0], time[1], time[2], time[3]);
    effect->SetObjectIsWorldRelative((flags & GeomEffectParams::kFlagObjectWorldRelative) != 0);
    effect->SetCameraFacing((flags & GeomEffectParams::kFlagCameraFacing) != 0);
    const Vector3& d = geom.mMovementDirection;
    effect->SetMovementDirection(d.x, d.y, d.z);
    effect->SetMovementDirectionIsWorldRelative((flags & GeomEffectParams::kFlagMovementWorldRelative) != 0);
    effect->SetMovementSpeed(sfx.mfSpeed);
    effect->SetMovementFrequency(sfx.mfMovementFrequency);
    const Vector3& a = geom.mRotationAxis;
    effect->SetRotationAxis(a.x, a.y, a.z);
    effect->SetRotationAxisIsWorldRelative((flags & GeomEffectParams::kFlagRotationAxisWorldRelative) != 0);
    effect->SetRotationSpeed(sfx.mfRotationSpeed);
    const float(*scale)[4] = sfx.mafScaleCurves;
    const float(*colour)[4] = sfx.mafColorCurves;
    const float* red = colour[SfxParams::kCurveRed];
    const float* green = colour[SfxParams::kCurveGreen];
    const float* blue = colour[SfxParams::kCurveBlue];
    const float* alpha = colour[SfxParams::kCurveAlpha];
    // Update skips the curves of an endless effect, so the first value of each curve is set as a
    // fixed scale and colour.
    if (sfx.mfLifetime < 0.0f)
    {
        effect->SetScale(scale[SfxParams::kScaleX][0], scale[SfxParams::kScaleY][0], scale[SfxParams::kScaleZ][0]);
        effect->SetColor(static_cast<uint8_t>(red[0] * 255.0f), static_cast<uint8_t>(green[0] * 255.0f),
                         static_cast<uint8_t>(blue[0] * 255.0f), static_cast<uint8_t>(alpha[0] * 255.0f));
    }
    else
    {
        const float* x = scale[SfxParams::kScaleX];
        const float* y = scale[SfxParams::kScaleY];
        const float* z = scale[SfxParams::kScaleZ];
        effect->SetScaleCurveX(x[0], x[1], x[2], x[3]);
        effect->SetScaleCurveY(y[0], y[1], y[2], y[3]);
        effect->SetScaleCurveZ(z[0], z[1], z[2], z[3]);
        effect->SetColorCurveR(red[0], red[1], red[2], red[3]);
        effect->SetColorCurveG(green[0], green[1], green[2], green[3]);
        effect->SetColorCurveB(blue[0], blue[1], blue[2], blue[3]);
        effect->SetColorCurveA(alpha[0], alpha[1], alpha[2], alpha[3]);
    }
    return effect;
}

int32_t GeometryEffectManager::_find(const GeometryEffect* effect) const
{
    for (int32_t i = 0; i < mActive.GetCount(); ++i)
        if (mActive[i] == effect)
            return i;
    // Only addresses are compared, so a pointer to a destroyed effect is not followed. Once its
    // slot is reused, though, the same address matches the new effect, so holders must drop old
    // pointers.
    return -1;
}

void GeometryEffectManager::_erase(int32_t at)
{
    GeometryEffect* effect = mActive[at];
    mActive.RemoveAt(at);
    // The slot number is the distance from the start of the pool: the effect at mpPool + 5 returns
    // slot 5. The pointer was read before RemoveAt, because the list entry is gone by now.
    mauFree[muFreeCount++] = static_cast<uint16_t>(effect - mpPool);
    effect->~GeometryEffect();
}

void GeometryEffectManager::RemoveGeometryEffect(GeometryEffect* effect)
{
    const int32_t at = _find(effect);
    // A null pointer or an effect that has already ended is not in the list and is ignored.
    if (at >= 0)
        _erase(at);
}

bool GeometryEffectManager::Update(float dt)
{
    if (!mbEnabled)
        return false;
    bool ended = false;
    // Runs backwards so that removing entry i cannot make the loop skip an effect that has not
    // been updated yet.
    for (int32_t i = mActive.GetCount() - 1; i >= 0; --i)
        if (!mActive[i]->Update(dt))
        {
            _erase(i);
            ended = true;
        }
    // EffectsManager uses this result to decide whether its instances must drop ended geometry.
    return ended;
}

void GeometryEffectManager::Render(Camera* camera, Frustum* frustum)
{
    if (!mbEnabled)
        return;
    // Effects draw in list order, and each one checks its own state bits. The frustum is passed
    // on, but Draw does not use it.
    for (int32_t i = 0; i < mActive.GetCount(); ++i)
        mActive[i]->Draw(camera, frustum);
}

} // namespace Qorv
