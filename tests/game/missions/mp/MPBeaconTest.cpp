// Capture beacons: ownership by the entry queue (stealable or not), the
// visual of the owner, the owner change's callback, effect and vibration on
// both controllers, the disabled beacon, and beacons read from level records
// (placement, zone, the required archetype, the zone-less beacon).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/script/Lua.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CVisual.h"
#include "game/missions/mp/CMPBeacon.h"
#include "game/missions/mp/MPReferee.h"
#include "game/state/CVibration.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingVibrationDevice.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

using Qorv::Tools::PropertyListBuilder;

namespace {

// An on-foot alien handed a player without activating it.
struct BeaconZeth : CGameOidZeth
{
    using CGameOidAvatar::mpPlayer;
};

// Counts the effects it is asked for; makes none.
class BeaconEffect : public CVisualArchetype
{
public:
    // Returns null after counting, so a capture can ask for the owner's effect without a real
    // visual being built. The method is const, which is why the counter is mutable.
    CVisual* MakeVisual() const override
    {
        ++miMade;
        return nullptr;
    }
    mutable int miMade = 0;
};

// Holds two players, each with an alien body, and one archetype that Make gives to its beacons.
// Tests set archetype fields before calling Make, and destroy the beacons they made before
// TearDown runs.
class MPBeaconTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        for (int i = 0; i < 2; ++i)
        {
            mpPlayers[i] = std::make_unique<QorvTest::DrivingPlayer>(i, CPlayer::kAvatarModeZeth);
            mpZeths[i] = std::make_unique<BeaconZeth>();
            // The link is set by hand and runs from body to player. It is what makes the body
            // count as a player's alien: a body without it is ignored by the beacon.
            mpZeths[i]->mpPlayer = mpPlayers[i].get();
        }
        mArchetype.SetName("CapArchetype");
        // Three separate visuals, so ShownVisual can tell neutral (-1) from owner 0 and owner 1.
        mArchetype.mpNeutralVisual = MakeMeshArchetype();
        mArchetype.mapOwnedVisual[0] = MakeMeshArchetype();
        mArchetype.mapOwnedVisual[1] = MakeMeshArchetype();
        // Plain pointers to fixture members, one effect per owner, so the counts tell whose effect
        // was asked for.
        mArchetype.mapOwnedEffect[0] = &mEffects[0];
        mArchetype.mapOwnedEffect[1] = &mEffects[1];
        mArchetype.mpOwnerChangeVibration = &mVibration;
        // A zone needs a height above 0: the level record test shows that a beacon with height 0
        // gets no trigger zone at all.
        mArchetype.mfZoneWidth = 4.0f;
        mArchetype.mfZoneHeight = 2.0f;
        mVibration.mfLevel = 0.5f;
        std::snprintf(mArchetype.macOwnerChangeCallback, sizeof mArchetype.macOwnerChangeCallback, "OnCapture");
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
        {
            // The hand-made link is cleared before the body goes, and the body goes before its
            // player, so destroying the body cannot reach a player through it.
            mpZeths[i]->mpPlayer = nullptr;
            mpZeths[i].reset();
            mpPlayers[i].reset();
        }
        CMPBeacon::OnLevelFlush();
        GameWorldTest::TearDown();
    }
    // A beacon made at run time, enabled.
    CMPBeacon* Make(bool stealable, const char* name = "CapBeacon")
    {
        // The flag lives in the archetype that the fixture reuses, so a test that needs both kinds
        // makes and destroys one beacon before it makes the next.
        mArchetype.mbStealable = stealable;
        auto* beacon = new CMPBeacon();
        beacon->SetName(name);
        // Archetype and placement must be in place before Init, which fails for a beacon without
        // an archetype and returns 0 on success.
        beacon->SetArchetype(mArchetype);
        beacon->SetPlacement(Qorv::Vector3(0.0f, 0.0f, 10.0f), Qorv::Quat());
        EXPECT_EQ(0u, beacon->Init());
        beacon->Enable();
        return beacon;
    }
    // Player 0 or 1 walks in or out, as the zone's events tell it.
    void Walk(CMPBeacon* beacon, int player, bool in)
    {
        // Calls the beacon's callbacks directly instead of moving a body through the zone. The
        // event therefore arrives even when the zone is off, which lets tests check that the
        // beacon itself refuses it.
        CTriggerEvent event(beacon->GetTriggerZone(), 0, mpZeths[player].get());
        in ? CMPBeacon::EnterZoneCallback(event, beacon) : CMPBeacon::LeaveZoneCallback(event, beacon);
    }
    // The owner whose visual alone shows; -2 for any other picture.
    static int ShownVisual(const CMPBeacon* beacon)
    {
        // While scanning, -2 means none found yet and -3 means more than one. With neutral and
        // owner 0 both enabled, shown goes -2, -1, -3, and the return folds -3 back into -2. A
        // beacon without a given visual just skips that owner.
        int shown = -2;
        for (int owner = -1; owner < 2; ++owner)
            if (beacon->GetVisual(owner) && beacon->GetVisual(owner)->IsEnabled())
                shown = shown == -2 ? owner : -3;
        return shown < -1 ? -2 : shown;
    }
    static std::vector<std::string> Callbacks()
    {
        // Turns each recorded script call into one line: the name, then its strings, then its
        // numbers, as in "OnCapture CapBeacon -1 1". Calls pile up until a test clears them.
        std::vector<std::string> out;
        for (const QorvTest::ScriptCall& call : QorvTest::ScriptCalls())
        {
            std::string line = call.name;
            for (const std::string& s : call.strings)
                line += " " + s;
            // Numbers are recorded as floats and cut to whole numbers here, so a fraction would
            // not show in the comparison.
            for (float n : call.numbers)
                line += " " + std::to_string(static_cast<int>(n));
            out.push_back(line);
        }
        return out;
    }

    std::unique_ptr<QorvTest::DrivingPlayer> mpPlayers[2];
    std::unique_ptr<BeaconZeth> mpZeths[2];
    CMPBeaconArchetype mArchetype;
    BeaconEffect mEffects[2];
    CVibration mVibration;
};

} // namespace

// Each step walks a player in or out; the owner after it, and the zone.
TEST_F(MPBeaconTest, TheFirstPlayerStillInsideOwnsAStealableBeaconAndOthersKeepTheirFirstOwner)
{
    struct SStep
    {
        // Players and owners count from 0 here, with -1 for nobody, while the callback lines count
        // players from 1.
        int player;
        bool in;
        int owner;
    };
    struct SCase
    {
        const char* name;
        bool stealable;
        std::vector<SStep> steps;
        // The two numbers are the old and the new owner. "-1 1" is nobody to player index 0, and
        // "1 2" is index 0 to index 1.
        std::vector<std::string> callbacks;
        bool zoneOnAtEnd;
    };
    // In the first case player index 1 queues behind index 0 and takes over when index 0 leaves;
    // when the queue then empties, the last owner stays. In the second, leaving an empty zone
    // keeps owner 0 and calls nothing, so the second line comes from the later entry. In the
    // third, the first capture is final: it turns the zone off, and neither the other player's
    // entry nor the owner's leaving changes anything.
    const SCase cases[] = {
        {"stealable: 1 in, 2 in, 1 out, 2 out",
         true,
         {{0, true, 0}, {1, true, 0}, {0, false, 1}, {1, false, 1}},
         {"OnCapture CapBeacon -1 1", "OnCapture CapBeacon 1 2"},
         true},
        {"stealable: 1 in, 1 out, 2 in",
         true,
         {{0, true, 0}, {0, false, 0}, {1, true, 1}},
         {"OnCapture CapBeacon -1 1", "OnCapture CapBeacon 1 2"},
         true},
        {"not stealable: 2 in, 1 in, 2 out",
         false,
         {{1, true, 1}, {0, true, 1}, {1, false, 1}},
         {"OnCapture CapBeacon -1 2"},
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the lines of the previous case would still be in the recording and the
        // comparison would fail.
        QorvTest::ScriptCalls().clear();
        CMPBeacon* beacon = Make(c.stealable);
        ASSERT_NE(nullptr, beacon->GetTriggerZone());
        EXPECT_TRUE(beacon->GetTriggerZone()->IsEnabled());
        EXPECT_EQ(-1, ShownVisual(beacon)) << "neutral to begin with";
        for (const SStep& step : c.steps)
        {
            Walk(beacon, step.player, step.in);
            EXPECT_EQ(step.owner, beacon->GetOwner()) << "player " << step.player << (step.in ? " in" : " out");
            // The visual has to follow the owner at every step, also at those where the owner
            // stays the same.
            EXPECT_EQ(step.owner, ShownVisual(beacon));
        }
        EXPECT_EQ(c.callbacks, Callbacks());
        EXPECT_EQ(c.zoneOnAtEnd, beacon->GetTriggerZone()->IsEnabled());
        CGameObject::DestroyObject(beacon);
    }
}

TEST_F(MPBeaconTest, AChangeOfOwnerPlaysTheNewOwnersEffectAndTheVibrationOnBothControllers)
{
    // The recorders for controllers 0 and 1 have to exist before the first capture, or its
    // vibration would go unrecorded.
    QorvTest::RecordingVibrationDevice first(0), second(1);
    CMPBeacon* beacon = Make(true);
    Walk(beacon, 1, true);
    Walk(beacon, 0, true); // queued behind player 2: no change
    EXPECT_EQ(0, mEffects[0].miMade);
    EXPECT_EQ(1, mEffects[1].miMade);
    for (const QorvTest::RecordingVibrationDevice* device : {&first, &second})
    {
        // One call after two entries: the capture was played once on both controllers, and the
        // queued entry added nothing.
        ASSERT_EQ(1u, device->mCalls.size());
        EXPECT_EQ("OneShot", device->mCalls[0].mKind);
        EXPECT_FLOAT_EQ(0.5f, device->mCalls[0].mfLevel);
    }
    Walk(beacon, 1, false);
    EXPECT_EQ(1, mEffects[0].miMade);
    EXPECT_EQ(2u, first.mCalls.size());
    // The mask has one bit per player, so 0x1 is player index 0 alone.
    EXPECT_EQ(0x1u, beacon->GetPlayersInside()) << "player 1 still inside";
    // The queue closed up when its front left: index 0 moved from slot 1 to slot 0, and -1 marks
    // the free slot.
    EXPECT_EQ(0, beacon->GetEntry(0));
    EXPECT_EQ(-1, beacon->GetEntry(1));
    CGameObject::DestroyObject(beacon);
}

// Through the referee: a capture moves the ownership points, and while a
// round runs an enabled beacon pays its owner by the second; a disabled one
// pays nothing.
TEST_F(MPBeaconTest, CapturesMoveTheOwnershipPointsAndOnlyAnEnabledBeaconPays)
{
    // The referee is reset first, then Lua and the referee are started, because the round is begun
    // by a script call. Beacon income needs that running round.
    MPReferee::ResetForTests();
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    MPReferee::Init();
    ASSERT_EQ(0, QorvTest::RunScript("mp.start_round()"));
    mArchetype.mfOwnershipPoints = 5.0f;
    mArchetype.mfPointsPerSecond = 2.0f;
    CMPBeacon* beacon = Make(true);
    auto scores = [] { return std::vector<float>{MPReferee::GetPlayerScore(0), MPReferee::GetPlayerScore(1)}; };
    Walk(beacon, 1, true);
    EXPECT_EQ((std::vector<float>{0.0f, 5.0f}), scores());
    // One second at 2 points a second: 5 for the capture plus 2 makes 7.
    MPReferee::GameRunUpdate(1.0f);
    EXPECT_EQ((std::vector<float>{0.0f, 7.0f}), scores());
    Walk(beacon, 0, true);
    Walk(beacon, 1, false);
    // The 5 ownership points leave the old owner, 7 - 5 = 2, and go to the new one. The 2 points
    // earned over time stay with the player who earned them.
    EXPECT_EQ((std::vector<float>{5.0f, 2.0f}), scores()) << "taken: the points change hands";
    beacon->Disable();
    MPReferee::GameRunUpdate(1.0f);
    EXPECT_EQ((std::vector<float>{5.0f, 2.0f}), scores());
    CGameObject::DestroyObject(beacon);
    MPReferee::ResetForTests();
    Lua::Shutdown();
}

// Entries count only while enabled, and only for an alien that a player controls.
TEST_F(MPBeaconTest, ADisabledBeaconAndBodiesOtherThanAPlayersAlienChangeNothing)
{
    CMPBeacon* beacon = Make(true);
    beacon->Disable();
    EXPECT_FALSE(beacon->GetTriggerZone()->IsEnabled());
    EXPECT_EQ(-2, ShownVisual(beacon)) << "every visual hidden";
    // The callback is called although the zone is off, so it is the beacon's own state that
    // rejects the entry.
    Walk(beacon, 0, true);
    EXPECT_EQ(-1, beacon->GetOwner());
    EXPECT_EQ(0u, beacon->GetPlayersInside());

    beacon->Enable();
    // An alien of the right kind that is given no player. With the human and the null body it
    // covers the three ways an event can fail to name a player's alien.
    BeaconZeth nobodys;
    QorvTest::FakeActor human(CGameOid::kTagAIHuman);
    for (CRigidBodyOwner* body : {static_cast<CRigidBodyOwner*>(&nobodys), static_cast<CRigidBodyOwner*>(&human),
                                  static_cast<CRigidBodyOwner*>(nullptr)})
    {
        CTriggerEvent event(beacon->GetTriggerZone(), 0, body);
        CMPBeacon::EnterZoneCallback(event, beacon);
    }
    EXPECT_EQ(-1, beacon->GetOwner());
    // A refused body must not enter the queue either, or it could become owner later when the
    // front leaves.
    EXPECT_EQ(-1, beacon->GetEntry(0));
    EXPECT_TRUE(QorvTest::ScriptCalls().empty());
    CGameObject::DestroyObject(beacon);
}

TEST_F(MPBeaconTest, BeaconsReadFromLevelRecordsArePlacedListedOrRefused)
{
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    QorvTest::LogCapture log;
    // Three axis rows that leave the beacon unturned, then a row with the position (3, 0, 10).
    const float at[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 10}};
    Qorv::Tools::StreamWriter writer;
    writer.AddObject(1, "CMPBeaconArchetype", "Zoned")
        .List("CMPBeaconArchetype", PropertyListBuilder()
                                        .Float("Trigger zone width", 6.0f)
                                        .Float("Trigger zone height", 3.0f)
                                        .Float("Ownership points", 5.0f)
                                        .Bool("Stealable", 1)
                                        .String("Owner Change Callback", std::string(70, 'c')));
    writer.AddObject(2, "CMPBeaconArchetype", "Flat").List("CMPBeaconArchetype", PropertyListBuilder());
    writer.AddObject(3, "CMPBeacon", "Placed")
        .List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", at))
        .List("CMPBeacon", PropertyListBuilder().Instance("MP Beacon Archetype", 1));
    writer.AddObject(4, "CMPBeacon", "ZoneLess").List("CMPBeacon", PropertyListBuilder().Instance("MP Beacon Archetype", 2));
    writer.AddObject(5, "CMPBeacon", "Bare");
    // The reference points at object 3, which exists but is a beacon and no archetype, so
    // resolving the id is not enough.
    writer.AddObject(6, "CMPBeacon", "WrongArchetype")
        .List("CMPBeacon", PropertyListBuilder().Instance("MP Beacon Archetype", 3));
    QorvTest::LoadStreamChunks(writer);

    // GetAs checks the class before the cast, so the result is null both for an unknown name and
    // for an object that is no beacon.
    auto find = [](const char* name) {
        CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName(name);
        return named ? static_cast<CMPBeacon*>(named->GetAs(&CMPBeacon::s_ClassInfo)) : nullptr;
    };
    CMPBeacon* placed = find("Placed");
    CMPBeacon* zoneLess = find("ZoneLess");
    ASSERT_NE(nullptr, placed);
    ASSERT_NE(nullptr, zoneLess);
    EXPECT_EQ(nullptr, find("Bare")) << "no archetype: init fails";
    EXPECT_EQ(nullptr, find("WrongArchetype"));
    std::vector<const CMPBeacon*> listed;
    for (const CMPBeacon* beacon = CMPBeacon::GetFirst(); beacon; beacon = beacon->GetNext())
        listed.push_back(beacon);
    // Refused beacons must not stay in the list. Of the four records, those with ids 3 and 4
    // remain, with the later one first.
    EXPECT_EQ((std::vector<const CMPBeacon*>{zoneLess, placed}), listed) << "newest first";

    Qorv::Vector3 pos;
    placed->GetProvidedPos(pos);
    EXPECT_FLOAT_EQ(3.0f, pos.x);
    EXPECT_FLOAT_EQ(10.0f, pos.z);
    CTriggerZone* zone = placed->GetTriggerZone();
    ASSERT_NE(nullptr, zone);
    // The width serves for both x and z, so a width of 6 and a height of 3 give a box of 6 by 3 by
    // 6.
    EXPECT_FLOAT_EQ(6.0f, zone->mDimensions.x);
    EXPECT_FLOAT_EQ(3.0f, zone->mDimensions.y);
    EXPECT_FLOAT_EQ(6.0f, zone->mDimensions.z);
    Qorv::Vector3 zoneAt;
    zone->GetProvidedPos(zoneAt);
    EXPECT_FLOAT_EQ(3.0f, zoneAt.x);
    EXPECT_FLOAT_EQ(5.0f, placed->GetOwnershipPoints());
    EXPECT_FLOAT_EQ(1.0f, placed->GetPointsPerSecond()) << "the default";
    // The record holds 70 characters; 63 are kept, followed by the terminator.
    EXPECT_EQ(63u, std::string(placed->GetArchetype()->macOwnerChangeCallback).size()) << "cut to 63";
    EXPECT_EQ(nullptr, zoneLess->GetTriggerZone()) << "height 0: nobody can capture it";
    // One beacon without a zone gives one warning; the placed one must not add another.
    unsigned int warned = 0;
    for (const std::string& line : log.Texts(Qorv::Log::kWarning))
        warned += line.find("nobody can capture it") != std::string::npos;
    EXPECT_EQ(1u, warned);

    // These beacons came from records, so they are purged together with the other managed objects,
    // before record support is stopped.
    CGameObject::LockDestructList(true);
    CGameObject::PurgeAllManagedObjects();
    CGameObject::LockDestructList(false);
    QorvTest::StopObjectRecords();
}
