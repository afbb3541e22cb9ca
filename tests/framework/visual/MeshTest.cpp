/*
 * Checks how a CMesh chooses its LOD, fades, animates, casts shadows and registers with the render
 * world. A test builds a CMeshArchetype from the models in mModels, makes a mesh from it, changes
 * its position, alpha or fade state, and then calls PostCull, Render or a whole world frame. The
 * outcome is read mostly from the engine-side object behind GetGfxObject: its active LOD, render
 * count and flags. Fade states are kept per view and picked by the static RenderSys::uCurrentView,
 * so a test that changes it must put it back.
 */
#include "tests/framework/visual/VisualTestSupport.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/UVAnimShader.h"
#include "framework/camera/LCamera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisualObject.h"
#include "framework/visual/FadeSystem.h"
#include "framework/visual/ShadowBlobManager.h"

#include <gtest/gtest.h>

namespace QorvTest {

namespace {

// Records each mesh that MakeMesh returns and destroys it at the end of the test.
class MeshTest : public VisualTest
{
protected:
    CMesh* MakeMesh(CMeshArchetype* archetype)
    {
        CMesh* mesh = static_cast<CMesh*>(archetype->MakeVisual());
        mMeshes.push_back(mesh);
        return mesh;
    }
    void TearDown() override
    {
        // The meshes go before the base teardown, while the world and models they were made with
        // are still there.
        for (CMesh* mesh : mMeshes)
            CVisual::DestroyObject(mesh);
        VisualTest::TearDown();
    }
    // A test that destroys a mesh itself must also take it out of this list, or TearDown destroys
    // it again.
    std::vector<CMesh*> mMeshes;
};

TEST_F(MeshTest, LodFollowsDepthAlongTheViewDirection)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0], &mModels[1], &mModels[2]});
    archetype->mafLodDistance[1] = 50.0f;
    archetype->mafLodDistance[2] = 100.0f;
    CMesh* mesh = MakeMesh(archetype);
    ASSERT_NE(mesh, nullptr);
    // No cull pass runs here, so the flag PostCull looks for is set by hand for view 0.
    mesh->mauViewFlags[0] = CRenderable::kViewVisible;
    // The camera looks down +z from the origin; x offsets change the distance but not the depth.
    const struct
    {
        // Entry i of the distances is the depth beyond which LOD i is used, and the comparison is
        // strict: 50 still gives LOD 0 and 100 still LOD 1. A depth behind the camera gives LOD 0.
        float depth;
        unsigned int lod;
    } cases[] = {{40.0f, 0}, {70.0f, 1}, {150.0f, 2}, {-5.0f, 0}, {50.0f, 0}, {100.0f, 1}};
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    const Qorv::Camera& camera = *view.GetEngineCamera();
    for (const auto& c : cases)
    {
        // At x = 500 the true distance exceeds both limits in every case, so a choice by distance
        // would give LOD 2 throughout.
        mesh->SetPos(Qorv::Vector3(500.0f, 0.0f, c.depth));
        mesh->PostCull(camera);
        EXPECT_EQ(mesh->GetGfxObject()->muActiveLod, c.lod) << "depth " << c.depth;
    }
    // Static because the hook is a plain function pointer: a lambda that captured a local could
    // not be converted to it.
    static unsigned int sRequests;
    sRequests = 0;
    Qorv::MeshInstance::spSkinRequest = [](Qorv::MeshInstance*, uint32_t) -> float* {
        ++sRequests;
        return nullptr;
    };
    // The last case left LOD 1 active. Depth 150 would call for LOD 2, so an unchanged 1 shows
    // that PostCull left the hidden mesh alone.
    mesh->mauViewFlags[0] = 0;
    mesh->SetPos(Qorv::Vector3(0, 0, 150.0f));
    mesh->PostCull(camera);
    EXPECT_EQ(mesh->GetGfxObject()->muActiveLod, 1u) << "a mesh not visible in the view keeps its LOD";
    EXPECT_EQ(sRequests, 0u) << "nor asks for skinning";
    // The hook is static too and would go on being called in later tests.
    Qorv::MeshInstance::spSkinRequest = nullptr;
}

TEST_F(MeshTest, ALodSwitchMovesTheDynamicShadowToTheNewLod)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0], &mModels[1]});
    archetype->mafLodDistance[1] = 10.0f;
    CMesh* mesh = MakeMesh(archetype);
    mesh->CreateDynamicShadow();
    mesh->mauViewFlags[0] = CRenderable::kViewVisible;
    // Depth 20 lies past LOD 1's distance of 10, so PostCull switches. Were LOD 0 left as a
    // caster, the shadow would come from a model that is no longer drawn.
    mesh->SetPos(Qorv::Vector3(0, 0, 20));
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    mesh->PostCull(*view.GetEngineCamera());
    EXPECT_FALSE(mesh->GetDynamicShadow()->HasShadowCaster(mesh->GetGfxObject()->mapLods[0].get()));
    EXPECT_TRUE(mesh->GetDynamicShadow()->HasShadowCaster(mesh->GetGfxObject()->mapLods[1].get()));
}

TEST_F(MeshTest, ShaderAnimationsOfTheUvKindFollowTheMesh)
{
    // The model's instances hold the materials and they their animations.
    auto* scrolling = Qorv::PropertyAnim::Create();
    auto* other = Qorv::PropertyAnim::Create();
    for (Qorv::PropertyAnim* anim : {scrolling, other})
    {
        Qorv::Animation* body = Qorv::Animation::Create(2);
        body->SetDuration(4.0f);
        anim->SetAnim(body);
        // The test lets go of its own reference once the property animation has been given the
        // body.
        body->RemoveRef();
    }
    auto* uv = new Qorv::SingleTextureUVAnimShaderData();
    uv->SetPropertyAnim(scrolling);
    auto* plain = new Qorv::LambertShaderData();
    plain->SetPropertyAnim(other);
    Qorv::Mesh* rigid = Qorv::Mesh::Create();
    Qorv::RenderObject* model = mModels[1].Get();
    // This model becomes LOD 1, so the calls on the mesh have to reach the materials of a LOD
    // beyond the first.
    ASSERT_TRUE(model->AllocateMeshes(2));
    model->GetMeshInstance(0)->SetMesh(rigid);
    model->GetMeshInstance(0)->SetShaderData(uv);
    model->GetMeshInstance(1)->SetMesh(rigid);
    model->GetMeshInstance(1)->SetShaderData(plain);
    // The creation references are dropped only after everything is linked up. From here the model
    // keeps the shader data, and these the animations, so scrolling and other stay valid for the
    // checks below.
    for (Qorv::PropertyAnim* anim : {scrolling, other})
        anim->RemoveRef();
    uv->RemoveRef();
    plain->RemoveRef();
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0], &mModels[1]});
    // Set before the mesh is made. The checks read the asset's own animations, so the mesh has to
    // work on those and not on materials of its own.
    archetype->muRenderFlags |= CMeshArchetype::kRenderShareMaterials; // the mesh draws the asset's materials
    CMesh* mesh = MakeMesh(archetype);
    mesh->SetShaderAnimTimeScale(3.0f);
    mesh->SetShaderAnimTimePercent(0.25f);
    EXPECT_EQ(scrolling->mfTimeScale, 3.0f);
    // A quarter of the 4 s duration is 1 s. The animation on the Lambert material keeps its scale
    // of 1 and time of 0, because only the UV kind follows the mesh.
    EXPECT_EQ(scrolling->GetPlayState()->mfTime, 1.0f);
    EXPECT_EQ(other->mfTimeScale, 1.0f);
    EXPECT_EQ(other->GetPlayState()->mfTime, 0.0f);
    rigid->RemoveRef();
}

// Counting starts at the front and ends at the first gap: the third asset behind a null is not
// counted, and a null in front gives 0 whatever follows.
TEST_F(MeshTest, LodCountStopsAtTheFirstMissingAsset)
{
    EXPECT_EQ(MakeMeshArchetype({&mModels[0], nullptr, &mModels[2]})->muLodCount, 1u);
    EXPECT_EQ(MakeMeshArchetype({&mModels[0], &mModels[1]})->muLodCount, 2u);
    EXPECT_EQ(MakeMeshArchetype({nullptr, &mModels[1]})->muLodCount, 0u);
}

TEST_F(MeshTest, AlphaComesFromTheLowerOfAlphaAndFade)
{
    CMesh* mesh = MakeMesh(MakeMeshArchetype({&mModels[0]}));
    mesh->CreateShadowBlob();
    ShadowBlobManager::Init();
    // The fade is scaled to 255 and cut off, not rounded: 0.5 gives 127 and 0.999 gives 254. The
    // lower of this and the alpha is drawn, so 200 with 0.5 yields 127 and 100 with 1 yields 100.
    // A negative fade counts as no fade. At fade 0 nothing is drawn, yet the flags must read 255
    // without blending although the row before left 100 with it.
    const struct
    {
        unsigned char alpha;
        float fade;
        bool drawn;
        bool blended;
        unsigned char drawnAlpha;
    } cases[] = {
        {200, 0.5f, true, true, 127}, {255, -1.0f, true, false, 255}, {255, 1.0f, true, false, 255},
        {100, 1.0f, true, true, 100}, {255, 0.0f, false, false, 255}, {255, 0.999f, true, true, 254},
    };
    for (const auto& c : cases)
    {
        Qorv::GfxObject* gfx = mesh->GetGfxObject();
        // Both counters keep running over the rows, so each row compares the difference. The blob
        // must be added exactly when the mesh is drawn.
        const unsigned int renders = gfx->muRenders;
        const unsigned int blobs = ShadowBlobManager::GetCount();
        mesh->SetAlpha(c.alpha);
        mesh->GetFadeStates()[0].mfCurrent = c.fade;
        mesh->Render();
        const Qorv::RenderObject* drawn = gfx->GetActiveObject();
        EXPECT_EQ(gfx->muRenders - renders, c.drawn ? 1u : 0u) << int(c.alpha) << " " << c.fade;
        EXPECT_EQ(ShadowBlobManager::GetCount() - blobs, c.drawn ? 1u : 0u) << int(c.alpha) << " " << c.fade;
        // The same flag word carries the blend bit and, in its low eight bits, the alpha.
        EXPECT_EQ((drawn->GetRenderFlags() & Qorv::RenderObject::kRenderFlagBlend) != 0, c.blended);
        EXPECT_EQ((drawn->GetRenderFlags() & 0xFF), c.drawnAlpha) << int(c.alpha) << " " << c.fade;
    }
    ShadowBlobManager::Shutdown();
}

TEST_F(MeshTest, MovingPastTheFadeDistanceFadesTheMeshOutOverTheFadeTime)
{
    mpWorld->mFadeParams.mfFadeDistance = 50.0f;
    mpWorld->mFadeParams.mfFadeDuration = 1.0f;
    // Links the world after its fade parameters are set and before the mesh is made.
    mpWorld->Link();
    CMesh* mesh = MakeMesh(MakeMeshArchetype({&mModels[0]}));
    mesh->Enable();
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    // One world frame in the order used throughout: time passes first, then culling, the
    // per-camera step and the drawing.
    auto frame = [this, &view](float dt) {
        mpWorld->PreRenderUpdate(dt);
        mpWorld->Cull(view);
        mpWorld->PerCameraPreRender(view);
        mpWorld->Render(view);
    };
    mesh->SetPos(Qorv::Vector3(0, 0, 40));
    frame(0.0f);
    // The archetype has a single LOD, so this pointer stays the drawn object for the whole test.
    const Qorv::RenderObject* drawn = mesh->GetGfxObject()->GetActiveObject();
    EXPECT_EQ(mesh->GetGfxObject()->muRenders, 1u);
    EXPECT_FALSE(drawn->GetRenderFlags() & Qorv::RenderObject::kRenderFlagBlend);
    mesh->SetPos(Qorv::Vector3(0, 0, 60));
    // A frame of no length lets the new depth of 60 take effect before time passes. The next 0.5 s
    // is then half of the 1 s fade, giving 127. Both frames still draw, which brings the count
    // from 1 to 3.
    frame(0.0f);
    frame(0.5f);
    EXPECT_EQ(mesh->GetGfxObject()->muRenders, 3u);
    EXPECT_EQ((drawn->GetRenderFlags() & 0xFF), 127);
    EXPECT_TRUE(drawn->GetRenderFlags() & Qorv::RenderObject::kRenderFlagBlend);
    frame(0.5f);
    EXPECT_EQ(mesh->GetGfxObject()->muRenders, 3u) << "faded out: culled, not drawn";
    EXPECT_FALSE(mesh->muRenderFlags & CRenderable::kRenderVisible);
    mesh->Disable();
}

TEST_F(MeshTest, TheArchetypesOwnFadeDistanceOverridesTheWorlds)
{
    mpWorld->mFadeParams.mfFadeDistance = 50.0f;
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0]});
    archetype->mFadeParams.mfFadeDistance = 10.0f;
    CMesh* near = MakeMesh(MakeMeshArchetype({&mModels[0]}));
    CMesh* own = MakeMesh(archetype);
    LCamera view;
    view.SetPos(Qorv::Vector3(0, 0, 0));
    RenderSys::uCurrentView = 0;
    for (CMesh* mesh : {near, own})
    {
        // Depth 30 lies within the world's 50 but beyond the archetype's own 10, so the two meshes
        // must get opposite targets.
        mesh->SetPos(Qorv::Vector3(0, 0, 30));
        FadeSystem::CalculateObjectFade(mesh, *view.GetEngineCamera());
    }
    // The target is checked and not the current value, which moves only as time passes.
    EXPECT_EQ(near->GetFadeStates()[0].mfTarget, 1.0f);
    EXPECT_EQ(own->GetFadeStates()[0].mfTarget, 0.0f);
}

TEST_F(MeshTest, DisabledFadeIgnoresTheFadeStateAndTheViewIsTheOneNowDrawn)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0]});
    archetype->mFadeParams.muFlags |= FadeObjectParams::kFlagDisableFade;
    CMesh* faded = MakeMesh(archetype);
    EXPECT_TRUE(faded->muRenderFlags & CRenderable::kRenderNoFade);
    EXPECT_EQ(faded->GetFadeStates()[1].mfCurrent, 1.0f);
    // A current fade of 0 would normally keep the mesh from being drawn; with fading disabled it
    // is drawn all the same.
    faded->GetFadeStates()[0].mfCurrent = 0.0f;
    faded->Render();
    EXPECT_EQ(faded->GetGfxObject()->muRenders, 1u);

    CMesh* mesh = MakeMesh(MakeMeshArchetype({&mModels[0]}));
    mesh->GetFadeStates()[0].mfCurrent = 0.0f;
    mesh->GetFadeStates()[1].mfCurrent = 1.0f;
    // View 0 is faded out and view 1 fully shown, so the mesh is drawn only if Render reads the
    // state of the current view.
    RenderSys::uCurrentView = 1;
    mesh->Render();
    RenderSys::uCurrentView = 0;
    EXPECT_EQ(mesh->GetGfxObject()->muRenders, 1u);
}

TEST_F(MeshTest, MatrixRowsComeFromRotationAndScale)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0]});
    // Multiplies with the visual scale set below: (2, 2, 2) times (1, 0.5, 1) gives (2, 1, 2).
    archetype->mScale = Qorv::Vector3(2, 2, 2);
    CMesh* mesh = MakeMesh(archetype);
    Qorv::Quat quarter;
    Qorv::QuatFromAxisAngle(quarter, Qorv::Vector3(0, 1, 0), 1.5707963f);
    mesh->SetPosRot(Qorv::Vector3(1, 2, 3), quarter);
    mesh->SetVisualScale(Qorv::Vector3(1, 0.5f, 1));
    Qorv::Matrix4 m;
    mesh->GetMatrix(m);
    // Row 0 is the rotated x axis, (0, 0, -1), times 2; row 1 the y axis times 1.
    EXPECT_NEAR(m(0, 2), -2.0f, 1e-5f);
    EXPECT_NEAR(m(1, 1), 1.0f, 1e-5f);
    // The quarter turn takes the z axis to (1, 0, 0), times 2.
    EXPECT_NEAR(m(2, 0), 2.0f, 1e-5f);
    // The translation (1, 2, 3) stands in the last row.
    EXPECT_EQ(m(3, 0), 1.0f);
    EXPECT_EQ(m(3, 2), 3.0f);
    EXPECT_EQ(m(3, 3), 1.0f);

    // Its upper part is the identity, so a rotation taken from the matrix would differ from the
    // quarter turn; only the position is picked up.
    Qorv::Matrix4 replacement = Qorv::Matrix4::IDENTITY;
    replacement(3, 1) = 9.0f;
    mesh->SetMatrix(replacement);
    Qorv::Quat rot;
    mesh->GetProvidedRot(rot);
    EXPECT_EQ(rot.y, quarter.y) << "SetMatrix keeps the rotation given before";
    Qorv::Vector3 pos;
    mesh->GetProvidedPos(pos);
    EXPECT_EQ(pos.y, 9.0f);
}

TEST_F(MeshTest, BlobAndDynamicShadowExcludeEachOther)
{
    CMesh* mesh = MakeMesh(MakeMeshArchetype({&mModels[0]}));
    mesh->CreateShadowBlob();
    ASSERT_NE(mesh->GetShadowBlob(), nullptr);
    // The dynamic shadow takes the blob's place, and the later request for a blob is ignored while
    // it exists.
    mesh->CreateDynamicShadow();
    EXPECT_EQ(mesh->GetShadowBlob(), nullptr);
    ASSERT_NE(mesh->GetDynamicShadow(), nullptr);
    EXPECT_TRUE(mesh->GetDynamicShadow()->HasShadowCaster(mesh->GetGfxObject()->GetActiveObject()));
    mesh->CreateShadowBlob();
    EXPECT_EQ(mesh->GetShadowBlob(), nullptr);
    mesh->SetAlpha(51);
    // The alpha passes to the shadow as a fraction: 51 / 255 = 0.2.
    EXPECT_NEAR(mesh->GetDynamicShadow()->GetAlphaMod(), 0.2f, 1e-6f);

    CDynamicShadow::sbSupported = false;
    CMesh* unsupported = MakeMesh(MakeMeshArchetype({&mModels[0]}));
    unsupported->CreateShadowBlob();
    unsupported->CreateDynamicShadow();
    // The switch is static, so it is turned back on as soon as the refused request has been made.
    CDynamicShadow::sbSupported = true;
    EXPECT_EQ(unsupported->GetDynamicShadow(), nullptr);
    EXPECT_NE(unsupported->GetShadowBlob(), nullptr) << "the mesh keeps its blob";
}

TEST_F(MeshTest, HidingABoneHidesItsMeshesInEveryLod)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0], &mModels[1]});
    CMesh* mesh = MakeMesh(archetype);
    auto hidden = [mesh](unsigned int lod, unsigned int instance) {
        return (mesh->GetGfxObject()->mapLods[lod]->GetMeshInstance(instance)->GetFlags() &
                Qorv::MeshInstance::kFlagHidden) != 0;
    };
    mesh->HideMeshesAttachedToBone(12); // transform 2: only the skinned instance uses it
    for (unsigned int lod = 0; lod < 2; ++lod)
    {
        EXPECT_FALSE(hidden(lod, 0));
        EXPECT_TRUE(hidden(lod, 1));
    }
    // Hiding sets flags on the mesh's own instances. Flags set on the asset would also hide the
    // part in other meshes made from it.
    EXPECT_FALSE(archetype->mapLodAssets[0]->GetMeshInstance(1)->GetFlags() & Qorv::MeshInstance::kFlagHidden)
        << "the asset itself is untouched";
    mesh->HideMeshesAttachedToBone(11);
    EXPECT_TRUE(hidden(1, 0));
    mesh->ShowMeshesAttachedToBone(12);
    EXPECT_FALSE(hidden(0, 1));
    // An id that no bone has must be accepted without effect; GetBoneIndex reports it as negative.
    mesh->HideMeshesAttachedToBone(99);
    EXPECT_EQ(mesh->GetBoneIndex(11), 1);
    EXPECT_LT(mesh->GetBoneIndex(99), 0);
}

TEST_F(MeshTest, EnablingRegistersWithTheRenderWorld)
{
    CMesh* mesh = MakeMesh(MakeMeshArchetype({&mModels[0]}));
    EXPECT_FALSE(mpWorld->IsRegistered(mesh));
    mesh->Enable();
    EXPECT_EQ(mpWorld->GetCount(1), 1u);
    mesh->Disable();
    EXPECT_FALSE(mpWorld->IsRegistered(mesh));
    mesh->Enable();
    CVisual::DestroyObject(mesh);
    // The mesh is already destroyed, so TearDown must not find it in the list.
    mMeshes.clear();
    EXPECT_EQ(mpWorld->GetCount(1), 0u) << "destroying an enabled visual unregisters it first";
}

TEST_F(MeshTest, VisualObjectAnswersForItsMesh)
{
    CMeshArchetype* archetype = MakeMeshArchetype({&mModels[0]});
    CVisualObject* object = archetype->MakeVisualObject();
    ASSERT_NE(object, nullptr);
    // The object passes a question about CMesh on to its visual but answers for CPlacedLocatable
    // itself. The visual alone is no CLocatable, so positions are set and read through the object.
    EXPECT_EQ(object->GetAs(&CMesh::s_ClassInfo), object->GetVisual());
    EXPECT_EQ(object->GetAs(&CPlacedLocatable::s_ClassInfo), object);
    EXPECT_EQ(object->GetVisual()->GetAs(&CLocatable::s_ClassInfo), nullptr);
    object->SetControlPos(Qorv::Vector3(4, 5, 6));
    Qorv::Vector3 pos;
    object->GetProvidedPos(pos);
    EXPECT_EQ(pos, Qorv::Vector3(4, 5, 6));
    // Made without MakeMesh, so the test has to delete it.
    delete object;
}

} // namespace

} // namespace QorvTest
