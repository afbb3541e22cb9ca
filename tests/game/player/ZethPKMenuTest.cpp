// The alien's psychokinesis menu: the target's screen point and its limits,
// the lost target and the cutscene, opening once in select mode 5, the frame
// while the player chooses, every menu value with the contest rules refusing
// and (through the alien's rule seam) holding, the ring's entries from the
// alien, and the second player's copy.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "engine/input/Controls.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneData.h"
#include "framework/state/GameClock.h"
#include "game/state/CGameModeMain.h"
#include "game/menus/selectors/CPKMenuSelector.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CZethPKMenuWii.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "platform/PlatformInput.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/player/PlayingCutscene.h"
#include "tests/game/player/ZethMenuTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
namespace MenuInput = Qorv::PlatformInput;

// The alien with its menu steps in reach; its contest rules hold when the test says so.
class MenuZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_beginPKMenu;
    using CGameOidZeth::_clearZethSelectMode;
    using CGameOidZeth::_endPKMenu;
    using CGameOidZeth::_handleWiiPKMenu;
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    void Leave()
    {
        mpPlayer = nullptr;
        muAvatarFlags &= static_cast<uint8_t>(~kAvatarFlagActive);
    }
    // Target mode on the prop, as the PK button leaves it.
    void Target(CGameOidProp* prop)
    {
        mpPKTarget = prop;
        prop->AddListener(&mPKTargetListener);
        mFlagsB.mbPKMode = true;
        miPKAbility = kPKAbilityTarget;
    }
    // The target goes without the alien leaving psychokinesis.
    void Lose()
    {
        if (mpPKTarget)
            mpPKTarget->RemoveListener(&mPKTargetListener);
        mpPKTarget = nullptr;
    }
    bool mbRulesHold = false;

protected:
    bool _pkMenuRuleHolds(int value, CGameOidProp* target) const override
    {
        return mbRulesHold ? value >= CZethPKMenuWii::kValueBodySnatch && value <= CZethPKMenuWii::kValueTransmogrify
                           : CGameOidZeth::_pkMenuRuleHolds(value, target);
    }
};

// The player's own alien is a plain one: its target is set through these.
struct OwnZethAccess : CGameOidZeth
{
    using CGameOidZeth::miPKAbility;
    using CGameOidZeth::mpPKTarget;
};

class ZethPKMenuTest : public QorvTest::ZethMenuTest
{
protected:
    void SetUp() override
    {
        ZethMenuTest::SetUp();
        if (HasFatalFailure())
            return;
        CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeablePKCarry, true, false);
        FillPropBlock(mLightBlock, CParamBlockProp::kCarryClass1);
        FillPropBlock(mHeavyBlock, 0);
        mpMenu = new CZethPKMenuWii();
        CGameObject::ManageObject(mpMenu);
        mpZeth.reset(new MenuZeth());
        ASSERT_EQ(0u, mpZeth->Init());
        mpZeth->Drive(mpPlayer);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        SetOwnTarget(nullptr);
        if (mpZeth)
        {
            mpZeth->_clearZethSelectMode();
            mpZeth->ClearPKMode(false);
        }
        for (CGameOidProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        mProps.clear();
        if (mpZeth)
            mpZeth->Leave();
        mpZeth.reset();
        CGameObject::DestroyObject(mpMenu);
        ZethMenuTest::TearDown();
    }
    static void FillPropBlock(CParamBlockProp& block, uint32_t flagsA)
    {
        block.mfMaxHealth = 10.0f;
        block.mfCollideRadius = 0.5f;
        block.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        block.muFlagsA = CParamBlockProp::kPKTargetableByZeth | flagsA;
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    // One frame of weapon selection with that input.
    void Choose(uint32_t buttons)
    {
        Input(buttons);
        mpZeth->WeaponSelectUpdate(kMenuTick);
    }
    CGameOidProp* MakeProp(const Vector3& at, const CParamBlockProp* block, uint32_t tag = CGameOid::kTagProp)
    {
        auto* prop = new CGameOidProp();
        prop->SetPropParameterBlock(block);
        EXPECT_EQ(0u, prop->Init());
        prop->InitializePosition(at, Qorv::Quat());
        prop->SetGameOidType(tag);
        prop->Enable();
        mProps.push_back(prop);
        return prop;
    }
    // The player's own alien holds the prop in target mode (null: none).
    void SetOwnTarget(CGameOidProp* prop)
    {
        if (!mpOwnZeth)
            return;
        mpOwnZeth->*(&OwnZethAccess::mpPKTarget) = prop;
        mpOwnZeth->FlagsB().mbPKMode = prop != nullptr;
        mpOwnZeth->*(&OwnZethAccess::miPKAbility) =
            prop ? CGameOidZeth::kPKAbilityTarget : CGameOidZeth::kPKAbilityNone;
    }

    CParamBlockProp mLightBlock;
    CParamBlockProp mHeavyBlock;
    CZethPKMenuWii* mpMenu = nullptr;
    std::unique_ptr<MenuZeth> mpZeth;
    std::vector<CGameOidProp*> mProps;
};

// The ring sits at the target's screen point, 2 (s - 0.5) on each axis,
// clamped to the menu's limits; the vertical one is stored negated.
TEST_F(ZethPKMenuTest, TheTargetPointIsTheTargetsScreenPointWithinTheLimits)
{
    struct SCase
    {
        float sx, sy; // where the target shows in the view, 0 to 1 from the top left
        float x, z;
    };
    const SCase cases[] = {
        {0.5f, 0.5f, 0.0f, 0.0f}, {0.6f, 0.3f, 0.2f, 0.4f},  {0.0f, 0.5f, -0.4f, 0.0f},
        {1.0f, 0.5f, 0.4f, 0.0f}, {0.5f, 1.0f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.0f, 0.5f},
    };
    mpMenu->SetActive(true);
    for (const SCase& c : cases)
    {
        Vector3 world;
        ASSERT_TRUE(mpPlayer->GetView()->GetWorldCoords(Vector3(c.sx, c.sy, 20.0f), world));
        CGameOidProp* prop = MakeProp(world, &mLightBlock);
        SetOwnTarget(prop);
        mpMenu->GetTargetPoint()->y = 7.0f;
        mpMenu->PerFrameUpdate(kMenuTick);
        EXPECT_NEAR(c.x, mpMenu->GetTargetPoint()->x, 1e-4f) << "sx " << c.sx << ", sy " << c.sy;
        EXPECT_NEAR(c.z, mpMenu->GetTargetPoint()->z, 1e-4f) << "sx " << c.sx << ", sy " << c.sy;
        EXPECT_FLOAT_EQ(7.0f, mpMenu->GetTargetPoint()->y) << "left as it was";
        EXPECT_FALSE(mpMenu->IsCloseRequested());
    }
    SetOwnTarget(nullptr);
    mpMenu->SetActive(false);
}

// A lost target makes the open menu ask to close; with the PK button still
// held the next frame applies the choice, which without a target clears
// psychokinesis, and the menu and the weapon selection end.
TEST_F(ZethPKMenuTest, ALostTargetClosesTheMenuAndThenClearsPsychokinesis)
{
    CGameOidProp* prop = MakeProp(Vector3(0.0f, 1.0f, 10.0f), &mLightBlock);
    mpZeth->Target(prop);
    mpZeth->_beginPKMenu();
    ASSERT_TRUE(mpMenu->IsActive());
    Choose(kMenuPK);
    EXPECT_TRUE(mpMenu->IsActive()) << "still choosing";

    mpMenu->PerFrameUpdate(kMenuTick); // the player's own alien has no target
    EXPECT_TRUE(mpMenu->IsCloseRequested());
    mpZeth->Lose();
    Qorv::CallTrace::Enable(true);
    Choose(kMenuPK);
    EXPECT_EQ(1, TraceCount("CGameOidZeth::ClearPKMode", 1));
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_FALSE(mpMenu->IsActive());
    EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode());
    EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount());
}

// A cutscene closes the open menu at once and resets its choice to cancel.
TEST_F(ZethPKMenuTest, ACutsceneClosesTheMenuWithTheChoiceCancelled)
{
    CGameOidProp* prop = MakeProp(Vector3(0.0f, 1.0f, 10.0f), &mLightBlock);
    SetOwnTarget(prop);
    mpMenu->SetActive(true);
    mpMenu->SetSelectedValue(CZethPKMenuWii::kValueHypnotise);
    mpMenu->PerFrameUpdate(kMenuTick);
    ASSERT_TRUE(mpMenu->IsActive());

    QorvTest::PlayingCutscene cutscene;
    ASSERT_TRUE(cutscene.IsPlaying());
    SetOwnTarget(prop); // the cutscene's start took the alien out of psychokinesis
    mpMenu->SetSelectedValue(CZethPKMenuWii::kValueHypnotise);
    mpMenu->PerFrameUpdate(kMenuTick);
    EXPECT_FALSE(mpMenu->IsActive());
    EXPECT_EQ(CZethPKMenuWii::kValueCancel, mpMenu->GetSelectedValue());
    EXPECT_TRUE(mpMenu->IsCloseRequested());
}

// Opening every tick of target mode opens once: one enable, one enter sound,
// one weapon selection; the page follows the target's kind. Closing ends
// each, with the exit sound.
TEST_F(ZethPKMenuTest, BeginningTwiceOpensOnceInSelectModeFive)
{
    Qorv::CallTrace::Enable(true);
    mpZeth->_beginPKMenu();
    mpZeth->_beginPKMenu();
    EXPECT_TRUE(mpMenu->IsActive());
    EXPECT_TRUE(mpMenu->IsEnabled());
    EXPECT_EQ(CGameOidZeth::kSelectPKMenu, mpZeth->GetSelectMode());
    EXPECT_EQ(1, TraceCount("CShellSharedSoundParams::PlayShellSound", CShellSharedSoundParams::kPKMenuEnter));
    EXPECT_EQ(muPausesBefore + 1u, GameState::GetSimPauseRequestCount()) << "one player: the game waits";
    EXPECT_FALSE(mpMenu->IsHumanPage());

    mpZeth->_endPKMenu();
    EXPECT_FALSE(mpMenu->IsActive());
    EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode());
    EXPECT_EQ(1, TraceCount("CShellSharedSoundParams::PlayShellSound", CShellSharedSoundParams::kPKMenuExit));
    EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount());

    SetOwnTarget(MakeProp(Vector3(0.0f, 1.0f, 10.0f), &mLightBlock, CGameOid::kTagAIHuman));
    mpZeth->_beginPKMenu();
    EXPECT_TRUE(mpMenu->IsHumanPage());
    mpMenu->SetSelectedValue(CZethPKMenuWii::kValueBodySnatch);
    mpZeth->_clearZethSelectMode();
    EXPECT_FALSE(mpMenu->IsActive()) << "clearing the select mode closes it";
    EXPECT_EQ(CZethPKMenuWii::kValueCancel, mpMenu->GetSelectedValue());
    EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount());
}

// The frame while choosing: a grab lifts a prop that can be carried and
// closes the menu, and leaves it open on one that cannot; letting go of the
// PK button applies the choice.
TEST_F(ZethPKMenuTest, AGrabLiftsWhatCanBeCarriedAndLettingGoAppliesTheChoice)
{
    CGameOidProp* heavy = MakeProp(Vector3(0.0f, 1.0f, 10.0f), &mHeavyBlock);
    mpZeth->Target(heavy);
    mpZeth->_beginPKMenu();
    Choose(kMenuChord);
    EXPECT_TRUE(mpMenu->IsActive()) << "too heavy: still open";
    EXPECT_FALSE(mpZeth->IsPKCarrying());
    mpMenu->SetSelectedValue(CZethPKMenuWii::kValueCancelEntry);
    Choose(kMenuPK);
    EXPECT_TRUE(mpMenu->IsActive()) << "held: still choosing";
    Choose(0);
    EXPECT_FALSE(mpMenu->IsActive());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode) << "cancel";

    CGameOidProp* light = MakeProp(Vector3(2.0f, 1.0f, 10.0f), &mLightBlock);
    mpZeth->Target(light);
    mpZeth->_beginPKMenu();
    Input(0); // the chord is a fresh press
    Choose(kMenuChord);
    EXPECT_TRUE(mpZeth->IsPKCarrying());
    EXPECT_EQ(light, mpZeth->GetPKTarget());
    EXPECT_FALSE(mpMenu->IsActive());
    EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode());
}

// Every menu value, with the contest rules refusing (as they stand) and
// holding: a refused choice keeps target mode for the menu to open again; a
// held one sets the ability and engages the brain battle for it.
TEST_F(ZethPKMenuTest, EachMenuValueAppliesItsChoice)
{
    constexpr int kTarget = CGameOidZeth::kPKAbilityTarget;
    constexpr int kNone = CGameOidZeth::kPKAbilityNone;
    struct SCase
    {
        int value;
        bool rulesHold;
        bool heavy;
        int ability;    // afterwards; kNone: psychokinesis cleared
        int engaged;    // the battle's ability, or -1
        bool carryFlag; // the menu's carry flag set
    };
    const SCase cases[] = {
        {-1, true, false, kTarget, -1, false},
        {7, true, false, kTarget, -1, false},
        {0, true, false, kNone, -1, false},
        {1, true, false, kNone, -1, false},
        {2, false, false, CGameOidZeth::kPKAbilityCarry, -1, true},
        {2, false, true, kTarget, -1, true},
        {3, false, false, kTarget, -1, false},
        {4, false, false, kTarget, -1, false},
        {5, false, false, kTarget, -1, false},
        {6, false, false, kTarget, -1, false},
        {3, true, false, CGameOidZeth::kPKAbilityBodySnatch, 5, false},
        {4, true, false, CGameOidZeth::kPKAbilityHypnotize, 4, false},
        {5, true, false, CGameOidZeth::kPKAbilityExtract, 2, false},
        {6, true, false, CGameOidZeth::kPKAbilityTransmogrify, 3, false},
    };
    for (const SCase& c : cases)
    {
        const std::string what =
            "value " + std::to_string(c.value) + (c.rulesHold ? ", rules hold" : "") + (c.heavy ? ", too heavy" : "");
        CGameOidProp* prop = MakeProp(Vector3(0.0f, 1.0f, 10.0f), c.heavy ? &mHeavyBlock : &mLightBlock);
        mpZeth->Target(prop);
        mpZeth->FlagsA().mbPKCarryFromMenu = false;
        mpZeth->mbRulesHold = c.rulesHold;
        mpMenu->SetSelectedValue(c.value);
        Qorv::CallTrace::Enable(true);
        mpZeth->_handleWiiPKMenu();
        EXPECT_EQ(c.ability, mpZeth->GetPKAbility()) << what;
        EXPECT_EQ(c.ability != kNone, mpZeth->GetFlagsB().mbPKMode) << what;
        EXPECT_EQ(c.engaged >= 0 ? 1 : 0, TraceCount("CWiiBrainBattle::Engage")) << what;
        if (c.engaged >= 0)
        {
            EXPECT_EQ(1, TraceCount("CWiiBrainBattle::Engage", c.engaged)) << what;
        }
        EXPECT_EQ(c.carryFlag, mpZeth->GetFlagsA().mbPKCarryFromMenu) << what;
        Qorv::CallTrace::Enable(false);
        mpZeth->ClearPKMode(false);
    }

    // A body snatch already running takes no second one.
    CGameOidProp* prop = MakeProp(Vector3(0.0f, 1.0f, 10.0f), &mLightBlock);
    mpZeth->Target(prop);
    mpZeth->mbRulesHold = true;
    mpZeth->FlagsB().mbInBodySnatch = true;
    mpMenu->SetSelectedValue(CZethPKMenuWii::kValueBodySnatch);
    Qorv::CallTrace::Enable(true);
    mpZeth->_handleWiiPKMenu();
    EXPECT_EQ(0, TraceCount("CWiiBrainBattle::Engage"));
    EXPECT_EQ(CGameOidZeth::kPKAbilityTarget, mpZeth->GetPKAbility());
    mpZeth->FlagsB().mbInBodySnatch = false;
}

// The ring's entries come from the player's alien in target mode: cancel on
// entry 3 for a human and entry 2 for an object, allowed; the contests' entries
// refused while their rules refuse.
TEST_F(ZethPKMenuTest, TheRingOffersCancelAndTheContestsTheRulesAllow)
{
    struct SCase
    {
        const char* forHuman;
        uint32_t tag;
        int cancelEntry;
        std::vector<int> refused;
    };
    const SCase cases[] = {
        {"1", CGameOid::kTagAIHuman, 3, {1, 2}},
        {"0", CGameOid::kTagProp, 2, {1}},
    };
    for (const SCase& c : cases)
    {
        SetOwnTarget(MakeProp(Vector3(0.0f, 1.0f, 10.0f), &mLightBlock, c.tag));
        ASSERT_EQ(CGameOidZeth::kModePKTarget, mpOwnZeth->GetZethMode());
        CPKMenuSelector ring;
        Qorv::Shell::VariableDictionary dict;
        dict.Set("numelements", "4");
        dict.Set("forhumantarget", c.forHuman);
        ring.SetSequenceVariables(dict);
        ring.Init();
        ring.Reset();
        EXPECT_FALSE(ring.IsDirty()) << "rebuilt from the alien";
        EXPECT_TRUE(ring.IsEntryAllowed(c.cancelEntry)) << c.forHuman;
        EXPECT_EQ(CZethPKMenuWii::kValueCancel, ring.GetActionCode(c.cancelEntry));
        for (int entry : c.refused)
        {
            EXPECT_FALSE(ring.IsEntryAllowed(entry)) << "entry " << entry << ", human " << c.forHuman;
            EXPECT_EQ(0, ring.GetActionCode(entry));
        }
        SetOwnTarget(nullptr);
    }
}

// With two local players the placed menu serves player 0 on view 0 and makes
// player 1's copy, on view 1, with the same limits and pages.
TEST_F(ZethPKMenuTest, TwoPlayersGetTheirOwnMenuAsACopyOnViewOne)
{
    auto* placed = new CZethPKMenuWii();
    CGameObject::ManageObject(placed);
    EXPECT_EQ(placed, CZethPKMenuWii::GetInstance(0)) << "the newest menu of a player is its menu";
    const int players = CPlayerManager::smiNumLocalPlayers;
    CPlayerManager::smiNumLocalPlayers = 2;
    struct InitAccess : CZethPKMenuWii
    {
        using CZethPKMenuWii::_onInit;
    };
    const uint32_t result = (placed->*(&InitAccess::_onInit))();
    CPlayerManager::smiNumLocalPlayers = players;
    ASSERT_EQ(0u, result);
    CZethPKMenuWii* copy = CZethPKMenuWii::GetInstance(1);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(placed, copy);
    EXPECT_EQ(0u, placed->GetViewID());
    EXPECT_EQ(1, copy->GetController());
    EXPECT_EQ(1u, copy->GetViewID());
    EXPECT_STREQ("pk_human", copy->GetHumanPageName());
    EXPECT_STREQ("pk_object", copy->GetObjectPageName());
    EXPECT_FLOAT_EQ(-0.4f, copy->GetScreenXMin());
    EXPECT_FLOAT_EQ(0.5f, copy->GetScreenYMax());
    CGameObject::DestroyObject(copy);
    EXPECT_EQ(nullptr, CZethPKMenuWii::GetInstance(1));
    CGameObject::DestroyObject(placed);
    EXPECT_EQ(nullptr, CZethPKMenuWii::GetInstance(0)) << "the older menu is no longer listed";
}

// The level sets the limits and the pages by label; a page name longer than
// its 32-byte field keeps its first 31 characters.
TEST_F(ZethPKMenuTest, ThePropertiesSetTheLimitsAndCutLongPageNames)
{
    const std::string longName(40, 'h');
    QorvTest::SetPropertyTexts("CZethPKMenuWii", mpMenu,
                               {{"Screen X Min", "-0.25"},
                                {"Screen X Max", "0.25"},
                                {"Screen Y Min", "-0.75"},
                                {"Screen Y Max", "0.75"},
                                {"Human PK Page Name", longName},
                                {"Object PK Page Name", "things"}});
    QorvTest::SetPropertyTexts("CFlashMenu", mpMenu, {{"Ignore Input Delay (sec)", "0.5"}, {"Flash Menu Font", "f"}});
    EXPECT_FLOAT_EQ(-0.25f, mpMenu->GetScreenXMin());
    EXPECT_FLOAT_EQ(0.25f, mpMenu->GetScreenXMax());
    EXPECT_FLOAT_EQ(-0.75f, mpMenu->GetScreenYMin());
    EXPECT_FLOAT_EQ(0.75f, mpMenu->GetScreenYMax());
    EXPECT_EQ(longName.substr(0, CZethPKMenuWii::kPageNameSize - 1), mpMenu->GetHumanPageName());
    EXPECT_STREQ("things", mpMenu->GetObjectPageName());
    EXPECT_FLOAT_EQ(0.5f, mpMenu->GetIgnoreInputDelay());
    EXPECT_STREQ("f", mpMenu->GetFontName());
}

} // namespace
