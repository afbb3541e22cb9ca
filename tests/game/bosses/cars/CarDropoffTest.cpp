// The cars' drop-off blocks: read by their class names, seats checked at
// link, taken by a car from its archetype, and used once per car.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"
#include "tests/game/bosses/cars/CarGround.h"
#include "tests/game/props/CrateArchetype.h"

#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/props/PropManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"

#include "engine/core/asset/UidRegistry.h"
#include "game/bosses/behaviors/CParamBlockBehavior_CarScripted.h"
#include "game/props/CPropArchetype.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CParamBlockAICarDropoff.h"
#include "tools/lib/stream/StreamWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint64_t kLocalTypeId = 0x7701;

class CarDropoff : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        mLocalType.SetName("LocalType");
        Qorv::UidRegistry::Register(kLocalTypeId, &mLocalType);
    }
    template <class T>
    T* Read(SObjectRecord& record)
    {
        auto* block = QorvTest::ReadObjectRecordAs<T>(record);
        if (block)
            QorvTest::LinkAndInitPlacedObjects();
        return block;
    }

    CPropArchetype mLocalType;
};

// The immediate block lets up to four out; without an archetype nobody.
TEST_F(CarDropoff, TheImmediateBlockClampsItsSeatsAndNeedsAnArchetype)
{
    struct SCase
    {
        uint64_t archetype;
        int32_t number;
        int32_t seats;
    };
    const SCase cases[] = {{kLocalTypeId, 2, 2}, {kLocalTypeId, 6, 4}, {kLocalTypeId, 9, 4}, {kLocalTypeId, -1, 0}, {0, 3, 0}};
    uint64_t id = 0x7710;
    for (const SCase& c : cases)
    {
        SObjectRecord record{id++, "CParamBloAICarDropoffImmediate", "Drop", {}};
        record.List("CParamBlockAICarDropoff", PropertyListBuilder().Vector("Passenger 1", 2.0f, 0.0f, 1.0f))
            .List("CParamBloAICarDropoffImmediate",
                  PropertyListBuilder().Instance("Dropoff Archetype", c.archetype).Int("Number To Dropoff", c.number));
        auto* block = Read<CParamBloAICarDropoffImmediate>(record);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(c.seats, block->miNumberToDropoff) << c.number;
        EXPECT_EQ(Qorv::Vector3(2.0f, 0.0f, 1.0f), block->maSeatOffsets[1]);
        for (int seat = 0; seat < CParamBlockAICarDropoff::kSeats; ++seat)
            EXPECT_EQ(seat < c.seats ? &mLocalType : nullptr, block->GetSeatArchetype(seat)) << seat;
    }
}

// A seat of the interval block lets nobody out without an archetype, or
// with more than one to let out and no interval between them.
TEST_F(CarDropoff, TheIntervalBlockDropsSeatsWithoutArchetypeOrSpacing)
{
    SObjectRecord record{0x7720, "CParamBloAICarDropoffInterval", "Troops", {}};
    record.List("CParamBloAICarDropoffInterval", PropertyListBuilder()
                                                     .Instance("Driver Archetype", kLocalTypeId)
                                                     .Int("Number To Dropoff Driver", 2)
                                                     .Float("Driver Drop off Interval", 0.0f)
                                                     .Instance("Passenger 1 Archetype", kLocalTypeId)
                                                     .Int("Number To Dropoff Pass 1", 2)
                                                     .Float("Pass 1 Drop off Interval", 1.5f)
                                                     .Instance("Passenger 2 Archetype", 0)
                                                     .Int("Number To Dropoff Pass 2", 1)
                                                     .Instance("Passenger 3 Archetype", kLocalTypeId)
                                                     .Int("Number To Dropoff Pass 3", 1));
    auto* block = Read<CParamBloAICarDropoffInterval>(record);
    ASSERT_NE(nullptr, block);
    const int32_t counts[] = {0, 2, 0, 1};
    for (int seat = 0; seat < CParamBlockAICarDropoff::kSeats; ++seat)
    {
        EXPECT_EQ(counts[seat], block->maSeats[seat].miCount) << seat;
        EXPECT_EQ(counts[seat] ? &mLocalType : nullptr, block->GetSeatArchetype(seat)) << seat;
    }
    EXPECT_TRUE(block->SendsAway());
}

// A block of either kind draws its texture cursor (0 to 2) from the default
// generator as it is made: exactly one draw, none more on its way to the level.
TEST_F(CarDropoff, ABlockDrawsItsTextureCursorOnceAsItIsMade)
{
    const Qorv::Random saved = Qorv::gDefaultRandom;
    Qorv::gDefaultRandom.SetSeed(0x26F5B720u);
    Qorv::Random expected(0x26F5B720u);
    bool seen[3] = {};
    uint64_t id = 0x7760;
    for (int i = 0; i < 24; ++i)
    {
        const char* kind = i % 2 ? "CParamBloAICarDropoffInterval" : "CParamBloAICarDropoffImmediate";
        SCOPED_TRACE(testing::Message() << kind << " " << i);
        const uint32_t cursor = expected.urand(3);
        SObjectRecord record{id++, kind, "Drop", {}};
        auto* block = Read<CParamBlockAICarDropoff>(record);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(cursor, block->muTextureCursor);
        EXPECT_EQ(expected.GetState(), Qorv::gDefaultRandom.GetState()) << "one draw";
        if (block->muTextureCursor < 3)
            seen[block->muTextureCursor] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "each of the three";
    Qorv::gDefaultRandom = saved;
}

// "Dropoff position" is staged class-wide: a block that leaves it out takes
// the locator read last, but never one of a level already gone.
TEST_F(CarDropoff, TheDropoffPositionIsInheritedWithinALevelOnly)
{
    using Block = CParamBlockBehavior_CarDropoff;
    const float at[4][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {5, 0, 7}};
    SObjectRecord spot{0x7730, "CLocator", "DropSpot", {}};
    spot.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", at));
    auto* locator = QorvTest::ReadObjectRecordAs<CGameObject>(spot);
    ASSERT_NE(nullptr, locator);
    SObjectRecord named{0x7731, "CParamBlockBehavior_CarDropoff", "VanDrop", {}};
    named.List("CParamBlockBehavior_CarDropoff", PropertyListBuilder().Instance("Dropoff position", 0x7730));
    SObjectRecord bare{0x7732, "CParamBlockBehavior_CarDropoff", "VanDrop2", {}};
    auto* first = QorvTest::ReadObjectRecordAs<Block>(named);
    auto* second = QorvTest::ReadObjectRecordAs<Block>(bare);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(Qorv::Vector3(5.0f, 0.0f, 7.0f), first->mDropoffPos);
    EXPECT_EQ(Qorv::Vector3(5.0f, 0.0f, 7.0f), second->mDropoffPos) << "inherited";

    // The level goes: blocks first, then the locator.
    CGameObject::DestroyObject(first);
    CGameObject::DestroyObject(second);
    CGameObject::PurgeDeadObjects();
    CGameObject::DestroyObject(locator);
    CGameObject::PurgeDeadObjects();
    SObjectRecord later{0x7733, "CParamBlockBehavior_CarDropoff", "NextLevelDrop", {}};
    auto* third = QorvTest::ReadObjectRecordAs<Block>(later);
    ASSERT_NE(nullptr, third);
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.0f, 0.0f), third->mDropoffPos) << "nothing left to inherit";
    EXPECT_EQ(nullptr, Block::spStagedDropoffLocator);
}

} // namespace

// ---- letting people out ----

namespace {

using Qorv::Vector3;

constexpr uint64_t kCrateBlockId = 0x7740;
constexpr uint64_t kCrateVisualId = 0x7741;
constexpr uint64_t kCrateTypeId = 0x7742;
constexpr uint64_t kHeatRecordId = 0x7743;

// A heat manager, a spatial grid and flat ground at height 0 200 m about the
// origin; people of the crate type, which the heat counts as nothing.
class CarDropoffSpawn : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        PropManager::Init();
        muSavedClock = CGameTimer::suGameTimerLowerOrderMilliseconds;
        muSavedRandom = Qorv::gDefaultRandom.GetState();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        CPlayerManager::Init(1, 1u);
        CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeZeth);
        ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 32, 32));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(QorvTest::HeatManagerRecord(kHeatRecordId, {})));
        ASSERT_TRUE(
            QorvTest::ReadCrateArchetype(mModel.Get(), kCrateBlockId, kCrateVisualId, kCrateTypeId, mpFigure));
        QorvTest::LinkAndInitPlacedObjects();
        mpHeat = CHeatManager::Instance();
        ASSERT_NE(nullptr, mpHeat);
        mpCrate = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kCrateTypeId));
        ASSERT_NE(nullptr, mpCrate);
        mpGround = std::make_unique<QorvTest::CarGround>();
    }
    void TearDown() override
    {
        if (mpHeat)
            mpHeat->DespawnAll();
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        mObjects.clear();
        mCars.clear();
        if (mpHeat)
            CGameObject::DestroyObject(mpHeat);
        CGameObject::PurgeDeadObjects();
        mpGround.reset();
        mpFigure.reset();
        CSpacialManager::DestroyInstance();
        PhysicsObjectTest::TearDown();
        CPlayerManager::Shutdown();
        PropManager::Shutdown();
        QorvTest::StopObjectRecords();
        Qorv::gDefaultRandom.SetSeed(muSavedRandom);
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedClock;
    }

    CGameOidAICar* MakeCar(const Vector3& at)
    {
        mCars.push_back(std::make_unique<CGameOidAICar>());
        CGameOidAICar* car = mCars.back().get();
        car->SetName("DropCar");
        car->Drive(at, 0.0f);
        car->Enable();
        return car;
    }
    // A crate standing at pos, in the grid.
    void PlaceCrate(const Vector3& pos)
    {
        auto* crate = static_cast<CGameOidProp*>(mpCrate->MakeObject()->GetAs(&CGameOidProp::s_ClassInfo));
        crate->InitializePosition(pos, Qorv::Quat());
        crate->Enable();
        mObjects.push_back(crate);
    }
    std::vector<Vector3> Spawned() const
    {
        std::vector<Vector3> at;
        for (uint32_t i = 0; i < mpHeat->GetSpawnedCount(); ++i)
            {
            Vector3 pos;
            mpHeat->GetSpawned(i)->mpProp->GetProvidedPos(pos);
            at.push_back(pos);
        }
        return at;
    }
    void Clear()
    {
        mpHeat->DespawnAll();
        CGameObject::MaintainDefferedLists();
        CGameObject::PurgeDeadObjects();
    }

    CHeatManager* mpHeat = nullptr;
    CPropArchetype* mpCrate = nullptr;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::unique_ptr<QorvTest::CarGround> mpGround;
    std::vector<std::unique_ptr<CGameOidAICar>> mCars;
    std::vector<CGameObject*> mObjects;
    uint32_t muSavedClock = 0;
    uint32_t muSavedRandom = 0;
};

// Each seat stands on the ground beside the car; a seat whose room another
// prop takes, or that has no ground under it, is skipped, while the car
// itself never blocks its own seat. Skipped seats do not hold the drop-off.
TEST_F(CarDropoffSpawn, SeatsWithoutRoomOrGroundAreSkippedAndTheCarNeverBlocks)
{
    CParamBloAICarDropoffImmediate block;
    block.mpDropoffArchetype = mpCrate;
    block.miNumberToDropoff = 4;
    block.maSeatOffsets[0] = Vector3(4.0f, 0.0f, 0.0f);   // clear
    block.maSeatOffsets[1] = Vector3(-4.0f, 0.0f, 0.0f);  // a crate stands there
    block.maSeatOffsets[2] = Vector3(0.0f, 0.0f, 300.0f); // beyond the ground
    block.maSeatOffsets[3] = Vector3(0.3f, 0.0f, 0.0f);   // inside the car's own box
    block.muTextureCursor = 2;
    CGameOidAICar* car = MakeCar(Vector3(0.0f, 2.0f, 0.0f));
    PlaceCrate(Vector3(-4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(block.DropOff(car, -1));
    // The crate has no variants: each spawn leaves the block's cursor past the first.
    EXPECT_EQ(1, block.muTextureCursor);
    const std::vector<Vector3> at = Spawned();
    ASSERT_EQ(2u, at.size());
    const Vector3 expected[2] = {Vector3(4.0f, 0.0f, 0.0f), Vector3(0.3f, 0.0f, 0.0f)};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].x, at[i].x) << i;
        EXPECT_NEAR(0.0f, at[i].y, 0.001f) << i << ": on the ground, 2 m below the car";
        EXPECT_FLOAT_EQ(expected[i].z, at[i].z) << i;
    }
}

// With the chance flag the driver always gets out and each passenger on
// about half the drop-offs.
TEST_F(CarDropoffSpawn, TheChanceFlagLetsTheDriverOutAlwaysAndPassengersAboutHalfTheTime)
{
    CParamBloAICarDropoffImmediate block;
    block.mpDropoffArchetype = mpCrate;
    block.miNumberToDropoff = 4;
    block.mbChanceToSpawnPassengers = true;
    for (int seat = 0; seat < CParamBlockAICarDropoff::kSeats; ++seat)
        block.maSeatOffsets[seat] = Vector3(4.0f * static_cast<float>(seat + 1), 0.0f, 0.0f);
    CGameOidAICar* car = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    int out[CParamBlockAICarDropoff::kSeats] = {};
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round)
    {
        EXPECT_TRUE(block.DropOff(car, -1));
        for (const Vector3& at : Spawned())
            ++out[static_cast<int>(at.x / 4.0f + 0.5f) - 1];
        Clear();
    }
    EXPECT_EQ(kRounds, out[0]);
    for (int seat = 1; seat < CParamBlockAICarDropoff::kSeats; ++seat)
    {
        EXPECT_GT(out[seat], kRounds * 3 / 10) << seat;
        EXPECT_LT(out[seat], kRounds * 7 / 10) << seat;
    }
}

// The interval is the block's: a second car of the block waits for the
// first car's spacing, and each car counts its own people down.
TEST_F(CarDropoffSpawn, CarsSharingAnIntervalBlockShareItsSpacingButCountTheirOwn)
{
    SObjectRecord record{0x7750, "CParamBloAICarDropoffInterval", "Spaced", {}};
    record.List("CParamBlockAICarDropoff", PropertyListBuilder().Vector("Driver Offset", 4.0f, 0.0f, 0.0f))
        .List("CParamBloAICarDropoffInterval", PropertyListBuilder()
                                                   .Instance("Driver Archetype", kCrateTypeId)
                                                   .Int("Number To Dropoff Driver", 2)
                                                   .Float("Driver Drop off Interval", 5.0f));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBloAICarDropoffInterval>(record);
    ASSERT_NE(nullptr, block);
    // Timers are made run out: at once, even just before the clock wraps.
    CGameTimer::suGameTimerLowerOrderMilliseconds = 0xFFFFFFF0u;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_FALSE(block->IsSeatWaiting(0));
    CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
    EXPECT_FALSE(block->IsSeatWaiting(0));

    CGameOidAICar* first = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    CGameOidAICar* second = MakeCar(Vector3(0.0f, 0.0f, 20.0f));
    first->SetCarDropoffParameterBlock(block);
    second->SetCarDropoffParameterBlock(block);
    EXPECT_FALSE(block->DropOff(first, -1)) << "one more to go";
    EXPECT_EQ(1u, first->GetRemainingDropoffs(0));
    EXPECT_FALSE(block->DropOff(second, -1));
    EXPECT_EQ(2u, second->GetRemainingDropoffs(0)) << "the block's interval runs";
    EXPECT_EQ(1u, mpHeat->GetSpawnedCount());
    CGameTimer::suGameTimerLowerOrderMilliseconds += 4999;
    EXPECT_FALSE(block->DropOff(second, -1));
    EXPECT_EQ(2u, second->GetRemainingDropoffs(0));
    CGameTimer::suGameTimerLowerOrderMilliseconds += 1;
    EXPECT_FALSE(block->DropOff(second, -1));
    EXPECT_EQ(1u, second->GetRemainingDropoffs(0));
    CGameTimer::suGameTimerLowerOrderMilliseconds += 5000;
    EXPECT_TRUE(block->DropOff(first, -1)) << "the first car's last";
    EXPECT_EQ(3u, mpHeat->GetSpawnedCount());
    CGameObject::DestroyObject(block);
}

// A full cap of the people's kind ends the drop-off at once, before any seat
// is looked at; the car is not finished and asks again.
TEST_F(CarDropoffSpawn, AFullCapAnswersFalseFirstAndTheCarTriesAgain)
{
    CParamBlockAI_Base enemyParams;
    enemyParams.muCountAsEnemy = 1;
    CAIArchetype soldiers;
    soldiers.mpAIParams = &enemyParams;
    mpHeat->SetUnitCap(CHeatManager::kHeatEnemyBiped, 0, CPlayer::kAvatarModeZeth);
    CParamBloAICarDropoffImmediate block;
    block.mpDropoffArchetype = &soldiers;
    block.miNumberToDropoff = 2;
    block.maSeatOffsets[0] = Vector3(0.0f, 0.0f, 300.0f); // no ground: the cap is asked first all the same
    block.maSeatOffsets[1] = Vector3(4.0f, 0.0f, 0.0f);
    CGameOidAICar* car = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(block.DropOff(car, -1));
    EXPECT_EQ(0u, mpHeat->GetSpawnedCount());
    car->SetCarDropoffParameterBlock(&block);
    car->AIDesireSpawnPassengers();
    EXPECT_FALSE(car->ArePassengersDropped()) << "tried again on the next request";
}

} // namespace
