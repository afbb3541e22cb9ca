// The saucer made whole: its weapon selector, the cloak's timed budget and
// its four phases (the model swapped halfway, the flag changed at the end of
// the third, EMP forcing it back), the landing descent onto a pad and its
// skip, the legs and the hatch cone, the summon in three phases, the hit jolt
// and the damage gate, the damage bundle thresholds, the dying fall's water
// and crash, and the missile warning count.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/player/CHudAvatarReader.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/CUFOHatchConeMesh.h"
#include "game/vehicles/CUfoWeaponSelector.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/world/CLandingPad.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using WholeType = CGameOidUfo::EWeaponType;

constexpr unsigned int kWholeDeathRay = 13;

std::vector<std::string> sWholeScriptCalls;

int wholeScriptCaller(const char* name, const SScriptArg*, int)
{
    sWholeScriptCalls.push_back(name);
    return CScriptCallSeam::kStatusOk;
}

// A saucer whose controls the test presses.
class WholeUfo : public CGameOidUfo
{
public:
    using CGameOidUfo::_changeWeapon;
    using CGameOidUfo::_forceUncloak;
    using CGameOidUfo::_handleWeaponSelect;
    using CGameOidUfo::_manageCloaking;
    using CGameOidUfo::_manageCloakingRender;
    using CGameOidUfo::_missileEnterWarningZone;
    using CGameOidUfo::_missileExitWarningZone;
    using CGameOidUfo::_preCollideUpdateInactive;
    using CGameOidUfo::_setCloakState;
    using CGameOidUfo::_takeDamage;
    using CGameOidUfo::_teleportToLandingZone;
    using CGameOidUfo::_toggleCloaking;
    using CGameOidUfo::_updateDeath;
    ~WholeUfo() override { mpPlayer = nullptr; }
    void Fly(CPlayer* player = nullptr)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    void Park() { muAvatarFlags &= static_cast<uint8_t>(~kAvatarFlagActive); }
    void MarkDead() { muStateFlags |= kStateFlagDead; }
    void SetCloakTime(float seconds) { mfCloakTimeLeft = seconds; }
    void SetSequence(uint8_t flags) { muSequenceFlags = flags; }
    void SetPending(bool exit, bool rearm)
    {
        mbPendingExit = exit;
        mbPendingRearm = rearm;
    }
    // Descends onto the pad as a leave request over it does.
    void LandOn(CLandingPad* pad)
    {
        mpTargetPad = pad;
        muSequenceFlags |= kSequenceLanding | kSequenceExit;
    }
    void SetLanded(int state) { miLandedState = state; }
    Vector3 Position() const { return mPosition; }
    float Health() const { return mfHealth; }
    std::set<int> mPressed;

protected:
    bool _checkUfoAction(ProtoControls::EActions action) const override { return mPressed.count(action) != 0; }
    void _readFlightInput(SFlightInput& input) const override { input = SFlightInput(); }
};

class WholeBlock : public CParamBlockUfo
{
public:
    using CParamBlockUfo::_onLink;
    using CParamBlockUfo::_onPostStuff;
};

class WholeRayBlock : public CParamBlockWeaponAbductionRay
{
public:
    using CParamBlockWeaponAbductionRay::_onPostStuff;
};

class UfoWholeTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
        CInventoryManager::Instance()->Reset();
        sWholeScriptCalls.clear();
        CScriptCallSeam::SetCaller(&wholeScriptCaller);
        mRay.mfMaxTetherLength = 20.0f;
        mRay.mfRetScaleMinHeight = 5.0f;
        mRay.mfRetScaleMaxHeight = 15.0f;
        mRay.mpReticuleNoTarget = mModel.Get();
        mRay.mpReticuleHasTarget = mModel.Get();
        mRay.mpAbductionBeam = mModel.Get();
        ASSERT_EQ(0u, mRay._onPostStuff());
        mBlock.mpPhysicsParams = &mBody;
        mBlock.mpDeathRayParams = &mPlain;
        mBlock.mpSonicBoomParams = &mSplitter[0];
        mBlock.mpPhaseSplitterParams = &mSplitter[1];
        mBlock.mpElectroConeParams = &mCone;
        mBlock.mpAbductionRayParams = &mRay;
        mBlock.mfMinHeight = 6.0f;
        mBlock.mafCloakRegenDelay[0] = 2.0f;
        mBlock.mfSummonedWaitTime = 0.5f;
        mBlock.mfSummonedHeightFadeIn = 15.0f;
        mBlock.mfSummonedLandingSpeed = 10.0f;
        mBlock.mfTimeBeforeExplosion = 10.0f;
        ASSERT_EQ(0u, mBlock._onPostStuff());
        ASSERT_EQ(0u, mBlock._onLink());
        CObjectRegistry::spCurrentManager->RemoveObject(&mBlock);
        mBlock.SetName("UFOParams");
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&mBlock));
        mpUfo.reset(new WholeUfo());
        ASSERT_EQ(0u, mpUfo->Init());
    }
    void TearDown() override
    {
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        mpUfo.reset();
        mpSelector.reset();
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        mObjects.clear();
        CGameObject::PurgeDeadObjects();
        CScriptCallSeam::SetCaller(nullptr);
        CObjectRegistry::spCurrentManager->RemoveObject(&mBlock);
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // The cloak's active steps and the transition, ms at a time.
    void CloakTicks(int count, uint32_t ms, bool control = false)
    {
        for (int i = 0; i < count; ++i)
        {
            CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
            if (control)
                mpUfo->_manageCloaking(ms * 0.001f);
            mpUfo->_manageCloakingRender(ms * 0.001f);
        }
    }
    // Flight steps of 1/30 s; the number taken until the saucer stands (at most max).
    int Descend(int max)
    {
        int ticks = 0;
        while (ticks < max && (mpUfo->GetSequenceFlags() & CGameOidUfo::kSequenceLanding))
        {
            CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
            mpUfo->MotionUpdate(1.0f / 30.0f);
            ++ticks;
        }
        return ticks;
    }
    CLandingPad* MakePad(const char* name, const Vector3& at)
    {
        if (!mPadArchetype.mpAnimObArchetype)
            mPadArchetype.mpAnimObArchetype = MakeMeshArchetype();
        CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName("UFOLandingPositions");
        auto* members = named ? static_cast<CObGroup*>(named->GetAs(&CObGroup::s_ClassInfo)) : nullptr;
        if (!members)
        {
            members = CObGroup::CreateObjectGroup("UFOLandingPositions");
            mObjects.push_back(members);
        }
        auto* pad = new CLandingPadUFO();
        pad->SetName(name);
        pad->mpArchetype = &mPadArchetype;
        pad->SetPlacement(at, Qorv::Quat());
        EXPECT_EQ(0u, pad->Init());
        pad->Enable();
        members->AddObject(pad);
        mObjects.insert(mObjects.begin(), pad);
        return pad;
    }
    CUFOHatchConeMesh* MakeCone(float seconds)
    {
        mConeArchetype.mapLodAssets[0] = mModel.Get();
        mConeArchetype.muLodCount = 1;
        mConeArchetype.mfOpenCloseDuration = seconds;
        CVisual* visual = mConeArchetype.MakeVisual();
        return visual ? static_cast<CUFOHatchConeMesh*>(visual->GetAs(&CUFOHatchConeMesh::s_ClassInfo)) : nullptr;
    }
    static bool Called(const char* name)
    {
        return std::find(sWholeScriptCalls.begin(), sWholeScriptCalls.end(), name) != sWholeScriptCalls.end();
    }

    CPhysicsParams mBody;
    CParamBlockWeapon mPlain;
    CParamBlockWeaponSplitter mSplitter[2];
    CParamBlockWeaponElectroCone mCone;
    WholeRayBlock mRay;
    WholeBlock mBlock;
    CLandingPadArchetype mPadArchetype;
    CUFOHatchConeMeshArchtype mConeArchetype;
    std::unique_ptr<WholeUfo> mpUfo;
    std::unique_ptr<CUfoWeaponSelector> mpSelector;
    std::vector<CGameObject*> mObjects;
};

// ---- selector ----

using UfoSelectorTest = UfoWholeTest;

// Holding the selector button opens the menu on the weapon in hand (not while
// cloaked); letting go closes it and asks for the highlighted weapon.
TEST_F(UfoSelectorTest, TheHeldButtonOpensTheMenuAndItsReleaseAsksForTheHighlight)
{
    QorvTest::DrivingPlayer player(0, CPlayer::kAvatarModeUfo);
    CInventoryManager::Instance()->SetUpgradeableUnlockState(kWholeDeathRay, true, false);
    CInventoryManager::Instance()->SetUpgradeableUnlockState(15, true, false);
    CSharedAvatarManager::Instance()->SetUfo(mpUfo.get());
    mpSelector.reset(new CUfoWeaponSelector());
    mpUfo->Fly(&player);
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponDeathRay, true);
    mpUfo->mPressed = {ProtoControls::ACTION_WEAPON_SELECT};

    mpUfo->_setCloakState(true);
    mpUfo->_handleWeaponSelect();
    EXPECT_EQ(0, mpUfo->GetMenuState()) << "cloaked";
    EXPECT_FALSE(mpSelector->IsActive());
    mpUfo->_setCloakState(false);
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponDeathRay, true);

    mpUfo->_handleWeaponSelect();
    ASSERT_EQ(1, mpUfo->GetMenuState());
    EXPECT_TRUE(mpSelector->IsActive());
    EXPECT_TRUE(mpUfo->IsWeaponSelectorActive());
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpSelector->GetHighlightedIndex()) << "opened on the weapon in hand";
    mpUfo->WeaponSelectUpdate(0.033f);
    EXPECT_EQ(1, mpUfo->GetMenuState()) << "still held";

    mpSelector->SetHighlightedIndex(CGameOidUfo::kWeaponPhaseSplitter);
    mpUfo->mPressed.clear();
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    mpUfo->WeaponSelectUpdate(0.033f);
    EXPECT_EQ(0, mpUfo->GetMenuState());
    EXPECT_FALSE(mpSelector->IsActive());
    EXPECT_EQ(CGameOidUfo::kWeaponPhaseSplitter, mpUfo->GetCurrentWeaponTypeForHUD());
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kDebug);
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(), "UfoWeaponSelector: player 0 chose HUD_UFO_PHASESPLIT"));
}

// ---- cloak ----

using UfoCloakTest = UfoWholeTest;

// With the default phases (0.3, 0.3, 0.4 s) the model swaps 0.45 s in, the
// flag changes 0.6 s in and the whole transition takes 1.0 s.
TEST_F(UfoCloakTest, TheTransitionSwapsTheModelHalfwayAndFlagsTheCloakAtTheEndOfItsThirdPhase)
{
    mpUfo->_toggleCloaking();
    int swapped = -1;
    int flagged = -1;
    int ended = -1;
    for (int ms = 10; ms <= 1200 && ended < 0; ms += 10)
    {
        CloakTicks(1, 10);
        if (swapped < 0 && mpUfo->IsCloakedModelShown())
            swapped = ms;
        if (flagged < 0 && mpUfo->IsCloaked())
            flagged = ms;
        if (ended < 0 && mpUfo->GetCloakPhase() == 0)
            ended = ms;
    }
    EXPECT_EQ(450, swapped);
    EXPECT_EQ(600, flagged);
    EXPECT_EQ(1000, ended);
    EXPECT_FALSE(mpUfo->IsCloakTransitionRunning());
    EXPECT_TRUE(Called("GBL_OnUFOCloak"));
}

// 30 s of cloak at level 0 run out into an uncloak; after the regeneration
// delay (2 s) the budget refills at 5 s/s in 6 s. A press during the phases
// does nothing; nor under EMP, with no time left or while dying.
TEST_F(UfoCloakTest, TheBudgetRunsOutRefillsAfterTheDelayAndRefusesAPressWhenItMay)
{
    mpUfo->Fly();
    mpUfo->_setCloakState(true);
    int cloakedTicks = 0;
    while (!mpUfo->IsCloakTransitionRunning() && cloakedTicks < 400)
    {
        CloakTicks(1, 125, true);
        ++cloakedTicks;
    }
    EXPECT_EQ(241, cloakedTicks) << "30 s of 0.125 s ticks, then the tick that finds it below 0";
    mpUfo->mPressed = {ProtoControls::ACTION_SAUCER_CLOAK};
    CloakTicks(1, 125, true);
    EXPECT_EQ(1, mpUfo->GetCloakPhase()) << "a press mid-transition does nothing";
    mpUfo->mPressed.clear();
    while (mpUfo->IsCloaked())
        CloakTicks(1, 125, true);
    EXPECT_FLOAT_EQ(2.0f, mpUfo->GetCloakRegenDelay());
    int delayTicks = 0;
    while (mpUfo->GetCloakTimeLeft() == 0.0f && delayTicks < 100)
    {
        CloakTicks(1, 125, true);
        ++delayTicks;
    }
    EXPECT_EQ(16, delayTicks) << "2 s of delay; the tick that reaches 0 recharges";
    int refillTicks = 1;
    while (mpUfo->GetCloakTimeLeft() < 30.0f && refillTicks < 100)
    {
        CloakTicks(1, 125, true);
        ++refillTicks;
    }
    EXPECT_EQ(48, refillTicks) << "6 s at 5 s/s";
    CloakTicks(10, 125);

    struct SCase
    {
        const char* name;
        void (*set)(WholeUfo&);
    };
    const SCase cases[] = {
        {"under EMP", [](WholeUfo& u) { u.SetEMPEffect(5.0f); }},
        {"no time left", [](WholeUfo& u) { u.SetCloakTime(0.0f); }},
        {"dying", [](WholeUfo& u) { u.MarkDead(); }},
    };
    for (const SCase& c : cases)
    {
        mpUfo.reset(new WholeUfo());
        ASSERT_EQ(0u, mpUfo->Init());
        mpUfo->Fly();
        c.set(*mpUfo);
        mpUfo->mPressed = {ProtoControls::ACTION_SAUCER_CLOAK};
        mpUfo->_manageCloaking(0.125f);
        EXPECT_EQ(0, mpUfo->GetCloakPhase()) << c.name;
        EXPECT_FALSE(mpUfo->IsCloakTransitionRunning()) << c.name;
    }
}

// An EMP hit in the third phase of a cloak sends it back through the second
// to the normal model; the saucer is never flagged cloaked.
TEST_F(UfoCloakTest, AnEMPHitInTheThirdPhaseGoesBackToTheNormalModelNeverCloaked)
{
    mpUfo->Fly();
    mpUfo->_toggleCloaking();
    CloakTicks(50, 10);
    ASSERT_EQ(3, mpUfo->GetCloakPhase());
    ASSERT_TRUE(mpUfo->IsCloakedModelShown());
    mpUfo->SetEMPEffect(5.0f);
    EXPECT_EQ(2, mpUfo->GetCloakPhase());
    for (int i = 0; i < 150 && mpUfo->GetCloakPhase() != 0; ++i)
    {
        CloakTicks(1, 10);
        EXPECT_FALSE(mpUfo->IsCloaked());
    }
    EXPECT_EQ(0, mpUfo->GetCloakPhase());
    EXPECT_FALSE(mpUfo->IsCloakedModelShown());
    EXPECT_FALSE(Called("GBL_OnUFOCloak"));
}

// The weapon put away by a cloak comes back when it ends; none when there was none.
TEST_F(UfoCloakTest, UncloakingAsksForTheWeaponTheCloakPutAway)
{
    CInventoryManager::Instance()->SetUpgradeableUnlockState(kWholeDeathRay, true, false);
    mpUfo->_changeWeapon(CGameOidUfo::kWeaponDeathRay, true);
    mpUfo->_setCloakState(true);
    EXPECT_EQ(CGameOidUfo::kWeaponNone, mpUfo->GetCurrentWeaponType());
    mpUfo->_setCloakState(false);
    EXPECT_EQ(CGameOidUfo::kWeaponDeathRay, mpUfo->GetCurrentWeaponTypeForHUD());
    EXPECT_TRUE(mpUfo->GetUfoFlags() & CGameOidUfo::kUfoFlagChangeInProgress) << "extended again, not snapped";

    mpUfo->_changeWeapon(CGameOidUfo::kWeaponNone, true);
    mpUfo->_setCloakState(true);
    mpUfo->_setCloakState(false);
    EXPECT_EQ(CGameOidUfo::kWeaponNone, mpUfo->GetCurrentWeaponTypeForHUD());
    EXPECT_TRUE(Called("GBL_OnUFOCloak"));
    EXPECT_TRUE(Called("GBL_OnUFOUncloak"));
}

// The HUD reads the cloak budget left, which drains only while cloaked.
TEST_F(UfoCloakTest, TheHudReadsTheCloakTimeLeftAsAFraction)
{
    CSharedAvatarManager::Instance()->SetUfo(mpUfo.get());
    SHudAvatarReadout read;
    ASSERT_TRUE(CHudAvatarReader::Instance()->ReadAvatar(0, CPlayer::kAvatarModeUfo, read));
    EXPECT_FLOAT_EQ(1.0f, read.mfCloakFraction);
    EXPECT_FALSE(read.mbCloaked);

    mpUfo->Fly();
    mpUfo->_setCloakState(true);
    CloakTicks(60, 125, true);
    ASSERT_TRUE(CHudAvatarReader::Instance()->ReadAvatar(0, CPlayer::kAvatarModeUfo, read));
    EXPECT_TRUE(read.mbCloaked);
    EXPECT_FLOAT_EQ(0.75f, read.mfCloakFraction) << "7.5 s of 30";
}

// The HUD's health bar reads the saucer's warning and hidden ratios from its
// block, so that it flashes and empties where the block says.
TEST_F(UfoCloakTest, TheHudReadsTheHealthBarsRatiosFromTheBlock)
{
    CSharedAvatarManager::Instance()->SetUfo(mpUfo.get());
    mBlock.mfHealthWarningRatio = 0.3f;
    mBlock.mfHealthHiddenRatio = 0.1f;
    SHudAvatarReadout read;
    ASSERT_TRUE(CHudAvatarReader::Instance()->ReadAvatar(0, CPlayer::kAvatarModeUfo, read));
    EXPECT_FLOAT_EQ(0.3f, read.mfHealthWarningRatio);
    EXPECT_FLOAT_EQ(0.1f, read.mfHealthHiddenRatio);
    EXPECT_FLOAT_EQ(1.0f, read.mfHealthFraction);
}

// ---- landing ----

using UfoLandingTest = UfoWholeTest;

// Only x and z count: a pad 4 m aside and 50 m below is near (radius 4.5 m).
TEST_F(UfoLandingTest, APadCountsAsNearbyByItsHorizontalDistanceAlone)
{
    CLandingPad* pad = MakePad("UFOPad1", Vector3(4.0f, -50.0f, 0.0f));
    mpUfo->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(pad, mpUfo->GetNearbyLandingPad());
    mpUfo->SetPosition(Vector3(-0.6f, 0.0f, 0.0f));
    EXPECT_EQ(nullptr, mpUfo->GetNearbyLandingPad());
}

// A 30 m descent at 20 m/s takes about 1.5 s and ends exactly "Landed Height
// above Zone" over the pad, legs out, landed, the exit waiting for the legs.
TEST_F(UfoLandingTest, TheDescentEndsExactlyOverThePadWithItsLegsOut)
{
    CLandingPad* pad = MakePad("UFOPad1", Vector3(10.0f, 2.0f, 0.0f));
    mpUfo->Fly();
    mpUfo->SetPosition(Vector3(10.0f, 2.0f + 3.712f + 30.0f, 0.0f));
    mpUfo->SetLanded(0);
    mpUfo->LandOn(pad);
    const int ticks = Descend(100);
    EXPECT_NEAR(45, ticks, 1);
    EXPECT_EQ(Vector3(10.0f, 2.0f + 3.712f, 0.0f), mpUfo->Position());
    EXPECT_TRUE(mpUfo->AreLegsDeployed());
    EXPECT_EQ(1, mpUfo->GetLandedState());
    EXPECT_TRUE(mpUfo->IsExitPending());
    EXPECT_TRUE(mpUfo->GetIsVisible()) << "seen again once down";
}

// Skipping mid-descent stands the saucer on the pad at once, legs out.
TEST_F(UfoLandingTest, SkippingMidDescentStandsTheSaucerOnThePad)
{
    CLandingPad* pad = MakePad("UFOPad1", Vector3(0.0f, 0.0f, 0.0f));
    mpUfo->Fly();
    mpUfo->SetPosition(Vector3(0.0f, 30.0f, 0.0f));
    mpUfo->SetLanded(0);
    mpUfo->LandOn(pad);
    EXPECT_FALSE(mpUfo->GetIsVisible()) << "the AI does not see a descending saucer";
    Descend(10);
    mpUfo->SkipExitSequence();
    EXPECT_EQ(Vector3(0.0f, 3.712f, 0.0f), mpUfo->Position());
    EXPECT_EQ(0, mpUfo->GetSequenceFlags() & (CGameOidUfo::kSequenceLanding | CGameOidUfo::kSequenceExit));
    EXPECT_TRUE(mpUfo->AreLegsDeployed());
    EXPECT_EQ(1, mpUfo->GetLandedState());
    EXPECT_FALSE(mpUfo->IsExitPending());
}

// A respawn at a landing pad stands the saucer landed over it with its legs
// out; any other respawn puts it back in the air with the legs in. Both tell
// the script the saucer died.
TEST_F(UfoLandingTest, ARespawnAtAPadLandsTheSaucerAndAnyOtherPutsItInTheAir)
{
    mpUfo->Enable();
    mpUfo->Respawn(Vector3(5.0f, 1.0f, -2.0f), 0.5f, CGameOidLocalAvatar::kRespawnAtLandingPad);
    EXPECT_EQ(Vector3(5.0f, 1.0f + 3.712f, -2.0f), mpUfo->Position());
    EXPECT_FLOAT_EQ(0.5f, mpUfo->GetYaw());
    EXPECT_EQ(1, mpUfo->GetLandedState());
    EXPECT_TRUE(mpUfo->AreLegsDeployed());
    EXPECT_EQ(std::vector<std::string>{"GBL_OnPlayerDeath"}, sWholeScriptCalls);

    mpUfo->SetCloakTime(5.0f);
    mpUfo->_setCloakState(true);
    sWholeScriptCalls.clear();
    mpUfo->Respawn(Vector3(0.0f, 20.0f, 0.0f), 0.0f, CGameOidLocalAvatar::kRespawnAtPoint);
    EXPECT_EQ(Vector3(0.0f, 20.0f, 0.0f), mpUfo->Position());
    EXPECT_EQ(0, mpUfo->GetLandedState());
    EXPECT_FALSE(mpUfo->AreLegsDeployed());
    EXPECT_FALSE(mpUfo->IsCloaked());
    EXPECT_EQ((std::vector<std::string>{"GBL_OnUFOUncloak", "GBL_OnPlayerDeath"}), sWholeScriptCalls);
}

// The cone opens over its duration, reverses from where it is when closed
// while opening, hides once closed, and opens at once with no duration; a
// saucer placed while disabled keeps it closed. The saucer's cone comes only
// from a cone archetype.
TEST_F(UfoLandingTest, TheHatchConeOpensOverItsDurationAndReversesFromItsProgress)
{
    CUFOHatchConeMesh* cone = MakeCone(0.5f);
    ASSERT_NE(nullptr, cone);
    EXPECT_FALSE(cone->IsEnabled());
    cone->Open(true);
    EXPECT_TRUE(cone->IsEnabled());
    for (int i = 0; i < 4; ++i)
        cone->PreRenderUpdate(0.125f);
    EXPECT_EQ(CUFOHatchConeMesh::kOpen, cone->GetState());
    EXPECT_FLOAT_EQ(1.0f, cone->GetProgress());

    cone->Close();
    cone->PreRenderUpdate(0.25f);
    cone->Open(false);
    cone->PreRenderUpdate(0.125f);
    EXPECT_FLOAT_EQ(0.75f, cone->GetProgress()) << "back up from halfway";
    cone->Close();
    for (int i = 0; i < 6; ++i)
        cone->PreRenderUpdate(0.125f);
    EXPECT_EQ(CUFOHatchConeMesh::kClosed, cone->GetState());
    EXPECT_FALSE(cone->IsEnabled());
    CVisual::DestroyObject(cone);

    CUFOHatchConeMesh* snap = MakeCone(0.0f);
    ASSERT_NE(nullptr, snap);
    snap->Open(true);
    EXPECT_EQ(CUFOHatchConeMesh::kOpen, snap->GetState());
    mpUfo->SetHatchCone(snap);
    snap->Close();
    mpUfo->_teleportToLandingZone(Vector3(5.0f, 0.0f, 5.0f), 0.0f, false);
    EXPECT_EQ(CUFOHatchConeMesh::kClosed, snap->GetState()) << "placed while disabled";
    EXPECT_EQ(Vector3(5.0f, 3.712f, 5.0f), mpUfo->Position());
    EXPECT_TRUE(mpUfo->AreLegsDeployed());

    mBlock.mpHatchConeMesh = MakeMeshArchetype();
    WholeUfo plain;
    ASSERT_EQ(0u, plain.Init());
    EXPECT_EQ(nullptr, plain.GetHatchCone()) << "a plain mesh is no cone";
    mBlock.mpHatchConeMesh = &mConeArchetype;
    WholeUfo coned;
    ASSERT_EQ(0u, coned.Init());
    ASSERT_NE(nullptr, coned.GetHatchCone());
    EXPECT_FALSE(coned.GetHatchCone()->IsEnabled());
    mBlock.mpHatchConeMesh = nullptr;
}

// ---- summon, damage, death ----

using UfoDamageTest = UfoWholeTest;

// The summoned saucer fades out in 0.25 s, waits, comes back 15 m over the pad
// and descends onto it; a saucer landed within 1 m of the pad is not called,
// and without a pad nothing happens.
TEST_F(UfoDamageTest, TheSummonFadesWaitsAndLandsOnThePad)
{
    mpUfo->Summon(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0, mpUfo->GetSummonState()) << "no pad";
    CSharedAvatarManager::SetAlwaysAllowUfo(true);
    MakePad("UFOPad1", Vector3(20.0f, 0.0f, 0.0f));
    mpUfo->SetPosition(Vector3(20.5f, 3.712f, 0.0f));
    mpUfo->SetLanded(1);
    EXPECT_FALSE(mpUfo->CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f))) << "landed 0.5 m from it";
    mpUfo->SetPosition(Vector3(-20.0f, 3.712f, 0.0f));
    EXPECT_TRUE(mpUfo->CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f)));

    QorvTest::LogCapture log;
    mpUfo->Summon(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(1, mpUfo->GetSummonState());
    EXPECT_FALSE(mpUfo->CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f))) << "one summon at a time";
    int ms = 0;
    auto tick = [&]() {
        ms += 10;
        CGameTimer::suGameTimerLowerOrderMilliseconds += 10;
        mpUfo->_preCollideUpdateInactive(0.01f);
    };
    while (mpUfo->GetSummonState() == 1 && ms < 1000)
        tick();
    EXPECT_NEAR(260, ms, 10) << "255 alpha at 1020 a second";
    while (mpUfo->GetSummonState() == 2 && ms < 2000)
        tick();
    EXPECT_NEAR(760, ms, 20);
    EXPECT_FLOAT_EQ(15.0f, mpUfo->Position().y) << "15 m over the pad";
    while (mpUfo->GetSummonState() == 3 && ms < 5000)
        tick();
    EXPECT_EQ(Vector3(20.0f, 3.712f, 0.0f), mpUfo->Position());
    EXPECT_EQ(1, mpUfo->GetLandedState());
    EXPECT_FLOAT_EQ(255.0f, mpUfo->GetSummonAlpha());
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kInfo);
    const auto summoned = std::find(lines.begin(), lines.end(), "UFO: summoned to UFOPad1");
    const auto landed = std::find(lines.begin(), lines.end(), "UFO: landed on UFOPad1");
    ASSERT_NE(lines.end(), summoned);
    ASSERT_NE(lines.end(), landed);
    EXPECT_LT(summoned, landed);
    CSharedAvatarManager::SetAlwaysAllowUfo(false);
}

// A hit of action 9 for 10 % of the maximum from straight ahead tips the nose
// fully up ("Max Pitch on Hit") and does not roll; landing, leaving, re-arming
// and dying drop damage whole.
TEST_F(UfoDamageTest, AHitFromAheadJoltsThePitchAndTheGateDropsDamageWhole)
{
    mpUfo->Fly();
    mpUfo->SetYaw(0.0f);
    mpUfo->SetPosition(Vector3(0.0f, 10.0f, 0.0f));
    mpUfo->_takeDamage(10.0f, static_cast<EDamageAction>(9), kDamageSmallArms, Vector3(0.0f, 10.0f, 20.0f),
                       static_cast<EInflictorType>(0));
    EXPECT_FLOAT_EQ(90.0f, mpUfo->Health());
    EXPECT_FLOAT_EQ(mBlock.mfMaxPitchOnHit, mpUfo->GetPitch());
    EXPECT_NEAR(0.0f, mpUfo->GetRoll(), 1e-6f);

    struct SCase
    {
        const char* name;
        void (*set)(WholeUfo&);
    };
    const SCase cases[] = {
        {"landing", [](WholeUfo& u) { u.SetSequence(CGameOidUfo::kSequenceLanding); }},
        {"exiting", [](WholeUfo& u) { u.SetPending(true, false); }},
        {"re-arming", [](WholeUfo& u) { u.SetPending(false, true); }},
        {"dying", [](WholeUfo& u) { u.MarkDead(); }},
        {"parked", [](WholeUfo& u) { u.Park(); }},
    };
    for (const SCase& c : cases)
    {
        mpUfo.reset(new WholeUfo());
        ASSERT_EQ(0u, mpUfo->Init());
        mpUfo->Fly();
        c.set(*mpUfo);
        const float before = mpUfo->Health();
        mpUfo->TakeDamage(10.0f, static_cast<EDamageAction>(9), kDamageSmallArms, Vector3(0.0f, 0.0f, 20.0f),
                          static_cast<EInflictorType>(0));
        EXPECT_FLOAT_EQ(before, mpUfo->Health()) << c.name;
        EXPECT_EQ(0.0f, mpUfo->GetPitch()) << c.name;
    }
}

// Four parts from 0.2 of a maximum of 100 fire below 80, 60, 40 and 20.
TEST_F(UfoDamageTest, BundlePartsFireBelowEvenlySpacedThresholds)
{
    float thresholds[4] = {};
    CGameOidUfo::CalcDamageThresholds(4, 0.2f, 100.0f, thresholds);
    EXPECT_FLOAT_EQ(80.0f, thresholds[0]);
    EXPECT_FLOAT_EQ(60.0f, thresholds[1]);
    EXPECT_FLOAT_EQ(40.0f, thresholds[2]);
    EXPECT_FLOAT_EQ(20.0f, thresholds[3]);
}

// A contact normal pointing up crashes a saucer falling at 15 m/s, not at 10;
// a dying saucer at or under the water explodes there, its open hatch cone
// hidden with the hull.
TEST_F(UfoDamageTest, TheFallEndsInACrashOrAtTheWater)
{
    EXPECT_TRUE(CGameOidUfo::IsCrash(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -15.0f, 0.0f)));
    EXPECT_FALSE(CGameOidUfo::IsCrash(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -10.0f, 0.0f)));
    EXPECT_FALSE(CGameOidUfo::IsCrash(Vector3(0.0f, -1.0f, 0.0f), Vector3(0.0f, -15.0f, 0.0f)))
        << "the normal must point from the obstacle to the saucer";

    const bool ownWater = CWaterHeightManager::Instance() == nullptr;
    if (ownWater)
        CWaterHeightManager::Init();
    const float sea = CWaterHeightManager::Instance()->GetWaterHeight(0.0f, 0.0f);
    mpUfo->Fly();
    CUFOHatchConeMesh* cone = MakeCone(0.0f);
    ASSERT_NE(nullptr, cone);
    mpUfo->SetHatchCone(cone);
    cone->Open(true);
    mpUfo->SetPosition(Vector3(0.0f, sea + 5.0f, 0.0f));
    mpUfo->Die(static_cast<EInflictorType>(0));
    CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
    mpUfo->_updateDeath(1.0f / 30.0f);
    EXPECT_FALSE(mpUfo->IsFinalExplosionDone()) << "above the water";
    mpUfo->SetPosition(Vector3(0.0f, sea, 0.0f));
    mpUfo->_updateDeath(1.0f / 30.0f);
    EXPECT_TRUE(mpUfo->IsFinalExplosionDone()) << "at the surface";
    EXPECT_FALSE(cone->IsEnabled()) << "the cone goes with the hull";
    mpUfo->ResetAvatar();
    EXPECT_FALSE(mpUfo->IsFinalExplosionDone());
    if (ownWater)
        CWaterHeightManager::Shutdown();
}

// The warning follows the count of missiles inside its zone.
TEST_F(UfoDamageTest, TwoMissilesInAndOneOutKeepTheWarning)
{
    mpUfo->_missileEnterWarningZone();
    mpUfo->_missileEnterWarningZone();
    mpUfo->_missileExitWarningZone();
    EXPECT_EQ(1, mpUfo->GetMissilesInside());
    mpUfo->_missileExitWarningZone();
    mpUfo->_missileExitWarningZone();
    EXPECT_EQ(0, mpUfo->GetMissilesInside()) << "never below none";
}

} // namespace
