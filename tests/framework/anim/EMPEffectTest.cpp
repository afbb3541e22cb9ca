// The EMP arcs: the archetype's link rules, arcs travelling between vertices
// of bone-attached collision meshes at the effect speed, shown in both views,
// living their random lifetime and replaced while the pulse lasts, and the
// effect leaving its lists once stopped and faded.
#include "framework/anim/CEMPEffect.h"

#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/BonePosRot.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/render/CEffectShaders.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tools/lib/collision/CollisionWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace QorvTest {

namespace {

constexpr unsigned int kEffectsPhase = 4;
// One record of four bytes is enough, as Mesh gives every triangle material 0.
const uint8_t kMaterialStandIn[4] = {};

// Makes the link step callable on its own, so its result can be checked: 0 for success,
// uint32_t(-1) for failure.
class TestEMPArchetype : public CEMPEffectArchetype
{
public:
    uint32_t Link() { return _onLink(); }
};

// The helpers build on one another: Mesh or Octahedron gives the collision list, Archetype stores
// it in a new archetype, and Make links that archetype and creates the effect. Fields that linking
// reads must be set between Archetype and Make.
class EMPEffectTest : public VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        // The material table is shared by all collision meshes, so its three values are saved here
        // and put back in TearDown.
        mpSavedMaterials = Qorv::CollisionMesh::GetMaterialBase();
        muSavedMaterialCount = Qorv::CollisionMesh::GetMaterialCount();
        muSavedMaterialSize = Qorv::CollisionMesh::GetMaterialRecordSize();
        Qorv::CollisionMesh::SetMaterialTable(kMaterialStandIn, 1, 4);
        mpArc = TestEffectArchetype::Make("Arc", 0.25f);
        mpManager = Qorv::EffectsManager::GetInstance();
        mSavedRandom = gLclRandom.GetState();
        // A fixed seed makes the choice of vertices and lifetimes the same in each run.
        gLclRandom.SetSeed(12345);
    }
    void TearDown() override
    {
        gLclRandom.SetSeed(mSavedRandom);
        // The effect goes first: the two counts below check what its destructor leaves behind, and
        // the model, the arc archetype and the meshes it uses are still there while it runs.
        delete mpEffect;
        EXPECT_EQ(0u, mpWorld->GetCount(kEffectsPhase));
        EXPECT_EQ(0u, mpManager->GetActiveCount()) << "the destructor removes every arc's instance";
        CVisual::DestroyObject(mpModel);
        delete mpArc; // the EMP archetypes are placed: the purge deletes them
        mLists.clear();
        Qorv::CollisionMesh::SetMaterialTable(mpSavedMaterials, muSavedMaterialCount, muSavedMaterialSize);
        VisualTest::TearDown();
    }

    // A collision object list of one object of the type over the triangles.
    const Qorv::CollisionObjectList* Mesh(std::vector<float> vertices, std::vector<uint16_t> indices, uint32_t type = 1)
    {
        // Type 1, the default, gives a mesh that arcs can travel on; with type 0 the archetype
        // finds no MOPP object and counts no mesh.
        Qorv::Tools::SCollisionObjectSource object;
        object.type = type;
        Qorv::Tools::SCollisionPartSource part;
        part.vertices = std::move(vertices);
        part.indices = std::move(indices);
        // One material index per triangle, hence a third of the index count.
        part.materials.assign(part.indices.size() / 3, 0);
        object.parts = {part};
        std::vector<uint8_t> record = Qorv::Tools::CollisionWriter::Mesh({object});
        auto list = std::make_unique<Qorv::CollisionObjectList>();
        Qorv::MemSerialData data;
        data.Open(record.data(), static_cast<unsigned int>(record.size()), nullptr);
        EXPECT_TRUE(list->Read(data, static_cast<unsigned int>(record.size())));
        mLists.push_back(std::move(list));
        // The list sits behind a unique_ptr, so this pointer stays valid when mLists grows, until
        // TearDown clears it.
        return mLists.back().get();
    }
    // An octahedron of radius 1: every vertex in four triangles.
    const Qorv::CollisionObjectList* Octahedron()
    {
        // Opposite corners (0 and 1, 2 and 3, 4 and 5) share no triangle, so each corner has four
        // neighbours and an arc that arrives has three ways on besides the way back.
        return Mesh({1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1},
                    {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5});
    }
    TestEMPArchetype* Archetype(const Qorv::CollisionObjectList* mesh, int arcs = 4)
    {
        mpArchetype = new TestEMPArchetype();
        mpArchetype->mpEffectArchetypeRef = mpArc;
        mpArchetype->miNumEffects = arcs;
        // Long enough that no arc dies of age unless a test shortens this.
        mpArchetype->mfParticleLifetime = 100.0f;
        mpArchetype->mfCollisionMeshScale = 1.0f;
        mpArchetype->mapMeshAssets[0] = mesh;
        return mpArchetype;
    }
    CEMPEffect* Make()
    {
        // Linking comes after PostStuff and before MakeObject, the order in which each step finds
        // what the one before prepared.
        EXPECT_EQ(0u, mpArchetype->PostStuff());
        EXPECT_EQ(0u, mpArchetype->Link());
        // Overwrites the pointer, so an earlier effect has to be deleted before a second call.
        mpEffect = static_cast<CEMPEffect*>(mpArchetype->MakeObject());
        return mpEffect;
    }
    CAnimObject* Model()
    {
        // All slots are left empty: the arcs need a model with bones, not one with animations.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        CAnimObjectArchetype* archetype = new CAnimObjectArchetype();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModels[0].Get();
        archetype->PostStuff();
        mpModel = static_cast<CAnimObject*>(archetype->MakeVisual());
        return mpModel;
    }
    // The world's pre-render update: the effects age, then the arcs follow.
    void Frame(float dt) { mpWorld->PreRenderUpdate(dt); }

    TestEffectArchetype* mpArc = nullptr;
    TestEMPArchetype* mpArchetype = nullptr;
    CEMPEffect* mpEffect = nullptr;
    CAnimObject* mpModel = nullptr;
    Qorv::EffectsManager* mpManager = nullptr;
    std::vector<std::unique_ptr<Qorv::CollisionObjectList>> mLists;
    const void* mpSavedMaterials = nullptr;
    uint32_t muSavedMaterialCount = 0;
    uint32_t muSavedMaterialSize = 0;
    uint32_t mSavedRandom = 0;
};

TEST_F(EMPEffectTest, TheArchetypeNeedsAnEffectAndALeadingMeshAndCountsMeshesUpToTheFirstGap)
{
    const Qorv::CollisionObjectList* mopp = Octahedron();
    const Qorv::CollisionObjectList* plain = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, 0);
    // Counting stops at the first gap, so {mopp, nullptr, mopp} gives 1, and a gap in front fails
    // the link. In {mopp, plain} the unusable second mesh brings the count to 0, although the
    // first alone would give 1.
    struct Case
    {
        bool effect;
        const void* meshes[3];
        uint32_t link, count;
    } cases[] = {
        {false, {mopp}, uint32_t(-1), 0},    {true, {nullptr, mopp}, uint32_t(-1), 0},
        {true, {mopp, nullptr, mopp}, 0, 1}, {true, {mopp, mopp}, 0, 2},
        {true, {mopp, plain}, 0, 0}, // no MOPP object: arcs without a mesh
    };
    for (const Case& c : cases)
    {
        TestEMPArchetype archetype;
        archetype.mpEffectArchetypeRef = c.effect ? static_cast<CGameObject*>(mpArc) : nullptr;
        for (int i = 0; i < 3; ++i)
            archetype.mapMeshAssets[i] = c.meshes[i];
        EXPECT_EQ(c.link, archetype.Link()) << c.effect << " " << c.meshes[0] << " " << c.meshes[1];
        EXPECT_EQ(c.count, archetype.GetMeshCount());
    }
    TestEMPArchetype archetype;
    // The reference is set but points to an object of the wrong class, so a check for null alone
    // would not catch it.
    archetype.mpEffectArchetypeRef = &archetype; // of another class
    archetype.mapMeshAssets[0] = mopp;
    EXPECT_EQ(uint32_t(-1), archetype.Link());

    for (const float speed : {0.0f, -2.0f, 3.0f})
    {
        // Created with new and not deleted here, because PostStuff places it and the purge then
        // owns it.
        auto* placed = new TestEMPArchetype();
        placed->mfEffectSpeed = speed;
        ASSERT_EQ(0u, placed->PostStuff());
        // Zero and negative speeds are replaced by 1; 3 is kept. Travel time is length over speed,
        // so a speed of 0 must never get that far.
        EXPECT_EQ(speed > 0.0f ? speed : 1.0f, placed->mfEffectSpeed);
    }
}

TEST_F(EMPEffectTest, ArcsTravelBetweenScaledVerticesAtTheEffectSpeedAndASamePlaceLegTakesHalfASecond)
{
    // One right triangle with sides 3, 4 and 5, scaled by 2 at speed 0 (read as 1).
    Archetype(Mesh({0, 0, 0, 3, 0, 0, 0, 4, 0}, {0, 1, 2}), 16)->mfCollisionMeshScale = 2.0f;
    CEMPEffect* effect = Make();
    ASSERT_NE(nullptr, effect);
    effect->BeginEffect();
    for (unsigned int i = 0; i < effect->GetArcCount(); ++i)
    {
        const CEMPEffect::SEffect& arc = effect->GetArc(i);
        ASSERT_NE(0u, arc.muEffect);
        EXPECT_NE(arc.muFromVertex, arc.muToVertex);
        // The triangle lies in the plane z = 0, so x and y are enough for the length.
        const float length = std::sqrt(std::pow(arc.mDestination.x - arc.mStart.x, 2.0f) +
                                       std::pow(arc.mDestination.y - arc.mStart.y, 2.0f));
        // Scaling by 2 turns the sides 3, 4 and 5 into 6, 8 and 10, and at speed 1 the time in
        // seconds equals the length.
        EXPECT_FLOAT_EQ(length, arc.mfTravelTime);
        EXPECT_TRUE(length == 6.0f || length == 8.0f || length == 10.0f) << length;
    }
    // Deleted and cleared before Make stores the next effect in the same pointer, which would
    // otherwise leak this one.
    delete mpEffect;
    mpEffect = nullptr;

    // Three corners at one place.
    Archetype(Mesh({1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2}), 2);
    effect = Make();
    effect->BeginEffect();
    // The vertices differ but the distance is 0, so length over speed would give a leg of no
    // duration; 0.5 s is used instead.
    EXPECT_EQ(0.5f, effect->GetArc(0).mfTravelTime);
    EXPECT_EQ(0.5f, effect->GetArc(1).mfTravelTime);
}

// An arc is a bare engine instance that no effect object culls: it shows in both views.
TEST_F(EMPEffectTest, EveryArcShowsInBothViews)
{
    Archetype(Mesh({0, 0, 0, 3, 0, 0, 0, 4, 0}, {0, 1, 2}), 3);
    CEMPEffect* effect = Make();
    ASSERT_NE(nullptr, effect);
    effect->BeginEffect();
    const Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    ASSERT_NE(nullptr, manager);
    for (unsigned int i = 0; i < effect->GetArcCount(); ++i)
    {
        const uint32_t id = effect->GetArc(i).muEffect;
        // An id of 0 stands for no instance.
        ASSERT_NE(0u, id);
        for (unsigned int view = 0; view < Qorv::EffectsManager::kMaxViews; ++view)
            EXPECT_TRUE(manager->IsEffectVisible(id, view)) << "arc " << i << ", view " << view;
    }
}

TEST_F(EMPEffectTest, ContinuousArcsCrawlAlongEdgesAndNeverTurnStraightBack)
{
    Archetype(Octahedron(), 1)->mbContinuousMotion = true;
    CEMPEffect* effect = Make();
    effect->BeginEffect();
    // A reference to the live arc: its fields change with each update, so the loop copies the two
    // vertices before it steps.
    const CEMPEffect::SEffect& arc = effect->GetArc(0);
    const Qorv::CollisionMeshPart* part = mpArchetype->GetMeshPart(0);
    unsigned int legs = 0;
    for (int step = 0; step < 200; ++step)
    {
        const uint16_t from = arc.muFromVertex, to = arc.muToVertex;
        // Stepping by exactly the travel time finishes the leg, and the same call already chooses
        // the next one.
        effect->PreCollideUpdate(arc.mfTravelTime); // arrives and sets off again
        ASSERT_EQ(to, arc.muFromVertex) << "it goes on from where it arrived";
        EXPECT_NE(from, arc.muToVertex) << "step " << step;
        // Two vertices form an edge when some triangle holds both. A jump straight across the
        // octahedron would fail this check.
        bool edge = false;
        for (uint32_t t = 0; t < part->GetTriangleCount(); ++t)
        {
            const uint16_t* tri = part->GetTriangle(static_cast<int>(t));
            const auto has = [tri](uint16_t v) { return tri[0] == v || tri[1] == v || tri[2] == v; };
            edge = edge || (has(arc.muFromVertex) && has(arc.muToVertex));
        }
        EXPECT_TRUE(edge) << "step " << step;
        ++legs;
    }
    EXPECT_EQ(200u, legs);
}

TEST_F(EMPEffectTest, ArcsDieAfterTheirRandomLifetimeAndAreReplacedOnceTheirInstanceHasGone)
{
    TestEMPArchetype* archetype = Archetype(Octahedron(), 12);
    archetype->mfParticleLifetime = 0.4f;
    archetype->mfParticleLifetimeRange = 0.2f;
    // So slow that no arc arrives: the shortest leg, about 1.41 long, would take over 1400 s. Only
    // age can end these arcs.
    archetype->mfEffectSpeed = 0.001f;
    CEMPEffect* effect = Make();
    effect->BeginEffect();
    std::vector<uint32_t> first;
    // -1 marks an arc that has not been killed yet, so just the first time is recorded.
    std::vector<float> killedAt(effect->GetArcCount(), -1.0f);
    for (unsigned int i = 0; i < effect->GetArcCount(); ++i)
        first.push_back(effect->GetArc(i).muEffect);
    float t = 0.0f;
    // 70 steps of 0.01 s make 0.7 s, past the longest lifetime of 0.4 + 0.2 = 0.6 s.
    for (int step = 1; step <= 70; ++step)
    {
        effect->PreCollideUpdate(0.01f);
        // Computed from the step number and not summed up, so rounding errors do not pile up in
        // the times compared below.
        t = 0.01f * float(step);
        for (unsigned int i = 0; i < effect->GetArcCount(); ++i)
            if (killedAt[i] < 0.0f && (effect->GetArc(i).muFlags & CEMPEffect::SEffect::kKilled))
                killedAt[i] = t;
    }
    for (unsigned int i = 0; i < effect->GetArcCount(); ++i)
    {
        EXPECT_GT(killedAt[i], 0.4f) << i;
        // The limit is 0.6 s plus one step of 0.01 s, in which the kill is noticed, plus a little
        // for rounding.
        EXPECT_LE(killedAt[i], 0.615f) << i;
        EXPECT_EQ(first[i], effect->GetArc(i).muEffect) << "the id is held while the instance fades";
    }
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.1f); // the particles of 0.25 s die out
    // PreCollideUpdate is what replaces an arc, and only once its instance has gone; the frames
    // above let the instances end.
    effect->PreCollideUpdate(0.01f);
    for (unsigned int i = 0; i < effect->GetArcCount(); ++i)
    {
        const CEMPEffect::SEffect& arc = effect->GetArc(i);
        EXPECT_NE(0u, arc.muEffect) << i;
        EXPECT_NE(first[i], arc.muEffect) << "a new arc";
        EXPECT_EQ(0, arc.muFlags & CEMPEffect::SEffect::kKilled);
        // The shortest new lifetime is 0.4 s, less the step of 0.01 s that may already have been
        // taken off.
        EXPECT_GE(arc.mfLife, 0.39f);
    }
}

TEST_F(EMPEffectTest, ArcsFollowTheBoneTheirMeshIsAttachedTo)
{
    TestEMPArchetype* archetype = Archetype(Octahedron(), 3);
    archetype->maiAttachTags[0] = 11; // transform 1 of the test model
    archetype->mfEffectSpeed = 0.001f;
    CEMPEffect* effect = Make();
    CAnimObject* model = Model();
    ASSERT_NE(nullptr, model);
    effect->SetAnimOb(model);
    // The attach tag has been resolved to a transform index on the model; tag 11 belongs to
    // transform 1.
    ASSERT_EQ(1, effect->GetBoneIndex(0));
    Qorv::Quat turn;
    // A turn together with an offset, so that leaving out either the rotation or the translation
    // shows up in the positions.
    Qorv::QuatFromAxisAngle(turn, Qorv::Vector3(0.0f, 1.0f, 0.0f), 0.7f);
    model->SetPosRot(Qorv::Vector3(5.0f, 2.0f, -1.0f), turn);
    Qorv::Matrix4 bone;
    model->GetBoneMatrix(1, bone);

    effect->BeginEffect();
    // One short step, so that the current positions are worked out from the bone.
    effect->PreCollideUpdate(0.001f);
    for (unsigned int i = 0; i < effect->GetArcCount(); ++i)
    {
        const CEMPEffect::SEffect& arc = effect->GetArc(i);
        const float p = arc.mfProgress;
        // The start and destination are in mesh space, and the progress from 0 to 1 blends between
        // them.
        const Qorv::Vector3 local = arc.mStart * (1.0f - p) + arc.mDestination * p;
        for (int c = 0; c < 3; ++c)
        {
            // Points are row vectors: the first three rows of the matrix turn the point and row 3
            // moves it.
            const float expected = local.x * bone(0, c) + local.y * bone(1, c) + local.z * bone(2, c) + bone(3, c);
            EXPECT_NEAR(expected, (&arc.mCurrent.x)[c], 1e-4f) << "arc " << i << " axis " << c;
        }
    }

    Qorv::Vector3 position;
    Qorv::Quat rotation;
    _getBonePosRot(nullptr, 1, position, rotation);
    EXPECT_EQ(0.0f, position.x);
    EXPECT_EQ(1.0f, rotation.w) << "no model: the origin, unturned";
}

TEST_F(EMPEffectTest, StartAndStopHappenOnceAndTheStoppedEffectLeavesItsListsWhenItsArcsHaveFaded)
{
    Archetype(Octahedron(), 3);
    CEMPEffect* effect = Make();
    effect->BeginEffect();
    const uint32_t id = effect->GetArc(0).muEffect;
    // New arcs would have new ids, so comparing the id of arc 0 tells whether a running effect was
    // started again.
    effect->BeginEffect();
    EXPECT_EQ(id, effect->GetArc(0).muEffect) << "a second start changes nothing";
    // A newly added effect may still wait in the pending list, so either answer means that the
    // world holds it.
    EXPECT_TRUE(mpWorld->IsRegistered(effect) || mpWorld->IsPending(effect));
    EXPECT_EQ(3u, mpManager->GetActiveCount());

    effect->StopEffect();
    EXPECT_FALSE(effect->IsRunning());
    EXPECT_NE(0, effect->GetArc(0).muFlags & CEMPEffect::SEffect::kKilled);
    effect->StopEffect();
    effect->PreCollideUpdate(0.1f);
    EXPECT_TRUE(mpWorld->IsRegistered(effect) || mpWorld->IsPending(effect)) << "its arcs still fade";
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.1f);
    // The frames let the arcs fade, but it is this update that finds none left and takes the
    // effect out of the world.
    effect->PreCollideUpdate(0.1f);
    EXPECT_FALSE(mpWorld->IsRegistered(effect) || mpWorld->IsPending(effect));
    EXPECT_EQ(0u, effect->GetArc(0).muEffect) << "no new arcs once stopped";
    EXPECT_EQ(0u, mpManager->GetActiveCount());

    effect->BeginEffect(); // restarts at once
    EXPECT_NE(0u, effect->GetArc(0).muEffect);
    EXPECT_TRUE(effect->IsRunning());
}

TEST_F(EMPEffectTest, TheZapFlashIsHeldForTheZapTimeAndTheModelDrawsItUntilItHasFaded)
{
    TestEMPArchetype* archetype = Archetype(Octahedron(), 1);
    archetype->mfZapTime = 2.0f;
    // 0.2 of 255 gives the 51 that the table below expects for the held flash.
    archetype->mfZapBrightness = 0.2f;      // 51
    archetype->mfZapNoiseBrightness = 0.0f; // no flicker: the colour is the flash alone
    CEMPEffect* effect = Make();
    CAnimObject* model = Model();
    ASSERT_NE(nullptr, model);
    Qorv::GfxObject* gfx = model->GetGfxObject();
    ASSERT_NE(nullptr, gfx);
    effect->SetAnimOb(model);
    const CZapColorCalculator& zap = effect->GetZapColor();
    using State = CZapColorCalculator::EState;

    // Without "Use Zap Effect" nothing flashes.
    effect->BeginEffect();
    effect->PreCollideUpdate(0.25f);
    EXPECT_EQ(CZapColorCalculator::kIdle, zap.GetState());
    EXPECT_EQ(nullptr, gfx->GetEffectShader());
    effect->StopEffect();

    // Set on the archetype after the effect was made, and still effective, because BeginEffect
    // reads it there.
    archetype->mbUseZapEffect = true;
    effect->BeginEffect();
    EXPECT_EQ(2.0f, effect->GetZapTimer());
    EXPECT_EQ(CZapColorCalculator::kAttack, zap.GetState());
    EXPECT_EQ(0, zap.GetCurrentColor().r) << "from black at once";

    // Steps of 0.25 s: the 0.3 s attack, the hold, the release at 2 s while
    // the effect still runs, then 0.3 s of fading.
    struct Step
    {
        // Seconds of the hold still to go, 0.25 less with each step; -1 once the time has run out.
        // Quarters are exact in a float, so EXPECT_EQ can compare them.
        float timer;
        State state;
        int red; // -1: between black and the flash
        bool shader;
    } steps[] = {
        {1.75f, CZapColorCalculator::kAttack, -1, true}, {1.5f, CZapColorCalculator::kHold, 51, true},
        {1.25f, CZapColorCalculator::kHold, 51, true},   {1.0f, CZapColorCalculator::kHold, 51, true},
        {0.75f, CZapColorCalculator::kHold, 51, true},   {0.5f, CZapColorCalculator::kHold, 51, true},
        {0.25f, CZapColorCalculator::kHold, 51, true},   {-1.0f, CZapColorCalculator::kRelease, -1, true},
        {-1.0f, CZapColorCalculator::kIdle, 0, false},   {-1.0f, CZapColorCalculator::kIdle, 0, false},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        // The first step is 0.25 s into the 0.3 s attack, the second is past it and holds. The
        // eighth reaches 2 s and starts the release, which the ninth completes.
        effect->PreCollideUpdate(0.25f);
        ++index;
        EXPECT_EQ(step.timer, effect->GetZapTimer()) << "step " << index;
        EXPECT_EQ(step.state, zap.GetState()) << "step " << index;
        const int red = zap.GetCurrentColor().r;
        if (step.red < 0)
        {
            EXPECT_GT(red, 0) << "step " << index;
            EXPECT_LT(red, 51) << "step " << index;
        }
        else
            EXPECT_NEAR(step.red, red, 1) << "step " << index;
        if (step.shader)
        {
            EXPECT_EQ(&CColorAddShader::GetInstance(), gfx->GetEffectShader()) << "step " << index;
            // The model is given the address of the effect's own colour and not a copy, so it
            // follows each change, but the effect must take it back before it dies.
            EXPECT_EQ(&zap.GetCurrentColor(), gfx->GetEffectShaderData()) << "step " << index;
        }
        else
        {
            EXPECT_EQ(nullptr, gfx->GetEffectShader()) << "step " << index;
            EXPECT_EQ(nullptr, gfx->GetEffectShaderData()) << "step " << index;
        }
    }
    EXPECT_TRUE(effect->IsRunning());

    // Stopping releases a held flash at once; a restart attacks from black again.
    effect->StopEffect();
    effect->BeginEffect();
    EXPECT_EQ(2.0f, effect->GetZapTimer());
    // Two steps make 0.5 s, past the 0.3 s attack, so the flash is held when the effect is
    // stopped.
    effect->PreCollideUpdate(0.25f);
    effect->PreCollideUpdate(0.25f);
    ASSERT_EQ(CZapColorCalculator::kHold, zap.GetState());
    effect->StopEffect();
    EXPECT_EQ(CZapColorCalculator::kRelease, zap.GetState());
    // The release takes 0.3 s: after this step it still shows, after the next it is over and the
    // shader is taken off.
    effect->PreCollideUpdate(0.25f);
    EXPECT_EQ(&CColorAddShader::GetInstance(), gfx->GetEffectShader()) << "still fading";
    effect->PreCollideUpdate(0.25f);
    EXPECT_EQ(CZapColorCalculator::kIdle, zap.GetState());
    EXPECT_EQ(nullptr, gfx->GetEffectShader());

    // Destroyed mid-flash, it takes its colour off the model.
    effect->BeginEffect();
    effect->PreCollideUpdate(0.25f);
    ASSERT_EQ(&zap.GetCurrentColor(), gfx->GetEffectShaderData());
    delete mpEffect;
    // Cleared because TearDown deletes the pointer as well.
    mpEffect = nullptr;
    EXPECT_EQ(nullptr, gfx->GetEffectShader());
    EXPECT_EQ(nullptr, gfx->GetEffectShaderData());
    // Without these frames the leftover instances would still be active when TearDown expects a
    // count of zero.
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.1f); // the arcs killed by the restarts die out
}

} // namespace

} // namespace QorvTest
