// The respawn of dead players: the dying, death-end and respawning states
// with their timers (which stand still in a cutscene), the fade out and in,
// a mission that fails on death holding the player until a forced respawn
// (which skips the fade-out), respawning on foot at a point or by the saucer
// at a landing pad (on foot when there is no saucer), in the saucer at its
// start position, clearing the spot of props and the mech, the respawn
// points and mode and their script functions.
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/PhysicsManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneData.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/visual/CViewFade.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/player/CCameraTransition.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/CPlayerRespawnManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CLandingPad.h"
#include "game/state/CParamBlockWorld.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using Record = CPlayerRespawnManager::SLocalPlayer;

// The two death times differ, so the timer read just after a death shows whether the alien's or
// the saucer's time was taken.
constexpr float kRespawnZethDeath = 1.0f;
constexpr float kRespawnSaucerDeath = 2.0f;
constexpr float kRespawnWait = 1.0f;
constexpr float kRespawnFade = 0.5f;

// Holds one local player, whose respawn record has index 0, with known times in a world block of
// the test's own. Nothing moves by itself: Update runs the death and respawn timers, Fade runs the
// view fades, and a whole respawn needs both in turn.
class RespawnTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        ViewFadeManager::Flush();
        ViewFadeManager::Init();
        // Kept so that TearDown can put the earlier instance back once this test's block is gone.
        mpSavedWorld = CParamBlockWorld::spInstance;
        mpWorld.reset(new CParamBlockWorld());
        mpWorld->mDeathFadeOutColor = Qorv::Color(200, 0, 0, 255);
        mpWorld->mfZethDeathTime = kRespawnZethDeath;
        mpWorld->mfSaucerDeathTime = kRespawnSaucerDeath;
        mpWorld->mfDefaultPlayerRespawnTime = kRespawnWait;
        mpWorld->mfRespawnFadeOutTime = kRespawnFade;
        mpWorld->mfRespawnFadeInTime = kRespawnFade;
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        // The test's own saucer and mech, far away, in place of made ones.
        mSaucer.SetPosition(Vector3(-40.0f, 10.0f, 0.0f));
        mMech.ControlTeleport(Vector3(0.0f, 0.0f, -90.0f), Vector3(0.0f, 0.0f, 0.0f));
        // Registered before CPlayerManager::Init, which makes only those shared avatars that are
        // missing. Registered any later, the players would already have brought a saucer and a
        // mech of their own.
        CSharedAvatarManager::Instance()->SetUfo(&mSaucer);
        CSharedAvatarManager::Instance()->SetGorbo(&mMech);
        CPlayerManager::Init(1, 1u);
        ASSERT_NE(nullptr, Player());
        CPlayerRespawnManager::Init();
        // The respawn manager keeps a record only for players added to it, and Rec reads that
        // record without a null check, so a failure here has to stop the test.
        ASSERT_TRUE(CPlayerRespawnManager::AddLocalPlayer(Player()));
        mpHeat = new CHeatManager();
    }
    void TearDown() override
    {
        // Some tests leave the trace running, so it is switched off here, which also covers a test
        // that ended early on a failed assertion.
        Qorv::CallTrace::Enable(false);
        // The respawn manager goes before the players it was given, the reverse of the order in
        // SetUp.
        CPlayerRespawnManager::Shutdown();
        CPlayerManager::Shutdown();
        // The saucer and the mech are members of the fixture and end with it, while the shared
        // avatar manager lives on, so it must let go of both pointers here.
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        CSharedAvatarManager::SetAlwaysAllowUfo(false);
        CSharedAvatarManager::SetAlwaysAllowGorbo(false);
        CMissionManager::SetCurrentMission(false, false);
        CGameObject::DestroyObject(mpHeat);
        CGameObject::PurgeDeadObjects();
        ViewFadeManager::Flush();
        // The block is destroyed first and the saved pointer written afterwards, so the earlier
        // instance stands whatever the destructor does to spInstance.
        mpWorld.reset();
        CParamBlockWorld::spInstance = mpSavedWorld;
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    static CLocalPlayer* Player() { return CPlayerManager::GetLocalPlayer(0); }
    static CGameOidZeth* Zeth() { return Player()->GetZeth(); }
    static CPlayerRespawnManager* Manager() { return CPlayerRespawnManager::Instance(); }
    // Returns the live record and not a copy, so each expectation sees the state as it is at that
    // moment.
    static const Record& Rec() { return *Manager()->GetRecord(0); }
    // Ticks the respawn manager alone. The fades, the game timer and the avatars get no time from
    // it.
    static void Update(float dt) { CPlayerRespawnManager::Update(dt); }
    // The fades run on in the frame loop, after the ticks.
    static void Fade(float seconds) { ViewFadeManager::Update(seconds); }
    static Vector3 Pos(const CGameOid* oid)
    {
        Vector3 pos;
        oid->GetProvidedPos(pos);
        return pos;
    }
    // A death, then the death time and the respawn time: the fade-out starts.
    static void DieAndWait()
    {
        Zeth()->Die(kInflictorNone);
        // One update for each state: the first uses up the death time and loads the respawn wait,
        // the second uses up that wait. Afterwards the player is in the respawning state and still
        // dead until Fade has run the fade-out to its end.
        Update(kRespawnZethDeath);
        Update(kRespawnWait);
    }
    // Looks for an exact step name anywhere in the trace, whatever its position or count. An empty
    // trace gives false.
    static bool Traced(const char* step)
    {
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == step)
                return true;
        return false;
    }

    CGameOidUfo mSaucer;
    CGameOidGorbo mMech;
    std::unique_ptr<CParamBlockWorld> mpWorld;
    // Made with new in SetUp but ended through CGameObject::DestroyObject in TearDown, so it must
    // not be deleted directly or put in a smart pointer.
    CHeatManager* mpHeat = nullptr;
    CParamBlockWorld* mpSavedWorld = nullptr;
};

TEST_F(RespawnTest, ADeathWaitsFadesOutAndRespawnsTheAlienAtItsPointWhileTheViewFadesBackIn)
{
    CLocator point;
    point.SetControlPos(Vector3(10.0f, 2.0f, -3.0f));
    point.SetControlRot(Qorv::Quat(0.0f, 0.0f, 0.0f, 1.0f));
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeZeth, &point);

    Zeth()->Die(kInflictorNone);
    EXPECT_EQ(CPlayerRespawnManager::kStateDying, Rec().meState);
    EXPECT_FLOAT_EQ(kRespawnZethDeath, Rec().mfTimer);
    EXPECT_EQ(CLocalPlayer::kCameraTransition2, Player()->GetCurrentCameraType()) << "the view froze at the death";
    // Half of the one-second death time: 1.0 - 0.5 leaves 0.5, so the player is still dying. The
    // second half brings the timer to zero and the state moves on.
    Update(0.5f);
    EXPECT_EQ(CPlayerRespawnManager::kStateDying, Rec().meState);
    Update(0.5f);
    EXPECT_EQ(CPlayerRespawnManager::kStateDeathEnd, Rec().meState);
    // The same timer field now counts the respawn wait, loaded in full when the death time ran
    // out.
    EXPECT_FLOAT_EQ(kRespawnWait, Rec().mfTimer);
    Update(kRespawnWait);
    EXPECT_EQ(CPlayerRespawnManager::kStateRespawning, Rec().meState);
    const CViewFade* fade = ViewFadeManager::GetFade(Player()->GetView());
    ASSERT_NE(nullptr, fade) << "the view fades out";
    // The end of the wait only starts the fade-out. The alien stays dead as long as the view is
    // still visible.
    EXPECT_TRUE(Zeth()->IsAvatarDead());

    // No Update runs between here and the checks below, so it is the end of the fade-out itself
    // that brings the player back.
    Fade(kRespawnFade);
    EXPECT_EQ(CPlayerRespawnManager::kStateAlive, Rec().meState);
    EXPECT_FALSE(Zeth()->IsAvatarDead());
    EXPECT_EQ(Vector3(10.0f, 2.0f, -3.0f), Pos(Zeth()));
    EXPECT_EQ(CLocalPlayer::kCameraZeth, Player()->GetCurrentCameraType());
    EXPECT_TRUE(mpHeat->mbDespawnImmediately) << "what is spawned around the player goes at once";
    // The fade-out has had its full half second, so a fade still running at this point is the one
    // that brings the view back.
    EXPECT_TRUE(ViewFadeManager::IsFading()) << "and back in";
    Manager()->ResetPlayerSpawning(); // the point goes before the manager
}

// The death comes first and the cutscene after it, so the timer is already loaded when the time
// stops. The ten seconds given to Update are ten times the death time and would have ended the
// dying state if they had counted.
TEST_F(RespawnTest, TheTimersStandStillWhileACutscenePlays)
{
    std::vector<uint8_t> payload = Qorv::Tools::AssetPayloads::CutsceneData("Hold", 2, {"go"}, {});
    Qorv::MemSerialData stream;
    ASSERT_TRUE(stream.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr));
    CCutsceneData data;
    ASSERT_TRUE(data.Read(stream));
    Qorv::AnimFactory::Init(nullptr);
    std::unique_ptr<Qorv::Animation> animation(Qorv::Animation::Create(1));
    auto* keys = static_cast<Qorv::KeyframeAnimation*>(animation.get());
    keys->AllocateTracks(3);
    const float times[] = {0.0f, 5.0f};
    // Two equal default keys, at 0 and 5 seconds, give a track that lasts five seconds without
    // moving.
    const Qorv::AnimKeyframe frames[] = {{}, {}};
    for (unsigned int t = 0; t < 3; ++t)
        keys->SetTrackKeys(t, t, times, frames, 2);
    keys->SetDuration(5.0f);
    // The cutscene gets its animation, data and length through these static fields, so they are
    // filled before it is constructed. The two pointers are cleared after PostStuff because they
    // point at locals of this test.
    CCutscene::spAnimation = keys;
    CCutscene::spKeyframeData = &data;
    CCutscene::sfDuration = 5.0f;
    auto* cutscene = new CCutscene();
    cutscene->PostStuff();
    CCutscene::spAnimation = nullptr;
    CCutscene::spKeyframeData = nullptr;
    ASSERT_EQ(0u, cutscene->Init());
    Zeth()->Die(kInflictorNone);
    cutscene->Play(false);
    ASSERT_EQ(cutscene, CCutscene::GetActiveCutscene());
    Update(10.0f);
    EXPECT_EQ(CPlayerRespawnManager::kStateDying, Rec().meState);
    EXPECT_FLOAT_EQ(kRespawnZethDeath, Rec().mfTimer);
    cutscene->EndCutscene(true);
    // The timer kept its full second through the cutscene, so exactly one death time is needed now
    // to leave the dying state.
    Update(kRespawnZethDeath);
    EXPECT_EQ(CPlayerRespawnManager::kStateDeathEnd, Rec().meState);
    // Destroyed inside the test body, while the data and the animation it was made from still
    // exist.
    CGameObject::DestroyObject(cutscene);
}

TEST_F(RespawnTest, AMissionThatFailsOnDeathHoldsThePlayerUntilAForcedRespawnWithoutFadeOut)
{
    CMissionManager::SetCurrentMission(true, true);
    // Switched on before the death, so the request to fail the mission is caught wherever in the
    // sequence it is made.
    Qorv::CallTrace::Enable(true);
    Zeth()->Die(kInflictorNone);
    Update(kRespawnZethDeath);
    EXPECT_TRUE(Rec().mbHeld);
    EXPECT_TRUE(Traced("CMissionManager::RequestFailCurrentMission"));
    // A hundred times the respawn wait. A player who is held stays in the death-end state however
    // much time passes.
    Update(100.0f);
    EXPECT_EQ(CPlayerRespawnManager::kStateDeathEnd, Rec().meState) << "held";
    EXPECT_TRUE(Zeth()->IsAvatarDead());

    Manager()->ForcePlayerRespawn();
    // Forcing only changes the marks on the record: the hold is lifted and the force is noted. The
    // respawn itself is left to the next update.
    EXPECT_TRUE(Rec().mbForced);
    EXPECT_FALSE(Rec().mbHeld);
    // A tenth of a second is far less than the one-second wait, so the player is back because of
    // the force and not because a timer ran out.
    Update(0.1f);
    EXPECT_EQ(CPlayerRespawnManager::kStateAlive, Rec().meState);
    EXPECT_FALSE(Zeth()->IsAvatarDead());
    EXPECT_EQ(nullptr, ViewFadeManager::GetFade(Player()->GetView())) << "no fade-out";

    // Forced while dying, too, at the next update; outside a mission the death runs its course.
    CMissionManager::SetCurrentMission(false, false);
    Zeth()->Die(kInflictorNone);
    Manager()->ForcePlayerRespawn();
    // An update of no length cannot use up the death time, so the force alone takes the player
    // from dying to alive, within this single call.
    Update(0.0f);
    EXPECT_EQ(CPlayerRespawnManager::kStateAlive, Rec().meState);
}

TEST_F(RespawnTest, ForcingAPlayerWhoseViewFadesOutTurnsTheFadeBack)
{
    DieAndWait();
    ASSERT_EQ(CPlayerRespawnManager::kStateRespawning, Rec().meState);
    Manager()->ForcePlayerRespawn();
    // Half a second would have finished the fade-out. If its end were still tied to the respawn,
    // the player would be alive here instead of back in the death-end state.
    Fade(kRespawnFade);
    EXPECT_EQ(CPlayerRespawnManager::kStateDeathEnd, Rec().meState) << "the fade's end respawns nobody";
    // The force is still pending after the fade was turned back, and the next update acts on it
    // even with no time passing.
    Update(0.0f);
    EXPECT_EQ(CPlayerRespawnManager::kStateAlive, Rec().meState);
}

TEST_F(RespawnTest, ALandingPadWithTheSaucerDropsTheAlienOffAndWithoutItTheAlienStandsThere)
{
    CLandingPad pad;
    pad.SetPlacement(Vector3(30.0f, 0.0f, 5.0f), Qorv::Quat(0.0f, 0.0f, 0.0f, 1.0f));
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeZeth, &pad);
    // Lets the saucer be used without its unlock, so in both halves of the test only the presence
    // of a saucer decides how the alien arrives.
    CSharedAvatarManager::SetAlwaysAllowUfo(true);

    // No saucer (switched off): on foot at the pad, behind the alien's own camera.
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
    DieAndWait();
    Fade(kRespawnFade);
    EXPECT_FALSE(Zeth()->IsAvatarDead());
    EXPECT_EQ(Vector3(30.0f, 0.0f, 5.0f), Pos(Zeth()));
    EXPECT_EQ(CLocalPlayer::kCameraZeth, Player()->GetCurrentCameraType());

    CSharedAvatarManager::Instance()->SetUfo(&mSaucer);
    Qorv::CallTrace::Enable(true);
    DieAndWait();
    Fade(kRespawnFade);
    // SetUp put the saucer at (-40, 10, 0), so standing over the pad shows that the respawn moved
    // it.
    EXPECT_EQ(Vector3(30.0f, CGameOidUfo::kLandedHeightAboveZone, 5.0f), Pos(&mSaucer))
        << "the saucer comes to the pad and stands landed over it";
    EXPECT_EQ(Vector3(30.0f, CGameOidUfo::kLandedHeightAboveZone - 0.5f, 5.0f), Pos(Zeth()))
        << "the alien at its hatch, half a unit below";
    EXPECT_TRUE(Traced("CGameOidZeth::SetMotionControlledUfoExit"));
    EXPECT_EQ(CLocalPlayer::kCameraTransition, Player()->GetCurrentCameraType());
    // GetAs checks the class at run time, and the assertion on its result must come before the
    // camera's data is read.
    auto* camera = static_cast<CCameraTransition*>(
        Player()->GetCamera(CLocalPlayer::kCameraTransition)->GetAs(&CCameraTransition::s_ClassInfo));
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(static_cast<CGameOidAvatar*>(Zeth()), camera->GetCameraTarget());
    // The pad has no rotation, so behind means along negative z: 5 - 6 = -1. The height is the
    // pad's 0 plus 1.5, and x stays at the pad's 30.
    EXPECT_EQ(Vector3(30.0f, 1.5f, -1.0f), camera->mData.mPosition) << "6 behind the yaw, 1.5 up";
    Manager()->ResetPlayerSpawning();
}

TEST_F(RespawnTest, ASaucerDeathWaitsTheSaucerTimeAndRespawnsInTheSaucerAtItsStart)
{
    CGameOidUfo& saucer = mSaucer;
    CLocator start;
    // No respawn point is set for the saucer in this test, so the place comes from the registered
    // object of this name.
    start.SetName("LOC_UFOStartPos");
    start.SetControlPos(Vector3(-7.0f, 50.0f, 9.0f));
    CObjectRegistry::spCurrentManager->AddObject(&start);
    Player()->SetAvatarMode(CPlayer::kAvatarModeUfo);
    ASSERT_EQ(static_cast<CGameOidLocalAvatar*>(&saucer), Player()->GetCurrentAvatar());

    saucer.Die(kInflictorNone);
    // Two seconds and not the alien's one: the avatar that died chooses the death time.
    EXPECT_FLOAT_EQ(kRespawnSaucerDeath, Rec().mfTimer);
    Update(kRespawnSaucerDeath);
    Update(kRespawnWait);
    Fade(kRespawnFade);
    EXPECT_EQ(CPlayerRespawnManager::kStateAlive, Rec().meState);
    EXPECT_EQ(CPlayer::kAvatarModeUfo, Player()->GetAvatarMode());
    EXPECT_EQ(Vector3(-7.0f, 50.0f, 9.0f), Pos(&saucer));
    EXPECT_FALSE(saucer.IsAvatarDead());
    // The locator lives on the stack, so the registry must drop it before the test returns.
    CObjectRegistry::spCurrentManager->RemoveObject(&start);
    Player()->SetAvatarMode(CPlayer::kAvatarModeZeth);
}

// Inside a tick enabling is deferred: a saucer player sent back on foot gets
// an alien that is activated, alive and in place at the frame's end.
TEST_F(RespawnTest, InsideATickASaucerPlayerRespawningOnFootGetsItsAlienAtTheFramesEnd)
{
    CLocator point;
    point.SetControlPos(Vector3(5.0f, 0.0f, 6.0f));
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeZeth, &point);
    // Without a mode set, the player comes back as the avatar that died, here the saucer. The mode
    // overrides that and sends the player back on foot.
    Manager()->SetRespawnMode(CPlayer::kAvatarModeZeth);
    Player()->SetAvatarMode(CPlayer::kAvatarModeUfo);
    ASSERT_FALSE(Zeth()->IsActive());
    mSaucer.Die(kInflictorNone);
    // A forced respawn has no fade-out to wait for, so all of it falls into the one Update below,
    // while enabling is locked.
    Manager()->ForcePlayerRespawn();

    // Puts the test in the place of a running tick, during which enabling and disabling objects is
    // put off.
    CGameObject::LockEnableDisable(true);
    Update(kRespawnSaucerDeath);
    EXPECT_EQ(CPlayerRespawnManager::kStateAlive, Rec().meState);
    EXPECT_EQ(CPlayer::kAvatarModeZeth, Player()->GetAvatarMode());
    EXPECT_FALSE(Zeth()->IsActive()) << "not before the frame's end";
    // The lock has to be lifted before the deferred lists are worked through, as at the end of a
    // frame. Only then does the alien become active.
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(Zeth()->IsActive());
    EXPECT_FALSE(Zeth()->IsAvatarDead());
    EXPECT_EQ(Vector3(5.0f, 0.0f, 6.0f), Pos(Zeth()));
    Manager()->ResetPlayerSpawning();
}

// Adds what the clearing of the respawn spot needs in order to find something: the prop manager, a
// spatial grid and props with a physics shape.
class RespawnAreaTest : public RespawnTest
{
protected:
    void SetUp() override
    {
        RespawnTest::SetUp();
        PropManager::Init();
        // With no gravity the props stay at the exact distances the test gives them.
        PhysicsManager::SetGravity(0.0f);
        mpSavedGrid = CSpacialManager::Instance();
        // TearDown destroys whichever grid is the instance, so there must be none from elsewhere
        // at this point.
        ASSERT_EQ(nullptr, mpSavedGrid);
        CSpacialManager* grid = CSpacialManager::CreateInstance();
        ASSERT_TRUE(grid->Init(Vector3(0.0f, 0.0f, 0.0f), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Vector3(1.0f, 1.0f, 1.0f);
        mBox.muMotionType = CPhysicsParams::kMotionKeyframed;
        // Each prop shares this block, and the block points to mBox. Both are members of the
        // fixture, so they last until TearDown has destroyed the props.
        mBlock.mpPhysicsParams = &mBox;
        mBlock.mfTorsoHeight = 1.0f;
        mBlock.mfMaxHealth = 100.0f;
        mBlock.mCollisionExtents = Vector3(1.0f, 1.0f, 1.0f);
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    void TearDown() override
    {
        // The props are destroyed and purged first, while the prop manager and the grid still
        // exist. The base fixture then takes down the players and the world.
        for (CGameOidProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CSpacialManager::DestroyInstance();
        RespawnTest::TearDown();
    }
    // The parameter block and the position are given before Init, and the prop is enabled last.
    // The fixture keeps ownership even when the prop dies in the test, so callers must not destroy
    // the returned pointer.
    CGameOidProp* Make(const Vector3& at)
    {
        auto* prop = new CGameOidProp();
        prop->SetPropParameterBlock(&mBlock);
        prop->InitializePosition(at, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mProps.push_back(prop);
        return prop;
    }

    CSpacialManager* mpSavedGrid = nullptr;
    CPhysicsParams mBox;
    CParamBlockProp mBlock;
    std::vector<CGameOidProp*> mProps;
};

TEST_F(RespawnAreaTest, PropsWithinTwoMetresOfTheSpotDieAndAMechWithinFourAndAHalfGoesBack)
{
    CLocator point;
    point.SetControlPos(Vector3(20.0f, 0.0f, 20.0f));
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeZeth, &point);
    CGameOidProp* near = Make(Vector3(21.9f, 0.0f, 20.0f));
    CGameOidProp* far = Make(Vector3(20.0f, 0.0f, 22.1f));
    // Off by 1.9 on all three axes, which is about 3.3 in a straight line. A sphere of radius 2
    // would spare this prop, so its death shows that each axis is checked by itself.
    CGameOidProp* diagonal = Make(Vector3(21.9f, 1.9f, 18.1f));
    CGameOidGorbo& mech = mMech;
    mech.ControlTeleport(Vector3(24.4f, 0.0f, 20.0f), Vector3(0.0f, 0.0f, 0.0f));
    CSharedAvatarManager::SetAlwaysAllowGorbo(true);
    Qorv::CallTrace::Enable(true);
    DieAndWait();
    Fade(kRespawnFade);
    EXPECT_TRUE(near->IsDead()) << "1.9 m away";
    EXPECT_TRUE(diagonal->IsDead()) << "within the box on every axis";
    EXPECT_FALSE(far->IsDead()) << "2.1 m away on one axis";
    EXPECT_TRUE(Traced("CGameOidGorbo::ForceInstantRespawn")) << "4.4 m away";

    // Placed afresh, now 24.6 - 20 = 4.6 away along x, just beyond the limit of 4.5 that the 4.4
    // of the first round was within.
    mech.ControlTeleport(Vector3(24.6f, 0.0f, 20.0f), Vector3(0.0f, 0.0f, 0.0f));
    // Enabling again starts the trace anew. Otherwise the step found in the first round would
    // still be there and the last check would fail.
    Qorv::CallTrace::Enable(true);
    DieAndWait();
    Fade(kRespawnFade);
    EXPECT_FALSE(Traced("CGameOidGorbo::ForceInstantRespawn")) << "4.6 m away";
    Manager()->ResetPlayerSpawning();
}

TEST_F(RespawnTest, RespawnPointsOfUnknownPlayersOrOtherAvatarsAreIgnoredAndGoWithTheirObject)
{
    // On the heap, because DestroyObject ends it halfway through the test to show that the
    // record's reference becomes null with it.
    auto* point = new CLocator();
    // There is one record, with index 0, so 5 and -1 both miss it. The third call names an
    // existing player but the mech, for which a record holds no point.
    Manager()->SetRespawnPoint(5, CPlayer::kAvatarModeZeth, point);
    Manager()->SetRespawnPoint(-1, CPlayer::kAvatarModeZeth, point);
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeGorbo, point);
    EXPECT_EQ(nullptr, Rec().mZethRespawnPoint.GetPointer());
    EXPECT_EQ(nullptr, Rec().mUfoRespawnPoint.GetPointer());
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeUfo, point);
    EXPECT_EQ(point, Rec().mUfoRespawnPoint.GetPointer());
    CGameObject::DestroyObject(point);
    EXPECT_EQ(nullptr, Rec().mUfoRespawnPoint.GetPointer()) << "forgotten with its object";

    CLocator kept;
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeZeth, &kept);
    Manager()->SetRespawnMode(CPlayer::kAvatarModeUfo);
    // Clears the respawn points and the mode together, so the mode falls back to none without a
    // call of its own.
    Manager()->ResetPlayerSpawning();
    EXPECT_EQ(nullptr, Rec().mZethRespawnPoint.GetPointer());
    EXPECT_EQ(CPlayer::kAvatarModeNone, Manager()->GetRespawnMode());
}

class RespawnScriptTest : public RespawnTest
{
protected:
    void SetUp() override
    {
        RespawnTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        // The script state goes first, while the managers that its functions reach still exist.
        Lua::Shutdown();
        RespawnTest::TearDown();
    }
};

TEST_F(RespawnScriptTest, TheScriptsSetTheModeForALonePlayerAndRefuseNaN)
{
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_player_respawn_mode(1)"));
    EXPECT_EQ(CPlayer::kAvatarModeUfo, Manager()->GetRespawnMode());
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_player_respawn_mode(-1)"));
    EXPECT_EQ(CPlayer::kAvatarModeNone, Manager()->GetRespawnMode()) << "-1 is the avatar that died";
    // In Lua 0/0 is NaN, which has no valid conversion to an integer in C++. The call must end in
    // an error and leave the mode as it was.
    EXPECT_NE(0, QorvTest::RunScript("qex.set_player_respawn_mode(0/0)"));
    EXPECT_EQ(CPlayer::kAvatarModeNone, Manager()->GetRespawnMode());
    EXPECT_NE(0, QorvTest::RunScript("qex.set_player_respawn_mode()"));

    // Only the count is changed and no second player exists. The call still succeeds as a script,
    // but the mode stays at none, and the count is put back before the check.
    CPlayerManager::smiNumPlayers = 2;
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_player_respawn_mode(0)"));
    CPlayerManager::smiNumPlayers = 1;
    EXPECT_EQ(CPlayer::kAvatarModeNone, Manager()->GetRespawnMode()) << "not in a two-player game";

    CLocator point;
    // A point is set beforehand, so that a refused call can be told from one that went through and
    // cleared it.
    Manager()->SetRespawnPoint(0, CPlayer::kAvatarModeZeth, &point);
    EXPECT_NE(0, QorvTest::RunScript("qex.set_player_respawn_point(0/0, 0)")) << "NaN is no player 0";
    EXPECT_NE(0, QorvTest::RunScript("qex.set_player_respawn_point(0, 0/0)"));
    EXPECT_EQ(&point, Rec().mZethRespawnPoint.GetPointer());
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_player_respawn_point(0, 0)"));
    EXPECT_EQ(nullptr, Rec().mZethRespawnPoint.GetPointer()) << "no point clears it";
    Manager()->ResetPlayerSpawning();
}

} // namespace
