/*
 * Draws casters flat, as seen along the light, into a small intensity raster, then blends that
 * raster over collision triangles found beneath them. DynamicShadowResManager owns a pool of slots
 * holding raster, receiver points and vertex buffer, which shadows borrow. PrePhysicsUpdate refits
 * the casters' sphere and moves the physics proxy, PostPhysicsUpdate stops it, and PostCullUpdate
 * aims the camera at that sphere, rebuilds the receivers and redraws the raster when due. Render
 * needs both a held slot and receivers from PostCullUpdate. A proxy target found there is applied
 * by the next PrePhysicsUpdate.
 */
#include "engine/gfx/render/DynamicShadow.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/DynamicShadowPhysicsInterface.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/view/Camera.h"
#include "platform/gx/GxCopy.h"
#include "platform/gx/GxTexture.h"

namespace Qorv {

// One raw block of suCount slots. Shadows keep pointers into it, so it is not resized while it
// exists.
ShadowRes* DynamicShadowResManager::spResources = nullptr;
unsigned int DynamicShadowResManager::suCount = 0;
bool DynamicShadowResManager::sbInitialized = false;
bool DynamicShadowResManager::sbBuffersMade = false;

namespace {
constexpr float kMaxAngleDegrees = 85.0f;
// Compared with a squared distance, so it stands for 0.1 units of travel.
constexpr float kMoveThresholdSquared = 0.01f;
constexpr float kProxyResizeThreshold = 0.1f;
// Kept just under 2 because the shadow's alpha beyond one projection length is 2 - ratio: a hit at
// the ray's end still gives 0.01.
constexpr float kRayLengths = 1.99f;
constexpr float kProxyDepth = 0.35f; // of the sphere radius, beyond the ground along the light
constexpr float kReceiverLift = 0.01f;
constexpr float kCameraExtent = 1.5f; // of the sphere radius
constexpr float kCameraNear = 1.0f;
constexpr float kCameraFar = 50.0f;
// A texel at or above this intensity is unshadowed.
constexpr uint8_t kShadowThreshold = 64;
// Stored as the last probe position to force a new ray: a caster near the scene is then far beyond
// the move threshold.
const Vector3 kNoProbe(-10000.0f, -10000.0f, -1000.0f);

// What the proxy writes per triangle: three vertices of four floats.
constexpr unsigned int kDumpVertexStride = 16;
// Twelve floats per triangle, which is how the scratch array below is sized. That array is shared
// by the shadows, so its contents hold only within one receiver update.
constexpr unsigned int kDumpTriangleStride = 48;
constexpr unsigned int kMaxDumpTriangles = 120;
float sDumpScratch[kMaxDumpTriangles * 12];

// Receiver vertex: position, colour, projected coordinate.
struct SReceiverVertex
{
    float mafPosition[3];
    uint32_t muColor; // 0xRRGGBBAA as a native word, as the vertex fetch reads it
    float mafUV[2];
};
static_assert(sizeof(SReceiverVertex) == 24, "the receiver format's stride");

// A new reference to the shared receiver format, resolved; null when memory runs out.
VertexFormat* MakeReceiverFormat()
{
    VertexFormat* format = VertexFormat::Create();
    if (!format)
        return nullptr;
    format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_TEXCOORD, VERTEX_DATA_FLOAT, 2, VERTEX_ACCESS_INDEX16, false);
    // Sharing may hand back a different object, so only its result is used from here on, and one
    // that is already resolved is not resolved again.
    format = VertexFormatManager::Share(format);
    if (format && !format->IsResolved())
        format->Resolve(nullptr);
    return format;
}

Vector3 NormalisedOrZ(const Vector3& v)
{
    // A zero vector has no direction and yields +z instead of a division by zero.
    const float length = std::sqrt(Dot(v, v));
    return length == 0.0f ? Vector3(0.0f, 0.0f, 1.0f) : v * (1.0f / length);
}

const Vector3 kDefaultLight(0.0f, -1.0f, 0.0f);

} // namespace

// ---- resources ----

void DynamicShadowResManager::Initialize()
{
    // Frees an earlier pool first. The flag is set afterwards because Shutdown clears it.
    Shutdown();
    sbInitialized = true;
    suCount = 0;
}

bool DynamicShadowResManager::Allocate(unsigned int count)
{
    // An existing pool is kept and reported as success whatever the new count; a count of zero
    // without a pool fails.
    if (spResources || count == 0)
        return spResources != nullptr;
    void* block = Memory::Malloc(sizeof(ShadowRes) * count, nullptr, 16);
    if (!block)
        return false;
    spResources = static_cast<ShadowRes*>(block);
    for (unsigned int i = 0; i < count; ++i)
        new (&spResources[i]) ShadowRes();
    suCount = count;
    return true;
}

bool DynamicShadowResManager::InitializeRes(unsigned int index, unsigned int rasterSize, unsigned int triangles)
{
    // The square is drawn in the embedded frame buffer before it is copied out, so it may not be
    // wider than that buffer.
    if (index >= suCount || rasterSize == 0 || rasterSize > Gx::kEfbWidth || triangles == 0)
        return false;
    ShadowRes& res = spResources[index];
    // A slot that already has texture memory is left as it is, whatever sizes are passed now.
    if (res.mpTextureMemory)
        return true;
    res.mpReceiverPoints =
        static_cast<Vector3*>(Memory::Malloc(sizeof(Vector3) * 3 * triangles, &GfxOsMemTokenDefault, 16));
    const uint32_t bytes = Gx::GetTexBufferSize(rasterSize, rasterSize, Gx::kTfI8, false, 0);
    res.mpTextureMemory = static_cast<uint8_t*>(Memory::Malloc(bytes, &GfxOsMemTokenWiiMEM1, 32));
    if (!res.mpReceiverPoints || !res.mpTextureMemory)
        return false;
    std::memset(res.mpTextureMemory, 0, bytes);
    res.muRasterSize = rasterSize;
    res.muTriangles = triangles;
    // Clamping makes receiver points outside the square sample its border texels instead of a
    // repeated shadow.
    Gx::InitTexObj(res.mTexture, res.mpTextureMemory, static_cast<uint16_t>(rasterSize),
                   static_cast<uint16_t>(rasterSize), Gx::kTfI8, Gx::kClamp, Gx::kClamp, false, bytes);
    Gx::InitTexObjFilter(res.mTexture, Gx::kLinear, Gx::kLinear);
    Gx::SetCopyTarget(res.mTexture); // the shadow's copies stay on the GPU
    return true;
}

// The receiver buffers, and their vertex format, wait for the first shadow
// drawn, so that a game that draws none holds no format; they are made once.
bool DynamicShadowResManager::_makeReceiverBuffers()
{
    if (sbBuffersMade)
        return true;
    VertexFormat* format = MakeReceiverFormat();
    if (!format)
        return false;
    // Slots without texture memory are passed over, and this pass runs once, so slots must be
    // initialised before the first acquire. A slot whose buffer could not be made keeps a null
    // pointer, which AcquireRes skips.
    for (unsigned int i = 0; i < suCount; ++i)
    {
        ShadowRes& res = spResources[i];
        if (res.mpReceivers || !res.mpTextureMemory)
            continue;
        res.mpReceivers = VertexBuffer::Create(VertexBuffer::kDynamic);
        if (res.mpReceivers && !res.mpReceivers->Allocate(static_cast<int>(3 * res.muTriangles), format, 0))
        {
            res.mpReceivers->RemoveRef();
            res.mpReceivers = nullptr;
        }
    }
    format->RemoveRef(); // the buffers hold it
    sbBuffersMade = true;
    return true;
}

ShadowRes* DynamicShadowResManager::AcquireRes(unsigned int rasterSize, unsigned int triangles, bool fallback)
{
    if (!_makeReceiverBuffers())
        return nullptr;
    ShadowRes* found = nullptr;
    // First choice: a free slot of exactly this raster size with room for three vertices per
    // requested triangle.
    for (unsigned int i = 0; i < suCount && !found; ++i)
    {
        ShadowRes& res = spResources[i];
        if (!res.muInUse && res.mpReceivers && res.muRasterSize == rasterSize &&
            res.mpReceivers->GetNumVertices() >= 3 * triangles)
            found = &res;
    }
    // The fallback takes the first free slot whose raster is no larger, without looking at its
    // triangle capacity. A request for 128 may get a 64 slot, so users must read size and capacity
    // from the slot and not from their request.
    for (unsigned int i = 0; i < suCount && !found && fallback; ++i)
    {
        ShadowRes& res = spResources[i];
        if (!res.muInUse && res.mpReceivers && res.muRasterSize <= rasterSize)
            found = &res;
    }
    if (found)
        found->muInUse = 1;
    return found;
}

void DynamicShadowResManager::ReleaseRes(ShadowRes* resource)
{
    if (resource)
        resource->muInUse = 0;
}

void DynamicShadowResManager::Shutdown()
{
    // Slots are freed whether in use or not, so shadows have to give theirs back beforehand. Each
    // texture object is released before the memory it points to.
    for (unsigned int i = 0; i < suCount; ++i)
    {
        ShadowRes& res = spResources[i];
        if (res.mpReceivers)
            res.mpReceivers->RemoveRef();
        if (res.mTexture.muSerial)
            Gx::ReleaseTexObj(res.mTexture);
        Memory::Free(res.mpReceiverPoints);
        Memory::Free(res.mpTextureMemory);
    }
    Memory::Free(spResources);
    spResources = nullptr;
    suCount = 0;
    sbInitialized = false;
    sbBuffersMade = false;
}

// ---- the shadow ----

DynamicShadow::~DynamicShadow()
{
    // The shadow owns its physics interface and its camera reference, while the slot is merely
    // returned to the pool.
    if (mpPhysics)
    {
        mpPhysics->Disable();
        delete mpPhysics;
    }
    if (mpRes)
        DynamicShadowResManager::ReleaseRes(mpRes);
    if (mpCamera)
        mpCamera->RemoveRef();
}

void DynamicShadow::Initialize(unsigned int rasterSize, unsigned int receiverCapacity)
{
    muRasterSize = rasterSize;
    muReceiverCapacity = receiverCapacity;
    // A held slot may not match the new size, so it is returned here and AcquireRes has to be
    // called again.
    ReleaseRes();
    // The camera is built once; a later call changes only its viewport. If it cannot be made,
    // mpCamera stays null and the other methods test for that.
    if (!mpCamera)
    {
        mpCamera = Camera::Create();
        if (!mpCamera)
            return;
        mpCamera->SetPosition(Vector3::ZERO);
        mpCamera->SetAt(Vector3(0.0f, -1.0f, 0.0f));
        mpCamera->SetLeft(Vector3(0.0f, 0.0f, 1.0f));
        mpCamera->SetUp(Vector3(1.0f, 0.0f, 0.0f));
        mpCamera->SetClipPlane(Camera::Near, kCameraNear);
        mpCamera->SetClipPlane(Camera::Far, kCameraFar);
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetProjectionMode(Camera::Orthographic);
        mpCamera->SetHorizFov(80.0f * kRadiansPerDegreeShort);
        // It draws into a corner of the frame buffer, which is then copied out.
        RenderContext* context = RenderContext::GetCurrent();
        Raster* frame = context ? context->GetFrameBuffer(RenderContext::kBufferFront) : nullptr;
        mpCamera->SetRaster(frame);
        if (frame)
            frame->RemoveRef();
    }
    const float side = static_cast<float>(rasterSize);
    mpCamera->SetViewport(Vector4(0.0f, 0.0f, side, side));
}

void DynamicShadow::GetPosition(Vector3& out) const
{
    // The mean of the casters' translations, read from row 3 of their matrices; with no casters it
    // is the origin.
    out = Vector3::ZERO;
    if (muCasterCount == 0)
        return;
    for (uint32_t i = 0; i < muCasterCount; ++i)
        if (const Matrix4* m = mapCasters[i]->GetMatrix())
            out = out + Vector3((*m)(3, 0), (*m)(3, 1), (*m)(3, 2));
    out = out * (1.0f / static_cast<float>(muCasterCount));
}

bool DynamicShadow::AddShadowCaster(RenderObject* caster)
{
    // Casters are held as bare pointers without a reference, so each must be removed before it is
    // destroyed. Null, a duplicate or a full list is refused.
    if (!caster || muCasterCount >= kMaxCasters || HasShadowCaster(caster))
        return false;
    mapCasters[muCasterCount++] = caster;
    return true;
}

bool DynamicShadow::RemoveShadowCaster(RenderObject* caster)
{
    for (uint32_t i = 0; i < muCasterCount; ++i)
        if (mapCasters[i] == caster)
        {
            // The last caster fills the gap, so the order is not kept. Removing the last one
            // copies it onto itself and then clears it.
            mapCasters[i] = mapCasters[--muCasterCount];
            mapCasters[muCasterCount] = nullptr;
            return true;
        }
    return false;
}

bool DynamicShadow::HasShadowCaster(const RenderObject* caster) const
{
    for (uint32_t i = 0; i < muCasterCount; ++i)
        if (mapCasters[i] == caster)
            return true;
    return false;
}

void DynamicShadow::_setProxySize(float size)
{
    mfProxySize = size;
    if (mpPhysics)
        mpPhysics->SetDimensions(Vector3(size, size, 1.5f * size));
}

void DynamicShadow::SetPhysicsInterface(DynamicShadowPhysicsInterface* physics)
{
    // The shadow takes ownership, since Disable and the destructor delete the interface. The
    // sphere is refitted first because the proxy's size comes from its radius, capped at
    // kMaxProxySize.
    mpPhysics = physics;
    _updateShadowSphere();
    _setProxySize(std::fmin(mShadowSphere.mfRadius, kMaxProxySize));
}

const Vector3& DynamicShadow::GetLightDirection() const
{
    return mpCamera ? mpCamera->GetAt() : kDefaultLight;
}

void DynamicShadow::SetLightDirection(const Vector3& d)
{
    if (!mpCamera)
        return;
    mpCamera->SetAt(d);
    // Up is made from left before it is normalised. A vertical light has no
    // left of its own: (0, 0, 1) stands in, and up is made from that, or the
    // camera would have no second axis.
    Vector3 left(d.z, 0.0f, -d.x);
    if (Dot(left, left) == 0.0f)
        left = Vector3(0.0f, 0.0f, 1.0f);
    // For d = (1, -1, 0), left is (0, 0, -1) and up is (1, 1, 0), which is perpendicular to both;
    // normalising then gives (0.707, 0.707, 0).
    const Vector3 up = Cross(d, left);
    mpCamera->SetLeft(NormalisedOrZ(left));
    mpCamera->SetUp(NormalisedOrZ(up));
    if (!mpPhysics)
        return;
    mpPhysics->SetMaxAngle(kMaxAngleDegrees);
    // The shortest arc from +z to the look direction.
    const Vector3& a = mpCamera->GetAt();
    // The vector part is +z cross a, and w is their dot product plus the length of a; normalising
    // halves the angle. For a = (0, -1, 0) this is (1, 0, 0, 1), then (0.707, 0, 0, 0.707): 90
    // degrees about x, taking +z to -y.
    Quat q(-a.y, a.x, 0.0f, a.z + std::sqrt(Dot(a, a)));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length != 0.0f)
        q = Quat(q.x / length, q.y / length, q.z / length, q.w / length);
    mpPhysics->SetRotation(q);
}

void DynamicShadow::Disable()
{
    // The interface is gone after this, so receivers need a new SetPhysicsInterface. A held slot
    // stays held until ReleaseRes or destruction.
    if (mpPhysics)
    {
        mpPhysics->Disable();
        delete mpPhysics;
        mpPhysics = nullptr;
    }
    muFlags &= static_cast<uint8_t>(~kFlagEnabled);
}

void DynamicShadow::AcquireRes()
{
    // Falling back to a smaller slot is allowed. Any slot still held should be released first,
    // because the pointer is overwritten.
    mpRes = DynamicShadowResManager::AcquireRes(muRasterSize, muReceiverCapacity, true);
    mLastProbePosition = kNoProbe;
    if (mpRes && mpPhysics)
        mpPhysics->StartCollection();
}

void DynamicShadow::ReleaseRes()
{
    if (mpRes)
        DynamicShadowResManager::ReleaseRes(mpRes);
    if (mpPhysics)
        mpPhysics->EndCollection();
    mpRes = nullptr;
    // Primes the counter so that the next PostCullUpdate with a slot redraws the raster. With a
    // skip of 4 it is 3, becomes 4, and 4 % 4 is 0; with a skip of 0 it becomes 0, which also
    // draws.
    muFrameCounter = muFrameSkip - 1;
}

void DynamicShadow::_updateShadowSphere()
{
    // The first sphere found replaces the old one, so earlier positions are not merged in. If no
    // caster has a sphere, the previous one stays.
    bool first = true;
    for (uint32_t i = 0; i < muCasterCount; ++i)
    {
        Sphere sphere;
        if (!mapCasters[i]->ComputeWorldBoundingSphereComposed(0, sphere))
            continue;
        if (first)
            mShadowSphere = sphere;
        else
            Sphere::Merge(mShadowSphere, mShadowSphere, sphere);
        first = false;
    }
}

void DynamicShadow::PrePhysicsUpdate(float dt)
{
    if (!IsEnabled() || muCasterCount == 0)
        return;
    _updateShadowSphere();
    if (!mpPhysics)
        return;
    // The target was left by the last receiver update that hit ground. PostPhysicsUpdate ends the
    // move after the step.
    if (muFlags & kFlagMoveProxy)
        mpPhysics->SetPositionKeyframe(dt, mProxyTarget);
    const float size = std::fmin(mShadowSphere.mfRadius, kMaxProxySize);
    // Small changes are ignored, so a radius wavering between 2.0 and 2.05 does not resize the
    // proxy each time.
    if (std::fabs(size - mfProxySize) > kProxyResizeThreshold)
        _setProxySize(size);
    mpPhysics->Update();
}

void DynamicShadow::PostPhysicsUpdate()
{
    if (!(muFlags & kFlagMoveProxy))
        return;
    // Without this the proxy would keep the velocity of its keyframed move. Clearing the flag
    // makes each target good for one move.
    if (mpPhysics)
        mpPhysics->ResetVelocity();
    muFlags &= static_cast<uint8_t>(~kFlagMoveProxy);
}

void DynamicShadow::PostCullUpdate()
{
    // Casters without a bounding sphere give the camera no extent to project through.
    if (!IsEnabled() || muCasterCount == 0 || !mpRes || !mpCamera || !(mShadowSphere.mfRadius > 0.0f))
        return;
    // The extent leaves a margin round the casters: a radius of 2 gives a view from -3 to 3, so
    // the sphere covers two thirds of the width and the border texels stay unshadowed.
    const float e = kCameraExtent * mShadowSphere.mfRadius;
    mpCamera->SetClipPlanes(-e, e, -e, e, kCameraNear, kCameraFar);
    mpCamera->SetPosition(mShadowSphere.mCenter - mpCamera->GetAt() * mfCameraBackOff);
    // Runs before the counter is advanced and may reset it to 0, and needs the camera already
    // placed for this frame.
    _updateShadowReceivers();
    ++muFrameCounter;
    // With a skip of 4 the raster is redrawn at counts 4, 8 and so on. With a skip of 0 it is
    // drawn only at count 0, which ReleaseRes prepares.
    const bool redraw = muFrameSkip > 0 ? muFrameCounter % muFrameSkip == 0 : muFrameCounter == 0;
    if (redraw)
        _updateShadowRaster();
}

void DynamicShadow::_updateShadowReceivers()
{
    if (!mpPhysics)
        return;
    float alpha = mfShadowAlpha;
    const Vector3& centre = mShadowSphere.mCenter;
    const Vector3& look = mpCamera->GetAt();
    bool moved = false;
    // Measured from the last probe, not the last frame, so slow drift adds up until it triggers a
    // new ray.
    const Vector3 travel = centre - mLastProbePosition;
    if (Dot(travel, travel) > kMoveThresholdSquared)
    {
        moved = true;
        mLastProbePosition = centre;
        Vector3 hit;
        // No ground within reach: Render has nothing to draw, and the fade-in starts over.
        if (!mpPhysics->CastRay(centre, look, kRayLengths * mfProjectionLength, hit))
        {
            muFrameCounter = 0;
            muReceiverCount = 0;
            return;
        }
        const Vector3 down = hit - centre;
        // With a projection length of 10, ground up to 10 away gives full alpha, and ground 15
        // away has ratio 1.5 and alpha 0.5.
        const float ratio = std::sqrt(Dot(down, down)) / mfProjectionLength;
        alpha = ratio <= 1.0f ? 1.0f : 2.0f - ratio;
        mProxyTarget = hit + look * (kProxyDepth * mShadowSphere.mfRadius);
        muFlags |= kFlagMoveProxy;
    }
    // Alpha is baked into the vertices, so the receivers are rebuilt throughout the fade-in even
    // when nothing moves.
    if (!moved && !mpPhysics->TriListChanged() && muFrameCounter > kFadeInFrames && alpha == mfShadowAlpha)
    {
        // Still: the receivers stay, unless the camera they were projected for moved.
        if (muReceiverCount > 0 &&
            (mpCamera->GetPosition() != mProjectedFrom || mpCamera->GetClipPlane(Camera::Right) != mfProjectedExtent))
            _writeReceivers();
        return;
    }
    mfShadowAlpha = alpha;
    // Limited by both the slot's points and the shared scratch array: a slot for 200 triangles
    // still asks for 120.
    const unsigned int wanted = mpRes->muTriangles < kMaxDumpTriangles ? mpRes->muTriangles : kMaxDumpTriangles;
    const unsigned int before = mpPhysics->GetTriangleCollisionCount();
    mpPhysics->DumpCollisionTriangles(sDumpScratch, kDumpVertexStride, kDumpTriangleStride, wanted);
    // The physics side may hold more triangles than were asked for; the count must not exceed what
    // the dump was allowed to write.
    muReceiverCount = before < wanted ? before : wanted;
    ++muReceiverBuilds;
    if (muReceiverCount == 0)
        return;
    float fade = static_cast<float>(muFrameCounter) / static_cast<float>(kFadeInFrames);
    fade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
    // Three factors multiply: with muMaxAlpha 128, distance alpha 0.5 and the fade half done, the
    // vertices get 32.
    muReceiverAlpha = static_cast<uint8_t>(alpha * static_cast<float>(muMaxAlpha) * fade);
    // Moves the points slightly back towards the light, so they pass the depth test against the
    // ground they coincide with.
    const Vector3 lift = look * -kReceiverLift;
    for (unsigned int i = 0; i < 3 * muReceiverCount; ++i)
    {
        // Each dumped vertex takes four floats and the fourth is not read; vertex 5 starts at
        // float 20.
        const float* p = &sDumpScratch[i * 4];
        mpRes->mpReceiverPoints[i] = Vector3(p[0], p[1], p[2]) + lift;
    }
    _writeReceivers();
}

// Each receiver point takes the coordinate of the texel the caster pass
// projects onto it: light-space orthographic projection, mapped from clip
// space onto the raster (t runs down the frame).
void DynamicShadow::_writeReceivers()
{
    VertexBuffer* buffer = mpRes->mpReceivers;
    const int count = static_cast<int>(3 * muReceiverCount);
    buffer->Lock(0, count, DynamicVertexBuffer::kLockRotate);
    uint8_t* data = buffer->GetVertices();
    // The lock is paired with an unlock even when no memory came back.
    if (!data)
    {
        buffer->Unlock();
        return;
    }
    Matrix4 view, projection, both;
    mpCamera->GetViewMatrix(view);
    mpCamera->GetProjectionMatrix(projection);
    // View comes first and projection second, matching the row-vector layout that keeps
    // translation in row 3.
    MatrixMult(both, view, projection);
    const uint32_t stride = buffer->GetStride();
    for (int i = 0; i < count; ++i)
    {
        SReceiverVertex& v = *reinterpret_cast<SReceiverVertex*>(data + size_t(i) * stride);
        const Vector3& p = mpRes->mpReceiverPoints[i];
        Vector3 clip;
        MatrixTransformPoint(clip, p, both);
        v.mafPosition[0] = p.x;
        v.mafPosition[1] = p.y;
        v.mafPosition[2] = p.z;
        // White leaves the texel colour unchanged when Render multiplies them; the low byte
        // carries the shadow's alpha.
        v.muColor = 0xFFFFFF00u | muReceiverAlpha;
        // Clip -1 to 1 becomes 0 to 1 with y flipped, so clip (0.5, 0.5) gives (0.75, 0.25).
        v.mafUV[0] = 0.5f + 0.5f * clip.x;
        v.mafUV[1] = 0.5f - 0.5f * clip.y;
    }
    buffer->Unlock();
    // Remembered so that a still shadow is reprojected only when the camera's position or extent
    // differs.
    mProjectedFrom = mpCamera->GetPosition();
    mfProjectedExtent = mpCamera->GetClipPlane(Camera::Right);
}

void DynamicShadow::_updateShadowRaster()
{
    ++muRasterDraws;
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    // The raster is sampled until it is drawn again, by frames that are drawn
    // even when this one is not.
    Gx::SetDrawsKept(true);
    // A shadow given a smaller resource than its own draws into that size, so
    // the whole caster still lands in the copied square.
    const uint32_t side = mpRes->muRasterSize;
    const float size = static_cast<float>(side);

    // The camera's viewport and scissor are the square; the view's scissor comes back at the end.
    ScissorTestState* viewScissor = context->GetScissorTestState();
    // Initialize set the viewport for the requested size; the slot's own size replaces it here.
    mpCamera->SetViewport(Vector4(0.0f, 0.0f, size, size));
    mpCamera->Begin();
    context->DispatchState(true);

    // The square starts white (unshadowed), whatever colour the frame was cleared to.
    Gx::SetOrthographic(0.0f, size, 0.0f, size, 0.0f, 1.0f);
    RenderInternals::EnableDepthTest(false);
    RenderInternals::EnableDepthWrite(false);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
    Gx::SetTexture(nullptr);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    Gx::DrawRect(0.0f, 0.0f, size, size, 0.0f, 0.0f, 0.0f, 0.0f, kWhite);

    // Casters: flat in the shadow colour, unlit, untextured.
    Gx::SetNumTexGens(0);
    Gx::SetNumChans(1);
    Gx::SetChanCtrl(Gx::kChannelColor0A0, false, Gx::kSrcRegister, Gx::kSrcRegister, 0, Gx::kDiffuseNone,
                    Gx::kAttnNone);
    // The copy below keeps only the red channel, so red decides how dark the raster is; Render
    // treats values under kShadowThreshold as shadow.
    Gx::SetChanMatColor(Gx::kChannelColor0A0, mShadowColor.r, mShadowColor.g, mShadowColor.b, 255);
    Gx::SetNumTevStages(1);
    Gx::SetTevOrder(0, Gx::kTexCoordNull, Gx::kTexMapNull, Gx::kChannelColor0A0);
    Gx::SetTevOp(0, Gx::kTevPassClr);
    Gx::SetCullMode(Gx::kCullNone);
    mpCamera->Begin(); // its projection again, after the square's
    for (uint32_t c = 0; c < muCasterCount; ++c)
    {
        RenderObject* caster = mapCasters[c];
        for (unsigned int i = 0; i < caster->GetNumMeshInstances(); ++i)
        {
            MeshInstance* instance = caster->GetMeshInstance(i);
            if (!instance || instance->IsHidden() || !instance->GetMesh())
                continue;
            if (instance->TransformRenderSetup())
                instance->GetMesh()->Render(false);
        }
    }
    mpCamera->End();

    // The red channel into the raster; the square goes back to the clear colour.
    Gx::SetTexCopySrc(0, 0, side, side);
    Gx::SetTexCopyDst(Gx::kCopyI8, false);
    Gx::CopyTex(mpRes->mpTextureMemory, true);
    // The copy runs in FIFO order before any draw that samples the raster.
    Gx::SetDrawsKept(false);

    // The direct Gx calls above bypassed the context, so the usual single-texture setup is put
    // back by hand. The context's states are then marked dirty and dispatched again, or later
    // draws would inherit the caster pass.
    Gx::SetChanMatColor(Gx::kChannelColor0A0, 255, 255, 255, 255);
    LightManager::EnableLighting(false);
    Gx::SetNumTexGens(1);
    Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOp(0, Gx::kTevModulate);
    RenderInternals::EnableDepthTest(true);
    RenderInternals::EnableDepthWrite(true);
    context->SetScissorTestState(viewScissor);
    context->SetDirtyStates(
        RenderContext::kDirtyWriteMask | RenderContext::kDirtyDepthTest | RenderContext::kDirtyBlend |
        RenderContext::kDirtyAlphaTest | RenderContext::kDirtyTexture0 | RenderContext::kDirtyTextureStage0 |
        RenderContext::kDirtyMaterial | RenderContext::kDirtyCulling | RenderContext::kDirtyScissorTest);
    context->DispatchState(true);
    RenderInternals::Invalidate();
}

void DynamicShadow::Render()
{
    if (!IsEnabled() || muReceiverCount == 0 || !mpRes)
        return;
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    float modifier = mfAlphaModifier < 0.0f ? 0.0f : (mfAlphaModifier > 1.0f ? 1.0f : mfAlphaModifier);
    // Truncated to a byte: a modifier of 0.5 gives 127.
    const auto k = static_cast<uint8_t>(255.0f * modifier);

    // Stage 0: alpha is the vertex alpha where the raster is darker than the
    // threshold, else 0. Stage 1: texel x vertex colour; alpha scaled by k.
    Gx::SetTevColor(Gx::kTevReg0, kShadowThreshold, kShadowThreshold, kShadowThreshold, kShadowThreshold);
    Gx::SetTevKColor(1, k, k, k, k);
    Gx::SetNumTevStages(2);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    // These colour inputs exist for the alpha comparison below, which tests their red channels;
    // stage 1 does not use the resulting colour.
    Gx::SetTevColorIn(0, Gx::kCcC0, Gx::kCcTexC, Gx::kCcZero, Gx::kCcZero);
    Gx::SetTevColorOp(0, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA, Gx::kCaZero);
    // Alpha is the vertex alpha where 64 is greater than the texel's red: a texel of 30 passes it
    // on, one of 64 gives 0.
    Gx::SetTevAlphaOp(0, Gx::kTevCompR8Gt, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevOrder(1, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevColorIn(1, Gx::kCcZero, Gx::kCcTexC, Gx::kCcRasC, Gx::kCcZero);
    Gx::SetTevColorOp(1, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevKAlphaSel(1, Gx::kKSelK1A);
    // Previous alpha times the constant: vertex alpha 32 with k at 127 ends up near 16.
    Gx::SetTevAlphaIn(1, Gx::kCaZero, Gx::kCaPrev, Gx::kCaKonst, Gx::kCaZero);
    Gx::SetTevAlphaOp(1, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    LightManager::EnableLighting(false);
    Gx::SetNumTexGens(1);
    Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
    Gx::LoadTexObj(mpRes->mTexture, 0);
    // Receivers are hidden by nearer scenery but write no depth, so they do not block later draws.
    Gx::SetZMode(true, Gx::kCompareLEqual, false);
    Gx::SetZCompLoc(false);
    // Unshadowed pixels arrive with alpha 0 and are dropped here.
    Gx::SetAlphaCompare(Gx::kCompareGreater, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
    Gx::SetBlendMode(Gx::kBlendTypeBlend, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicCopy);
    Gx::SetCullMode(Gx::kCullNone);

    // The receiver points are already in world space.
    context->SetWorldMatrix(Matrix4::IDENTITY);
    mpRes->mpReceivers->RenderPrimitive(PRIMITIVE_TRIANGLES, 0, static_cast<int>(3 * muReceiverCount));

    // Both stages return to plain modulation and depth and blend to their defaults. The cached
    // state is then dropped, because it no longer matches what was set directly.
    Gx::SetNumTevStages(1);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOp(0, Gx::kTevModulate);
    Gx::SetTevOrder(1, 1, 1, Gx::kChannelColor0A0);
    Gx::SetTevOp(1, Gx::kTevModulate);
    Gx::SetZCompLoc(true);
    Gx::SetZMode(true, Gx::kCompareLEqual, true);
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
    RenderInternals::Invalidate();
    context->SetDirtyStates(RenderContext::kDirtyWriteMask | RenderContext::kDirtyDepthTest |
                            RenderContext::kDirtyBlend | RenderContext::kDirtyAlphaTest |
                            RenderContext::kDirtyTexture0 | RenderContext::kDirtyTextureStage0 |
                            RenderContext::kDirtyCulling);
}

} // namespace Qorv
