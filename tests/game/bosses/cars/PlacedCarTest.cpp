// Placed cars and car locators: the vehicle made at initialisation, started
// when the placed car is enabled (at once, the placed car dropped quietly,
// when it starts enabled), and woken by a local player's approach.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/game/props/CrateArchetype.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include "engine/core/asset/UidRegistry.h"
#include "framework/object/CObjectRegistry.h"
#include "game/bosses/cars/CPlacedCar.h"
#include "game/props/CGameOidProp.h"
#include "game/props/PropManager.h"
#include "game/state/CPlayerManager.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Reads placed-car and car-locator records built in memory, links and initialises them, and checks
// the vehicles that come out. Placed writes a record whose vehicle is named after it with "Car"
// appended, and Named finds that vehicle in a registry the fixture swaps in for the test. Named
// also notes what it finds, so that TearDown can destroy it. The order in a test is to take the
// placed count, read the records, link and initialise, work off the deferred lists, and then
// compare with the count.
constexpr uint64_t kBlockId = 0x7801;
constexpr uint64_t kPlacedCarVisualId = 0x7802;
constexpr uint64_t kTypeId = 0x7803;

class PlacedCarTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        PropManager::Init();
        // The registry pointer, the player count and the player list are statics shared by the
        // whole process, so their values are kept here before the test overwrites them and put
        // back in TearDown.
        mpSavedRegistry = CObjectRegistry::spCurrentManager;
        // Named searches this registry, so it has to be the current one before a record is read.
        CObjectRegistry::spCurrentManager = mpRegistry = new CObjectRegistry();
        miSavedLocal = CPlayerManager::smiNumLocalPlayers;
        for (int i = 0; i < 2; ++i)
            mpSavedPlayers[i] = CPlayerManager::smapLocalPlayerList[i];
        ASSERT_TRUE(QorvTest::ReadCrateArchetype(mModel.Get(), kBlockId, kPlacedCarVisualId, kTypeId, mpFigure));
        // Run once before the test body, so that a count of placed objects taken there does not
        // include work left over from reading the archetype.
        QorvTest::LinkAndInitPlacedObjects();
    }
    void TearDown() override
    {
        // This list holds the vehicles Named has returned, so a test has to look up each vehicle
        // it makes for it to be destroyed here.
        for (CGameObject* object : mVehicles)
            CGameObject::DestroyObject(object);
        // The purge comes before the archetype and the registry are deleted, because the vehicles
        // were made from the one and are registered by name in the other.
        CGameObject::PurgeDeadObjects();
        mpFigure.reset();
        CPlayerManager::smiNumLocalPlayers = miSavedLocal;
        for (int i = 0; i < 2; ++i)
            CPlayerManager::smapLocalPlayerList[i] = mpSavedPlayers[i];
        delete mpRegistry;
        CObjectRegistry::spCurrentManager = mpSavedRegistry;
        GameWorldTest::TearDown();
        PropManager::Shutdown();
        QorvTest::StopObjectRecords();
    }

    // A placed car or locator record at (x, 0, z), facing +x.
    static SObjectRecord Placed(uint64_t id, const char* cls, const char* name, bool startEnabled, uint64_t type,
                                float x, float z)
    {
        // Three axis rows, then the position. The third row is the facing, here (1, 0, 0), and the
        // first is the second crossed with the third, so the axes stay unit length and square to
        // each other.
        const float at[4][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {x, 0, z}};
        SObjectRecord record{id, cls, name, {}};
        // The two classes read the same two values under different property names. With the name
        // "Started" either one calls its vehicle "StartedCar"; a type of 0 means no archetype.
        const bool placed = std::string(cls) == "CPlacedCar";
        record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", startEnabled))
            .List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", at))
            .List(cls, placed ? PropertyListBuilder().String("Tag", name + std::string("Car")).Instance(
                                    "AI Archetype Name", type)
                              : PropertyListBuilder().String("Prop Name", name + std::string("Car")).Instance(
                                    "Prop Archetype Name", type));
        return record;
    }
    // Gives null for an unknown name and for an object that is not a prop, since GetAs checks the
    // class before the cast. A vehicle looked up twice is noted once; a second entry would make
    // TearDown destroy the same object twice.
    CGameOidProp* Named(const std::string& name)
    {
        CNamedObject* object = mpRegistry->GetObjectByName(name.c_str());
        auto* vehicle = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
        if (vehicle && std::find(mVehicles.begin(), mVehicles.end(), vehicle) == mVehicles.end())
            mVehicles.push_back(vehicle);
        return vehicle;
    }
    // Counts the whole list, whatever put the objects there, so the tests compare it with an
    // earlier count and not with a fixed number.
    static int PlacedCount() { return static_cast<int>(CGameObject::GetPlacedList()->GetCount()); }

    CObjectRegistry* mpRegistry = nullptr;
    CObjectRegistry* mpSavedRegistry = nullptr;
    CLocalPlayer* mpSavedPlayers[2] = {};
    int miSavedLocal = 0;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::vector<CGameObject*> mVehicles;
};

// Without an archetype neither makes a vehicle: each is dropped at link
// with one warning and no error line from the loader.
TEST_F(PlacedCarTest, WithoutAnArchetypeBothAreDroppedWithOneWarningEach)
{
    const int before = PlacedCount();
    ASSERT_TRUE(QorvTest::ReadObjectRecord(Placed(0x7810, "CPlacedCar", "NoType", true, 0, 0, 0)));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(Placed(0x7811, "CLocatorCar", "NoType2", false, 0, 0, 0)));
    // Capturing starts after the records are read, so the two warnings counted below come from
    // linking and initialising.
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(before, PlacedCount());
    EXPECT_EQ(2u, log.Texts(Qorv::Log::kWarning).size());
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
    EXPECT_EQ(nullptr, Named("NoTypeCar"));
    EXPECT_EQ(nullptr, Named("NoType2Car"));
}

// A placed car that starts enabled starts its vehicle at once and goes
// quietly; one placed disabled keeps its vehicle disabled until it is
// enabled. Either vehicle stands where the placed car stood, facing its way.
TEST_F(PlacedCarTest, AStartedPlacedCarLeavesOnlyItsVehicleAndALaterOneStartsOnEnable)
{
    const int before = PlacedCount();
    ASSERT_TRUE(QorvTest::ReadObjectRecord(Placed(0x7820, "CPlacedCar", "Started", true, kTypeId, 3, 4)));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(Placed(0x7821, "CPlacedCar", "Later", false, kTypeId, -3, 4)));
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    // Two records were read and one marker is left, hence one more than before.
    EXPECT_EQ(before + 1, PlacedCount()) << "only the later placed car stays";

    CGameOidProp* started = Named("StartedCar");
    ASSERT_NE(nullptr, started);
    EXPECT_TRUE(started->IsEnabled());
    Vector3 pos;
    started->GetProvidedPos(pos);
    EXPECT_EQ(Vector3(3, 0, 4), pos);
    EXPECT_NE(nullptr, CGameObject::GetManagedList()->Find(started)) << "the framework owns it";

    CGameOidProp* later = Named("LaterCar");
    ASSERT_NE(nullptr, later);
    EXPECT_FALSE(later->IsEnabled());
    // "Later" is the placed car's own name; its vehicle answers to "LaterCar".
    auto* marker = static_cast<CGameObject*>(mpRegistry->GetObjectByName("Later"));
    ASSERT_NE(nullptr, marker);
    marker->UserEnable();
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(later->IsEnabled());
    CGameObject::DestroyObject(marker);
    EXPECT_EQ(later, Named("LaterCar")) << "the vehicle outlives its placed car";
}

// A car locator wakes its vehicle for the first local player within the
// fade distance, height not counting, then goes; the second player's
// approach counts as the first's.
TEST_F(PlacedCarTest, ALocatorWakesItsVehicleForAnyLocalPlayerWithinTheFadeDistance)
{
    // Set on the shared archetype before the locator is read. Against 120, the actor at z = 500 is
    // out of range and the one at x = 100 is within it.
    mpFigure->mFadeParams.mfFadeDistance = 120.0f;
    QorvTest::FakeActor far(CGameOid::kTagZeth, Vector3(0, 0, 500));
    QorvTest::FakeActor near(CGameOid::kTagZeth, Vector3(100, 30, 0));
    QorvTest::DrivingPlayer first(0, CPlayer::kAvatarModeZeth);
    QorvTest::DrivingPlayer second(1, CPlayer::kAvatarModeZeth);
    first.Drive(CPlayer::kAvatarModeZeth, &far);
    second.Drive(CPlayer::kAvatarModeZeth, &near);
    CPlayerManager::smapLocalPlayerList[0] = &first;
    CPlayerManager::smapLocalPlayerList[1] = &second;
    // Both players are in the list, but with a count of 1 the near one in slot 1 is not considered
    // yet.
    CPlayerManager::smiNumLocalPlayers = 1;

    const int before = PlacedCount();
    ASSERT_TRUE(QorvTest::ReadObjectRecord(Placed(0x7830, "CLocatorCar", "Wake", true, kTypeId, 0, 0)));
    QorvTest::LinkAndInitPlacedObjects();
    CGameObject::MaintainDefferedLists();
    CGameOidProp* vehicle = Named("WakeCar");
    ASSERT_NE(nullptr, vehicle);
    EXPECT_FALSE(vehicle->IsEnabled());
    Run(3, 1.0f / 30.0f);
    EXPECT_FALSE(vehicle->IsEnabled()) << "player 0 is 500 m off";
    EXPECT_EQ(before + 1, PlacedCount());

    // Nobody moves between the two runs: raising the count is what brings the near player in, and
    // a single tick is enough to wake the vehicle.
    CPlayerManager::smiNumLocalPlayers = 2;
    QorvTest::LogCapture log;
    Run(1, 1.0f / 30.0f);
    CGameObject::MaintainDefferedLists();
    // The lists are maintained and dead objects purged before the count, so that the locator's
    // removal shows in it.
    CGameObject::PurgeDeadObjects();
    EXPECT_TRUE(vehicle->IsEnabled()) << "player 1, 100 m off and 30 m higher";
    EXPECT_EQ(before, PlacedCount()) << "the locator went";
    ASSERT_EQ(1u, log.Texts(Qorv::Log::kInfo).size());
    EXPECT_EQ("AICar: Wake enables WakeCar for player 1", log.Texts(Qorv::Log::kInfo)[0]);
}

} // namespace
