// The disintegration skeletons: a pool of 16 dissolving meshes lent posed
// like a body, its stage timers, and its static calls with no pool loaded.
#include "framework/effect/CSkeletonPool.h"

#include "engine/core/math/Quat.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "tests/framework/visual/VisualTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Each test starts with the skeleton model set but no pool; a test that needs the pool calls
// MakePool(), and the base teardown gets rid of it.
class SkeletonPoolTest : public QorvTest::VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        // Shader 5 is the dissolve shader the materials test looks up. An earlier test may have
        // registered it already, so the shaders are set up only when it is absent.
        if (!Qorv::ShaderFactory::IsRegistered(5))
            Qorv::Shaders::Init(nullptr);
        // Set before any pool is made, because this static is how a pool finds the model it
        // copies.
        CSkeletonPool::spSkeletonObj = mSkeletonModel.Get();
        CSkeletonPool::spDisintegrationRaster = nullptr;
    }
    void TearDown() override
    {
        // mpBody is still null here in the tests that never call Body().
        CVisual::DestroyObject(mpBody);
        VisualTest::TearDown(); // the purge deletes the pool
        // The model is a member of the fixture and dies with it, so the static must not carry its
        // address into the next test.
        CSkeletonPool::spSkeletonObj = nullptr;
    }
    // A placed pool as a level load leaves it.
    CSkeletonPool* MakePool()
    {
        auto* pool = new CSkeletonPool();
        EXPECT_EQ(0u, pool->PostStuff());
        return pool;
    }
    CMesh* Body()
    {
        // Made on first use, so repeated calls within a test hand back the same mesh.
        if (!mpBody)
            mpBody = static_cast<CMesh*>(MakeMeshArchetype({&mModels[0]})->MakeVisual());
        return mpBody;
    }

    QorvTest::TestModel mSkeletonModel;
    CMesh* mpBody = nullptr;
};

TEST_F(SkeletonPoolTest, WithNoPoolLoadedTheStaticCallsLendNothingAndTimeNothing)
{
    ASSERT_EQ(nullptr, CSkeletonPool::GetInstance());
    EXPECT_EQ(nullptr, CSkeletonPool::GetSkeleton(Body()));
    CSkeletonPool::ReleaseSkeleton(Body());
    CSkeletonPool::SetDisintegrationValue(nullptr, 10);
    for (unsigned int timer = 0; timer < 4; ++timer)
        EXPECT_EQ(0.0f, CSkeletonPool::GetDisintegrateTimer(timer));
}

TEST_F(SkeletonPoolTest, TimersLeftOutOfTheDataAreHalfHalfOneAndTwoSeconds)
{
    MakePool();
    // Index 4 lies one past the last of the four timers and reads as 0, not as an error.
    const float expected[] = {0.5f, 0.5f, 1.0f, 2.0f, 0.0f};
    for (unsigned int timer = 0; timer < 5; ++timer)
        EXPECT_EQ(expected[timer], CSkeletonPool::GetDisintegrateTimer(timer)) << timer;
}

TEST_F(SkeletonPoolTest, EveryMaterialOfTheSkeletonModelDissolves)
{
    MakePool();
    Qorv::SurfaceShader* dissolve = Qorv::ShaderFactory::GetSurfaceShader(5);
    ASSERT_NE(nullptr, dissolve);
    Qorv::RenderObject* model = mSkeletonModel.Get();
    for (unsigned int i = 0; i < model->GetNumMeshInstances(); ++i)
    {
        Qorv::MeshInstance* instance = model->GetMeshInstance(i);
        EXPECT_EQ(dissolve, instance->GetShader()) << i;
        ASSERT_NE(nullptr, instance->GetShaderData()) << i;
        EXPECT_EQ(5u, instance->GetShaderData()->GetId()) << i;
        EXPECT_EQ(1u + CSkeletonPool::kNumSkeletons, instance->GetShaderData()->GetRefCount())
            << "the model and its 16 skeletons share it; the pool kept no reference";
    }
}

TEST_F(SkeletonPoolTest, TheSeventeenthSkeletonIsRefusedAndAReleasedOneIsLentAgain)
{
    MakePool();
    CMesh* body = Body();
    body->SetPos(Qorv::Vector3(3.0f, 0.0f, -2.0f));
    std::vector<CMesh*> lent;
    for (unsigned int i = 0; i < CSkeletonPool::kNumSkeletons; ++i)
    {
        CMesh* skeleton = CSkeletonPool::GetSkeleton(body);
        ASSERT_NE(nullptr, skeleton) << i;
        lent.push_back(skeleton);
    }
    // The set drops duplicates, so a size of 16 means that no mesh was lent twice.
    EXPECT_EQ(16u, std::set<CMesh*>(lent.begin(), lent.end()).size());
    EXPECT_EQ(nullptr, CSkeletonPool::GetSkeleton(body)) << "all 16 are lent";

    CSkeletonPool::ReleaseSkeleton(body); // not one of the pool's: nothing happens
    EXPECT_EQ(nullptr, CSkeletonPool::GetSkeleton(body));
    // The other 15 stay lent, so the one just released is the only mesh the next call can return,
    // whatever order the pool searches in.
    CSkeletonPool::ReleaseSkeleton(lent[6]);
    EXPECT_EQ(lent[6], CSkeletonPool::GetSkeleton(body));

    Qorv::Vector3 position;
    lent[6]->GetProvidedPos(position);
    EXPECT_EQ(3.0f, position.x);
    EXPECT_EQ(-2.0f, position.z);
    EXPECT_EQ(body->GetTransformHierarchy(0), lent[6]->GetTransformHierarchy(0)) << "posed by the body's skeleton";
}

} // namespace
