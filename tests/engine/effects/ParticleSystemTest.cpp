// Particle systems: the pools, the emitter step and its generator, the
// closed-form motion, the manager's slots and instance records, and the
// vertices sprite and streak particles write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector4.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/ParticleParams.h"
#include "engine/effects/ParticlePools.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteParticle.h"
#include "engine/effects/StreakParticle.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexture.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/support/CameraPtr.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

namespace {

using namespace Qorv;

// Fixture for the particle system tests. Each test edits the two parameter records, then calls
// Add, which hands them to a fresh manager. Fields that Add does not write keep their value for
// later Add calls in the same test, so a test that builds several systems must set or reset them
// itself.
class ParticleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counter behind the automatic seeds outlives a manager, so it is put back here; the
        // seed test expects the first automatic seed to be 0.
        ParticleSystem::ResetSeedCounter();
        mpManager = ParticleManager::CreateInstance();
        mCommon.Clear();
        mParticle.Clear();
        // A non-negative seed makes the random draws repeatable and takes nothing from the
        // automatic counter.
        mParticle.mfSeed = 7.0f;
    }
    void TearDown() override
    {
        ParticleManager::DestroyInstance();
        SfxVertexBuffer::Shutdown();
        // Freed vertex storage waits for a frame that no test runs.
        WiiDmaResourceManager::FlushAllDmaResources();
    }

    // Writes rate, lifetime, lifespan and type into the shared records on every call, so these
    // four never leak from one system to the next. The default lifespan of -1 leaves the emitter
    // running without an end. Returns null when the manager cannot build the system, which several
    // tests rely on.
    ParticleSystem* Add(float rate, float lifetime, float lifespan = -1.0f, int type = 0)
    {
        mParticle.mfEmissionRate = rate;
        mParticle.mfEmitterLifespan = lifespan;
        mParticle.miParticleType = type;
        mCommon.mfLifetime = lifetime;
        // Every system gets the same archetype id 1, so a lookup by id has to choose between them
        // when a test adds more than one.
        return mpManager->AddSystem(mCommon, mParticle, 1);
    }
    // Switches on the system's own record directly. Systems with shared instances are switched on
    // per instance through the manager's EnableInst instead.
    static void Enable(ParticleSystem* system) { system->mOwn.mbEnabled = true; }

    ParticleManager* mpManager = nullptr;
    SfxParams mCommon;
    ParticleParams mParticle;
};

// The classes hold 8, 16, 128 and 1024 entries. A request is rounded up to a class size, and the
// caller must keep the size it got back, because FreeIndex needs it to find the block's class.
TEST(ParticlePoolsTest, IndexBlocksComeFromTheFirstClassThatFitsAndGoBackOnlyToTheirOwnClass)
{
    ParticleIndexAllocator* blocks = ParticleIndexAllocator::Instance();
    ASSERT_NE(blocks, nullptr);
    // Pairs on both sides of a class limit: 8 stays in the class of 8 while 9 moves to 16, and 22
    // jumps to 128 because nothing lies between 16 and 128. 1025 is past the largest class and
    // reports size 0.
    const struct
    {
        int need;
        int size;
    } cases[] = {{1, 8}, {8, 8}, {9, 16}, {22, 128}, {129, 1024}, {1024, 1024}, {1025, 0}};
    for (const auto& c : cases)
    {
        int size = 0;
        int* block = blocks->AllocateIndex(c.need, size);
        EXPECT_EQ(block != nullptr, c.size != 0) << c.need;
        EXPECT_EQ(size, c.size) << c.need;
        if (block)
            blocks->FreeIndex(block, size);
    }
    // The 1024 class has 8 blocks; the 9th request of that size fails, and a
    // block returned under another size stays taken.
    int size = 0;
    std::vector<int*> taken;
    // Each request for 1000 is rounded up to 1024, so eight of them use up the largest class, and
    // there is no bigger class to fall back on.
    for (int i = 0; i < 8; ++i)
        taken.push_back(blocks->AllocateIndex(1000, size));
    EXPECT_EQ(blocks->AllocateIndex(1000, size), nullptr);
    blocks->FreeIndex(taken[3], 128);
    EXPECT_EQ(blocks->AllocateIndex(1000, size), nullptr);
    blocks->FreeIndex(taken[3], 1024);
    // Block 3 is the only free one, so it must come back. That makes it taken again, and the loop
    // below returns each of the eight blocks exactly once.
    EXPECT_EQ(blocks->AllocateIndex(1000, size), taken[3]) << "the lowest free block";
    for (int* block : taken)
        blocks->FreeIndex(block, 1024);
    EXPECT_EQ(blocks->GetFreeBlocks(3), 8);
    // This test has no fixture, so it has to take the singleton down itself; otherwise its state
    // would carry over into later tests.
    ParticleIndexAllocator::Destroy();
}

// The pool has 2500 records and is searched from the start, so indices come out in rising order: 0
// to 2 for the first request, 3 and 4 for the second. A request is granted whole or not at all.
TEST(ParticlePoolsTest, StatesAreTakenInOneScanAndARequestAboveTheFreeCountTakesNothing)
{
    ParticleStateAllocator* states = ParticleStateAllocator::Instance();
    ASSERT_NE(states, nullptr);
    int first[3], second[2];
    ASSERT_NE(states->AllocateParticles(first, 3), nullptr);
    ASSERT_NE(states->AllocateParticles(second, 2), nullptr);
    EXPECT_EQ(second[0], 3);
    states->FreeParticles(first + 1, 1);
    // If the second call were counted too, the free count would end at 2495 instead of 2494, and
    // the request for 2495 below would pass the count check without enough records behind it.
    states->FreeParticles(first + 1, 1); // twice: counted back once
    int third[2];
    ASSERT_NE(states->AllocateParticles(third, 2), nullptr);
    EXPECT_EQ(third[0], 1) << "the freed record is met first";
    EXPECT_EQ(third[1], 5);
    // Taken are 3 + 2 - 1 + 2 = 6 records.
    EXPECT_EQ(states->GetFreeCount(), 2500 - 6);
    std::vector<int> all(2500);
    // One more than the 2494 that are free. The count checked afterwards shows that the failed
    // request kept none of the records.
    EXPECT_EQ(states->AllocateParticles(all.data(), 2495), nullptr);
    EXPECT_EQ(states->GetFreeCount(), 2500 - 6);
    ParticleStateAllocator::Destroy();
}

// Claims are handed out one after another from a buffer that holds 600 vertices: 597 + 6 does not
// fit, 597 + 3 does. Each successful claim is released before the next one is made.
TEST(SfxVertexBufferTest, AClaimPastTheCapacityFailsUntilTheFrameSync)
{
    ASSERT_TRUE(SfxVertexBuffer::Init());
    SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance();
    EXPECT_EQ(buffer->GetVertexBuffer()->GetStride(), 24u);
    SfxVertexLocker locker;
    ASSERT_TRUE(buffer->ClaimVertices(597, &locker));
    buffer->Release(&locker);
    EXPECT_FALSE(buffer->ClaimVertices(6, &locker));
    // Starting at 597 shows that the failed claim did not move the fill position.
    ASSERT_TRUE(buffer->ClaimVertices(3, &locker));
    EXPECT_EQ(locker.muFirst, 597u);
    buffer->Release(&locker);
    // The sync starts the buffer over, so the next claim begins at vertex 0 and at the start of
    // the vertex storage.
    buffer->FrameSync();
    ASSERT_TRUE(buffer->ClaimVertices(6, &locker));
    EXPECT_EQ(locker.muFirst, 0u);
    EXPECT_EQ(locker.mpVertices, buffer->GetVertexBuffer()->GetVertices());
    buffer->Release(&locker);
    SfxVertexBuffer::Shutdown();
    WiiDmaResourceManager::FlushAllDmaResources();
}

// Recomputes the generator beside the system and compares the results exactly, so a change to the
// constants, the bit selection or the divisor shows up. The second half checks that a negative
// seed takes the next value of the automatic counter.
TEST_F(ParticleTest, TheSystemGeneratorAndTheAutomaticSeeds)
{
    ParticleSystem* system = Add(1.0f, 1.0f);
    ASSERT_NE(system, nullptr);
    system->SetSeed(12345.0f);
    uint32_t state = 12345;
    for (int i = 0; i < 50; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Bits 16 to 30 are divided by 32767, so the result runs from 0 to 1 inclusive. The signed
        // division rounds toward zero and is not the same as a shift: state 0xFFFFFFFF is -1, and
        // -1 / 65536 gives 0, while an arithmetic shift would give 0x7FFF and so 1.0.
        const float expected = static_cast<float>((static_cast<int32_t>(state) / 65536) & 0x7FFF) / 32767.0f;
        EXPECT_EQ(system->Random(), expected) << i;
    }
    const float autoSeeds[] = {0.0f, 1.0f, 2.0f};
    for (float seed : autoSeeds)
    {
        // Each call with a negative seed uses up one counter value. The first gives 0 because the
        // system itself was built with the fixed seed 7.
        system->SetSeed(-1.0f);
        EXPECT_EQ(system->GetRandomState(), static_cast<uint32_t>(seed));
    }
}

// The ring must hold the particles that can live at once. The expected sizes fit rate times the
// shorter of lifetime and lifespan, times 1.1, cut to a whole number: 20 gives 22, 5 gives 5, 930
// gives 1023, and 932 gives 1025, one more than the largest block.
TEST_F(ParticleTest, RingsAreWidenedAndTakeTheBlockThatFits)
{
    const struct
    {
        float rate, lifetime, lifespan;
        uint32_t ring;
        int block;
    } cases[] = {
        {10.0f, 2.0f, -1.0f, 22, 128}, // 20 widened to 22: too large for 16
        {10.0f, 2.0f, 0.5f, 5, 8},     // the lifespan bounds the ring
        {0.0f, 2.0f, -1.0f, 0, 8},
        {930.0f, 1.0f, -1.0f, 1023, 1024},
    };
    for (const auto& c : cases)
    {
        ParticleSystem* system = Add(c.rate, c.lifetime, c.lifespan);
        ASSERT_NE(system, nullptr) << c.rate;
        EXPECT_EQ(system->GetRingSize(), c.ring) << c.rate;
        EXPECT_EQ(system->GetIndexBlockSize(), c.block) << c.rate;
        // The handle pairs a system with an instance; -1 is used for a system without instances.
        // Removing it here returns its block and records before the next case.
        mpManager->RemoveSystem({system, -1});
    }
    EXPECT_EQ(Add(932.0f, 1.0f), nullptr) << "1025 entries: no block";
    // A rate of 0 needs its own handling: the spawn accumulator starts at 1, which makes other
    // systems spawn on their first update, but here the ring has no entries to hold a particle.
    ParticleSystem* none = Add(0.0f, 2.0f);
    Enable(none);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(none->Update(0.5f));
    EXPECT_EQ(none->GetLiveCount(), 0u) << "rate 0 never spawns";
}

// Holding 2495 of 2500 records leaves 5. A ring of 6 gets its index block but not its records, so
// the half-built system must return both the block and its slot. A ring of 5 then fits exactly.
TEST_F(ParticleTest, AFullStatePoolDiscardsTheSystemThatNeedsMore)
{
    ParticleStateAllocator* states = ParticleStateAllocator::Instance();
    std::vector<int> held(2495);
    ASSERT_NE(states->AllocateParticles(held.data(), 2495), nullptr);
    const unsigned liveBefore = mpManager->GetLiveCount();
    EXPECT_EQ(Add(6.0f, 1.0f), nullptr) << "a ring of 6";
    EXPECT_EQ(mpManager->GetLiveCount(), liveBefore);
    EXPECT_EQ(mpManager->GetFreeSlotCount(), ParticleManager::kMaxSystems);
    // Class 0 is the one with 8 entries, and 128 is its full number of blocks.
    EXPECT_EQ(ParticleIndexAllocator::Instance()->GetFreeBlocks(0), 128) << "the block went back";
    ParticleSystem* five = Add(5.0f, 1.0f);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetRingSize(), 5u);
    EXPECT_EQ(states->GetFreeCount(), 0);
    mpManager->RemoveSystem({five, -1});
    EXPECT_EQ(states->GetFreeCount(), 5) << "the records go back with the system";
    // The records were taken directly from the allocator, so no system will return them; the test
    // must.
    states->FreeParticles(held.data(), 2495);
}

// Types 0 and 1 are built, and type 2 is refused without using up a slot. Both types share the
// same slots, as the alternating types in the loop show.
TEST_F(ParticleTest, TheSystemPoolHolds200AndOtherTypesBuildNothing)
{
    EXPECT_EQ(Add(1.0f, 1.0f, -1.0f, 2), nullptr);
    EXPECT_EQ(mpManager->GetFreeSlotCount(), ParticleManager::kMaxSystems);
    std::vector<ParticleSystem*> systems;
    // Each system needs a ring of 1, and the class of 8 has only 128 blocks. Filling 200 slots
    // therefore depends on later systems taking their block from a larger class once the small one
    // is empty.
    for (unsigned i = 0; i < ParticleManager::kMaxSystems; ++i)
        systems.push_back(Add(1.0f, 1.0f, -1.0f, static_cast<int>(i % 2)));
    for (ParticleSystem* system : systems)
        ASSERT_NE(system, nullptr);
    EXPECT_GT(systems[0], systems[1]) << "the last slot is taken first";
    EXPECT_EQ(Add(1.0f, 1.0f), nullptr);
    mpManager->RemoveSystem({systems[50], -1});
    // The live list keeps its order when an entry is removed, so an index held across a removal
    // can name a different system afterwards.
    EXPECT_EQ(mpManager->GetLiveSystem(50), systems[51]) << "later entries move up";
    EXPECT_NE(Add(1.0f, 1.0f), nullptr);
}

// A shared system lives as long as it has instances. Both systems here have id 1, so the lookup
// shows which is still alive: it finds the first one until its last instance is gone, then the
// second.
TEST_F(ParticleTest, SharedInstancesKeepTheSystemUntilTheLastIsRemoved)
{
    // Must be set before Add, because the system is built from the record as it stands at that
    // call.
    mCommon.mbSharedSystem = 1;
    ParticleSystem* shared = Add(4.0f, 1.0f);
    ParticleSystem* later = Add(4.0f, 1.0f);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(mpManager->FindSysByArchID(1), shared) << "the first added";
    const int a = mpManager->AddSystemInstance(shared, Vector3(1, 0, 0));
    const int b = mpManager->AddSystemInstance(shared, Vector3(2, 0, 0));
    EXPECT_EQ(b, a + 1);
    // New instances start switched off.
    EXPECT_FALSE(shared->IsAnyInstanceEnabled());
    mpManager->EnableInst({shared, b});
    EXPECT_TRUE(shared->IsAnyInstanceEnabled());
    mpManager->RemoveSystem({shared, a});
    EXPECT_EQ(mpManager->FindSysByArchID(1), shared);
    // Handles stay the same while positions move: b was the second instance and becomes index 0
    // once a is removed.
    EXPECT_EQ(shared->FindInstHandle(b), 0);
    mpManager->RemoveSystem({shared, b});
    // Removing the last instance also removed the system itself, without a separate call.
    EXPECT_EQ(mpManager->FindSysByArchID(1), later);
    EXPECT_EQ(mpManager->GetFreeInstanceCount(), ParticleManager::kMaxInstances);
}

// The emitter runs for 1 s and its last particle may live 2 s longer, so the system ends at age 3.
// The steps of 0.25 are exact in binary: eleven reach 2.75 and still return true, the twelfth
// reaches 3.
TEST_F(ParticleTest, TheEmitterFinishesAfterItsLifespanAndTheLastLifetime)
{
    ParticleSystem* system = Add(10.0f, 2.0f, 1.0f);
    ASSERT_NE(system, nullptr);
    Enable(system);
    EXPECT_TRUE(system->Update(0.0f)) << "no instance time passes: still spawns one";
    EXPECT_EQ(system->GetLiveCount(), 1u) << "the accumulator starts at 1";
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(system->Update(0.25f)) << i;
    EXPECT_FALSE(system->Update(0.25f)) << "emitter age 3";
}

// An update that returns false asks for the system to be removed. A system that merely stopped
// emitting keeps returning true when empty, so it can be started again; a killed one returns false
// once its particles are gone.
TEST_F(ParticleTest, AKilledSystemLetsItsParticlesFinishAndAStoppedOneIdles)
{
    ParticleSystem* system = Add(10.0f, 1.0f);
    Enable(system);
    system->Update(0.5f);
    ASSERT_GT(system->GetLiveCount(), 0u);
    system->SetEmitting(false);
    // Eight steps make 2 s, twice the lifetime, so every particle has ended well before the loop
    // does.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(system->Update(0.25f));
    EXPECT_EQ(system->GetLiveCount(), 0u);
    system->SetEmitting(true);
    system->Update(0.5f);
    system->Kill();
    int updates = 0;
    // The loop stops at the first false, so the counter holds only the updates that returned true.
    while (system->Update(0.25f))
        ++updates;
    // The newest particle reaches its lifetime at the 4th update, is retired
    // at the 5th, and the 6th finds none.
    EXPECT_EQ(updates, 5);
}

// With a spread of 2 the random part is wide enough to point downward on its own, so the one-sided
// emitter has to correct the sign.
TEST_F(ParticleTest, OneSidedEmittersNeverEmitDownwardAndTwoSidedOnesAlternate)
{
    mCommon.mfMovementFrequency = 1.0f;
    mParticle.mfParticleSpread = 2.0f;
    ParticleSystem* one = Add(100.0f, 1.0f);
    Enable(one);
    one->Update(1.0f);
    // Makes sure the loop below checks a real sample and does not pass on an empty ring.
    ASSERT_GT(one->GetLiveCount(), 50u);
    for (uint32_t i = 0; i < one->GetLiveCount(); ++i)
        EXPECT_GE(one->GetParticle(i).mVelocity.y, 0.0f) << i;

    // The two-sided emitter flips the sign after every particle; only a wide
    // sideways draw (a^2 + b^2 above 1.5) can turn a particle back.
    mParticle.muEmitterType = 1;
    mParticle.mEmitterDirection = Vector3(1, 0, 0); // ignored by the two-sided emitter
    ParticleSystem* two = Add(100.0f, 1.0f);
    Enable(two);
    two->Update(1.0f);
    ASSERT_GT(two->GetLiveCount(), 50u);
    uint32_t alternating = 0, up = 0;
    // Neighbouring slots hold particles emitted one after the other, so a negative product means
    // that the sign flipped between them.
    for (uint32_t i = 1; i < two->GetLiveCount(); ++i)
        alternating += two->GetParticle(i).mVelocity.y * two->GetParticle(i - 1).mVelocity.y < 0.0f ? 1 : 0;
    for (uint32_t i = 0; i < two->GetLiveCount(); ++i)
        up += two->GetParticle(i).mVelocity.y > 0.0f ? 1 : 0;
    EXPECT_GT(alternating, two->GetLiveCount() * 8 / 10);
    // With 100 live particles the limits are more than 80 flips, and between 30 and 70 particles
    // going up. The slack is for the particles that a wide sideways draw turns back.
    EXPECT_NEAR(float(up), two->GetLiveCount() / 2.0f, two->GetLiveCount() / 5.0f);
}

// Position comes from age, start and velocity directly, not from small steps, so a single update
// of 2 s must give the exact result. Spread and dampening are 0 to leave a path that can be worked
// out by hand.
TEST_F(ParticleTest, ParticlesMoveInClosedFormWithTheirCurves)
{
    mCommon.mfSpeed = 2.0f;
    mParticle.mfParticleSpread = 0.0f;
    mParticle.mfForceMagnitude = 1.0f; // along (0, -1, 0)
    mParticle.mafSpeedDampening[0] = mParticle.mafSpeedDampening[1] = 0.0f;
    // The four values are control points of a cubic Bezier curve over the particle's life. At age
    // 2 of 4 the weights are 1, 3, 3, 1 over 8, which gives (1 + 3) / 8 = 0.5.
    const float alpha[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(mCommon.mafColorCurves[SfxParams::kCurveAlpha], alpha, sizeof(alpha));
    // At half life this gives (1 + 3 + 3 + 2) / 8 = 1.125.
    const float scale[4] = {1.0f, 1.0f, 1.0f, 2.0f};
    std::memcpy(mCommon.mafScaleCurves[SfxParams::kScaleX], scale, sizeof(scale));
    ParticleSystem* system = Add(1.0f, 4.0f);
    Enable(system);
    // Set before the first update, because the first particle spawns there and takes the position
    // as its start.
    system->mOwn.mPosition = Vector3(5, 0, 0);
    system->Update(0.0f);
    ASSERT_EQ(system->GetLiveCount(), 1u);
    system->Update(2.0f);
    // The head is the oldest particle, the one spawned at age 0. The update of 2 s also spawned
    // newer ones, so a fixed slot number would be a weaker choice.
    const ParticleState& p = system->GetParticle(system->GetHead());
    // Straight up at speed 2 from (5, 0, 0), falling with force 1: y = 2t - t^2/2.
    EXPECT_NEAR(p.mPosition.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.mPosition.y, 2.0f * 2.0f - 0.5f * 4.0f, 1e-5f);
    EXPECT_NEAR(p.mafColor[3], 0.5f, 1e-5f) << "alpha curve (1, 1, 0, 0) at t = 0.5";
    EXPECT_NEAR(p.mScale.x, 1.125f, 1e-5f);
    // A Bezier curve stays within its control values, so the largest one bounds the size over the
    // whole life, although the current scale is only 1.125.
    EXPECT_EQ(system->GetMaxParticleSize(), 2.0f) << "the largest control value of the scale curve";
    EXPECT_NEAR(system->GetBoundingBox().mMax.x, 5.0f + 1.125f, 1e-5f);
}

// The first particle has risen to y 1 when the second spawns at the origin. The newest takes
// vertices 0 to 5 and the oldest 6 to 11, so the second quad repeats the first one unit higher.
TEST_F(ParticleTest, SpriteQuadsPutTheNewestParticleFirstInTheFixedCornerOrder)
{
    mCommon.mfSpeed = 1.0f;
    mParticle.mfParticleSpread = 0.0f;
    // Equal low and high limits remove the random choice of size: each quad is 2 wide, with
    // corners at -1 and 1.
    mCommon.mfScaleLow = mCommon.mfScaleHigh = 2.0f;
    auto* sprite = static_cast<SpriteParticle*>(Add(1.0f, 10.0f));
    Enable(sprite);
    sprite->Update(0.0f);
    sprite->Update(1.0f); // the second particle
    ASSERT_EQ(sprite->GetLiveCount(), 2u);
    // Room for both particles at 6 vertices each; WriteViewQuads is not told the size of the
    // array.
    ParticleVertex quads[12];
    sprite->WriteViewQuads(quads, Matrix4::IDENTITY, Vector3(), 1.0f);
    // The newest sits at the origin, the oldest one unit up.
    const struct
    {
        float x, y;
        uint16_t u, v;
    } corners[6] = {{-1, 1, 0, 16384}, {-1, -1, 0, 0},       {1, -1, 16384, 0},
                    {1, -1, 16384, 0}, {1, 1, 16384, 16384}, {-1, 1, 0, 16384}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(quads[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(quads[i].y, corners[i].y) << i;
        EXPECT_EQ(quads[i].u, corners[i].u) << i;
        EXPECT_EQ(quads[i].v, corners[i].v) << i;
        EXPECT_FLOAT_EQ(quads[6 + i].y, corners[i].y + 1.0f) << i;
    }
    EXPECT_EQ(quads[0].muColor, 0xFFFFFFFFu);
    sprite->WriteViewQuads(quads, Matrix4::IDENTITY, Vector3(), 0.0f);
    EXPECT_EQ(quads[0].muColor, 0xFFFFFF00u) << "the record's alpha, in the word's low byte";
}

// One particle and three instances at x 0, 1 and 2, with the middle one switched off, must give
// two quads, or 12 vertices.
TEST_F(ParticleTest, SharedSpriteSystemsDrawOncePerEnabledVisibleInstance)
{
    mCommon.mbSharedSystem = 1;
    auto* sprite = static_cast<SpriteParticle*>(Add(1.0f, 10.0f));
    int handles[3];
    for (int i = 0; i < 3; ++i)
    {
        handles[i] = mpManager->AddSystemInstance(sprite, Vector3(float(i), 0, 0));
        if (i != 1)
            mpManager->EnableInst({sprite, handles[i]});
    }
    sprite->Update(0.0f);
    ASSERT_EQ(sprite->GetLiveCount(), 1u);
    QorvTest::CameraPtr camera(Camera::Create());
    // Starts the vertex buffer over, so the count and the first vertex read below belong to this
    // render alone.
    SpriteParticle::FrameSyncVB();
    mpManager->Render(camera.get(), nullptr);
    EXPECT_EQ(SpriteParticle::GetVertexBuffer()->GetUsed(), 12u);
    const auto* vertices =
        reinterpret_cast<const ParticleVertex*>(SpriteParticle::GetVertexBuffer()->GetVertexBuffer()->GetVertices());
    // The gap is 2 and not 1 because the skipped instance leaves its place empty. The absolute
    // value is taken because view space may turn the x axis round.
    EXPECT_NEAR(std::fabs(vertices[6].x - vertices[0].x), 2.0f, 1e-4f) << "offset by the third instance, in view space";
}

// A quad streak has 6 vertices per particle, and the newest particle comes first. The side vector
// is a cross product with the view direction, which vanishes for a particle that has not moved, so
// that case needs a fallback side.
TEST_F(ParticleTest, StreaksRunFromTheTailToTheHead)
{
    mCommon.mfSpeed = 1.0f;
    mParticle.mfParticleSpread = 0.0f;
    mParticle.mfStreakTailFade = 0.0f;
    mParticle.muStreakType = kStreakQuad;
    auto* streak = static_cast<StreakParticle*>(Add(1.0f, 10.0f, -1.0f, 1));
    ASSERT_NE(streak, nullptr);
    Enable(streak);
    streak->Update(0.0f);
    ASSERT_EQ(streak->GetLiveCount(), 1u);
    SfxVertex v[12];
    // Not moved yet: a zero-length streak whose side falls back to (0, 0, 1).
    streak->WriteStreaks(v, Vector3(0, 0, 1), Vector3());
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, v[2].y);
    streak->Update(1.0f);
    ASSERT_EQ(streak->GetLiveCount(), 2u);
    streak->WriteStreaks(v, Vector3(0, 0, 1), Vector3());
    EXPECT_FLOAT_EQ(v[0].y, v[2].y) << "the particle spawned in this step has no length yet";
    // The oldest, in the second slot, moved from y 0 to y 1 under a camera
    // looking along z: the side is (0, 1, 0) x (0, 0, 1) = +x.
    const float expected[6][2] = {{0.5f, 2.0f},  {-0.5f, 2.0f}, {-0.5f, 1.0f},
                                  {-0.5f, 1.0f}, {0.5f, 1.0f},  {0.5f, 2.0f}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(v[6 + i].x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[6 + i].y, expected[i][1], 1e-5f) << i;
    }
    const auto alphaOf = [](const SfxVertex& vertex) { return vertex.muColor & 0xFFu; };
    // Vertices 6 and 8 lie at opposite ends of the oldest streak. The limit of 254 allows for
    // rounding in the conversion to a byte.
    EXPECT_GE(alphaOf(v[6]), 254u);
    EXPECT_EQ(alphaOf(v[8]), 0u) << "tail fade 0";
    EXPECT_EQ(streak->GetVerticesPerParticle(), 6u);
    // The type can change on a living system, and the number of vertices to claim per particle
    // follows at once.
    streak->SetStreakType(kStreakTriangle);
    EXPECT_EQ(streak->GetVerticesPerParticle(), 3u);
}

// Records the units textures are loaded into.
struct UnitRecorder : QorvTest::RecordingGxBackend
{
    // Notes the unit of each texture load, then passes the command on. Without the call to the
    // base class the recorded state that the test reads would not be kept up to date.
    void Execute(const Gx::Command& command) override
    {
        uint32_t unit = 0;
        Gx::TexObj texture;
        if (command.meKind == Gx::kCmdLoadTexObj && Gx::GetLoadedTexObj(&unit, &texture))
            mauUnits.push_back(unit);
        RecordingGxBackend::Execute(command);
    }
    std::vector<uint32_t> mauUnits;
};

// A raster written with its alpha apart gets its "I8_%u" companion linked,
// and its systems draw through two stages: the second samples the mask and
// multiplies its intensity into the alpha. A system without a mask goes back
// to one stage, and the mask goes with its system.
TEST_F(ParticleTest, AnAlphaMaskAddsASecondStageThatMultipliesItsIntensityIntoTheAlpha)
{
    Tools::SRasterImage image;
    image.name = "spark";
    image.width = image.height = 8;
    image.format = ColorFormat::kR5G6B5SeparateAlpha;
    // Alpha runs from 0 to 63 * 4 = 252, so it fits a byte and the mask holds a real gradient.
    for (uint32_t i = 0; i < 64; ++i)
        image.rgba.insert(image.rgba.end(), {255, 128, 0, static_cast<uint8_t>(i * 4)});
    Tools::TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRasterWithAlphaMask(image));
    // The same image is written a second time under another name and without a separate alpha, as
    // the case that has no companion.
    image.name = "plain";
    image.format = ColorFormat::kR5G6B5;
    ASSERT_TRUE(writer.AddRaster(image));
    QorvTest::ByteStream stream(writer.Bytes());
    ASSERT_NE(0u, RasterDictionaryFile::Read(stream.Get(), nullptr));
    Raster* spark = RasterManager::GetInstance()->FindRaster("spark", nullptr);
    ASSERT_NE(spark, nullptr);
    Raster* companion = spark->GetI8Companion();
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->GetFormat(), ColorFormat::kI8);
    // Taken before any system exists, so the comparison at the end shows whether the systems
    // returned each reference they added.
    const int32_t companionRefs = companion->GetRefCount();

    std::vector<uint32_t> fifo(4096);
    // Gx::Init takes the size in bytes: 4096 words are 16384 bytes. The vector has to outlive
    // Gx::Shutdown.
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    auto context = std::make_unique<RenderContext>();
    RenderContext* previous = RenderContext::GetCurrent();
    RenderContext::SetCurrent(context.get());
    {
        UnitRecorder gpu;
        // The archetypes' textures: one over each raster.
        Texture* sparkTexture = Texture::Create();
        Texture* plainTexture = Texture::Create();
        ASSERT_NE(sparkTexture, nullptr);
        ASSERT_NE(plainTexture, nullptr);
        sparkTexture->SetRaster(spark);
        plainTexture->SetRaster(RasterManager::GetInstance()->FindRaster("plain", nullptr));
        mParticle.mpTexture = sparkTexture;
        ParticleSystem* masked = Add(1.0f, 1.0f);
        // The texture is read when a system is built, so changing the record between the two calls
        // gives each system its own.
        mParticle.mpTexture = plainTexture;
        ParticleSystem* plain = Add(1.0f, 1.0f);
        sparkTexture->RemoveRef(); // the systems hold their own references
        plainTexture->RemoveRef();
        ASSERT_NE(masked, nullptr);
        ASSERT_NE(masked->GetAlphaMask(), nullptr);
        EXPECT_EQ(masked->GetAlphaMask()->GetRaster(), companion);
        EXPECT_EQ(plain->GetAlphaMask(), nullptr) << "no companion, no mask";

        ParticleSystem::SetupCommonState();
        masked->SetupRenderState();
        // State is compared only after a flush, when the pending commands have reached the
        // recorder.
        Gx::Flush();
        EXPECT_EQ(gpu.mState.muNumTevStages, 2u);
        const Gx::TevStage& second = gpu.mState.maTev[1];
        EXPECT_EQ(second.muTexMap, 1u);
        // The last colour input is added unchanged and is the previous stage's result, so the mask
        // stage leaves the colour alone.
        EXPECT_EQ(second.mauColorIn[3], Gx::kCcPrev);
        // A stage computes (1 - c) * a + c * b + d. With a and d zero, this is the previous alpha
        // times the texture's alpha, which for an I8 texture is its intensity.
        const uint8_t alphaIn[4] = {Gx::kCaZero, Gx::kCaPrev, Gx::kCaTexA, Gx::kCaZero};
        EXPECT_EQ(0, std::memcmp(second.mauAlphaIn, alphaIn, 4));
        EXPECT_EQ(gpu.mState.maTev[0].mauAlphaIn[3], Gx::kCaRasA) << "the first stage passes the vertex alpha";
        ASSERT_EQ(gpu.mauUnits.size(), 2u);
        EXPECT_EQ(gpu.mauUnits[1], 1u) << "the mask is loaded into the second unit";

        plain->SetupRenderState();
        Gx::Flush();
        // The stage count has to be put back, or the plain system would still be multiplied by the
        // mask of the system drawn before it.
        EXPECT_EQ(gpu.mState.muNumTevStages, 1u);
        EXPECT_EQ(gpu.mState.maTev[0].mauAlphaIn[1], Gx::kCaTexA) << "modulate again";
        ParticleSystem::CleanupCommonState();
        mpManager->RemoveSystem({masked, -1});
        mpManager->RemoveSystem({plain, -1});
        Gx::Flush();
    }
    EXPECT_EQ(companion->GetRefCount(), companionRefs) << "the mask's references are returned";
    // The old context is made current again before this one is destroyed, so the current pointer
    // never names a dead context.
    RenderContext::SetCurrent(previous);
    context.reset();
    Gx::Shutdown();
    // The record still points at a texture whose references the test has given up.
    mParticle.mpTexture = nullptr;
    // Drops the rasters read above, after the systems that used them are gone.
    RasterManager::DestroyInstance();
}

} // namespace
