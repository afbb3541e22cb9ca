/*
 * Builds the scene pieces that rendering tests need: shared meshes, small skeletons, models,
 * archetypes and a fixture with a render world of its own. Archetypes take their input from static
 * storage, so a helper fills sScratch, and saSlots for animations, before it calls PostStuff. The
 * skeleton and the bounds are reference counted, and the model's constructor drops its own
 * reference once the model has taken them. VisualTest swaps CRenderWorld::spCurrent in SetUp and
 * puts the old pointer back in TearDown.
 */
#include "tests/framework/visual/VisualTestSupport.h"

#include <cstdio>

#include "engine/gfx/anim/AnimFactory.h"

#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/CLocatable.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/FadeSystem.h"

namespace QorvTest {

namespace {

// The position of an id is its transform index: bone 11 is transform 1, used by the rigid
// instance, and bones 10 and 12 are transforms 0 and 2, named by the skinned mesh.
const int kBones[] = {10, 11, 12};

// Shared by every model; they live for the whole run.
Qorv::Mesh* RigidMesh()
{
    static Qorv::Mesh* spMesh = Qorv::Mesh::Create();
    return spMesh;
}

Qorv::Mesh* SkinnedMesh()
{
    static Qorv::Mesh* spMesh = [] {
        Qorv::Mesh* mesh = Qorv::Mesh::Create();
        mesh->SetFlags(Qorv::Mesh::kFlagSkinned);
        mesh->AllocateBoneMatrices(2);
        mesh->GetBoneTransformIndices()[0] = 0;
        mesh->GetBoneTransformIndices()[1] = 2;
        return mesh;
    }();
    return spMesh;
}

} // namespace

std::unique_ptr<Qorv::Animation> MakeTestAnimation(float seconds)
{
    Qorv::AnimFactory::Init(nullptr);
    auto* animation = static_cast<Qorv::KeyframeAnimation*>(Qorv::Animation::Create(1));
    // Both keys hold the same default value, so the track has a length but no motion.
    const float times[2] = {0.0f, seconds};
    const Qorv::AnimKeyframe keys[2] = {};
    animation->AllocateTracks(1);
    animation->SetTrackKeys(0, 0, times, keys, 2);
    animation->SetDuration(seconds);
    return std::unique_ptr<Qorv::Animation>(animation);
}

std::unique_ptr<CAnimObjectArchetype> MakeTestAnimArchetype(Qorv::RenderObject* model,
                                                            std::vector<std::unique_ptr<Qorv::Animation>>& anims,
                                                            std::initializer_list<const char*> names)
{
    // The slots are static, so entries left from earlier would otherwise join this archetype.
    for (auto& slot : CAnimObjectArchetype::saSlots)
        slot = CAnimObjectArchetype::SSlot{};
    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
    CMeshArchetype::sScratch.mapLodAssets[0] = model;
    unsigned int slot = 0;
    for (const char* name : names)
    {
        anims.push_back(MakeTestAnimation(1.0f));
        std::snprintf(CAnimObjectArchetype::saSlots[slot].macName, CAnimObjectArchetype::kNameSize, "%s", name);
        // The slot borrows the animation that anims owns. Growth of the vector moves the
        // unique_ptrs but not the animations, so earlier slots stay valid.
        CAnimObjectArchetype::saSlots[slot].mpAnim = anims.back().get();
        ++slot;
    }
    std::unique_ptr<CAnimObjectArchetype> figure(new CAnimObjectArchetype());
    figure->PostStuff();
    // Emptied again so that no slot keeps a pointer to an animation after the caller frees it.
    for (auto& entry : CAnimObjectArchetype::saSlots)
        entry = CAnimObjectArchetype::SSlot{};
    return figure;
}

Qorv::TransformHierarchy* MakeTestSkeleton(const int* boneIds, unsigned int count)
{
    Qorv::TransformHierarchy* hierarchy = Qorv::TransformHierarchy::Create(count, count);
    for (unsigned int i = 0; i < count; ++i)
        *hierarchy->GetTag(i) = Qorv::TransformTag{boneIds[i], static_cast<int32_t>(i)};
    return hierarchy;
}

VariantShaderData::VariantShaderData(const std::vector<Qorv::Raster*>& rasters)
{
    // A null raster still gets a texture, which keeps selection i over rasters[i].
    for (Qorv::Raster* raster : rasters)
    {
        Qorv::Texture* texture = Qorv::Texture::Create();
        texture->SetRaster(raster);
        mTextures.push_back(texture);
    }
}

VariantShaderData::~VariantShaderData()
{
    for (Qorv::Texture* texture : mTextures)
        texture->RemoveRef();
}

TestModel::TestModel() : mpObject(new Qorv::RenderObject())
{
    Qorv::TransformHierarchy* skeleton = MakeTestSkeleton(kBones, 3);
    mpObject->SetHierarchy(skeleton);
    // The model now holds a reference of its own, which also keeps skeleton usable for the second
    // SetHierarchy further down.
    skeleton->RemoveRef();
    mpObject->AllocateMeshes(2);
    mpObject->GetMeshInstance(0)->SetMesh(RigidMesh());
    mpObject->GetMeshInstance(0)->SetTransformIndex(1);
    mpObject->GetMeshInstance(1)->SetMesh(SkinnedMesh());
    Qorv::BoundingHierarchy* bounds = Qorv::BoundingHierarchy::Create();
    bounds->Allocate(1);
    Qorv::Sphere sphere;
    sphere.mfRadius = 1.0f;
    bounds->GetBoundingVolume(0)->SetLocalSphere(sphere);
    bounds->GetBoundingVolume(0)->SetValidLocalSphere(true);
    mpObject->SetBoundingHierarchy(bounds);
    bounds->RemoveRef();
    mpObject->SetHierarchy(skeleton);
    bounds->UpdateAll();
}

TestModel::~TestModel()
{
    delete mpObject;
}

void VisualTest::SetUp()
{
    ObjectModelTest::SetUp();
    // Models' materials make their animations through the factory the graphics start-up registers.
    if (!Qorv::AnimFactory::IsInitialized())
        Qorv::AnimFactory::Init(nullptr);
    mpSavedWorld = CRenderWorld::spCurrent;
    mpWorld = new CRenderWorld();
    CRenderWorld::spCurrent = mpWorld;
    // Settled views at the default rate, as after the first frame.
    FadeSystem::Init();
    for (unsigned int view = 0; view < FadeSystem::kNumViews; ++view)
    {
        RenderSys::uCurrentView = view;
        FadeSystem::EndRenderPass();
    }
    RenderSys::uCurrentView = 0;
    FadeSystem::InitWorld();
}

// The models are members of the fixture, so they go after this function has run and outlive the
// world that draws them.
void VisualTest::TearDown()
{
    delete mpWorld; // the archetypes are placed: the purge deletes them
    // Put back before the base teardown, which would otherwise run with spCurrent pointing at the
    // deleted world.
    CRenderWorld::spCurrent = mpSavedWorld;
    ObjectModelTest::TearDown();
}

CMeshArchetype* VisualTest::MakeMeshArchetype(std::vector<const TestModel*> lods)
{
    CMeshArchetype* archetype = new CMeshArchetype();
    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
    // Models past the third are ignored, and a null entry leaves its LOD without an asset: {a,
    // null, b} fills LOD 0 and LOD 2.
    for (size_t i = 0; i < lods.size() && i < 3; ++i)
        CMeshArchetype::sScratch.mapLodAssets[i] = lods[i] ? lods[i]->Get() : nullptr;
    archetype->PostStuff();
    return archetype;
}

Qorv::Vector3 ProvidedPos(const CLocatable* locatable)
{
    Qorv::Vector3 at;
    locatable->GetProvidedPos(at);
    return at;
}

} // namespace QorvTest
