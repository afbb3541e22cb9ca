// Beams, zaps, placed zaps and the zap colour flash: the geometry each one
// hands the vertex buffer, the strand limits and animation, the placed zap's
// life across enablings and the flash's colour over time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/anim/Spline.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/view/Camera.h"
#include "framework/effect/CEffectFireBeam.h"
#include "framework/effect/CEffectZap.h"
#include "framework/effect/CLuaZapFlash.h"
#include "framework/effect/CPlacedEffectZap.h"
#include "framework/effect/CZapColorCalculator.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CLocator.h"
#include "framework/render/CEffectShaders.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/support/CameraPtr.h"
#include "tests/support/MotionExpect.h"

namespace QorvTest {

namespace {

using Qorv::SfxVertex;
using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Sets the position alone and leaves everything else at the camera's defaults. The tests place it
// beside a beam or zap, so that the ribbon's width falls along a known axis, or on the beam line,
// where it has none.
QorvTest::CameraPtr CameraAt(const Vector3& position)
{
    QorvTest::CameraPtr camera(Qorv::Camera::Create());
    camera->SetPosition(position);
    return camera;
}

Vector3 Pos(const SfxVertex& v)
{
    return Vector3(v.x, v.y, v.z);
}

float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(Qorv::Dot(d, d));
}

// Zap code draws from the default generator: each test leaves it as it found it.
class DefaultRandomGuard : public testing::Test
{
protected:
    // The generator's state can be fed back as a seed, so GetState and SetSeed together save and
    // restore it exactly.
    void SetUp() override { muSaved = Qorv::gDefaultRandom.GetState(); }
    void TearDown() override { Qorv::gDefaultRandom.SetSeed(muSaved); }

private:
    uint32_t muSaved = 0;
};

// ---- beam ----

TEST(FireBeam, TheFireBeamScrollsItsTextureAndTheLaserKeepsTheScroll)
{
    CEffectFireBeam beam;
    // The camera faces the middle of a 14-unit beam along x from ten units down -z. The beam runs
    // along x and the view mostly along z, which leaves y for the width.
    auto camera = CameraAt(Vector3(7, 0, -10));
    beam.PerCameraPreRender(*camera);
    beam.SetPosition(Vector3(0, 0, 0), Vector3(14, 0, 0));
    beam.SetFireBeamWidth(0.5f);
    beam.SetLaserWidth(0.1f);
    beam.SetDrawFireBeam(true);
    SfxVertex v[4];
    ASSERT_TRUE(beam.FillVertices(v));
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[1].v, 0.0f);
    // The beam is 14 units long, so v runs from 0 to 14 / 7 = 2.
    EXPECT_FLOAT_EQ(v[2].v, 2.0f) << "the texture repeats every 7 units";
    EXPECT_FLOAT_EQ(v[3].v, 2.0f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_NEAR(Distance(Pos(v[0]), Pos(v[1])), 1.0f, 1e-5f) << "the quad is twice the width across";
    // The side is across the beam and the view: here along y.
    QorvTest::ExpectNearVector(Vector3(0, -0.5f, 0), Pos(v[0]), 1e-5f);

    // This half second passes before Enable() and must leave no trace, so the -0.5 seen below
    // comes from the second update alone.
    beam.Update(0.5f);
    EXPECT_EQ(beam.GetTextureScroll(), 0.0f) << "a disabled beam holds its scroll";
    beam.Enable();
    beam.Update(0.5f);
    beam.FillVertices(v);
    // Half a second moved v by -0.5, a scroll of -1 a second. The whole quad shifts together, so
    // the far end goes from 2 to 1.5.
    EXPECT_FLOAT_EQ(v[0].v, -0.5f);
    EXPECT_FLOAT_EQ(v[3].v, 1.5f);

    beam.SetDrawFireBeam(false);
    beam.Update(0.5f);
    beam.FillVertices(v);
    // Had the laser scrolled, this third update would have brought v to -1; had it reset the
    // scroll, v would be 0.
    EXPECT_FLOAT_EQ(v[0].v, -0.5f) << "the laser neither scrolls nor resets the scroll";
    // The laser's own width of 0.1 now applies, again to either side of the line: 0.2 across.
    EXPECT_NEAR(Distance(Pos(v[0]), Pos(v[1])), 0.2f, 1e-5f);
}

TEST(FireBeam, ACameraOnTheBeamLineCollapsesTheQuadToALine)
{
    CEffectFireBeam beam;
    // The camera sits on the x axis, as the beam does, so the view runs parallel to the beam and
    // no direction lies across both. Both vertices at an end must then fall on the end point
    // itself, where normalising a zero-length side would give NaN.
    auto camera = CameraAt(Vector3(-5, 0, 0));
    beam.PerCameraPreRender(*camera);
    beam.SetPosition(Vector3(0, 0, 0), Vector3(3, 0, 0));
    beam.SetLaserWidth(1.0f);
    SfxVertex v[4];
    beam.FillVertices(v);
    QorvTest::ExpectNearVector(Vector3(0, 0, 0), Pos(v[0]), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(0, 0, 0), Pos(v[1]), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(3, 0, 0), Pos(v[2]), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(3, 0, 0), Pos(v[3]), 1e-5f);
    for (const SfxVertex& vertex : v)
        EXPECT_FALSE(std::isnan(vertex.x) || std::isnan(vertex.y) || std::isnan(vertex.z));
}

// Neither a camera nor a position is set, because only the packed colour is read. Red is in the
// top byte and alpha in the lowest: 51 is 0x33 and gives 0xFF0033FF, and 102 is 0x66 and gives
// 0x00660000, with its zero alpha kept.
TEST(FireBeam, ColoursAreStoredAsFractionsAndPackedPerKind)
{
    CEffectFireBeam beam;
    beam.SetLaserColor(Qorv::Color(255, 0, 51, 255));
    beam.SetFireBeamColor(Qorv::Color(0, 102, 0, 0));
    SfxVertex v[4];
    beam.FillVertices(v);
    EXPECT_EQ(v[0].muColor, 0xFF0033FFu);
    beam.SetDrawFireBeam(true);
    beam.FillVertices(v);
    EXPECT_EQ(v[0].muColor, 0x00660000u);
}

// ---- zap ----

SEffectZapParams Params(uint32_t segments, uint32_t strands)
{
    SEffectZapParams params;
    params.mColor = Qorv::Color(120, 170, 255, 255);
    params.muSegments = segments;
    params.muStrands = strands;
    // Called last, since it clamps the counts and works out the float colour from the fields set
    // above. Tests asking for out-of-range counts therefore get the clamped ones.
    params.FixupParams();
    return params;
}

TEST(ZapParams, FixupClampsSegmentsAndStrandsAndFillsTheFloatColour)
{
    const struct
    {
        // The upper limits are 12 segments and 4 strands. There is no lower one: zeros pass
        // through unchanged, and it is CEffectZap::Init that turns them down.
        uint32_t segments, strands, wantSegments, wantStrands;
    } cases[] = {{20, 6, 12, 4}, {12, 4, 12, 4}, {2, 1, 2, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases)
    {
        SEffectZapParams params;
        params.muSegments = c.segments;
        params.muStrands = c.strands;
        params.mColor = Qorv::Color(255, 51, 0, 102);
        params.FixupParams();
        EXPECT_EQ(params.muSegments, c.wantSegments) << c.segments;
        EXPECT_EQ(params.muStrands, c.wantStrands) << c.strands;
        // The byte channels are divided by 255: 51 becomes 0.2 and 102 becomes 0.4.
        EXPECT_FLOAT_EQ(params.mFloatColor.r, 1.0f);
        EXPECT_FLOAT_EQ(params.mFloatColor.g, 0.2f);
        EXPECT_FLOAT_EQ(params.mFloatColor.a, 0.4f);
    }
}

using ZapTest = DefaultRandomGuard;

TEST_F(ZapTest, TooFewSegmentsOrNoStrandsBuildNothing)
{
    // A segment count is really a count of nodes along the strand, so one segment has no second
    // node to stretch a ribbon to. The other two cases have no strand at all.
    for (const SEffectZapParams& params : {Params(1, 2), Params(4, 0), Params(0, 0)})
    {
        CEffectZap zap;
        EXPECT_FALSE(zap.Init(&params));
        EXPECT_FALSE(zap.IsBuilt());
        EXPECT_EQ(zap.GetVertexBuffer().GetCapacity(), 0u);
        // A zap whose Init failed must still accept the whole sequence of calls an owner makes
        // each frame.
        zap.Enable();
        zap.UpdatePosition(Vector3(0, 0, 0), Vector3(1, 0, 0));
        zap.Update(0.1f);
        zap.Render(); // nothing to draw, and no crash
    }
}

TEST_F(ZapTest, TwoSegmentsMakeAStraightRibbonThatNeverMoves)
{
    const SEffectZapParams params = Params(2, 3);
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    auto camera = CameraAt(Vector3(2, 0, -10));
    zap.PerCameraPreRender(*camera);
    zap.Enable();
    zap.UpdatePosition(Vector3(0, 0, 0), Vector3(4, 0, 0));
    // Strands are numbered from 0, so this is the last of the three.
    const CEffectZap::CZapStrand* strand = zap.GetStrand(2);
    ASSERT_NE(strand, nullptr);
    // With two nodes there is nothing between the ends to bend, so no spline is made. The ten
    // updates below therefore leave the control point's displacement as it was.
    EXPECT_EQ(strand->GetSpline(), nullptr);
    const float displacement = strand->GetControlPoint(0).mfDisplacement;
    for (int i = 0; i < 10; ++i)
        zap.Update(0.1f);
    EXPECT_EQ(strand->GetControlPoint(0).mfDisplacement, displacement);
    EXPECT_FLOAT_EQ(strand->GetNodes()[0].mfLength, 4.0f);

    SfxVertex v[4];
    zap.FillStrandVertices(*strand, v);
    // The half width is 0.35 at the start and 0.125 at the end, and the camera down -z puts it
    // along y. Each node gives two vertices, the first on the negative side here.
    QorvTest::ExpectNearVector(Vector3(0, -0.35f, 0), Pos(v[0]), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(0, 0.35f, 0), Pos(v[1]), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(4, -0.125f, 0), Pos(v[2]), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(4, 0.125f, 0), Pos(v[3]), 1e-5f);
    // The offset is read back from the strand instead of being assumed, so the check holds
    // whatever value it has at this point.
    const float offset = strand->GetTextureOffset();
    EXPECT_FLOAT_EQ(v[0].v, 1.0f - offset);
    // v grows by 0.2 for each unit of length: over 4 units the end lies 0.8 past the start.
    EXPECT_FLOAT_EQ(v[2].v, 1.0f - offset + 0.2f * 4.0f);
}

TEST_F(ZapTest, ThreeSegmentsPutTheMiddleNodeOnTheSplineAtHalfWithTheSecondScale)
{
    const SEffectZapParams params = Params(3, 1);
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    zap.Enable();
    zap.UpdatePosition(Vector3(0, 0, 0), Vector3(0, 0, 6));
    const CEffectZap::CZapStrand* strand = zap.GetStrand(0);
    ASSERT_NE(strand, nullptr);
    ASSERT_NE(strand->GetSpline(), nullptr);
    Vector3 expected;
    // The nodes sit at equal steps of the spline parameter, i / (segments - 1). With three nodes
    // the middle one is at 1 / 2.
    strand->GetSpline()->Evaluate(0.5f, expected); // before Update moves the control points
    zap.Update(0.01f);
    QorvTest::ExpectNearVector(expected, strand->GetNodes()[1].mPosition, 1e-5f);

    auto camera = CameraAt(Vector3(0, 20, 3));
    zap.PerCameraPreRender(*camera);
    // Two vertices for each of the three nodes: indices 2 and 3 belong to the middle one.
    SfxVertex v[6];
    zap.FillStrandVertices(*strand, v);
    for (const SfxVertex& vertex : v)
        ASSERT_FALSE(std::isnan(vertex.x) || std::isnan(vertex.y) || std::isnan(vertex.z));
    // The only inner node is both the second and the second to last. It takes the second scale,
    // 0.1, so the ribbon is 0.2 across there.
    EXPECT_NEAR(Distance(Pos(v[2]), Pos(v[3])), 2.0f * 0.1f, 1e-5f);
    EXPECT_NEAR(Distance(Pos(v[0]), Pos(v[1])), 2.0f * 0.35f, 1e-5f);
    EXPECT_NEAR(Distance(Pos(v[4]), Pos(v[5])), 2.0f * 0.125f, 1e-5f);
}

TEST_F(ZapTest, EveryInnerNodeFollowsTheMovingSplineOnEveryUpdate)
{
    const SEffectZapParams params = Params(12, 2);
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    zap.Enable();
    zap.UpdatePosition(Vector3(0, 0, 0), Vector3(1, 2, 8));
    const CEffectZap::CZapStrand* strand = zap.GetStrand(1);
    ASSERT_NE(strand, nullptr);
    ASSERT_NE(strand->GetSpline(), nullptr);
    for (int update = 0; update < 4; ++update)
    {
        // Indexed by node. Entries 0 and 11 stay unused, because the end nodes are the two
        // positions given to UpdatePosition and not points sampled here.
        Vector3 expected[12];
        // Sampled afresh on each pass, since the update before it moved the control points. Twelve
        // nodes leave eleven intervals, so node i is at i / 11: node 1 at about 0.09 and node 10
        // at about 0.91.
        for (int i = 1; i < 11; ++i)
            strand->GetSpline()->Evaluate(float(i) / 11.0f, expected[i]);
        zap.Update(0.05f); // moves the control points after placing the nodes
        for (int i = 1; i < 11; ++i)
            QorvTest::ExpectNearVector(expected[i], strand->GetNodes()[i].mPosition, 1e-5f);
    }
}

TEST_F(ZapTest, InnerHalfWidthsGrowFromTheSecondToTheSecondToLastScale)
{
    const SEffectZapParams params = Params(5, 1);
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    zap.Enable();
    zap.UpdatePosition(Vector3(0, 0, 0), Vector3(8, 0, 0));
    zap.Update(0.01f);
    auto camera = CameraAt(Vector3(4, 0, -30));
    zap.PerCameraPreRender(*camera);
    SfxVertex v[10];
    zap.FillStrandVertices(*zap.GetStrand(0), v);
    // The two end nodes have scales of their own, 0.35 and 0.125. The three inner ones are spread
    // evenly from 0.1 to 0.3, which puts the middle one at 0.2.
    const float halfWidths[5] = {0.35f, 0.1f, 0.2f, 0.3f, 0.125f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Distance(Pos(v[2 * i]), Pos(v[2 * i + 1])), 2.0f * halfWidths[i], 1e-4f) << "node " << i;
}

TEST_F(ZapTest, TheTextureOffsetWrapsPastOne)
{
    const SEffectZapParams params = Params(4, 2);
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    zap.Enable();
    // GetStrand hands out a const strand; the cast lets the test place the offset just below the
    // wrap.
    auto& strand = const_cast<CEffectZap::CZapStrand&>(*zap.GetStrand(1));
    strand.SetTextureOffset(0.95f);
    zap.Update(0.01f);
    // The update adds 0.15: 0.95 + 0.15 = 1.10, and taking off the whole turn leaves 0.10.
    EXPECT_NEAR(strand.GetTextureOffset(), 0.1f, 1e-5f);
    zap.Disable();
    zap.Update(0.01f);
    EXPECT_NEAR(strand.GetTextureOffset(), 0.1f, 1e-5f) << "a disabled zap does not animate";
}

TEST_F(ZapTest, MovingAnEndReAimsEveryStrandAlongTheNewAxis)
{
    const SEffectZapParams params = Params(6, 2);
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    zap.Enable();
    zap.UpdatePosition(Vector3(0, 0, 0), Vector3(0, 0, 4));
    // These updates let the control points wander around the old z axis first, so the strands have
    // something to lose when the end moves.
    for (int i = 0; i < 5; ++i)
        zap.Update(0.05f);
    // No Update follows, so UpdatePosition alone must have moved the end node and the control
    // points to the new axis.
    zap.UpdatePosition(Vector3(0, 0, 0), Vector3(4, 0, 0));
    for (unsigned int s = 0; s < 2; ++s)
    {
        const CEffectZap::CZapStrand* strand = zap.GetStrand(s);
        QorvTest::ExpectNearVector(Vector3(4, 0, 0), strand->GetNodes()[5].mPosition, 1e-5f);
        const Qorv::Vector4* points = strand->GetSpline()->GetControlPoints();
        QorvTest::ExpectNearVector(Vector3(4, 0, 0), Vector3(points[5].x, points[5].y, points[5].z), 1e-5f);
        // The wander is sideways: control point 2 stays 0.33 of the way along the new axis.
        EXPECT_NEAR(points[2].x, 4.0f * 0.33f, 1e-4f);
        EXPECT_EQ(points[2].w, 1.0f);
    }
}

TEST_F(ZapTest, ShutdownFreesEverythingAndInitBuildsAgain)
{
    // The parameters outlive the shutdown in this test, so the second Init can be given the same
    // ones even though the zap no longer refers to them.
    const SEffectZapParams params = Params(4, 2);
    CEffectZap zap;
    ASSERT_TRUE(zap.Init(&params));
    zap.Enable();
    zap.Shutdown();
    EXPECT_FALSE(zap.IsBuilt());
    EXPECT_FALSE(zap.IsEnabled());
    EXPECT_EQ(zap.GetParams(), nullptr);
    EXPECT_EQ(zap.GetVertexBuffer().GetCapacity(), 0u);
    ASSERT_TRUE(zap.Init(&params));
    EXPECT_EQ(zap.GetNumStrands(), 2u);
}

// ---- zap colour ----

using ZapColorTest = DefaultRandomGuard;

TEST_F(ZapColorTest, TheFlashRisesOverAThirdOfASecondThenFlickersAboveIt)
{
    CZapColorCalculator calculator;
    calculator.Attack(true);
    EXPECT_EQ(calculator.GetCurrentColor(), Qorv::Color(0, 0, 0, 255));
    calculator.Update(0.15f);
    // Halfway through the 0.3 second rise the level is 0.075, and 0.075 x 255 = 19.1 is cut to 19.
    EXPECT_EQ(calculator.GetCurrentColor().r, 19);
    calculator.Update(0.15f);
    EXPECT_EQ(calculator.GetCurrentColor().r, 38) << "0.15 x 255, truncated";
    // The flicker is random, so only its bounds are checked. It is added to the full flash of 38
    // and gives at most 63 more, so red never drops below 38 while held.
    for (int i = 0; i < 20; ++i)
    {
        calculator.Update(0.02f);
        const Qorv::Color& c = calculator.GetCurrentColor();
        ASSERT_EQ(calculator.GetState(), CZapColorCalculator::kHold);
        EXPECT_GE(c.r, 38);
        EXPECT_LE(c.r, 38 + 63);
        EXPECT_EQ(c.a, 255);
    }
    calculator.Release();
    calculator.Update(0.2f);
    calculator.Release(); // while releasing: the fade is not restarted
    // 0.2 + 0.11 = 0.31 seconds have passed since the first Release, enough for the fade to end.
    // Had the second one started it again, only 0.11 would count and the state would not be idle
    // yet.
    calculator.Update(0.11f);
    EXPECT_EQ(calculator.GetState(), CZapColorCalculator::kIdle);
    EXPECT_EQ(calculator.GetCurrentColor().r, 0);
}

TEST_F(ZapColorTest, ReleaseWhileIdleDoesNothing)
{
    CZapColorCalculator calculator;
    calculator.Release();
    calculator.Update(0.5f);
    EXPECT_EQ(calculator.GetState(), CZapColorCalculator::kIdle);
    EXPECT_EQ(calculator.GetCurrentColor(), Qorv::Color(0, 0, 0, 255));
}

TEST_F(ZapColorTest, FlashAndFlickerSumsSaturate)
{
    CZapColorCalculator calculator;
    calculator.SetZapBrightness(0.8f, 0.8f, 0.1f);
    calculator.SetZapNoiseBrightness(0.8f, 0.1f, 0.1f);
    calculator.SetZapNoiseIntervalRange(0.0f); // the flicker jumps at once
    calculator.Attack(true);
    // Just over the 0.3 second rise, so the calculator is already holding and the next update is
    // the first to flicker.
    calculator.Update(0.31f);
    ASSERT_EQ(calculator.GetState(), CZapColorCalculator::kHold);
    calculator.Update(0.01f); // to the noise brightness
    // Flash and flicker are each cut to bytes before they are added. Red is 204 + 204 = 408, held
    // at 255; green is 204 + 25 = 229; blue is 25 + 25 = 50, where adding the fractions first
    // would have given 51.
    EXPECT_EQ(calculator.GetCurrentColor(), Qorv::Color(255, 229, 50, 255));
    calculator.Update(0.01f); // and back to black
    EXPECT_EQ(calculator.GetCurrentColor(), Qorv::Color(204, 204, 25, 255));
}

// Gives each test an update manager of its own and puts the previous current one back afterwards,
// so no object stays listed from one test to the next.
class ZapFlashTest : public VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = new CUpdateManager();
    }
    void TearDown() override
    {
        // The base teardown comes first, while the manager still exists for the objects it
        // destroys. The saved pointer goes back last, once the test's manager is gone.
        VisualTest::TearDown();
        delete mpUpdates;
        CUpdateManager::spCurrent = mpSavedUpdates;
    }
    CUpdateManager* mpUpdates = nullptr;
    CUpdateManager* mpSavedUpdates = nullptr;
};

TEST_F(ZapFlashTest, TheMeshDrawsTheFlashUntilItIsDestroyed)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0]});
    auto* mesh = static_cast<CMesh*>(archetype->MakeVisual());
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetGfxObject(), nullptr);
    auto* flash = new CLuaZapFlash(mesh);
    flash->Enable();
    ASSERT_TRUE(flash->IsActive());
    // Covers the whole 0.3 second rise in one step, so the colour checked below is the full flash:
    // 0.15 x 255, cut to 38.
    flash->PreCollideUpdate(0.3f);
    EXPECT_EQ(mesh->GetGfxObject()->GetEffectShader(), &CColorAddShader::GetInstance());
    const auto* colour = static_cast<const Qorv::Color*>(mesh->GetGfxObject()->GetEffectShaderData());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->r, 38);

    // The mesh goes first here, so the flash has to drop its pointer and leave the update manager
    // by itself.
    CVisual::DestroyObject(mesh);
    EXPECT_EQ(flash->GetMesh(), nullptr);
    EXPECT_FALSE(flash->IsActive()) << "it leaves the update manager with its mesh";
    flash->PreCollideUpdate(0.1f); // touches nothing
    CGameObject::DestroyObject(flash);
}

TEST_F(ZapFlashTest, DisablingClearsTheMeshShader)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0]});
    auto* mesh = static_cast<CMesh*>(archetype->MakeVisual());
    ASSERT_NE(mesh, nullptr);
    auto* flash = new CLuaZapFlash(mesh);
    flash->Enable();
    flash->PreCollideUpdate(0.1f);
    ASSERT_NE(mesh->GetGfxObject()->GetEffectShader(), nullptr);
    // The flash is ended by destroying it, not by calling Disable. The mesh lives on and must be
    // left with neither the shader nor its data, or it would go on drawing a flash that no longer
    // exists.
    CGameObject::DestroyObject(flash);
    EXPECT_EQ(mesh->GetGfxObject()->GetEffectShader(), nullptr);
    EXPECT_EQ(mesh->GetGfxObject()->GetEffectShaderData(), nullptr);
    CVisual::DestroyObject(mesh);
}

// ---- placed zap ----

class PlacedZapTest : public ZapFlashTest
{
protected:
    void SetUp() override
    {
        ZapFlashTest::SetUp();
        // Saved by hand as DefaultRandomGuard does, because this fixture already derives from
        // ZapFlashTest.
        muSavedRandom = Qorv::gDefaultRandom.GetState();
        ASSERT_TRUE(StartObjectRecords());
    }
    void TearDown() override
    {
        ZapFlashTest::TearDown();
        StopObjectRecords();
        // Restored last, after everything that might still draw a random number during teardown.
        Qorv::gDefaultRandom.SetSeed(muSavedRandom);
    }
    void Locator(uint64_t id, const char* name)
    {
        SObjectRecord record{id, "CLocator", name, {}};
        ASSERT_TRUE(ReadObjectRecord(record));
    }
    CLocatable* LocatableAt(uint64_t id, const Vector3& pos)
    {
        // Moves the object as well as returning it. An unknown id, or an object that is not a
        // CLocatable, gives null and nothing is moved.
        auto* object = static_cast<CGameObject*>(Qorv::UidRegistry::Lookup(id));
        auto* locatable = object ? static_cast<CLocatable*>(object->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
        if (locatable)
            locatable->SetControlPos(pos);
        return locatable;
    }
    uint32_t muSavedRandom = 0;
};

TEST_F(PlacedZapTest, TheZapIsBuiltOnceAndFollowsItsLocations)
{
    Locator(0x7200000A1ull, "ArcA");
    Locator(0x7200000A2ull, "ArcB");
    SObjectRecord record{0x7200000A3ull, "CPlacedEffectZap", "Arc", {}};
    // Starting disabled keeps the zap unbuilt through linking, so the test can see that it is
    // Enable() that builds it.
    record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", false));
    record.List("CPlacedEffectZap", PropertyListBuilder()
                                        .Instance("Start Location", 0x7200000A1ull)
                                        .Instance("End Location", 0x7200000A2ull)
                                        .Int("Num Strands", 9)
                                        .Int("Num Segments", 5)
                                        .Float("2nd Segment Scale", 0.25f));
    auto* zap = ReadObjectRecordAs<CPlacedEffectZap>(record);
    ASSERT_NE(zap, nullptr);
    SObjectRecord lonely{0x7200000A4ull, "CPlacedEffectZap", "Lonely", {}};
    lonely.List("CPlacedEffectZap", PropertyListBuilder().Instance("Start Location", 0x7200000A1ull));
    ASSERT_TRUE(ReadObjectRecord(lonely));
    LinkAndInitPlacedObjects();
    EXPECT_EQ(Qorv::UidRegistry::Lookup(0x7200000A4ull), nullptr) << "no end location: destroyed at link";
    EXPECT_EQ(zap->GetZapParams().muStrands, 4u) << "fixed up at link";
    EXPECT_FLOAT_EQ(zap->GetZapParams().mfSecondSegmentScale, 0.25f);
    EXPECT_EQ(zap->GetZapParams().mFloatColor.a, 0.0f) << "an unset colour is transparent";
    EXPECT_FALSE(zap->IsZapBuilt());

    zap->Enable();
    ASSERT_TRUE(zap->IsZapBuilt());
    EXPECT_TRUE(zap->GetZap().IsEnabled());
    EXPECT_TRUE(zap->IsActive());
    // A newly added visual may still be waiting to be registered, so either state counts as being
    // in the world. After Disable() it must be in neither.
    EXPECT_TRUE(mpWorld->IsRegistered(&zap->GetZap()) || mpWorld->IsPending(&zap->GetZap()));
    LocatableAt(0x7200000A1ull, Vector3(1, 2, 3));
    LocatableAt(0x7200000A2ull, Vector3(5, 2, 3));
    // The locators were moved after the zap was enabled; this update is what carries their
    // positions to the strands. Strand 3 is the last of the 4 left after clamping 9, and node 4 is
    // the last of 5.
    zap->PreCollideUpdate(0.01f);
    const CEffectZap::CZapStrand* strand = zap->GetZap().GetStrand(3);
    ASSERT_NE(strand, nullptr);
    QorvTest::ExpectNearVector(Vector3(1, 2, 3), strand->GetNodes()[0].mPosition, 1e-5f);
    QorvTest::ExpectNearVector(Vector3(5, 2, 3), strand->GetNodes()[4].mPosition, 1e-5f);
    const float offset = strand->GetTextureOffset();
    EXPECT_GT(offset, 0.0f);

    zap->Disable();
    EXPECT_FALSE(mpWorld->IsRegistered(&zap->GetZap()) || mpWorld->IsPending(&zap->GetZap()));
    EXPECT_FALSE(zap->IsActive());
    zap->Enable();
    // The strand pointer and its offset both survive being disabled and enabled. A rebuild would
    // have made new strands and lost the running animation.
    EXPECT_EQ(zap->GetZap().GetStrand(3), strand);
    EXPECT_EQ(strand->GetTextureOffset(), offset) << "re-enabling does not rebuild the zap";
    LocatableAt(0x7200000A2ull, Vector3(5, 4, 3));
    zap->PreCollideUpdate(0.01f);
    QorvTest::ExpectNearVector(Vector3(5, 4, 3), strand->GetNodes()[4].mPosition, 1e-5f);
}

} // namespace

} // namespace QorvTest
