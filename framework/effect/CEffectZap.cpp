/*
 * Animates and draws an electric arc made of ribbon strands between two points. Init splits one
 * node block into a row per strand and gives strands of three or more nodes a spline.
 * UpdatePosition then pins the end nodes and the curve, Update places the inner nodes on the
 * wandering curve and measures the segments, and Render turns each row into a triangle strip
 * facing the stored camera position. The strands read the caller's parameters live, so neither
 * count may change between Init and Shutdown.
 */
#include "framework/effect/CEffectZap.h"

#include <cmath>
#include <new>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/memory/Memory.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/anim/Spline.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"
#include "framework/object/CountCap.h"
#include "framework/render/RenderSys.h"

namespace {
constexpr float kSideEpsilon = 1e-06f;
// Ten knots serve six control points of a cubic (6 + 3 + 1). The fourfold 0 and 1 clamp the curve,
// so it starts exactly at the first control point and ends exactly at the last.
const float kKnots[10] = {0.0f, 0.0f, 0.0f, 0.0f, 0.33f, 0.66f, 1.0f, 1.0f, 1.0f, 1.0f};

// The angle gives a unit vector with no z part; _setControlPoints turns it by the zap's
// orientation, so the displacement goes sideways to the arc and not along it.
Qorv::Vector3 RandomDirection()
{
    const float a = Qorv::frand(Qorv::kTwoPi);
    return Qorv::Vector3(std::cos(a), std::sin(a), 0.0f);
}

Qorv::Vector4 Point(const Qorv::Vector3& p)
{
    return Qorv::Vector4(p.x, p.y, p.z, 1.0f);
}

} // namespace

// FillStrandVertices packs mFloatColor and not mColor, so this has to run again after mColor
// changes. The plain clamps at the end hold with or without an owner: 20 segments become 12.
void SEffectZapParams::FixupParams(CGameObject* owner, const char* strandsLabel, const char* segmentsLabel)
{
    mFloatColor = Qorv::FloatColor(mColor.r / 255.0f, mColor.g / 255.0f, mColor.b / 255.0f, mColor.a / 255.0f);
    if (owner)
    {
        CapCount(*owner, segmentsLabel, muSegments, kMaxSegments);
        CapCount(*owner, strandsLabel, muStrands, kMaxStrands);
    }
    if (muSegments > kMaxSegments)
        muSegments = kMaxSegments;
    if (muStrands > kMaxStrands)
        muStrands = kMaxStrands;
}

// ---- CZapStrand

bool CEffectZap::CZapStrand::Init(const SEffectZapParams* params, CEffectZap* zap, SZapNode* nodes)
{
    mpParams = params;
    mpZap = zap;
    mpNodes = nodes;
    mfTextureOffset = 0.0f;
    muSampledSegments = 0;
    // Two nodes are just the two ends, with nothing between them for a curve to place, so mpSpline
    // stays null and the strand is a straight ribbon.
    if (params->muSegments != 2)
    {
        mpSpline = Qorv::Spline::Create();
        if (!mpSpline || !mpSpline->Allocate(kControlPoints, 10, 3, 0))
            return false;
        for (unsigned int k = 0; k < 10; ++k)
            mpSpline->SetKnot(k, kKnots[k]);
    }
    for (unsigned int i = 0; i < params->muSegments; ++i)
    {
        mpNodes[i].mPosition = Qorv::Vector3(0.0f, 0.0f, 0.0f);
        mpNodes[i].mfLength = 0.0f;
    }
    // Each control point starts at a random stage of its swing, so the strands do not move in
    // step. With a spread of 1, a displacement of 0.3 starts out rising and one of 0.8 falling.
    for (SControlPoint& point : maControlPoints)
    {
        point.mfDisplacement = Qorv::frand(params->mfMotionSpread);
        point.mbRising = point.mfDisplacement <= params->mfMotionSpread * 0.5f;
        point.mDirection = RandomDirection();
    }
    return true;
}

void CEffectZap::CZapStrand::Shutdown()
{
    // Only the spline belongs to the strand; the nodes are part of the zap's single block, which
    // CEffectZap::Shutdown frees.
    Qorv::Spline::Delete(mpSpline);
    mpSpline = nullptr;
    mpNodes = nullptr;
}

void CEffectZap::CZapStrand::_setControlPoints(const Qorv::Vector3& start, const Qorv::Vector3& end)
{
    const Qorv::Vector3 axis = end - start;
    Qorv::Vector3 d[2];
    for (unsigned int k = 0; k < 2; ++k)
        Qorv::QuatTransformVector(d[k], maControlPoints[k].mDirection * maControlPoints[k].mfDisplacement,
                                  mpZap->mOrientation);
    // Each end is doubled, so the curve leaves and reaches the ends gently. The two displaced
    // points sit at about one and two thirds of the axis, in line with the inner knots.
    mpSpline->SetControlPoint(0, Point(start));
    mpSpline->SetControlPoint(1, Point(start));
    mpSpline->SetControlPoint(2, Point(start + axis * 0.33f + d[0]));
    mpSpline->SetControlPoint(3, Point(start + axis * 0.66f + d[1]));
    mpSpline->SetControlPoint(4, Point(end));
    mpSpline->SetControlPoint(5, Point(end));
}

void CEffectZap::CZapStrand::SetEnds(const Qorv::Vector3& start, const Qorv::Vector3& end)
{
    const unsigned int segments = mpParams->muSegments;
    mpNodes[0].mPosition = start;
    mpNodes[segments - 1].mPosition = end;
    if (mpSpline)
        _setControlPoints(start, end);
}

// The knots never change after Init, so the nodes' basis weights hold from update to update.
void CEffectZap::CZapStrand::_prepareSamples(unsigned int segments)
{
    // The end nodes are left out because SetEnds places them. Five nodes give the parameters 0.25,
    // 0.5 and 0.75.
    for (unsigned int i = 1; i + 1 < segments; ++i)
        mpSpline->PrepareSample(float(i) / float(segments - 1), maSamples[i]);
    muSampledSegments = segments;
}

// The displacement swings between 0 and the spread. With speed 10, spread 1 and dt 0.016 the step
// is 0.16, so a rise from 0 is clamped to 1 at the seventh update. A new direction is picked only
// at displacement 0, where the change cannot make the strand jump.
void CEffectZap::CZapStrand::_animate(SControlPoint& point, float dt) const
{
    const float step = mpParams->mfMotionSpeed * dt;
    if (point.mbRising)
    {
        point.mfDisplacement += step;
        if (point.mfDisplacement > mpParams->mfMotionSpread)
        {
            point.mfDisplacement = mpParams->mfMotionSpread;
            point.mbRising = false;
        }
        return;
    }
    point.mfDisplacement -= step;
    if (point.mfDisplacement < 0.0f)
    {
        point.mfDisplacement = 0.0f;
        point.mbRising = true;
        point.mDirection = RandomDirection();
    }
}

void CEffectZap::CZapStrand::Update(float dt)
{
    const unsigned int segments = mpParams->muSegments;
    mfTextureOffset += dt * mpParams->mfTextureVelocity;
    if (mfTextureOffset > 1.0f)
        mfTextureOffset -= 1.0f;
    // maSamples has room for kMaxSegments nodes. Parameters that never went through FixupParams
    // may ask for more, and those strands evaluate the spline directly instead.
    if (mpSpline && segments <= SEffectZapParams::kMaxSegments)
    {
        if (muSampledSegments != segments)
            _prepareSamples(segments);
        for (unsigned int i = 1; i + 1 < segments; ++i)
            mpSpline->Evaluate(maSamples[i], mpNodes[i].mPosition);
    }
    else if (mpSpline)
        for (unsigned int i = 1; i + 1 < segments; ++i)
            mpSpline->Evaluate(float(i) / float(segments - 1), mpNodes[i].mPosition);
    // Lengths are measured after the inner nodes have moved, because FillStrandVertices advances
    // the texture by them. The last node starts no segment, so its length stays 0.
    for (unsigned int i = 0; i + 1 < segments; ++i)
    {
        const Qorv::Vector3 d = mpNodes[i + 1].mPosition - mpNodes[i].mPosition;
        mpNodes[i].mfLength = std::sqrt(Qorv::Dot(d, d));
    }
    if (!mpSpline)
        return;
    // The nodes above used the points of the previous update.
    _animate(maControlPoints[0], dt);
    _animate(maControlPoints[1], dt);
    _setControlPoints(mpNodes[0].mPosition, mpNodes[segments - 1].mPosition);
}

// ---- CEffectZap

CEffectZap::~CEffectZap()
{
    Shutdown();
}

bool CEffectZap::Init(const SEffectZapParams* params)
{
    // Shutdown counts the strands through mpParams, so the old build must go before the new
    // parameters are stored.
    if (mpStrands)
        Shutdown();
    mpParams = params;
    if (!params || params->muSegments < 2 || params->muStrands == 0)
        return false;
    const unsigned int segments = params->muSegments;
    const unsigned int strands = params->muStrands;
    if (params->mpTexture)
    {
        mpTexture = Qorv::Texture::Create();
        if (mpTexture)
            mpTexture->SetRaster(params->mpTexture);
    }
    // One block holds all the rows, and strand s starts at node s * segments: with 12 segments,
    // strand 2 starts at node 24.
    mpNodes = static_cast<SZapNode*>(Qorv::Memory::Malloc(sizeof(SZapNode) * segments * strands, nullptr, 16));
    void* strandBlock = Qorv::Memory::Malloc(sizeof(CZapStrand) * strands, nullptr, 16);
    if (!mpNodes || !strandBlock)
    {
        // mpStrands is not set yet, so Shutdown cannot reach this block and would not free it. For
        // the same reason it runs no destructors on raw memory.
        Qorv::Memory::Free(strandBlock);
        Shutdown();
        mpParams = params;
        return false;
    }
    mpStrands = static_cast<CZapStrand*>(strandBlock);
    // Every strand is constructed before the first Init, so Shutdown can walk the whole array even
    // when one of them fails.
    for (unsigned int s = 0; s < strands; ++s)
        new (&mpStrands[s]) CZapStrand();
    mpNodeCursor = mpNodes;
    bool built = true;
    for (unsigned int s = 0; s < strands; ++s)
    {
        built = mpStrands[s].Init(params, this, mpNodeCursor) && built;
        mpNodeCursor += segments;
    }
    if (built)
        _allocateVertices();
    if (!built)
    {
        Shutdown();
        // Shutdown has cleared the pointer; GetParams still reports the parameters after a failed
        // Init.
        mpParams = params;
        return false;
    }
    return true;
}

// The effects vertex format may come after the zap is built (placed zaps are
// enabled while the level loads): the buffer is then made at the first draw.
bool CEffectZap::_allocateVertices()
{
    // Two vertices per node, times two views: 4 strands of 12 nodes need 192. A buffer that
    // already has capacity is kept, so calling this at each draw is cheap.
    if (mVertexBuffer.GetCapacity() == 0)
        mVertexBuffer.Allocate(mpParams->muStrands * mpParams->muSegments * 2 * 2, nullptr);
    return mVertexBuffer.GetCapacity() != 0;
}

void CEffectZap::Shutdown()
{
    if (mpTexture)
        mpTexture->RemoveRef();
    mpTexture = nullptr;
    if (mpStrands)
    {
        // The strand count comes from the parameters, which therefore must still be alive here;
        // mpParams is cleared only afterwards.
        for (unsigned int s = 0; s < mpParams->muStrands; ++s)
        {
            mpStrands[s].Shutdown();
            mpStrands[s].~CZapStrand();
        }
        Qorv::Memory::Free(mpStrands);
        mpStrands = nullptr;
    }
    Qorv::Memory::Free(mpNodes);
    mpNodes = nullptr;
    mVertexBuffer.Free();
    mpNodeCursor = nullptr;
    mpParams = nullptr;
    // Rebuilding a zap also switches it off, so Enable has to be called again after a second Init.
    muEnabled = 0;
}

void CEffectZap::UpdatePosition(const Qorv::Vector3& start, const Qorv::Vector3& end)
{
    if (!mpStrands)
        return;
    const SZapNode* first = mpStrands[0].GetNodes();
    const Qorv::Vector3& from = first[0].mPosition;
    const Qorv::Vector3& to = first[mpParams->muSegments - 1].mPosition;
    // All strands share the same ends, so the first one stands for the rest. The comparison is
    // exact: any movement, however small, re-aims them.
    if (from.x == start.x && from.y == start.y && from.z == start.z && to.x == end.x && to.y == end.y && to.z == end.z)
        return;
    Qorv::muLookAtToQuat(mOrientation, end - start, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    for (unsigned int s = 0; s < mpParams->muStrands; ++s)
        mpStrands[s].SetEnds(start, end);
}

void CEffectZap::Update(float dt)
{
    if (!muEnabled || !mpStrands)
        return;
    for (unsigned int s = 0; s < mpParams->muStrands; ++s)
        mpStrands[s].Update(dt);
}

// Has to run for a view before its Render, since the ribbons are turned towards this position.
void CEffectZap::PerCameraPreRender(Qorv::Camera& camera)
{
    mCameraPosition = camera.GetPosition();
}

void CEffectZap::FillStrandVertices(const CZapStrand& strand, Qorv::SfxVertex* out) const
{
    const unsigned int segments = mpParams->muSegments;
    const SZapNode* nodes = strand.GetNodes();
    const uint32_t colour = Qorv::FloatColor::Pack(mpParams->mFloatColor, Qorv::ColorFormat::kR8G8B8A8);
    const float vPerUnit = mpParams->mfTextureVPerUnitDistance;
    // A growing offset lowers V at every node, which moves the pattern from the start towards the
    // end.
    float v = 1.0f - strand.GetTextureOffset();
    Qorv::Vector3 side(1.0f, 0.0f, 0.0f);
    auto emit = [&](unsigned int i, float halfWidth) {
        const Qorv::Vector3 offset = side * halfWidth;
        Qorv::PutSfxVertex(out[2 * i], nodes[i].mPosition - offset, colour, 0.0f, v);
        Qorv::PutSfxVertex(out[2 * i + 1], nodes[i].mPosition + offset, colour, 1.0f, v);
    };
    // The cross product is at right angles to both the line of sight and the segment, so the
    // ribbon shows its full width. It vanishes when the segment has no length or points straight
    // at the camera; the x axis then avoids a division by zero.
    auto sideAt = [&](unsigned int i) {
        const Qorv::Vector3 s =
            Qorv::Cross(nodes[i].mPosition - mCameraPosition, nodes[i + 1].mPosition - nodes[i].mPosition);
        const float length = std::sqrt(Qorv::Dot(s, s));
        return length > kSideEpsilon ? s * (1.0f / length) : Qorv::Vector3(1.0f, 0.0f, 0.0f);
    };
    side = sideAt(0);
    emit(0, mpParams->mfInitialSegmentScale);
    v += vPerUnit * nodes[0].mfLength;
    if (segments > 2)
    {
        // With three nodes the middle one takes the second scale and no step
        // is needed (it would divide by zero).
        const float first = mpParams->mfSecondSegmentScale;
        // The inner widths run evenly from the second to the second-to-last scale. Five nodes with
        // 0.1 and 0.3 give a step of 0.1, so nodes 1 to 3 get 0.1, 0.2 and 0.3.
        const float step = segments > 3 ? (mpParams->mfSecondToLastSegmentScale - first) / float(segments - 3) : 0.0f;
        for (unsigned int i = 1; i + 1 < segments; ++i)
        {
            side = sideAt(i);
            emit(i, first + step * float(i - 1));
            v += vPerUnit * nodes[i].mfLength;
        }
    }
    // The last node has no segment of its own: it keeps the previous side.
    emit(segments - 1, mpParams->mfLastSegmentScale);
}

void CEffectZap::Render()
{
    if (!muEnabled || !mpStrands)
        return;
    if (!_allocateVertices())
        return;
    // Only the first view of a frame syncs the buffer; a second view claims from the room left
    // over.
    if (RenderSys::uCurrentView == 0)
        mVertexBuffer.FrameSync();
    const unsigned int segments = mpParams->muSegments;
    Qorv::WiiFrameSync::BeginCriticalSection();
    mDrawStates.Set(mpTexture);
    // The vertices are already in world space.
    if (Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent())
        context->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
    for (unsigned int s = 0; s < mpParams->muStrands; ++s)
    {
        Qorv::SfxVertexLocker locker;
        // A refused claim skips just this strand, and the loop still runs on to the state restore
        // and the end of the critical section.
        if (!mVertexBuffer.ClaimVertices(2 * segments, &locker))
            continue;
        FillStrandVertices(mpStrands[s], static_cast<Qorv::SfxVertex*>(locker.mpVertices));
        mVertexBuffer.Release(&locker);
        mVertexBuffer.Draw(Qorv::PRIMITIVE_TRIANGLE_STRIP, locker.muFirst, 2 * segments);
    }
    SEffectDrawStates::Restore();
    Qorv::WiiFrameSync::EndCriticalSection();
}
