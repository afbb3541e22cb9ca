/*
 * Draws a sun at a fixed direction from the camera, with a halo, a flare and lens-flare sprites
 * that fade as the sun gets covered. _onInit turns yaw and pitch into matrices and binds the
 * render objects to per-view copies of them. For each view SetCurrentView comes first, then
 * ComputeVisibility moves the copies to the camera and sets the hidden flag and colours, and the
 * draw calls use the result. RenderOcclusionTest feeds this loop: it measures how much of the
 * occluder shows, and a later ComputeVisibility reads the answer. The matrices, flag and colours
 * are shared by all views, so each view must compute and draw before the next one computes.
 */
#include "framework/visual/CSun.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/view/Camera.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/CEffectShaders.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/windows/CSpriteBank.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CSun, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CSun)

CSun* CSun::spInstance = nullptr;
// Picks the occlusion record that ComputeVisibility reads and DoOcclusionTest writes, so both must
// run under the same value for one view.
unsigned int CSun::suCurrentView = 0;

namespace {
// Keeps the sun off the vertical: at 90 degrees its direction would be parallel to the up axis,
// and their cross product in _onInit would vanish.
constexpr float kMaxPitch = 85.0f;
constexpr uint16_t kSunRenderFlags = 0x80FF; // fog off, alpha 255

Qorv::Vector3 normalised(const Qorv::Vector3& v)
{
    const float length = std::sqrt(Qorv::Dot(v, v));
    // A zero vector has no direction; the z axis stands in and avoids a division by 0.
    return length > 0.0f ? v * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
}

void setRow(Qorv::Matrix4& m, int row, const Qorv::Vector3& v)
{
    m(row, 0) = v.x;
    m(row, 1) = v.y;
    m(row, 2) = v.z;
    // The last column is 0 for the three axes and 1 for the position in row 3.
    m(row, 3) = row == 3 ? 1.0f : 0.0f;
}

// The matrix moved by the offset.
Qorv::Matrix4 translated(const Qorv::Matrix4& m, const Qorv::Vector3& offset)
{
    Qorv::Matrix4 out = m;
    out(3, 0) += offset.x;
    out(3, 1) += offset.y;
    out(3, 2) += offset.z;
    return out;
}

} // namespace

Qorv::Memory::Token& SunMemToken()
{
    static Qorv::Memory::Token token(Qorv::Memory::kScope, "Sun", 4, 0);
    return token;
}

void CSunPreWorld::PerCameraPreRender(Qorv::Camera& camera)
{
    // Runs before this view's Render calls, which depend on the hidden flag, matrices and colours
    // it sets.
    mpOwner->ComputeVisibility(camera);
}

void CSunPreWorld::Render()
{
    mpOwner->RenderPreWorld();
}

void CSunPostWorld::Render()
{
    mpOwner->RenderPostWorld();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSun::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    l.AddNewAssetProperty("Sun Render Object", offsetof(CSun, mpSunObject), "RENDEROB");
    l.AddNewAssetProperty("Sun Halo Render Object", offsetof(CSun, mpHaloObject), "RENDEROB");
    l.AddNewAssetProperty("Sun Flare Render Object", offsetof(CSun, mpFlareObject), "RENDEROB");
    // Yaw and pitch are entered in degrees; _onInit replaces them with radians in the same fields.
    l.AddNewProperty(kPropertyTypeFloat, "Sun Yaw", offsetof(CSun, mfYaw));
    l.AddNewProperty(kPropertyTypeFloat, "Sun Pitch", offsetof(CSun, mfPitch));
    l.AddNewProperty(kPropertyTypeFloat, "Sun Distance", offsetof(CSun, mfDistance));
    l.AddNewProperty(kPropertyTypeColor, "Sun Color", offsetof(CSun, mSunColor));
    l.AddNewProperty(kPropertyTypeColor, "Sun Halo Color", offsetof(CSun, mHaloColor));
    l.AddNewProperty(kPropertyTypeColor, "Sun Flare Color", offsetof(CSun, mFlareColor));
    l.AddNewAssetProperty("Occlusion Test Geometry", offsetof(CSun, mpOcclusionObject), "RENDEROB");
    l.AddNewProperty(kPropertyTypeFloat, "Occluder Scale", offsetof(CSun, mfOccluderScale));
    l.AddNewProperty(kPropertyTypeFloat, "Fully In View Visibility", offsetof(CSun, mfFullyInView));
    l.AddNewProperty(kPropertyTypeFloat, "Fully Occluded Visibility", offsetof(CSun, mfFullyOccluded));
    l.AddNewProperty(kPropertyTypeFloat, "Viewport Pad X", offsetof(CSun, mfViewportPadX));
    l.AddNewProperty(kPropertyTypeFloat, "Viewport Pad Y", offsetof(CSun, mfViewportPadY));
    l.AddNewProperty(kPropertyTypeBool, "Enable Lens Flare", offsetof(CSun, mbLensFlare));
    l.AddNewProperty(kPropertyTypeInstance, "Sprite Bank", offsetof(CSun, mpSpriteBankObject));
    for (unsigned int i = 0; i < kNumLensFlares; ++i)
    {
        // The labels must outlive the list.
        static char labels[kNumLensFlares][4][32];
        // Start of the i-th flare in the object; the member offsets below are added to it.
        const size_t element = offsetof(CSun, maLensFlares) + i * sizeof(SLensFlare);
        std::snprintf(labels[i][0], sizeof(labels[i][0]), "Lens Flare Sprite Index %u", i);
        std::snprintf(labels[i][1], sizeof(labels[i][1]), "Lens Flare Color %u", i);
        std::snprintf(labels[i][2], sizeof(labels[i][2]), "Lens Flare Size %u", i);
        std::snprintf(labels[i][3], sizeof(labels[i][3]), "Lens Flare Distance %u", i);
        l.AddNewProperty(kPropertyTypeInt, labels[i][0], element + offsetof(SLensFlare, miSpriteIndex));
        l.AddNewProperty(kPropertyTypeColor, labels[i][1], element + offsetof(SLensFlare, mColor));
        l.AddNewProperty(kPropertyTypeFloat, labels[i][2], element + offsetof(SLensFlare, mfSize));
        l.AddNewProperty(kPropertyTypeFloat, labels[i][3], element + offsetof(SLensFlare, mfDistance));
    }
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Sprite Bank", "CSpriteBank"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CSun", takes);
}
#pragma GCC diagnostic pop

CSun::CSun() = default;

CSun::~CSun()
{
    if (Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent())
    {
        // A query may still be waiting for its result, and no one will collect it once this object
        // is gone.
        for (SOcclusion& record : maOcclusion)
            if (record.muQuery != kNoQuery)
                context->AbandonOcclusionQuery(record.muQuery);
    }
    for (SLensFlare& flare : maLensFlares)
    {
        // The renderer refers to the sprite, so it has to let go before the sprite is deleted.
        if (mpSpriteRenderer && flare.mpSprite)
            mpSpriteRenderer->RemoveSprite(flare.mpSprite);
        delete flare.mpSprite;
        flare.mpSprite = nullptr;
    }
    delete mpSpriteRenderer;
    if (CRenderWorld* world = CRenderWorld::spCurrent)
    {
        // Covers a sun destroyed while enabled: the world must drop the two helpers before they
        // are deleted.
        world->UnRegisterObject(mpPreWorld);
        world->UnRegisterObject(mpPostWorld);
    }
    delete mpPreWorld;
    delete mpPostWorld;
    // Only the copy cloned in _onInit is released here; an occluder used as loaded does not carry
    // the flag.
    if ((muFlags & kFlagOwnsOccluder) && mpOcclusionObject)
        mpOcclusionObject->RemoveRef();
    // Another sun may have taken the place since, and its pointer must stay.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CSun::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    if (!mpSunObject)
    {
        Qorv::Log::Warning("CSun", "\"%s\": needs a \"Sun Render Object\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // The static functions work on this one sun; with several, the last to be initialised wins.
    spInstance = this;
    mpPreWorld = new CSunPreWorld(this);
    mpPostWorld = new CSunPostWorld(this);

    // Clamped in degrees and then converted in place: 90 becomes 85 and then about 1.4835. A
    // second run would convert the radians again.
    mfPitch = std::min(std::max(mfPitch, 0.0f), kMaxPitch) * Qorv::kRadiansPerDegree;
    mfYaw *= Qorv::kRadiansPerDegree;
    // Unit vector towards the sun. Yaw 0 and pitch 0 point along +z, yaw 90 along +x, and a higher
    // pitch raises it towards +y.
    const Qorv::Vector3 d(std::cos(mfPitch) * std::sin(mfYaw), std::sin(mfPitch), std::cos(mfPitch) * std::cos(mfYaw));
    // Builds side and up axes square to the sun's direction. For a direction of +z they come out
    // as +x and +y, an unrotated frame.
    const Qorv::Vector3 a = normalised(Qorv::Cross(Qorv::Vector3(0.0f, 1.0f, 0.0f), d));
    const Qorv::Vector3 b = normalised(Qorv::Cross(d, a));
    setRow(mSunMatrix, 0, a);
    setRow(mSunMatrix, 1, b);
    setRow(mSunMatrix, 2, d);
    // An offset from the eye, not a place in the world; ComputeVisibility adds the camera
    // position.
    setRow(mSunMatrix, 3, d * mfDistance);
    mOccluderMatrix = mSunMatrix;
    // Scales the axes but not row 3, so the occluder changes size without changing its distance.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            mOccluderMatrix(row, column) *= mfOccluderScale;
    mViewSunMatrix = mSunMatrix;
    mViewOccluderMatrix = mOccluderMatrix;

    Qorv::SurfaceShader* constant = &CConstantColorShader::GetInstance();
    struct
    {
        Qorv::RenderObject* object;
        Qorv::Color* colour;
    } const drawn[] = {{mpSunObject, &mSunColor}, {mpHaloObject, &mHaloColor}, {mpFlareObject, &mFlareColor}};
    for (const auto& entry : drawn)
    {
        if (!entry.object)
            continue;
        // The shader and the object get the addresses of the colour and matrix, so
        // ComputeVisibility changes what is drawn simply by writing those members.
        entry.object->SetEffectShader(constant, entry.colour);
        entry.object->SetRenderFlags(kSunRenderFlags);
        entry.object->SetMatrix(&mViewSunMatrix);
    }

    // An occluder that is missing or is one of the drawn objects is replaced by a copy. A separate
    // occluder leaves source null and is used directly.
    Qorv::RenderObject* source = nullptr;
    if (!mpOcclusionObject || mpOcclusionObject == mpSunObject)
        source = mpSunObject;
    else if (mpOcclusionObject == mpFlareObject || mpOcclusionObject == mpHaloObject)
        source = mpOcclusionObject;
    if (source)
    {
        // The copy gets its own matrix; the shown object keeps the sun's.
        mpOcclusionObject = Qorv::RenderObject::Clone(source, Qorv::RenderObject::kCloneShareMeshes |
                                                                  Qorv::RenderObject::kCloneShareShaders |
                                                                  Qorv::RenderObject::kCloneShareHierarchy);
        // Tells the destructor that the reference is ours to release.
        if (mpOcclusionObject)
            muFlags |= kFlagOwnsOccluder;
    }
    if (mpOcclusionObject)
        mpOcclusionObject->SetMatrix(&mViewOccluderMatrix);

    if (mbLensFlare)
    {
        mpSpriteBank = CSpriteBank::BankOf(mpSpriteBankObject);
        mpSpriteRenderer = new Qorv::SpriteRenderer("Sun", kMaxSprites, true);
        Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
        Qorv::Raster* frame = context ? context->GetFrameBuffer(Qorv::RenderContext::kBufferFront) : nullptr;
        mpSpriteRenderer->SetRenderTargetColorRaster(frame);
        // Gives back the reference that came with GetFrameBuffer, now that the renderer has been
        // given the raster.
        if (frame)
            frame->RemoveRef();
        for (SLensFlare& flare : maLensFlares)
        {
            // An index of -1 marks an unused slot. Its sprite stays null, and ComputeVisibility
            // skips it.
            if (flare.miSpriteIndex == -1)
                continue;
            flare.mpSprite = new Qorv::Sprite();
            if (mpSpriteBank)
                mpSpriteBank->InitSprite(static_cast<unsigned>(flare.miSpriteIndex), flare.mpSprite);
            flare.mpSprite->SetAlignment(Qorv::Sprite::kAlignCentreX, Qorv::Sprite::kAlignCentreY);
            flare.mpSprite->SetWidth(flare.mfSize);
            flare.mpSprite->SetHeight(flare.mfSize);
            mpSpriteRenderer->AddSprite(flare.mpSprite);
        }
    }
    return 0;
}

void CSun::_onEnable()
{
    CNamedObject::_onEnable();
    if (CRenderWorld* world = CRenderWorld::spCurrent)
    {
        // The helpers are registered only while the sun is enabled, so a disabled sun gets no
        // calls from the render world.
        world->RegisterObject(mpPreWorld);
        world->RegisterObject(mpPostWorld);
    }
}

void CSun::_onDisable()
{
    CNamedObject::_onDisable();
    if (CRenderWorld* world = CRenderWorld::spCurrent)
    {
        world->UnRegisterObject(mpPreWorld);
        world->UnRegisterObject(mpPostWorld);
    }
}

void CSun::SetCurrentView(unsigned int view)
{
    if (spInstance)
        suCurrentView = view;
}

void CSun::RenderOcclusionTest()
{
    // The hidden state is deliberately not tested here: a covered sun has to go on measuring, or
    // its visibility could never rise above 0 again.
    if (spInstance && spInstance->IsEnabled())
        spInstance->DoOcclusionTest();
}

void CSun::RenderLensFlare()
{
    if (spInstance && spInstance->IsEnabled() && !spInstance->IsHidden() && spInstance->mbLensFlare &&
        spInstance->mpSpriteRenderer)
        spInstance->mpSpriteRenderer->RenderSprites(false, nullptr);
}

float CSun::VisibilityFromFraction(float fraction) const
{
    // Equal thresholds leave no range to remap: anything above counts as fully visible.
    if (!(mfFullyInView > mfFullyOccluded))
        return fraction > mfFullyOccluded ? 1.0f : 0.0f;
    // Clamps to the thresholds and stretches that range to 0 to 1. With occluded at 0.2 and in
    // view at 0.8, 0.35 gives 0.25, 0.1 gives 0 and 0.9 gives 1.
    const float r = std::min(std::max(fraction, mfFullyOccluded), mfFullyInView);
    return (r - mfFullyOccluded) / (mfFullyInView - mfFullyOccluded);
}

void CSun::TakeOcclusionResult(unsigned int view, float fraction)
{
    if (view >= kNumViews)
        return;
    maOcclusion[view].mfVisibility = VisibilityFromFraction(fraction);
    // Frees the slot, so the next DoOcclusionTest for this view starts a new query.
    maOcclusion[view].muQuery = kNoQuery;
}

void CSun::ComputeVisibility(Qorv::Camera& camera)
{
    const Qorv::Vector3& eye = camera.GetPosition();
    // Starts from the fixed matrix each time; adding to the view copy would pile up the camera
    // positions.
    mViewSunMatrix = translated(mSunMatrix, eye);
    mViewOccluderMatrix = translated(mOccluderMatrix, eye);
    // Hidden until shown otherwise, so each early return below leaves the sun hidden.
    muFlags |= kFlagHidden;
    const Qorv::Vector3 p(mViewSunMatrix(3, 0), mViewSunMatrix(3, 1), mViewSunMatrix(3, 2));
    Qorv::Vector3 s;
    if (!camera.GetScreenCoords(s, p))
        return;
    const Qorv::Vector4& viewport = camera.GetViewport();
    // The screen coordinates are fractions of the viewport, whose z and w are width and height:
    // 0.5 in a viewport 640 wide starting at 0 gives 320.
    const float x = s.x * viewport.z + viewport.x;
    const float y = s.y * viewport.w + viewport.y;
    // The pad lets the centre leave the viewport a little before the effects stop: with a width of
    // 640 and a pad of 20, x may run from -20 to 660.
    if (x < viewport.x - mfViewportPadX || x > viewport.x + viewport.z + mfViewportPadX ||
        y < viewport.y - mfViewportPadY || y > viewport.y + viewport.w + mfViewportPadY)
        return;
    // The visibility comes from the last finished query for this view, so it trails the current
    // picture.
    const float v = suCurrentView < kNumViews ? maOcclusion[suCurrentView].mfVisibility : 0.0f;
    if (v <= 0.0f)
        return;
    muFlags &= static_cast<uint8_t>(~kFlagHidden);
    // Visibility becomes a grey level with alpha kept at 255, so half visible gives 127 and the
    // glow dims through its colour.
    const unsigned char g = static_cast<unsigned char>(255.0f * v);
    if (mpHaloObject)
        mHaloColor = Qorv::Color(g, g, g, 255);
    if (mpFlareObject)
        mFlareColor = Qorv::Color(g, g, g, 255);
    if (!mbLensFlare)
        return;
    // Cosine of the angle between the view direction and the sun for a unit view vector: 1 when
    // looking straight at it, 0.5 at 60 degrees.
    const float f = std::fabs(Qorv::Dot(normalised(p - eye), camera.GetAt()));
    const float cx = viewport.x + viewport.z * 0.5f;
    const float cy = viewport.y + viewport.w * 0.5f;
    for (SLensFlare& flare : maLensFlares)
    {
        if (!flare.mpSprite)
            continue;
        // Weakens with both angle and cover: 0.5 for each gives an alpha of 63.
        flare.mColor.a = static_cast<unsigned char>(255.0f * f * v);
        // Places the flare on the line through the screen centre and the sun. Distance 0 is the
        // centre, 1 the sun and negative values the far side: with centre 320 and sun 480, 0.5
        // gives 400 and -1 gives 160.
        flare.mpSprite->SetPosition(cx + (x - cx) * flare.mfDistance, cy + (y - cy) * flare.mfDistance);
        flare.mpSprite->SetColor(flare.mColor);
    }
}

void CSun::RenderPreWorld()
{
    // The disc is drawn even when hidden, since the world drawn after it can cover it; the halo
    // depends on the measured visibility.
    if (mpSunObject)
        mpSunObject->Render();
    if (mpHaloObject && !IsHidden())
        mpHaloObject->Render();
}

void CSun::RenderPostWorld()
{
    if (mpFlareObject && !IsHidden())
        mpFlareObject->Render();
}

void CSun::DoOcclusionTest()
{
    if (suCurrentView >= kNumViews)
        return;
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    if (!context)
        return;
    // Each view has its own record and at most one query under way, so a slow result in one view
    // does not hold up the other.
    SOcclusion& record = maOcclusion[suCurrentView];
    float fraction = 0.0f;
    const Qorv::RenderContext::EQueryState state = record.muQuery == kNoQuery
                                                       ? Qorv::RenderContext::kQueryFree
                                                       : context->GetOcclusionQueryResults(record.muQuery, fraction);
    if (state == Qorv::RenderContext::kQueryComplete)
    {
        TakeOcclusionResult(suCurrentView, fraction);
        // A call that collects a result starts no new query; that waits for the next call for this
        // view.
        return;
    }
    // Does not wait for the result: the old visibility stays in use until a later call finds the
    // query complete.
    if (state == Qorv::RenderContext::kQueryPending)
        return;
    record.muQuery = context->BeginOcclusionQuery();
    // No query could be had. The record still reads as free, so the next call tries again.
    if (record.muQuery == kNoQuery)
        return;
    if (mpOcclusionObject)
    {
        for (unsigned int i = 0; i < mpOcclusionObject->GetNumMeshInstances(); ++i)
        {
            Qorv::MeshInstance* instance = mpOcclusionObject->GetMeshInstance(i);
            // The transform has to be set up before the mesh is drawn; an instance whose setup
            // fails is left out of the count.
            if (instance && instance->TransformRenderSetup() && instance->GetMesh())
                instance->GetMesh()->Render(false);
        }
    }
    // Closes the query even when nothing was drawn, so it does not take in whatever is drawn next.
    context->EndOcclusionQuery();
}
