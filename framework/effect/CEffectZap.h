#pragma once
// An electric zap between two points: up to four textured lightning strands,
// each a ribbon through a row of nodes. With three or more nodes a strand
// follows a cubic B-spline whose two inner control points wander sideways at
// random, so the strands writhe; the texture scrolls along them. Owners fill
// a SEffectZapParams (which must outlive the zap), fix it up, Init the zap,
// register it with the render world and call UpdatePosition and Update every
// frame. It has no bounding sphere and no fade data: it is never culled.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/anim/Spline.h"
#include "engine/gfx/device/FloatColor.h"
#include "framework/effect/SEffectDrawStates.h"
#include "framework/visual/CRenderable.h"

namespace Qorv {
class Raster;
class Texture;
} // namespace Qorv

class CGameObject;

struct SEffectZapParams
{
    static constexpr uint32_t kMaxSegments = 12;
    static constexpr uint32_t kMaxStrands = 4;

    // Float colour from the colour; segments and strands capped at their limits, with a
    // warning naming the owner and the properties when it is given.
    void FixupParams(CGameObject* owner = nullptr, const char* strandsLabel = "Num Strands",
                     const char* segmentsLabel = "Num Segments");

    Qorv::Raster* mpTexture = nullptr;
    Qorv::Color mColor{0, 0, 0, 0};
    Qorv::FloatColor mFloatColor{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t muSegments = 0; // nodes per strand
    uint32_t muStrands = 0;
    float mfMotionSpread = 1.0f; // largest sideways displacement of a control point
    float mfMotionSpeed = 10.0f; // displacement change per second
    // Half widths at the first, second, second-to-last and last node.
    float mfInitialSegmentScale = 0.35f;
    float mfSecondSegmentScale = 0.1f;
    float mfSecondToLastSegmentScale = 0.3f;
    float mfLastSegmentScale = 0.125f;
    float mfTextureVelocity = 15.0f;        // texture scroll per second
    float mfTextureVPerUnitDistance = 0.2f; // texture V per world unit of strand
};

class CEffectZap : public CRenderable
{
public:
    struct SZapNode
    {
        Qorv::Vector3 mPosition;
        float mfLength; // of the segment to the next node
    };

    class CZapStrand
    {
    public:
        static constexpr unsigned int kControlPoints = 6;

        struct SControlPoint
        {
            Qorv::Vector3 mDirection; // unit, in the zap frame's x-y plane
            float mfDisplacement;
            bool mbRising;
        };

        // Takes its row of nodes; false when its spline cannot be made.
        bool Init(const SEffectZapParams* params, CEffectZap* zap, SZapNode* nodes);
        void Shutdown();
        // The end nodes and, with a spline, its control points.
        void SetEnds(const Qorv::Vector3& start, const Qorv::Vector3& end);
        void Update(float dt);

        const SZapNode* GetNodes() const { return mpNodes; }
        const Qorv::Spline* GetSpline() const { return mpSpline; }
        float GetTextureOffset() const { return mfTextureOffset; }
        void SetTextureOffset(float offset) { mfTextureOffset = offset; }
        const SControlPoint& GetControlPoint(unsigned int i) const { return maControlPoints[i & 1]; }

    private:
        void _animate(SControlPoint& point, float dt) const;
        void _setControlPoints(const Qorv::Vector3& start, const Qorv::Vector3& end);
        // The inner nodes' spline parameters, prepared for the segment count they were made for.
        void _prepareSamples(unsigned int segments);

        const SEffectZapParams* mpParams = nullptr;
        CEffectZap* mpZap = nullptr;
        SZapNode* mpNodes = nullptr;
        Qorv::Spline* mpSpline = nullptr; // owned; none with two nodes
        float mfTextureOffset = 0.0f;
        SControlPoint maControlPoints[2] = {};
        Qorv::Spline::Sample maSamples[SEffectZapParams::kMaxSegments];
        unsigned int muSampledSegments = 0;
    };

    CEffectZap() = default;
    ~CEffectZap();

    // Stores the parameters; false, with nothing allocated, below two
    // segments or without strands (or when memory runs out).
    bool Init(const SEffectZapParams* params);
    void Shutdown();
    bool IsBuilt() const { return mpStrands != nullptr; }

    void Enable() { muEnabled = 1; }
    void Disable() { muEnabled = 0; }
    bool IsEnabled() const { return muEnabled != 0; }
    // Re-aims every strand when either point moved.
    void UpdatePosition(const Qorv::Vector3& start, const Qorv::Vector3& end);
    void Update(float dt);

    unsigned int GetNumStrands() const { return mpStrands && mpParams ? mpParams->muStrands : 0; }
    unsigned int GetNumSegments() const { return mpStrands && mpParams ? mpParams->muSegments : 0; }
    const CZapStrand* GetStrand(unsigned int i) const { return i < GetNumStrands() ? &mpStrands[i] : nullptr; }
    const Qorv::Quat& GetOrientation() const { return mOrientation; }
    const SEffectZapParams* GetParams() const { return mpParams; }
    const Qorv::SfxVertexBuffer& GetVertexBuffer() const { return mVertexBuffer; }

    // The 2 x segments vertices of a strand as seen from the camera position.
    void FillStrandVertices(const CZapStrand& strand, Qorv::SfxVertex* out) const;

    int GetRenderPhase() override { return 4; }
    void PerCameraPreRender(Qorv::Camera& camera) override;
    void Render() override;

private:
    friend class CZapStrand;

    bool _allocateVertices();

    Qorv::Vector3 mCameraPosition{0.0f, 0.0f, 0.0f};
    Qorv::Quat mOrientation;
    CZapStrand* mpStrands = nullptr;
    SZapNode* mpNodes = nullptr;
    SZapNode* mpNodeCursor = nullptr;
    // Its own buffer, room for two views a frame.
    Qorv::SfxVertexBuffer mVertexBuffer;
    const SEffectZapParams* mpParams = nullptr;
    Qorv::Texture* mpTexture = nullptr;
    SEffectDrawStates mDrawStates;
    uint8_t muEnabled = 0;
};
