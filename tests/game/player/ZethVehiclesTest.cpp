// The on-foot alien's way into the vehicles: the saucer-entry menu's index
// table and what each entry opens, who may open the menu or enter the mech
// and which prompts they see, the mech's entry request waiting for the
// hatch, the three flights with their timings, a skipped saucer entry and a
// flight at speed 0.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/containers/InlineList.h"
#include "engine/core/system/CallTrace.h"
#include "engine/input/Controls.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CGameModeMain.h"
#include "game/state/QexIni.h"
#include "game/hud/CQEXHud.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/hud/CResearchMenu.h"
#include "game/hud/CStarmap.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CZethGorboEntryController.h"
#include "game/player/zeth/CZethMotionFlightController.h"
#include "game/player/zeth/CZethUFOEntryMenu.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CLandingPad.h"
#include "platform/PlatformInput.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
namespace VehicleInput = Qorv::PlatformInput;

// Clock, remote and motion all move by this one step, so pass counts turn into time by dividing by
// 30: 300 passes are 10 s, 600 are 20 s.
constexpr float kVehicleTick = 1.0f / 30.0f;
constexpr uint32_t kEnterSaucerButton = VehicleInput::kRemoteA; // "Enter Saucer"
constexpr uint32_t kEnterMechButton = VehicleInput::kRemoteB;   // "Enter Gorbo"
constexpr uint32_t kSkipButton = VehicleInput::kRemoteUp;       // "Skip Saucer Entry/Exit"

// The remote's clock in seconds, handed to it as a function in SetUp. Only Input() moves it, and
// it is not reset between tests, so it never runs backwards within a run.
double sVehicleInputNow = 900.0;
double vehicleInputNow()
{
    return sVehicleInputNow;
}

// The alien with its switching steps in reach, driven by a player without
// being the player's own.
class VehiclesZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_startSwitchToGorbo;
    using CGameOidZeth::_startSwitchToUFO;
    using CGameOidZeth::ManageEntryToOtherAvatarMode;
    // Writes the link straight into the alien and marks it active. The player is not told, so
    // GetZeth() on the player still gives its own alien, a different object from this one.
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    // The player is borrowed, so the link is dropped first and the base destructor runs without a
    // player.
    ~VehiclesZeth() override { mpPlayer = nullptr; }
    // Moves the alien by writing its position directly, with no flight or collision involved.
    void Place(const Vector3& at) { mPosition = at; }
    const Vector3& Position() const { return mPosition; }
    void SetDead(bool dead)
    {
        // The bit operators may widen the flags to int, hence the cast back to the field's own
        // type. Only the dead bit changes.
        muStateFlags =
            static_cast<decltype(muStateFlags)>(dead ? muStateFlags | kStateFlagDead : muStateFlags & ~kStateFlagDead);
    }
};

// Builds a one-player game around a separately driven alien, with both vehicles usable and the
// saucer menu ready. What belongs to the whole program (ini data, render world, game mode, motion
// lists, HUD) is either saved and put back or created only when absent, so the tests can share a
// process with others.
class ZethVehiclesTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        // Locked in the inventory: the debug switches alone allow the vehicles.
        CInventoryManager::Instance()->SetSaucerUnlocked(false);
        CInventoryManager::Instance()->SetGorboUnlocked(false);
        // A full copy, put back in TearDown, because the menu test switches the starmap off in the
        // shared ini data.
        mSavedIni = g_QexIniData;
        mpStarmap = std::make_unique<CStarmap>();
        mpResearch = std::make_unique<CResearchMenu>();
        // The motion lists may already exist from another test. The flag records who made them,
        // and TearDown shuts them down only when this fixture did.
        mbOwnMotion = !MotionManager::IsInitialized();
        if (mbOwnMotion)
            MotionManager::Init(1);
        // The previous world is remembered before the new one takes its place, so that TearDown
        // can put it back.
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        mRemote.Start(&vehicleInputNow, {{80, 7}, {65, 8}, {82, 3}});
        // One poll with nothing held, so that the first press of a test is a change from released
        // to held.
        Input(0);

        // Read before the new mode is constructed, so that TearDown can restore whichever mode was
        // current earlier.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        mpBlock->SetDefaults();
        mpBlock->mpPhysicsParamBlock = nullptr;
        // Both entry speeds are fixed at 5 units a second. The expected flight time in the mech
        // entry test rests on this value.
        mpBlock->mfUfoEntryExitSpeed = 5.0f;
        mpBlock->mfBigGorboEntrySpeed = 5.0f;
        // The mode only borrows the block. TearDown therefore deletes the mode before it releases
        // the block.
        mpMode->mpZethParams = mpBlock.get();

        // Views are made once when there are none and are left in place afterwards, so a later
        // test finds them and skips this.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        mpPlayer = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, mpPlayer);
        // Same rule as for the motion lists: a HUD that exists already is used and left alone, and
        // one made here is shut down here.
        mbOwnHud = CQEXHud::Instance() == nullptr;
        if (mbOwnHud)
            CQEXHud::Create(1);
        // Both vehicles are locked in the inventory above, so turning one of these switches off in
        // a test is enough to forbid that vehicle.
        CSharedAvatarManager::SetAlwaysAllowUfo(true);
        CSharedAvatarManager::SetAlwaysAllowGorbo(true);
        // Borrowed from the shared avatar manager, which keeps them. A test that changes their
        // tuning block or flags works on these shared objects.
        mpUfo = CSharedAvatarManager::Instance()->GetUfo();
        mpGorbo = CSharedAvatarManager::Instance()->GetGorbo();
        ASSERT_TRUE(mpUfo && mpGorbo);
        mpGorbo->AddCharge(1000.0f, true); // full

        mpMenu = new CZethUFOEntryMenu();
        ASSERT_EQ(0u, mpMenu->Init());
        // The two names let the page test tell which page the menu would start on.
        mpMenu->SetUfoPageName("ufo_entry");
        mpMenu->SetEmptyPageName("ufo_empty");
        mpZeth.reset(new VehiclesZeth());
        ASSERT_EQ(0u, mpZeth->Init());
        mpZeth->Drive(mpPlayer);
        // The pause count at rest. Tests compare against this value rather than 0, so requests
        // made elsewhere do not disturb them.
        muBasePauses = GameState::GetSimPauseRequestCount();
    }
    void TearDown() override
    {
        // A test may finish with tracing still on, as the two-player check does, so it is switched
        // off before anything is taken down.
        Qorv::CallTrace::Enable(false);
        // A flight still under way works on the alien, so it has to go before the alien does.
        MotionManager::DestroyMotionController(mpZeth.get(), true, true);
        mpZeth.reset();
        CGameObject::DestroyObject(mpMenu);
        mpMenu = nullptr;
        // The list has pads in front and groups behind, so each pad is destroyed before the group
        // it is a member of.
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        mObjects.clear();
        // Ends a selection that a test left open, while the player still exists.
        mpPlayer->EndWeaponSelect();
        // The switches are static and would otherwise stay on for tests outside this fixture.
        CSharedAvatarManager::SetAlwaysAllowUfo(false);
        CSharedAvatarManager::SetAlwaysAllowGorbo(false);
        if (mbOwnHud)
            CQEXHud::Shutdown();
        CPlayerManager::Shutdown();
        // The old mode is made current before the new one is deleted, so the game state is not
        // left pointing at a deleted mode.
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        Input(0);
        mRemote.Stop();
        mpStarmap.reset();
        mpResearch.reset();
        // The saucer exit test starts a mission. Clearing it here keeps the next test from
        // inheriting it.
        CMissionManager::SetCurrentMission(false, false);
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        if (mbOwnMotion)
            MotionManager::Shutdown();
        g_QexIniData = mSavedIni;
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    // One poll of the remote with the buttons down.
    static void Input(uint32_t buttons)
    {
        // Each poll gets a time of its own, one tick later. The buttons are then written into
        // remote 0, and the raw controls are updated before the game's actions that are read from
        // them.
        sVehicleInputNow += kVehicleTick;
        VehicleInput::Remote(0).mLive.muButtons = buttons;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // One tick of the entry check with the buttons down, then a release.
    void Press(uint32_t buttons)
    {
        // The buttons are down during the check and up afterwards, so two calls in a row count as
        // two separate presses. The check itself runs once.
        Input(buttons);
        CGameTimer::Advance(kVehicleTick);
        mpZeth->ManageEntryToOtherAvatarMode();
        Input(0);
    }
    // The same check as in Press(), but without a poll: the controls stay as the last Input() left
    // them, which after Press() means released. Used to see what follows from the zone flags
    // alone.
    void Check()
    {
        CGameTimer::Advance(kVehicleTick);
        mpZeth->ManageEntryToOtherAvatarMode();
    }
    // Motion passes until the flight has ended; the number of passes, at most max.
    static int Fly(int max = 600)
    {
        // Counts passes until controller list 0 is empty, so any controller on that list keeps it
        // going, not only the alien's. A missing list gives 0, and a result equal to max can mean
        // that the flight has not ended.
        int passes = 0;
        const Qorv::InlineList* list = MotionManager::GetControllerList(0);
        while (passes < max && list && list->GetHead())
        {
            MotionManager::UpdatePass(0, kVehicleTick);
            ++passes;
        }
        return passes;
    }
    // An initialised pad at the point, in its kind's group.
    template <class Pad>
    Pad* MakePad(const char* group, const char* name, const Vector3& at)
    {
        // The mesh is made with the first pad and shared by the later ones of the same test
        // through the one archetype member.
        if (!mArchetype.mpAnimObArchetype)
            mArchetype.mpAnimObArchetype = MakeMeshArchetype();
        // Looks for the group by name and accepts it only if it really is an object group.
        // Otherwise the pointer is null and a new group is made, so the second pad of a kind joins
        // the group that the first one created.
        CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName(group);
        auto* members = named ? static_cast<CObGroup*>(named->GetAs(&CObGroup::s_ClassInfo)) : nullptr;
        if (!members)
        {
            members = CObGroup::CreateObjectGroup(group);
            mObjects.push_back(members);
        }
        // Name, archetype and placement are set before Init(), and the pad joins its group only
        // once it is initialised and enabled.
        auto* pad = new Pad();
        pad->SetName(name);
        pad->mpArchetype = &mArchetype;
        pad->SetPlacement(at, Qorv::Quat());
        EXPECT_EQ(0u, pad->Init());
        pad->Enable();
        members->AddObject(pad);
        // Pads go to the front while groups are appended at the back. TearDown walks the list from
        // the start and relies on this order.
        mObjects.insert(mObjects.begin(), pad);
        return pad;
    }
    // The alien on a saucer pad, opening the menu.
    void OpenMenu()
    {
        // The pad flag is set by hand, so the alien's position does not matter. Tracing covers
        // just the press, to catch the opening sound. A failed ASSERT here ends only this helper,
        // and the calling test goes on.
        mpZeth->FlagsA().mbOnSaucerLandingPad = true;
        Qorv::CallTrace::Enable(true);
        Press(kEnterSaucerButton);
        EXPECT_TRUE(Traced("CShellSharedSoundParams::PlayShellSound", CShellSharedSoundParams::kEntryMenuEnter));
        Qorv::CallTrace::Enable(false);
        ASSERT_EQ(4, mpZeth->GetSelectMode());
        ASSERT_TRUE(mpMenu->IsActive());
    }
    // The step was traced (with that first argument, when given).
    static bool Traced(const char* step, int arg = Qorv::CallTrace::kNoArg)
    {
        // Scans the whole trace for one match; neither the order nor the number of matches counts.
        // Leaving out the argument makes the step's name alone decide.
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == step &&
                (arg == Qorv::CallTrace::kNoArg || Qorv::CallTrace::Arg(i, 0) == arg))
                return true;
        return false;
    }
    static bool Shown(CQEXHud::EPrompt prompt) { return CQEXHud::Instance()->IsPromptShown(prompt); }
    // Asks the avatar for its position through its public call, which works for the vehicles and
    // the player's own alien. The fixture's alien can also be read directly with Position().
    static Vector3 PosOf(const CGameOidAvatar* avatar)
    {
        Vector3 at;
        avatar->GetProvidedPos(at);
        return at;
    }

    QorvTest::ButtonARemote mRemote;
    SQexIniData mSavedIni;
    std::unique_ptr<CStarmap> mpStarmap;
    std::unique_ptr<CResearchMenu> mpResearch;
    // True when this fixture started the motion lists and so must also shut them down.
    bool mbOwnMotion = false;
    bool mbOwnHud = false;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    std::unique_ptr<CParamBlockZeth> mpBlock;
    // Local player 0, borrowed from the player manager. It drives mpZeth but keeps an alien of its
    // own.
    CLocalPlayer* mpPlayer = nullptr;
    CGameOidUfo* mpUfo = nullptr;
    CGameOidGorbo* mpGorbo = nullptr;
    // Owned by the fixture although it is a plain pointer: TearDown releases it through
    // DestroyObject().
    CZethUFOEntryMenu* mpMenu = nullptr;
    std::unique_ptr<VehiclesZeth> mpZeth;
    // Shared by the pads of a test. It has to outlive them, which holds because TearDown destroys
    // the pads before the members go.
    CLandingPadArchetype mArchetype;
    // The pads and groups made by MakePad(), kept in the order in which they must be destroyed.
    std::vector<CGameObject*> mObjects;
    uint32_t muBasePauses = 0;
};

// The index table: 1 enters the saucer, 2 the navigation computer, 4
// research, 5 and 6 summon; 0, 3, 7 and the navigation computer switched
// off by the ini only close the menu.
TEST_F(ZethVehiclesTest, TheMenuChoiceClosesTheMenuAndActsByItsIndex)
{
    // One pad for each vehicle, so that both summon entries have somewhere to send it.
    MakePad<CLandingPadUFO>("UFOLandingPositions", "UFOPad1", Vector3(30.0f, 0.0f, 0.0f));
    MakePad<CLandingPadGorbo>("GorboLandingPositions", "GorboPad1", Vector3(40.0f, 0.0f, 0.0f));
    struct SCase
    {
        int index;
        bool disableStarmap;
        int selectMode; // after the choice
        const char* traced;
    };
    // The last column names the one step of the five checked below that may appear in the trace. A
    // null means that none of them may.
    const SCase cases[] = {
        {0, false, 0, nullptr},
        {1, false, 0, "CQEXHud::SetShowUFOEntryExitSkipPrompt"},
        {2, false, 2, "CStarmap::SetActive"},
        {2, true, 0, nullptr},
        {3, false, 0, nullptr},
        {4, false, 3, "CResearchMenu::SetActive"},
        {5, false, 0, "CGameOidUfo::Summon"},
        {6, false, 0, "CGameOidGorbo::Summon"},
        {7, false, 0, nullptr},
    };
    // All rows share one alien and one menu, so every pass has to end with the menu closed and the
    // flags back at rest.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index << (c.disableStarmap ? " without starmap" : ""));
        // Written for every row, so the one that switches the starmap off does not affect the rows
        // after it.
        g_QexIniData.mbDisableStarmap = c.disableStarmap;
        OpenMenu();
        EXPECT_EQ(muBasePauses + 1u, GameState::GetSimPauseRequestCount()) << "selecting pauses the one-player game";
        // Moving to an entry is not choosing it. The first update must leave the menu open in mode
        // 4, and only the update after SetChosen() may act.
        mpMenu->SetCurrentIndex(c.index);
        Qorv::CallTrace::Enable(true);
        mpZeth->WeaponSelectUpdate(kVehicleTick);
        EXPECT_TRUE(mpMenu->IsActive());
        EXPECT_EQ(4, mpZeth->GetSelectMode()) << "nothing happens before the choice";
        mpMenu->SetChosen(true);
        mpZeth->WeaponSelectUpdate(kVehicleTick);

        EXPECT_FALSE(mpMenu->IsActive());
        EXPECT_FALSE(mpZeth->GetFlagsB().mbSaucerMenuOpen);
        EXPECT_TRUE(Traced("CShellSharedSoundParams::PlayShellSound", CShellSharedSoundParams::kEntryMenuExit));
        EXPECT_EQ(c.selectMode, mpZeth->GetSelectMode());
        // Two yes/no values are compared: the pause must be held exactly when a screen has opened.
        // Index 2 gives mode 2 and a count of base + 1, while index 5 gives mode 0 and a count
        // that must not be base + 1.
        EXPECT_EQ(c.selectMode != 0, GameState::GetSimPauseRequestCount() == muBasePauses + 1u) << "still selecting";
        EXPECT_EQ(c.index == 1, mpZeth->GetFlagsA().mbSaucerEntry);
        // Each step is checked both ways, so an entry that opened its own screen and something
        // else too would fail. The null test comes first, so no string is built from a null
        // pointer.
        for (const char* step : {"CQEXHud::SetShowUFOEntryExitSkipPrompt", "CStarmap::SetActive",
                                 "CResearchMenu::SetActive", "CGameOidUfo::Summon", "CGameOidGorbo::Summon"})
            EXPECT_EQ(c.traced && std::string(c.traced) == step, Traced(step)) << step;

        // The opened menu stays until its screen is done, then closes.
        if (c.selectMode != 0)
        {
            // An update without the done mark must change nothing: the screen stays open and the
            // selection with it.
            mpZeth->WeaponSelectUpdate(kVehicleTick);
            EXPECT_EQ(c.selectMode, mpZeth->GetSelectMode()) << "open until its screen is done";
            ASSERT_NE(nullptr, CStarmap::GetInstance());
            ASSERT_NE(nullptr, CResearchMenu::GetInstance());
            // Both screens are marked done, so the loop need not know which one the row opened:
            // the starmap for index 2, research for index 4.
            CStarmap::GetInstance()->SetDone(true);
            CResearchMenu::GetInstance()->SetDone(true);
            mpZeth->WeaponSelectUpdate(kVehicleTick);
            EXPECT_EQ(0, mpZeth->GetSelectMode());
            EXPECT_EQ(muBasePauses, GameState::GetSimPauseRequestCount());
        }
        Qorv::CallTrace::Enable(false);
        // Index 1 has started a flight that is never flown here. It is removed, and the flags the
        // entry set are cleared by hand, so that the next row begins with a free alien.
        MotionManager::DestroyMotionController(mpZeth.get(), true, true);
        mpZeth->FlagsA().mbSaucerEntry = false;
        mpZeth->FlagsA().mbMotionControlled = false;
        mpZeth->FlagsB().mbPKDisabled = false;
    }
    // Nothing updates the mech in this test, so it stays in the first state of the summons that
    // index 6 started.
    EXPECT_EQ(1, mpGorbo->GetSummonState()) << "the mech was called to its pad";
    // Index 5 only started the summons. The saucer moves when it is updated, so it is stepped
    // until its state returns to 0, for at most 300 ticks or 10 s.
    for (int tick = 0; tick < 300 && mpUfo->GetSummonState() != 0; ++tick)
    {
        CGameTimer::Advance(kVehicleTick);
        mpUfo->PreCollideUpdate(kVehicleTick);
    }
    EXPECT_EQ(Vector3(30.0f, CGameOidUfo::kLandedHeightAboveZone, 0.0f), PosOf(mpUfo)) << "the saucer came down on its pad";
}

// Who may open the menu: off the pad, knocked down, dead, snatched or with
// neither vehicle allowed nothing opens; with only the mech allowed the menu
// opens where the mech can be summoned. Two players: nothing at all.
TEST_F(ZethVehiclesTest, TheMenuOpensOnlyForAnAbleAlienOnAPadWithAVehicleToCall)
{
    // There is no saucer pad object here, only the mech's. The alien counts as being on a saucer
    // pad through its flag, and the mech's pad gives the row with only the mech allowed something
    // to summon it to.
    MakePad<CLandingPadGorbo>("GorboLandingPositions", "GorboPad1", Vector3(40.0f, 0.0f, 0.0f));
    struct SCase
    {
        const char* what;
        // Called with true to bring the condition about and with false to undo it. The lambdas
        // capture nothing, which is what lets them convert to a plain function pointer.
        void (*set)(VehiclesZeth&, bool);
        bool ufoAllowed, gorboAllowed;
        bool opens;
        bool cantEnterPrompt;
    };
    const SCase cases[] = {
        {"able", [](VehiclesZeth&, bool) {}, true, true, true, false},
        {"off the pad", [](VehiclesZeth& z, bool on) { z.FlagsA().mbOnSaucerLandingPad = !on; }, true, true, false,
         false},
        {"knocked down", [](VehiclesZeth& z, bool on) { z.FlagsB().mbKnockedDown = on; }, true, true, false, false},
        {"dead", [](VehiclesZeth& z, bool on) { z.SetDead(on); }, true, true, false, false},
        {"snatched", [](VehiclesZeth& z, bool on) { z.FlagsB().mbInBodySnatch = on; }, true, true, false, true},
        {"in the snatch's transition", [](VehiclesZeth& z, bool on) { z.FlagsB().mbBodySnatchTransition = on; }, true,
         true, false, true},
        {"only the mech allowed", [](VehiclesZeth&, bool) {}, false, true, true, false},
        {"neither allowed", [](VehiclesZeth&, bool) {}, false, false, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSharedAvatarManager::SetAlwaysAllowUfo(c.ufoAllowed);
        CSharedAvatarManager::SetAlwaysAllowGorbo(c.gorboAllowed);
        // Set before the row's own condition, since the row "off the pad" clears the same flag
        // again.
        mpZeth->FlagsA().mbOnSaucerLandingPad = true;
        c.set(*mpZeth, true);
        Press(kEnterSaucerButton);
        EXPECT_EQ(c.opens, mpMenu->IsActive());
        // The select mode must agree with the menu: 4 while it is open and 0 when the press was
        // refused.
        EXPECT_EQ(c.opens ? 4 : 0, mpZeth->GetSelectMode());
        EXPECT_EQ(c.cantEnterPrompt, Shown(CQEXHud::kPromptUFOCantEnter));
        EXPECT_FALSE(Shown(CQEXHud::kPromptUFOEntry));
        // Having the menu open is not enough for this prompt. With only the mech allowed the menu
        // opens too, but the summon prompt stays hidden.
        if (c.ufoAllowed && c.opens)
        {
            EXPECT_TRUE(Shown(CQEXHud::kPromptSummonAvatar)) << "outside the saucer's zone";
        }
        else
        {
            EXPECT_FALSE(Shown(CQEXHud::kPromptSummonAvatar));
        }
        // Follows from the saucer alone: it also shows when the mech is allowed and the menu
        // opens.
        EXPECT_EQ(!c.ufoAllowed, Shown(CQEXHud::kPromptUFODisabled));
        c.set(*mpZeth, false);
        // Leaving the pad closes an open menu and hides everything.
        mpZeth->FlagsA().mbOnSaucerLandingPad = false;
        // No button is involved: one check off the pad has to close the menu, return the mode to 0
        // and release the pause.
        Check();
        EXPECT_FALSE(mpMenu->IsActive());
        EXPECT_EQ(0, mpZeth->GetSelectMode());
        EXPECT_EQ(muBasePauses, GameState::GetSimPauseRequestCount());
        for (auto prompt : {CQEXHud::kPromptSummonAvatar, CQEXHud::kPromptUFOEntry, CQEXHud::kPromptUFODisabled,
                            CQEXHud::kPromptUFOCantEnter})
            EXPECT_FALSE(Shown(prompt)) << prompt;
    }

    // A second player: no prompt, no menu, no request.
    CSharedAvatarManager::SetAlwaysAllowUfo(true);
    CSharedAvatarManager::SetAlwaysAllowGorbo(true);
    // Only the count is changed; no second player is created. The true count is put back straight
    // after the press, long before the player manager is shut down.
    const int players = CPlayerManager::smiNumPlayers;
    CPlayerManager::smiNumPlayers = 2;
    mpZeth->FlagsA().mbOnSaucerLandingPad = true;
    mpZeth->FlagsB().mbInMechActionZone = true;
    Qorv::CallTrace::Enable(true);
    // Both actions arrive in the same poll while the alien is on the pad and in the mech's zone,
    // so either one would show if it were let through.
    Press(kEnterSaucerButton | kEnterMechButton);
    CPlayerManager::smiNumPlayers = players;
    // A result of 0 from rfind() with start 0 means that the step begins with that text. No traced
    // step may therefore be a call on the HUD or on the mech.
    for (const std::string& step : QorvTest::TraceSteps())
        EXPECT_TRUE(step.rfind("CQEXHud::", 0) != 0 && step.rfind("CGameOidGorbo::", 0) != 0) << step;
    EXPECT_FALSE(mpMenu->IsActive());
    EXPECT_FALSE(mpZeth->GetFlagsA().mbMechEntryRequested);
}

// In the saucer's zone the entry prompt replaces the summons, and the menu
// opens on the saucer's page; elsewhere on the empty page.
TEST_F(ZethVehiclesTest, TheSaucersZoneShowsTheEntryPromptAndPicksTheMenusPage)
{
    mpZeth->FlagsA().mbOnSaucerLandingPad = true;
    mpZeth->FlagsB().mbInSaucerActionZone = true;
    // No button is pressed, so the prompt and the availability flag have to come from the pad and
    // zone flags alone.
    Check();
    EXPECT_TRUE(Shown(CQEXHud::kPromptUFOEntry));
    EXPECT_FALSE(Shown(CQEXHud::kPromptSummonAvatar));
    EXPECT_TRUE(mpZeth->GetFlagsB().mbSaucerEntryAvailable);

    // The page follows local player 0's own alien.
    CGameOidZeth* own = mpPlayer->GetZeth();
    // Switching the flag on the player's own alien changes the page, although the fixture's alien
    // was put in the zone above and is left there.
    own->FlagsB().mbInSaucerActionZone = true;
    EXPECT_STREQ("ufo_entry", mpMenu->GetStartingPageName());
    own->FlagsB().mbInSaucerActionZone = false;
    EXPECT_STREQ("ufo_empty", mpMenu->GetStartingPageName());
    // A page name longer than its field is cut to 31 characters.
    mpMenu->SetEmptyPageName("a_page_name_that_runs_past_thirty_two_bytes");
    // The text that is left has 31 characters, which with the terminating zero fills 32 bytes. The
    // empty page is the one read, as the player's alien is out of the zone.
    EXPECT_STREQ("a_page_name_that_runs_past_thir", mpMenu->GetStartingPageName());

    // The saucer's enter/exit zone sets and clears the flag.
    mpZeth->FlagsB().mbInSaucerActionZone = false;
    // The callbacks are called directly with the alien as the one that touched the zone, so no
    // trigger has to be moved into. The second argument, the vehicle, decides which of the two
    // zone flags changes.
    CTriggerEvent event(nullptr, 0, mpZeth.get());
    CGameOidLocalAvatar::EnterZoneCallback(event, mpUfo);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbInSaucerActionZone);
    CGameOidLocalAvatar::ExitZoneCallback(event, mpUfo);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbInSaucerActionZone);
    CGameOidLocalAvatar::EnterZoneCallback(event, mpGorbo);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbInMechActionZone);
    CGameOidLocalAvatar::ExitZoneCallback(event, mpGorbo);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbInMechActionZone);
}

// The mech's zone: prompts by the first matching row; the enter action
// waits for the hatch, which opens on the next tick; leaving drops the
// request.
TEST_F(ZethVehiclesTest, TheMechEntryWaitsForTheHatchAndLeavingTheZoneDropsIt)
{
    // Stays set through all the rows, so a refusal there comes from the row's condition and not
    // from being out of reach.
    mpZeth->FlagsB().mbInMechActionZone = true;
    struct SCase
    {
        const char* what;
        bool allowed;
        bool snatched, knocked, dead;
        bool charged;
        bool disabledPrompt, cantEnterPrompt, entryPrompt;
    };
    // Each row has a single obstacle. Being knocked down, being dead or meeting a mech without
    // charge shows none of the three prompts; only a forbidden mech and a snatched alien give a
    // message.
    const SCase cases[] = {
        {"not allowed", false, false, false, false, true, true, false, false},
        {"snatched", true, true, false, false, true, false, true, false},
        {"knocked down", true, false, true, false, true, false, false, false},
        {"dead", true, false, false, true, true, false, false, false},
        {"not charged", true, false, false, false, false, false, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSharedAvatarManager::SetAlwaysAllowGorbo(c.allowed);
        mpZeth->FlagsB().mbInBodySnatch = c.snatched;
        mpZeth->FlagsB().mbKnockedDown = c.knocked;
        mpZeth->SetDead(c.dead);
        // The mech stores the opposite of the table's column: its flag is set when the charge is
        // gone.
        mpGorbo->GetFlags().mbDischarged = !c.charged;
        // The button is pressed in every row, so the row checks the refused request and the closed
        // hatch as well as the prompts.
        Press(kEnterMechButton);
        EXPECT_EQ(c.disabledPrompt, Shown(CQEXHud::kPromptGorboDisabled));
        EXPECT_EQ(c.cantEnterPrompt, Shown(CQEXHud::kPromptGorboCantEnter));
        EXPECT_EQ(c.entryPrompt, Shown(CQEXHud::kPromptGorboEntry));
        EXPECT_FALSE(mpZeth->GetFlagsA().mbMechEntryRequested);
        EXPECT_FALSE(mpGorbo->IsHatchOpen());
        // The alien's conditions are undone in each pass, since the next row expects only its own.
        mpZeth->FlagsB().mbInBodySnatch = false;
        mpZeth->FlagsB().mbKnockedDown = false;
        mpZeth->SetDead(false);
    }
    CSharedAvatarManager::SetAlwaysAllowGorbo(true);
    // The last row left the mech without charge, which would block the entry that follows.
    mpGorbo->GetFlags().mbDischarged = false;

    // Able: the entry prompt; the request opens the hatch, and the entry starts on the next check.
    Press(kEnterMechButton);
    // One check both shows the prompt and takes the request. The hatch is opened by it, but the
    // entry itself has not begun.
    EXPECT_TRUE(Shown(CQEXHud::kPromptGorboEntry));
    EXPECT_TRUE(mpZeth->GetFlagsA().mbMechEntryRequested);
    EXPECT_TRUE(mpGorbo->IsHatchOpen());
    // Leaving the zone drops the request and hides the prompts.
    mpZeth->FlagsB().mbInMechActionZone = false;
    // The zone is left between the request and the next check, at the moment when the entry would
    // otherwise have started.
    Check();
    EXPECT_FALSE(mpZeth->GetFlagsA().mbMechEntryRequested);
    EXPECT_FALSE(Shown(CQEXHud::kPromptGorboEntry));
    // Leaving does not close the hatch again, and the next part depends on that.
    EXPECT_TRUE(mpGorbo->IsHatchOpen());
    EXPECT_FALSE(mpZeth->GetFlagsA().mbMechEntry);

    mpZeth->FlagsB().mbInMechActionZone = true;
    // With the hatch open from before, request and entry fall into the same check, so the request
    // flag is already clear when it is read.
    Press(kEnterMechButton);
    EXPECT_TRUE(mpZeth->GetFlagsA().mbMechEntry) << "the hatch was open already";
    EXPECT_FALSE(mpZeth->GetFlagsA().mbMechEntryRequested);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbSaucerEntryAvailable) << "may enter the mech: no saucer menu";
}

// The mech entry flies to the fly-to point F, then into the hatch H, with
// the jetpack on, facing along H - F, and the leap flag set while it flies.
TEST_F(ZethVehiclesTest, TheMechEntryFliesToTheFlyToPointThenIntoTheHatch)
{
    mpGorbo->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    // Without a hatch bone both points are the mech's position in this least mech: give the flight
    // two distinct legs through the block.
    CParamBlockGorbo block;
    // Lives on the stack while the shared mech points to it, so it is detached at the end of the
    // test.
    block.mEntryFlyToOffsetFromHatch = Vector3(0.0f, 4.0f, -3.0f);
    block.mExitPointOffsetFromHatch = Vector3(0.0f, 4.0f, 1.0f);
    mpGorbo->SetParams(&block);
    Vector3 flyTo;
    Vector3 hatch;
    mpGorbo->GetEntryFlyToPoint(flyTo);
    mpGorbo->GetHatchEntryPoint(hatch);
    // The mech's position plus the offset. In the same way the hatch comes out at (10, 4, 1), so
    // the second leg runs 4 units straight along z.
    EXPECT_EQ(Vector3(10.0f, 4.0f, -3.0f), flyTo);

    // The first leg rises 4 and goes 6 forward, so it is the square root of 52, about 7.21 long.
    // With 1.5 times 7.21 / 5 = 2.16 s and 1.5 times 4 / 5 = 1.2 s, the flight takes 3.36 s.
    mpZeth->Place(Vector3(10.0f, 0.0f, -9.0f));
    mpZeth->_startSwitchToGorbo();
    ASSERT_NE(nullptr, mpZeth->GetFlightController());
    EXPECT_TRUE(mpZeth->GetFlagsA().mbMechEntry);
    EXPECT_TRUE(mpZeth->GetFlagsA().mbMotionControlled);
    const CZethMotionFlightController& flight = *mpZeth->GetFlightController();
    EXPECT_EQ(CZethMotionFlightController::kFlightMechEntry, flight.GetFlightType());
    // Yaw is taken from x and z in that order. From the fly-to point to the hatch x changes by 0
    // and z by 4, which gives 0.
    EXPECT_FLOAT_EQ(std::atan2(0.0f, 4.0f), flight.GetFinalYaw());
    EXPECT_TRUE(flight.GetJetpack());
    EXPECT_FALSE(flight.GetSmoothYaw());

    bool reachedFlyTo = false;
    int passes = 0;
    // Steps the flight one pass at a time so its path can be watched. The cap of 600 passes, 20 s,
    // stops a flight that would never end.
    while (mpZeth->GetFlightController() && passes < 600)
    {
        MotionManager::UpdatePass(0, kVehicleTick);
        ++passes;
        // The pass that ends the flight also clears its flags, so the checks below must be skipped
        // for that pass. The reference taken above is not used any more from here on.
        if (!mpZeth->GetFlightController())
            break;
        const Vector3 d = mpZeth->Position() - flyTo;
        // The squared distance is compared, so 0.01 means within 0.1 units. A step at 5 units a
        // second is about 0.17 long and could jump over that, but this leg slows down before its
        // end.
        reachedFlyTo = reachedFlyTo || Qorv::Dot(d, d) < 0.01f;
        EXPECT_TRUE(mpZeth->GetFlagsA().mbMechEntryLeap);
        EXPECT_TRUE(mpZeth->GetFlagsA().mbControlledJetpack);
        // The flight starts at z = -9 and the hatch is at z = 1. The small allowance covers
        // rounding only.
        EXPECT_LE(mpZeth->Position().z, hatch.z + 1e-4f) << "never past the hatch";
    }
    EXPECT_TRUE(reachedFlyTo) << "the first leg ends at the fly-to point";
    // Compared exactly: the flight finishes on its last waypoint itself, not just near it.
    EXPECT_EQ(hatch, mpZeth->Position());
    EXPECT_FALSE(mpZeth->GetFlagsA().mbMechEntry) << "ended";
    EXPECT_FALSE(mpZeth->GetFlagsA().mbMechEntryLeap);
    EXPECT_FALSE(mpZeth->GetFlagsA().mbControlledJetpack);
    // Legs of 7.21 and 4 at speed 5 take 1.5 x their time each: about 3.4 s.
    EXPECT_NEAR(3.36f, passes * kVehicleTick, 0.1f);
    // The shared mech outlives this test, so it must let go of the block before the block goes out
    // of scope.
    mpGorbo->SetParams(nullptr);
}

// A skipped saucer entry ends at the hatch at once and the saucer takes off at once.
TEST_F(ZethVehiclesTest, SkippingTheSaucerEntryEndsItAtOnceAndTheSaucerTakesOffAtOnce)
{
    // Four units up and twenty away. The full flight, about 20.3 units at speed 5, would take some
    // 4 s or over 120 passes, which makes the single pass below telling.
    mpUfo->SetPosition(Vector3(0.0f, 4.0f, 20.0f));
    mpZeth->Place(Vector3(0.0f, 0.0f, 0.0f));
    mpZeth->_startSwitchToUFO();
    ASSERT_NE(nullptr, mpZeth->GetFlightController());
    // Set for the length of the entry, together with the prompt that offers the skip.
    EXPECT_TRUE(mpZeth->GetFlagsB().mbPKDisabled);
    EXPECT_TRUE(Shown(CQEXHud::kPromptUFOEntryExitSkip));
    EXPECT_TRUE(mpZeth->GetFlightController()->GetSmoothYaw());

    Qorv::CallTrace::Enable(true);
    // The skip comes before the flight's first step: it still lands on the hatch.
    Input(kSkipButton);
    // The skip action is read in the alien's own update and not in the motion pass, so this update
    // has to come while the button is down.
    mpZeth->PreCollideUpdate(kVehicleTick);
    Input(0);
    // One pass has to be enough to finish the flight and empty the list.
    EXPECT_EQ(1, Fly());
    EXPECT_TRUE(Traced("CGameOidUfo::StartTakeoff"));
    // Looks at every recorded takeoff, so a second one with another argument would fail as well.
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
    {
        if (std::string(Qorv::CallTrace::Step(i)) == "CGameOidUfo::StartTakeoff")
        {
            EXPECT_EQ(1, Qorv::CallTrace::Arg(i, 0)) << "at once";
        }
    }
    EXPECT_EQ(Vector3(0.0f, 3.5f, 20.0f), mpZeth->Position()) << "the hatch, half a unit under the saucer";
    EXPECT_FALSE(mpZeth->GetFlagsA().mbSaucerEntry);
    EXPECT_EQ(nullptr, mpZeth->GetFlightController());
}

// A leg's four timings by flight type; a speed of 0 or less snaps the leg.
TEST_F(ZethVehiclesTest, EachFlightTypeShapesItsLegAndNoSpeedSnapsIt)
{
    struct SCase
    {
        CZethMotionFlightController::FlightType type;
        float speed;
        float seconds;    // the leg's length in time
        bool slowStart;   // accelerates from rest
        bool slowArrival; // decelerates to rest
    };
    // 10 m at 5 m/s: t = 2 s.
    const SCase cases[] = {
        {CZethMotionFlightController::kFlightMechEntry, 5.0f, 3.0f, true, true},
        {CZethMotionFlightController::kFlightUfoEntry, 5.0f, 2.0f, true, false},
        {CZethMotionFlightController::kFlightUfoExit, 5.0f, 2.0f, false, true},
        {CZethMotionFlightController::kFlightUfoExit, 0.0f, 0.0f, false, false},
        {CZethMotionFlightController::kFlightMechEntry, -3.0f, 0.0f, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.speed);
        // A flight begins where the alien stands, and the previous row left it at the waypoint.
        mpZeth->Place(Vector3(0.0f, 0.0f, 0.0f));
        // Set by hand because the flight is built directly here and not started by the alien. That
        // it is clear after the loop shows that the end of the flight reached the alien.
        mpZeth->FlagsA().mbMotionControlled = true;
        Qorv::FixedArray<Vector3, 1> waypoints;
        waypoints.PushBack(Vector3(0.0f, 0.0f, 10.0f));
        CZethMotionFlightController flight(mpZeth.get(), waypoints, c.speed, c.type, 0.5f, false, true, false);
        std::vector<float> steps;
        float last = 0.0f;
        int passes = 0;
        // Stepped directly, without the motion manager. The call that ends the flight returns
        // false, so it is neither counted nor recorded in the steps.
        while (flight.Stuff(kVehicleTick) && passes < 300)
        {
            steps.push_back(mpZeth->Position().z - last);
            last = mpZeth->Position().z;
            ++passes;
            // Compares 0.5 with 0.5 while the flag is set and with 0 once it is not, so it fails
            // if the flag drops before the end.
            EXPECT_FLOAT_EQ(0.5f, mpZeth->GetFlagsA().mbMotionControlled ? 0.5f : 0.0f);
        }
        EXPECT_EQ(Vector3(0.0f, 0.0f, 10.0f), mpZeth->Position()) << "ends on the waypoint";
        EXPECT_FALSE(mpZeth->GetFlagsA().mbMotionControlled) << "the alien heard of the end";
        // The ending call is added back. A flight of 2 s is about 60 calls; a snapped leg ends on
        // its first call, giving 0.033 s against 0, inside the tolerance of 0.05 s.
        EXPECT_NEAR(c.seconds, (passes + 1) * kVehicleTick, 1.5f * kVehicleTick);
        // A snapped leg has no steps to compare, so its row ends here.
        if (steps.size() < 4)
            continue;
        // The step from the middle of the flight serves as the measure of full speed for the first
        // and last ones.
        const float cruise = steps[steps.size() / 2];
        // Checked both ways. A leg starting from rest must have a first step under a quarter of
        // the middle one, and a leg that does not must have a longer one.
        EXPECT_EQ(c.slowStart, steps.front() < 0.25f * cruise) << steps.front() << " against " << cruise;
        EXPECT_EQ(c.slowArrival, steps.back() < 0.5f * cruise) << steps.back() << " against " << cruise;
    }
}

// The saucer exit flies from where the alien stands (the caller has put it at
// the hatch) to the exit point, and marks an exit made during a mission.
TEST_F(ZethVehiclesTest, TheSaucerExitFliesToTheExitPointAndRemembersAMission)
{
    // The mission has to be current before the exit begins, as that is when the mark is set.
    CMissionManager::SetCurrentMission(true, false);
    mpZeth->Place(Vector3(5.0f, 3.5f, 5.0f));
    // The first point is far away on purpose: a flight that started there would leave the alien
    // far above 3.5 after one pass.
    mpZeth->SetMotionControlledUfoExit(Vector3(100.0f, 100.0f, 100.0f), Vector3(5.0f, 0.75f, 7.0f), 1.0f, 0);
    ASSERT_NE(nullptr, mpZeth->GetFlightController());
    EXPECT_EQ(CZethMotionFlightController::kFlightUfoExit, mpZeth->GetFlightController()->GetFlightType());
    EXPECT_TRUE(mpZeth->GetFlagsA().mbSaucerExit);
    EXPECT_TRUE(mpZeth->GetFlagsA().mbExitedUfoInMission);
    MotionManager::UpdatePass(0, kVehicleTick);
    EXPECT_LT(mpZeth->Position().y, 3.5f) << "from the hatch, not from the unused point";
    EXPECT_GT(mpZeth->Position().y, 0.75f);
    Fly();
    EXPECT_EQ(Vector3(5.0f, 0.75f, 7.0f), mpZeth->Position());
    EXPECT_FALSE(mpZeth->GetFlagsA().mbSaucerExit);

    // On the pad the mission's exit keeps the unavailable prompt hidden; off the pad it is forgotten.
    CSharedAvatarManager::SetAlwaysAllowUfo(false);
    // With the saucer forbidden, standing on the pad would normally show the unavailable prompt.
    // The mark from the mission's exit is what holds it back here.
    mpZeth->FlagsA().mbOnSaucerLandingPad = true;
    Check();
    EXPECT_FALSE(Shown(CQEXHud::kPromptUFODisabled));
    mpZeth->FlagsA().mbOnSaucerLandingPad = false;
    Check();
    EXPECT_FALSE(mpZeth->GetFlagsA().mbExitedUfoInMission);
    // The same place and the same ban as before, with the mission still current. Only the
    // forgotten mark differs, and now the prompt appears.
    mpZeth->FlagsA().mbOnSaucerLandingPad = true;
    Check();
    EXPECT_TRUE(Shown(CQEXHud::kPromptUFODisabled));
}

// Each vehicle comes to the nearest pad of its kind, and only where it may:
// the saucer not onto a pad the mech stands on or that it stands on already,
// the mech not onto a pad it stands on.
TEST_F(ZethVehiclesTest, TheVehiclesAreCalledToTheNearestPadOfTheirKindOnlyWhereTheyMayCome)
{
    // The saucer's two pads lie on opposite sides of the origin, so the point given to a summons
    // decides between them.
    MakePad<CLandingPadUFO>("UFOLandingPositions", "UFOPad1", Vector3(30.0f, 0.0f, 0.0f));
    MakePad<CLandingPadUFO>("UFOLandingPositions", "UFOPad2", Vector3(-30.0f, 0.0f, 0.0f));
    MakePad<CLandingPadGorbo>("GorboLandingPositions", "GorboPad1", Vector3(40.0f, 0.0f, 0.0f));
    // 5 units from UFOPad1 and 55 from UFOPad2, so the first is the nearest of the saucer's pads.
    const Vector3 near1(25.0f, 0.0f, 0.0f);

    // 4 units from the pad, inside the limit of 4.5. Moving the mech to 5 units further down frees
    // the pad again.
    mpGorbo->SetPosition(Vector3(30.0f, 0.0f, 4.0f));
    EXPECT_FALSE(mpUfo->CanBeSummoned(near1)) << "the mech stands within 4.5 m of the pad";
    CSharedAvatarManager::SetAlwaysAllowGorbo(false);
    EXPECT_TRUE(mpUfo->CanBeSummoned(near1)) << "a mech that may not be used does not count";
    CSharedAvatarManager::SetAlwaysAllowGorbo(true);
    mpGorbo->SetPosition(Vector3(30.0f, 0.0f, 5.0f));
    EXPECT_TRUE(mpUfo->CanBeSummoned(near1));
    CSharedAvatarManager::SetAlwaysAllowUfo(false);
    EXPECT_FALSE(mpUfo->CanBeSummoned(near1));
    CSharedAvatarManager::SetAlwaysAllowUfo(true);

    // Has to exist before the first summons, as the lines are read from it at the end of the test.
    QorvTest::LogCapture log;
    mpUfo->Summon(near1);
    // The saucer travels only when it is updated. It gets up to 300 ticks, 10 s, to come to rest
    // with its state back at 0.
    for (int tick = 0; tick < 300 && mpUfo->GetSummonState() != 0; ++tick)
    {
        CGameTimer::Advance(kVehicleTick);
        mpUfo->PreCollideUpdate(kVehicleTick);
    }
    EXPECT_EQ(Vector3(30.0f, CGameOidUfo::kLandedHeightAboveZone, 0.0f), PosOf(mpUfo));
    EXPECT_FALSE(mpUfo->CanBeSummoned(near1)) << "it stands there already";
    // The point on the other side has UFOPad2 as its nearest pad, and nothing stands there.
    EXPECT_TRUE(mpUfo->CanBeSummoned(Vector3(-25.0f, 0.0f, 0.0f)));

    CParamBlockGorbo block;
    block.mfSummonMinRadius = 1.0f;
    mpGorbo->SetParams(&block);
    // Half a unit from the pad, under the block's radius of 1.
    mpGorbo->SetPosition(Vector3(40.0f, 0.0f, 0.5f));
    EXPECT_FALSE(mpGorbo->CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f))) << "within 1 m of its one pad";
    mpGorbo->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    // An empty mech may still be summoned, and since it starts without charge, the check after the
    // summons shows that the call itself filled it.
    mpGorbo->GetFlags().mbDischarged = true;
    EXPECT_TRUE(mpGorbo->CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f)));
    mpGorbo->Summon(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(1, mpGorbo->GetSummonState()) << "it starts by fading out";
    EXPECT_FALSE(mpGorbo->CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f))) << "a summon is under way";
    EXPECT_TRUE(mpGorbo->IsFullyCharged()) << "a summoned mech comes charged";
    // The block is local to this test and the mech is shared, so the link is cut before the block
    // goes.
    mpGorbo->SetParams(nullptr);

    const std::vector<std::string> lines = log.Texts(Qorv::Log::kInfo);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "UFO: summoned to UFOPad1"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Gorbo: summoned to GorboPad1"));
}

// The vehicles stand at their start locators and take their hatch and zone
// points from the blocks named "UFOParams" and "GorboParams".
TEST_F(ZethVehiclesTest, TheVehiclesStandAtTheirStartLocatorsAndTakeTheirPointsFromTheirBlocks)
{
    // The locators and blocks are found by name in the registry during Init(), so all four must be
    // registered before either vehicle is initialised.
    CLocator ufoStart;
    ufoStart.SetName("LOC_UFOStartPos");
    ufoStart.SetControlPos(Vector3(5.0f, 10.0f, 5.0f));
    CLocator gorboStart;
    gorboStart.SetName("LOC_GorboStartPos");
    gorboStart.SetControlPos(Vector3(-5.0f, 0.0f, -5.0f));
    CParamBlockUfo ufoBlock;
    ufoBlock.SetName("UFOParams");
    ufoBlock.mEntryHatchOffset = Vector3(0.0f, -1.0f, 0.0f);
    ufoBlock.mEntryZoneOffset = Vector3(2.0f, -3.0f, 1.0f);
    ufoBlock.mfExitCamXZOffset = 8.0f;
    CParamBlockGorbo gorboBlock;
    gorboBlock.SetName("GorboParams");
    gorboBlock.mExitPointOffsetFromHatch = Vector3(0.0f, 4.0f, 1.0f);
    gorboBlock.mEntryFlyToOffsetFromHatch = Vector3(1.0f, 4.0f, -3.0f);
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    // The four objects are of different classes, so the list's element type is spelled out; it
    // could not be deduced from their pointers.
    for (CNamedObject* object : std::initializer_list<CNamedObject*>{&ufoStart, &gorboStart, &ufoBlock, &gorboBlock})
        ASSERT_TRUE(registry->AddObject(object));

    // New vehicles are used because the manager's own were already there before these names were
    // registered. They are declared after the blocks and so are destroyed before them.
    CGameOidUfo ufo;
    ASSERT_EQ(0u, ufo.Init());
    CGameOidGorbo gorbo;
    EXPECT_EQ(1u, gorbo.Init()) << "no \"GorboArch\": the mech has no body, but its hatch points stand";
    // The registry must not keep pointers to objects on the stack. The vehicles have what they
    // need by now, and everything below still holds with the names gone.
    for (CNamedObject* object : std::initializer_list<CNamedObject*>{&ufoStart, &gorboStart, &ufoBlock, &gorboBlock})
        registry->RemoveObject(object);

    EXPECT_EQ(Vector3(5.0f, 10.0f, 5.0f), PosOf(&ufo));
    EXPECT_EQ(&ufoBlock, ufo.GetParams());
    EXPECT_FLOAT_EQ(8.0f, ufo.GetExitCamXZOffset());
    Vector3 at;
    ufo.GetHatchEntryPoint(at);
    // The start position (5, 10, 5) plus the hatch offset (0, -1, 0).
    EXPECT_EQ(Vector3(5.0f, 9.0f, 5.0f), at);
    ufo.CalcEnterExitTriggerPosition(at);
    EXPECT_EQ(Vector3(7.0f, 7.0f, 6.0f), at) << "x sideways, y up, z forward of yaw 0";
    ASSERT_NE(nullptr, ufo.GetEntryZone());

    EXPECT_EQ(Vector3(-5.0f, 0.0f, -5.0f), PosOf(&gorbo));
    gorbo.GetHatchEntryPoint(at);
    // The start position (-5, 0, -5) plus (0, 4, 1). The fly-to point below adds (1, 4, -3) to the
    // same position.
    EXPECT_EQ(Vector3(-5.0f, 4.0f, -4.0f), at);
    gorbo.GetEntryFlyToPoint(at);
    EXPECT_EQ(Vector3(-4.0f, 4.0f, -8.0f), at);
}

// The leave action over a pad lets the driving player out: the saucer
// settles on the pad, then the alien stands at the hatch and flies down to
// the enter/exit point.
TEST_F(ZethVehiclesTest, TheLeaveActionOverAPadLetsThePlayerOutAtTheHatch)
{
    mRemote.Bind(81, 2); // "Exit Saucer" on left
    MakePad<CLandingPadUFO>("UFOLandingPositions", "UFOPad1", Vector3(0.0f, 0.0f, 10.0f));
    // The saucer goes on using this block after Init(), so it is destroyed at the end of the test,
    // before the block leaves scope.
    CParamBlockUfo block;
    block.SetName("UFOParams");
    block.mfLandingZoneRadius = 4.5f * 4.5f; // squared, as loading leaves it
    ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&block));
    // A saucer with its tuning takes the made one's place (which goes).
    auto* made = new CGameOidUfo();
    ASSERT_EQ(0u, made->Init());
    // Needed by name only while the saucer initialises. Taking it out at once keeps a stack object
    // out of the registry.
    CObjectRegistry::spCurrentManager->RemoveObject(&block);
    CSharedAvatarManager::Instance()->SetUfo(made);
    // The fixture's pointer follows the exchange, because the saucer it pointed to is gone.
    mpUfo = made;
    CGameOidUfo& ufo = *made;
    // Straight above the pad, at the same x and z, so the leave action finds a pad below.
    ufo.SetPosition(Vector3(0.0f, 4.0f, 10.0f));
    QorvTest::LogCapture log;
    mpPlayer->SetAvatarMode(CPlayer::kAvatarModeUfo);
    ASSERT_EQ(&ufo, mpPlayer->GetLocalAvatar());
    // The action is held for one poll and one update of the saucer. That only starts the exit; the
    // player is still in the saucer until it has settled.
    Input(VehicleInput::kRemoteLeft);
    ufo.PreCollideUpdate(kVehicleTick);
    Input(0);
    EXPECT_TRUE(ufo.GetSequenceFlags() & CGameOidUfo::kSequenceExit) << "settling on the pad";
    // Runs until the player is no longer in the saucer, for at most 30 ticks or 1 s.
    for (int tick = 0; tick < 30 && mpPlayer->GetAvatarMode() == CPlayer::kAvatarModeUfo; ++tick)
    {
        CGameTimer::Advance(kVehicleTick);
        ufo.PreCollideUpdate(kVehicleTick);
    }

    EXPECT_EQ(CPlayer::kAvatarModeZeth, mpPlayer->GetAvatarMode());
    EXPECT_EQ(Vector3(0.0f, block.mfLandedHeightAboveZone, 10.0f), PosOf(&ufo));
    // The player's own alien comes out, not the one the fixture drives.
    CGameOidZeth* alien = mpPlayer->GetZeth();
    Vector3 hatch;
    ufo.GetHatchEntryPoint(hatch);
    // The loop above updated the saucer but ran no motion pass, so the alien has not yet left the
    // hatch although its flight is set up.
    EXPECT_EQ(hatch, PosOf(alien));
    EXPECT_TRUE(alien->GetFlagsA().mbSaucerExit);
    ASSERT_NE(nullptr, alien->GetFlightController());
    Vector3 exit;
    ufo.CalcEnterExitTriggerPosition(exit);
    EXPECT_EQ(exit, alien->GetFlightController()->GetWaypoint(0));
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kInfo);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "UFO: taken by player 0"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "UFO: player 0 left"));
    // TearDown removes only the flight of the fixture's alien, so this one, which belongs to the
    // player's alien, is removed here.
    MotionManager::DestroyMotionController(alien, true, true);
    // The manager lets go of the saucer first, and only then is it destroyed, so the manager is
    // not left with a pointer to it.
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
    CGameObject::DestroyObject(made);
    mpUfo = nullptr;
}

} // namespace
