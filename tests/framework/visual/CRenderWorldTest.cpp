// The level render world: the order in which a view is drawn, registrations
// made while its lists are walked, per-view visibility, and the level
// properties it applies.
#include "framework/visual/CRenderWorld.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderWorld.h"
#include "engine/gfx/render/RenderWorldFile.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "framework/camera/LCamera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/DynamicShadowManager.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"
#include "tools/lib/gfx/ShaderDataRecordWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::string>;

// Stands in for a real renderable and counts its updates and draws. The world is handed its
// address, so each test takes its probes out of the world before they are destroyed.
struct Probe final : CRenderable
{
    // Phase 1 is the default, which is why the tests below ask for GetCount(1).
    explicit Probe(int phase = 1) : miPhase(phase) {}
    int GetRenderPhase() override { return miPhase; }
    void PreRenderUpdate(float) override
    {
        ++miUpdates;
        // Runs inside the world's own walk over its list, which lets a test register or unregister
        // renderables at that very moment.
        if (mOnUpdate)
            mOnUpdate();
    }
    void Render() override { ++miRenders; }
    // Returning false says there is no sphere to test, and the cull then leaves the probe visible.
    // A test that wants culling sets mbSphere and fills in mSphere.
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override
    {
        sphere = mSphere;
        return mbSphere;
    }
    int miPhase;
    int miUpdates = 0;
    int miRenders = 0;
    bool mbSphere = false;
    Qorv::Sphere mSphere;
    std::function<void()> mOnUpdate;
};

struct CRenderWorldTest : QorvTest::VisualTest
{
    void SetUp() override
    {
        VisualTest::SetUp();
        // The camera stays at the origin; unless a test turns it, it looks along +Z, so a point at
        // z = -20 is behind it.
        mCamera.SetPos(Qorv::Vector3(0, 0, 0));
    }
    void TearDown() override
    {
        // The view index is global and some tests leave it at 1, so it is put back for the next
        // test.
        RenderSys::uCurrentView = 0;
        VisualTest::TearDown();
    }
    // One whole view in the order the world needs: the index first, because visibility is stored
    // under it, then the cull, then the draw that reads the result. Tests that cull several views
    // before drawing make these calls by hand.
    void View(unsigned int view, LCamera& camera)
    {
        RenderSys::uCurrentView = view;
        mpWorld->Cull(camera);
        mpWorld->PerCameraPreRender(camera);
        mpWorld->Render(camera);
    }
    LCamera mCamera;
};

TEST_F(CRenderWorldTest, AViewIsDrawnInItsFixedOrder)
{
    Qorv::RenderObject* backdrop = new Qorv::RenderObject();
    // An empty world is written and read back through the file code, which gives a real engine
    // world without sectors. It is enough to make the world steps appear in the trace.
    std::vector<uint8_t> bytes = Qorv::Tools::WriteRenderWorldFile({});
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Qorv::RenderWorld* engineWorld = Qorv::RenderWorldFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, engineWorld);
    mpWorld->SetBackdrop(backdrop);
    mpWorld->SetEngineWorld(engineWorld);
    // These differ from the backdrop's 1 and 1000, so the trace can show both the switch to its
    // clip distances and the return to the view's.
    mCamera.SetNearClipPlane(2.0f);
    mCamera.SetFarClipPlane(300.0f);
    Probe probes[5] = {Probe(0), Probe(1), Probe(2), Probe(3), Probe(4)};
    for (Probe& probe : probes)
        mpWorld->RegisterObject(&probe);

    // Tracing is already on during Cull, so a traced call made there would show up too; the
    // expected list holds the steps of Render alone.
    Qorv::CallTrace::Enable(true);
    RenderSys::uCurrentView = 0;
    mpWorld->Cull(mCamera);
    mpWorld->Render(mCamera);
    const Steps steps = QorvTest::TraceSteps();
    Qorv::CallTrace::Enable(false);
    const Steps expected = {
        "RenderContext::SetFogState",
        "CRenderWorld::DrawPhase(0)",
        "LCamera::End",
        "LCamera::Begin(1,1000)", // the backdrop's clip distances
        "Backdrop::Render",
        "MeshRenderer::RenderQueued(3)",
        "LCamera::End",
        "LCamera::Begin(2,300)", // the view's, restored
        "MeshRenderer::RenderQueued(3)",
        "CLightingStrategy::SetupWorldLighting",
        "RenderWorld::Render",
        "LightManager::EnableLighting(0)",
        "CRenderWorld::DrawPhase(1)",
        "CRenderWorld::DrawPhase(2)",
        "GameSpecific::PreRenderQueued",
        "MeshRenderer::RenderQueued(3)",
        "LightManager::EnableLighting(0)",
        "ShadowBlobManager::Render",
        "CRenderWorld::DrawPhase(3)",
        "MeshRenderer::RenderQueued(3)",
        "CRenderWorld::DrawPhase(4)",
        "MeshRenderer::RenderQueued(3)",
        "EffectsManager::RenderEffects(0)",
        "MeshRenderer::RenderQueued(3)",
        "OffscreenBufferManager::UpdateFrameBufferCopy",
        "MeshRenderer::RenderQueued(4)", // the rendered-after queue, over the copy
        "RenderContext::SetDefaultFogState",
    };
    EXPECT_EQ(expected, steps);
    // The trace shows the camera begun again with these distances; this checks that the engine
    // camera still holds them after the draw.
    EXPECT_EQ(2.0f, mCamera.GetEngineCamera()->GetClipPlane(Qorv::Camera::Near));
    EXPECT_EQ(300.0f, mCamera.GetEngineCamera()->GetClipPlane(Qorv::Camera::Far));
    for (Probe& probe : probes)
        EXPECT_EQ(1, probe.miRenders) << "no sphere: never frustum-culled, drawn in its phase";

    // Without backdrop, world or dome the phases, shadows, effects and both
    // queue kinds are still drawn.
    mpWorld->SetBackdrop(nullptr);
    mpWorld->SetEngineWorld(nullptr);
    Qorv::CallTrace::Enable(true);
    // There is no new Cull: the visibility stored for view 0 still holds, so each probe is drawn a
    // second time.
    mpWorld->Render(mCamera);
    const Steps bare = QorvTest::TraceSteps();
    Qorv::CallTrace::Enable(false);
    // The full list has 27 steps. Without the backdrop its six go (End, Begin, Backdrop::Render,
    // RenderQueued, End, Begin), and without the world its lighting and drawing go: 27 - 6 - 2 =
    // 19.
    ASSERT_EQ(19u, bare.size());
    // The fog state, phase 0 and one flush of the queue come first, which puts the lighting call
    // at index 3.
    EXPECT_EQ("LightManager::EnableLighting(0)", bare[3]);
    EXPECT_EQ("MeshRenderer::RenderQueued(4)", bare[17]);
    for (Probe& probe : probes)
        EXPECT_EQ(2, probe.miRenders);
    for (Probe& probe : probes)
        mpWorld->UnRegisterObject(&probe);
    // Drops the test's own references, after the world has been told to let go of both objects.
    backdrop->RemoveRef();
    engineWorld->RemoveRef();
}

TEST_F(CRenderWorldTest, ARenderableEnabledDuringAnUpdateWaitsForTheNextWallClockUpdate)
{
    Probe first, late, dropped;
    // Both registrations arrive while PreRenderUpdate walks the list. They are set aside as
    // pending, so the walk never meets an entry added under it.
    first.mOnUpdate = [&] {
        mpWorld->RegisterObject(&late);
        mpWorld->RegisterObject(&dropped);
    };
    mpWorld->RegisterObject(&first);
    mpWorld->PreRenderUpdate(0.1f);
    EXPECT_TRUE(mpWorld->IsPending(&late));
    EXPECT_FALSE(mpWorld->IsRegistered(&late));
    // Without this the second update would register both probes again.
    first.mOnUpdate = nullptr;
    // Neither another update nor a complete view lets a pending renderable in: late is still
    // neither updated nor drawn.
    mpWorld->PreRenderUpdate(0.1f);
    View(0, mCamera);
    EXPECT_EQ(0, late.miUpdates);
    EXPECT_EQ(0, late.miRenders);
    // Unregistered while waiting: it must not join later.
    mpWorld->UnRegisterObject(&dropped);
    EXPECT_FALSE(mpWorld->IsPending(&dropped));
    // Here the pending renderables join the lists. Only late is left to join, which with first
    // makes the count 2.
    mpWorld->WallClockUpdate(0.1f);
    EXPECT_TRUE(mpWorld->IsRegistered(&late));
    EXPECT_FALSE(mpWorld->IsRegistered(&dropped));
    EXPECT_EQ(2u, mpWorld->GetCount(1));
    mpWorld->PreRenderUpdate(0.1f);
    View(0, mCamera);
    EXPECT_EQ(1, late.miUpdates);
    EXPECT_EQ(1, late.miRenders);
    mpWorld->UnRegisterObject(&first);
    mpWorld->UnRegisterObject(&late);
}

TEST_F(CRenderWorldTest, RenderablesMayUnregisterOthersWhileTheListIsWalked)
{
    Probe a, b, c;
    // The list is walked in the order of registration, so a removes the entry that would come
    // next. The walk must not go on through the node just freed.
    a.mOnUpdate = [&] { mpWorld->UnRegisterObject(&b); };
    b.mOnUpdate = [&] { ADD_FAILURE() << "b was taken out before its turn"; };
    mpWorld->RegisterObject(&a);
    mpWorld->RegisterObject(&b);
    mpWorld->RegisterObject(&c);
    mpWorld->PreRenderUpdate(0.1f);
    // The update of c shows that the walk carried on past the removed entry instead of ending
    // there.
    EXPECT_EQ(1, c.miUpdates);
    EXPECT_EQ(2u, mpWorld->GetCount(1));
    mpWorld->UnRegisterObject(&a);
    mpWorld->UnRegisterObject(&c);
}

TEST_F(CRenderWorldTest, VisibilityIsKeptPerViewAndTheFrameBitFromAnyView)
{
    Probe probe;
    probe.mbSphere = true;
    probe.mSphere.mCenter = Qorv::Vector3(0, 0, -20); // behind view 0, in front of view 1
    probe.mSphere.mfRadius = 1.0f;
    mpWorld->RegisterObject(&probe);
    LCamera back;
    // Same place as the fixture's camera but turned round, so whatever one sees the other has
    // behind it.
    back.SetPosLookAtUp(Qorv::Vector3(0, 0, 0), Qorv::Vector3(0, 0, -1), Qorv::Vector3(0, 1, 0));
    RenderSys::uCurrentView = 0;
    mpWorld->Cull(mCamera);
    EXPECT_EQ(CRenderable::kViewOutsideFrustum, probe.mauViewFlags[0]);
    // Two records are kept: mauViewFlags holds a result for each view, while kRenderVisible says
    // whether a view has seen the probe this frame. So far none has.
    EXPECT_FALSE(probe.muRenderFlags & CRenderable::kRenderVisible);
    RenderSys::uCurrentView = 1;
    mpWorld->Cull(back);
    EXPECT_EQ(CRenderable::kViewVisible, probe.mauViewFlags[1]);
    EXPECT_TRUE(probe.muRenderFlags & CRenderable::kRenderVisible) << "seen by view 1 this frame";
    // Drawing goes by the flags of the current view, which is still 1 here.
    mpWorld->Render(back);
    EXPECT_EQ(1, probe.miRenders);
    RenderSys::uCurrentView = 0;
    // Culling view 0 starts a new frame and clears the frame bit, so view 0 has to be culled
    // before the other views.
    mpWorld->Cull(mCamera);
    EXPECT_FALSE(probe.muRenderFlags & CRenderable::kRenderVisible) << "view 0 of the next frame starts afresh";
    mpWorld->Render(mCamera);
    EXPECT_EQ(1, probe.miRenders) << "not drawn in the view that culled it";
    // Skipping the frustum test keeps it visible even behind the camera.
    probe.muRenderFlags |= CRenderable::kRenderNoFrustumTest;
    mpWorld->Cull(mCamera);
    EXPECT_EQ(CRenderable::kViewVisible, probe.mauViewFlags[0]);
    mpWorld->UnRegisterObject(&probe);
}

// Every view is culled before any is drawn: the static world's sectors, which
// keep one cull state, are classified again for the view being drawn, so a
// split screen does not draw view 0's world as view 1 sees it.
TEST_F(CRenderWorldTest, EachViewDrawsTheSectorsAsItsOwnCameraSeesThem)
{
    // Shaders are registered for the whole process, so an earlier test may already have done this.
    if (!Qorv::ShaderFactory::IsRegistered(Qorv::LambertShader::kId))
        Qorv::Shaders::Init(nullptr);
    Qorv::Tools::SRenderWorldSource source;
    // A reference into the vector: adding another sector could move the elements and leave it
    // dangling.
    Qorv::Tools::SSectorSource& sector = source.maSectors.emplace_back();
    sector.mName = "Ahead";
    Qorv::Tools::SRenderObjectSource& object = sector.mObject;
    object.miHierarchy = 0;
    Qorv::Tools::SVertexBufferSource vertices;
    vertices.maAttributes = {{Qorv::VERTEX_DATA_FLOAT, 3, true}};
    vertices.maVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    object.maVertexBuffers = {vertices};
    object.maTextures = {{"T0", "Ground"}};
    Qorv::Tools::SShaderDataSource material;
    material.muShaderId = Qorv::LambertShader::kId;
    material.muTextureCount = 1;
    Qorv::Tools::SLambertParams params;
    params.mauTextures[0] = 1;
    material.mProperties = Qorv::Tools::LambertProperties(params);
    object.maShaderData = {material};
    Qorv::Tools::SMeshSource mesh;
    // The single vertex buffer is referred to as 1, not 0.
    mesh.muVertexBuffer = 1;
    Qorv::Tools::SDisplayListDraw draw;
    draw.maVertices = {{0}, {1}, {2}};
    mesh.maDisplayList = Qorv::Tools::EncodeDisplayList({draw}, {2});
    // The box is given by hand and lies apart from the triangle: the vertices are at z = 0, the
    // box spans z = 10 to 12. Which camera sees the sector is meant to follow from the box.
    mesh.mbBox = true;
    const float box[6] = {-1, -1, 10, 1, 1, 12}; // ahead of view 0, behind view 1
    std::copy(box, box + 6, mesh.mafBox);
    object.maMeshes = {mesh};
    object.maInstances = {{1, 0, 0, 1, "Ahead"}};
    std::vector<uint8_t> bytes = Qorv::Tools::WriteRenderWorldFile(source);
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Qorv::RenderWorld* engineWorld = Qorv::RenderWorldFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, engineWorld);
    mpWorld->SetEngineWorld(engineWorld);
    mCamera.SetPosLookAtUp(Qorv::Vector3(0, 0, 0), Qorv::Vector3(0, 0, 1), Qorv::Vector3(0, 1, 0));
    LCamera back;
    back.SetPosLookAtUp(Qorv::Vector3(0, 0, 0), Qorv::Vector3(0, 0, -1), Qorv::Vector3(0, 1, 0));
    // Points into the world read above, so it must not be used after the RemoveRef at the end.
    const Qorv::RenderObject& ahead = *engineWorld->GetSector(0)->mpObject;

    // Both culls run before either draw, as in a split screen. The sector has one visible bit, so
    // after this it holds the answer for view 1.
    RenderSys::uCurrentView = 0;
    mpWorld->Cull(mCamera);
    RenderSys::uCurrentView = 1;
    mpWorld->Cull(back);
    EXPECT_FALSE(ahead.GetStateBits() & Qorv::RenderObject::kStateVisible) << "culled last for view 1";
    // The index and the camera are switched together, as Render classifies the sectors for the
    // view it is given.
    RenderSys::uCurrentView = 0;
    mpWorld->Render(mCamera);
    EXPECT_TRUE(ahead.GetStateBits() & Qorv::RenderObject::kStateVisible) << "drawn in view 0 as it sees it";
    RenderSys::uCurrentView = 1;
    mpWorld->Render(back);
    EXPECT_FALSE(ahead.GetStateBits() & Qorv::RenderObject::kStateVisible) << "and not in view 1";
    mpWorld->SetEngineWorld(nullptr);
    engineWorld->RemoveRef();
}

TEST_F(CRenderWorldTest, TheNodePoolDropsRegistrationsWhenUsedUp)
{
    // One more probe than there are nodes. The vector gets its full size at once, so the addresses
    // handed to the world stay valid.
    std::vector<Probe> probes(CRenderWorld::kNodeCount + 1);
    for (Probe& probe : probes)
        mpWorld->RegisterObject(&probe);
    EXPECT_EQ(CRenderWorld::kNodeCount, mpWorld->GetCount(1));
    // The registration that finds no free node is dropped without an error; the caller can tell
    // only by asking IsRegistered.
    EXPECT_FALSE(mpWorld->IsRegistered(&probes.back()));
    mpWorld->UnRegisterObject(&probes[0]);
    mpWorld->RegisterObject(&probes.back());
    EXPECT_TRUE(mpWorld->IsRegistered(&probes.back())) << "a freed node is used again";
    // Empties the lists in one call instead of unregistering each probe. All nodes must be free
    // again afterwards, which shows that none was lost on the way.
    mpWorld->PurgeAllObjects(false);
    EXPECT_EQ(0u, mpWorld->GetCount(1));
    EXPECT_EQ(CRenderWorld::kNodeCount, mpWorld->GetFreeNodes());
}

TEST_F(CRenderWorldTest, PostStuffAppliesTheFogTheShadowLightAndTheBlur)
{
    CRenderWorld::sbBlurEnabled = true;
    CRenderWorld::sfBlurAmount = 0.6f;
    CRenderWorld::sfBlurFocusDistance = 0.8f;
    // The fog settings are members of the world object; PostStuff copies them to the shared fog
    // state and marks it modified. The start distance is carried over even with the fog disabled.
    mpWorld->mfFogStart = 12.0f;
    mpWorld->mbFogEnable = false;
    // Pitch tilts the light downwards: yaw 0 and pitch 45 give (0, -sin 45, -cos 45), about (0,
    // -0.7071, -0.7071).
    CRenderWorld::sfShadowLightYaw = 0.0f;
    CRenderWorld::sfShadowLightPitch = 45.0f;
    ASSERT_TRUE(mpWorld->PostStuff());
    const Qorv::Vector3& light = DynamicShadowManager::GetLightDirection();
    EXPECT_NEAR(0.0f, light.x, 1e-6f);
    EXPECT_NEAR(-0.7071f, light.y, 1e-4f);
    EXPECT_NEAR(-0.7071f, light.z, 1e-4f);
    EXPECT_EQ(12.0f, CRenderWorld::GetFogState().mfStart);
    EXPECT_FALSE(CRenderWorld::GetFogState().mbEnabled);
    EXPECT_TRUE(CRenderWorld::GetFogState().mbModified);
    EXPECT_EQ(mpWorld, CRenderWorld::CreateOb()) << "the placed object fills the one world";
    EXPECT_TRUE(Qorv::DepthBlur::IsEnabled());
    EXPECT_FLOAT_EQ(0.6f, Qorv::DepthBlur::GetAmount());
    EXPECT_FLOAT_EQ(0.8f, Qorv::DepthBlur::GetFocusDistance());
    // The blur settings are static and would outlast this test. The second PostStuff carries the
    // change through to DepthBlur, which also shows that it can switch the blur off.
    CRenderWorld::sbBlurEnabled = false;
    CRenderWorld::sfBlurAmount = 0.3f;
    CRenderWorld::sfBlurFocusDistance = 0.95f;
    ASSERT_TRUE(mpWorld->PostStuff());
    EXPECT_FALSE(Qorv::DepthBlur::IsEnabled());
}

} // namespace
