/*
 * Creates, updates, draws and destroys sprites that live in a fixed pool. AddSprite pops a slot
 * number from a free stack, lets the factory of the type build the sprite there, applies the
 * common parameters and then the kind's own, and appends it to the active list. Update walks that
 * list and gives back the slots of sprites that have ended; Render draws those without an instance
 * group. The kind table is static, so a registered kind outlasts the manager instance. A disabled
 * manager adds, ages and draws nothing but still removes on request.
 */
#include "engine/effects/SpriteManager.h"

#include "engine/effects/BillboardSprite.h"
#include "engine/effects/DecalSprite.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SpriteParams.h"
#include "engine/effects/StreakSprite.h"
#include "engine/gfx/texture/Texture.h"

namespace Qorv {

namespace {

Memory::Token sSfxSpriteFixedToken(Memory::kPermanent, "SfxSprite", Memory::kCategoryNone, 0);

void ConfigureFacing(SpriteEffect& sprite, const SpriteParams& params)
{
    // A glare passes through this cast too, so GlareSprite has to derive from BillboardSprite. The
    // casts are unchecked and rely on the type in the parameters matching the class that was
    // built.
    BillboardSprite& billboard = static_cast<BillboardSprite&>(sprite);
    billboard.SetCameraFacing((params.muFlags & SpriteParams::kFlagCameraFacing) != 0);
    if (params.muType == SpriteParams::kGlare)
    {
        GlareSprite& glare = static_cast<GlareSprite&>(sprite);
        glare.SetDistanceScaleFactor(params.mfDistanceScaleFactor);
        glare.SetDistanceFadeFactor(params.mfDistanceFadeFactor);
        glare.SetDistanceRotationFactor(params.mfDistanceRotationFactor);
        glare.SetMinGlareDistance(params.mfMinGlareDistance);
        glare.SetBackfaceCull((params.muFlags & SpriteParams::kFlagBackfaceCull) != 0);
    }
    billboard.SetRotation(params.mfRotation);
    billboard.SetDirection(params.mDirection.x, params.mDirection.y, params.mDirection.z);
}

void ConfigureDecal(SpriteEffect& sprite, const SpriteParams& params)
{
    DecalSprite& decal = static_cast<DecalSprite&>(sprite);
    decal.SetUFrames(params.muUFrames);
    decal.SetVFrames(params.muVFrames);
}

void ConfigureStreak(SpriteEffect& sprite, const SpriteParams& params)
{
    StreakSprite& streak = static_cast<StreakSprite&>(sprite);
    const Vector3& d = params.mStreakDirection;
    streak.SetDirection(d.x, d.y, d.z);
    streak.SetTailSegments(params.miTailSegments);
}

} // namespace

SpriteManager* SpriteManager::spInstance = nullptr;
// AddSprite indexes this table with muType, so the entries must stand in the order of the type
// values, 0 to 4.
SpriteManager::SKind SpriteManager::saKinds[kKinds] = {
    SpriteManager::BuiltInKind(SpriteParams::kBillboard), SpriteManager::BuiltInKind(SpriteParams::kGlare),
    SpriteManager::BuiltInKind(SpriteParams::kLightning), SpriteManager::BuiltInKind(SpriteParams::kDecal),
    SpriteManager::BuiltInKind(SpriteParams::kStreak)};

SpriteManager::SKind SpriteManager::BuiltInKind(uint8_t type)
{
    switch (type)
    {
        case SpriteParams::kBillboard:
            return KindOf<BillboardSprite>(&ConfigureFacing);
        case SpriteParams::kGlare:
            return KindOf<GlareSprite>(&ConfigureFacing);
        case SpriteParams::kDecal:
            return KindOf<DecalSprite>(&ConfigureDecal);
        case SpriteParams::kStreak:
            return KindOf<StreakSprite>(&ConfigureStreak);
        default:
            return SKind(); // lightning makes nothing
    }
}

SpriteManager* SpriteManager::CreateInstance()
{
    if (!spInstance)
    {
        spInstance = new (&sSfxSpriteFixedToken) SpriteManager();
        AllocateDecalState();
    }
    return spInstance;
}

void SpriteManager::DestroyInstance()
{
    // Decal sprites give their blocks back as they go, so the pool goes last.
    delete spInstance;
    spInstance = nullptr;
    DestroyDecalState();
}

void SpriteManager::RegisterKind(uint8_t type, const SKind& kind)
{
    // Lightning and types of 5 or more are silently ignored. A replacement reaches sprites added
    // later; live ones keep the class they were built with.
    if (type < kKinds && type != SpriteParams::kLightning)
        saKinds[type] = kind;
}

SpriteManager::SpriteManager()
{
    mActive.Init(&sSfxSpriteFixedToken, 16, kMaxSprites, 0, kGrowDouble, 0);
    // 128 slots of 640 bytes make 81920 bytes, and as 640 is a multiple of 16, each slot has the
    // alignment KindOf allows for. If this fails, the free count stays 0 and AddSprite returns
    // null.
    mpPool = static_cast<unsigned char*>(Memory::Malloc(kSlotSize * kMaxSprites, &sSfxSpriteFixedToken, 16));
    if (!mpPool)
        return;
    // The last slot is taken first.
    for (uint32_t i = 0; i < kMaxSprites; ++i)
        mauFree[i] = static_cast<uint16_t>(i);
    muFreeCount = kMaxSprites;
}

SpriteManager::~SpriteManager()
{
    // The sprites lie inside the pool, so their destructors have to run before it is freed.
    while (mActive.GetCount() > 0)
        _erase(mActive.GetCount() - 1);
    Memory::Free(mpPool);
}

SpriteEffect* SpriteManager::AddSprite(const SfxParams& sfx, const SpriteParams& params)
{
    if (!mbEnabled || muFreeCount == 0)
        return nullptr;
    if (params.muType >= kKinds || !saKinds[params.muType].mpCreate)
        return nullptr;
    const uint16_t slot = mauFree[--muFreeCount];
    SpriteEffect* sprite = saKinds[params.muType].mpCreate(mpPool + size_t(slot) * kSlotSize);
    if (!sprite)
    {
        // The pop left the slot number in mauFree, so raising the count is enough to give it back.
        ++muFreeCount;
        return nullptr;
    }
    if (Texture* texture = params.mpTexture)
    {
        sprite->SetTexture(texture);
        TextureState& state = texture->GetState();
        // The wrap modes are changed in the texture's own state, so other users of the same
        // texture get them too.
        state.muWrapS = state.muWrapT = 1;
        state.mbModified = true;
    }
    sprite->SetPosition(params.mPosition.x, params.mPosition.y, params.mPosition.z);
    sprite->SetLifeSpan(sfx.mfLifetime);
    sprite->SetFadeOutTime(params.mfFadeOutTime);
    sprite->SetColorAccum((params.muFlags & SpriteParams::kFlagColorAccumulate) != 0);
    const float(*colour)[4] = sfx.mafColorCurves;
    const float(*scale)[4] = sfx.mafScaleCurves;
    const float* red = colour[SfxParams::kCurveRed];
    const float* green = colour[SfxParams::kCurveGreen];
    const float* blue = colour[SfxParams::kCurveBlue];
    const float* alpha = colour[SfxParams::kCurveAlpha];
    // A sprite with a lifespan runs along its curves. An endless one has no normalised age, so it
    // holds the first point of each: red points of 1, 0.5, 0, 0 give a steady red of 1.
    if (sfx.mfLifetime >= 0.0f)
    {
        sprite->SetColorCurveR(red[0], red[1], red[2], red[3]);
        sprite->SetColorCurveG(green[0], green[1], green[2], green[3]);
        sprite->SetColorCurveB(blue[0], blue[1], blue[2], blue[3]);
        sprite->SetColorCurveA(alpha[0], alpha[1], alpha[2], alpha[3]);
        const float* x = scale[SfxParams::kScaleX];
        const float* y = scale[SfxParams::kScaleY];
        const float* z = scale[SfxParams::kScaleZ];
        sprite->SetScaleCurveX(x[0], x[1], x[2], x[3]);
        sprite->SetScaleCurveY(y[0], y[1], y[2], y[3]);
        sprite->SetScaleCurveZ(z[0], z[1], z[2], z[3]);
    }
    else
    {
        sprite->SetColor(red[0], green[0], blue[0], alpha[0]);
        sprite->SetScale(scale[SfxParams::kScaleX][0], scale[SfxParams::kScaleY][0], scale[SfxParams::kScaleZ][0]);
    }
    const float* time = scale[SfxParams::kScaleTime];
    sprite->SetTimeScaleCurve(time[0], time[1], time[2], time[3]);
    sprite->SetPulseFrequency(params.mfPulseFrequency);
    const bool facingKind = params.muType == SpriteParams::kBillboard || params.muType == SpriteParams::kGlare;
    // Render passes over sprites with a non-zero group, so a group is kept just for camera-facing
    // billboards and glares; a decal that asks for group 3 gets 0 and is drawn on its own.
    sprite->SetInstanceGroup(facingKind && (params.muFlags & SpriteParams::kFlagCameraFacing) ? params.muInstanceGroup
                                                                                              : 0);
    sprite->SetDepthTest((params.muFlags & SpriteParams::kFlagDepthTest) != 0);
    if (saKinds[params.muType].mpConfigure)
        saKinds[params.muType].mpConfigure(*sprite, params);
    if (!mActive.PushBack(sprite))
    {
        sprite->~SpriteEffect();
        mauFree[muFreeCount++] = slot;
        return nullptr;
    }
    return sprite;
}

int32_t SpriteManager::_find(const SpriteEffect* sprite) const
{
    // The match is by address alone, and slots are reused, so a pointer stands for its sprite just
    // while that sprite lives.
    for (int32_t i = 0; i < mActive.GetCount(); ++i)
        if (mActive[i] == sprite)
            return i;
    return -1;
}

void SpriteManager::_erase(int32_t at)
{
    SpriteEffect* sprite = mActive[at];
    mActive.RemoveAt(at);
    // The slot number comes from the address: 1280 bytes into the pool is 1280 / 640 = slot 2. The
    // sprite has left the active list before its destructor runs, so a lookup from there no longer
    // finds it.
    mauFree[muFreeCount++] =
        static_cast<uint16_t>((reinterpret_cast<unsigned char*>(sprite) - mpPool) / static_cast<ptrdiff_t>(kSlotSize));
    sprite->~SpriteEffect();
}

void SpriteManager::RemoveSprite(SpriteEffect* sprite)
{
    const int32_t at = _find(sprite);
    if (at >= 0)
        _erase(at);
}

bool SpriteManager::Update(float dt)
{
    if (!mbEnabled || mActive.GetCount() == 0)
        return false;
    bool ended = false;
    // Going backwards, a removal at i moves no sprite that still waits for its update: if index 3
    // of five ends, index 2 comes next as before.
    for (int32_t i = mActive.GetCount() - 1; i >= 0; --i)
        if (!mActive[i]->Update(dt))
        {
            _erase(i);
            ended = true;
        }
    return ended;
}

void SpriteManager::Render(Camera* camera, Frustum* frustum)
{
    if (!mbEnabled || mActive.GetCount() == 0)
        return;
    // Made on first need; if Init fails, the next Render with active sprites tries again.
    if (!SfxVertexBuffer::GetInstance())
        SfxVertexBuffer::Init();
    for (int32_t i = 0; i < mActive.GetCount(); ++i)
        if (mActive[i]->GetInstanceGroup() == 0)
            mActive[i]->Draw(camera, frustum);
    DrawInstancedSprites(camera);
}

} // namespace Qorv
