// The parked saucer as a one-player game sees it: player 0's alien walking
// away makes it fold its legs and then cloak, walking back uncloaks it and
// puts the legs out again, and the band between the two ranges changes
// nothing; taking the saucer puts the pads and the mech on the minimap while
// the player may switch to them, and flying over a pad offers the landing.
#include <memory>
#include <vector>

#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/state/GameState.h"
#include "framework/visual/CRenderWorld.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CUFOHatchConeMesh.h"
#include "game/world/CLandingPad.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/hud/HudMinimapSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/UfoTestBlocks.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kParkedTick = 1.0f / 30.0f;

// A pad standing where the test puts it.
class ParkedPad : public CPlacedLocatable
{
public:
    void GetProvidedPos(Vector3& pos) const override { pos = mAt; }
    Vector3 mAt{0.0f, 0.0f, 0.0f};
};

// "UFOLandingPositions" with an enabled pad under the saucer and a disabled
// one; the pads leave the group with this object, even when a test stops early.
struct SParkedPads
{
    SParkedPads()
    {
        mpGroup = CObGroup::CreateObjectGroup("UFOLandingPositions");
        mbReady = mpGroup != nullptr;
        for (ParkedPad* p : {&mOn, &mOff})
        {
            if (p->Init() != 0)
                mbReady = false;
            else if (mpGroup)
                mpGroup->AddObject(p);
        }
        mOff.mAt = Vector3(30.0f, 0.0f, 0.0f);
        mOff.Disable();
        mOn.Enable();
    }
    ~SParkedPads()
    {
        if (!mpGroup)
            return;
        mpGroup->RemoveObject(&mOn);
        mpGroup->RemoveObject(&mOff);
    }
    SParkedPads(const SParkedPads&) = delete;
    SParkedPads& operator=(const SParkedPads&) = delete;

    CObGroup* mpGroup = nullptr;
    ParkedPad mOn;
    ParkedPad mOff;
    bool mbReady = false;
};

class UfoParkedTest : public QorvTest::GameWorldTest, protected QorvTest::UfoTestBlocks
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        CInventoryManager::Instance()->Reset();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld.reset(new CRenderWorld());
        CRenderWorld::spCurrent = mpRenderWorld.get();
        mpSavedMode = GameState::GetGameMode();
        mpMode.reset(new CGameModeMain());
        mpZethBlock.reset(new CParamBlockZeth());
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
        mpZethBlock->mpPhysicsParamBlock = &mSphere;
        mpMode->mpZethParams = mpZethBlock.get();
        mpFigure = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"idle"});
        mpMode->mpZethArchetype = mpFigure.get();
        mpMode->mpAltZethArchetype = mpFigure.get();
        // One-second legs animations: the legs take that long each way.
        mpLegs = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"ufo_landing", "ufo_takingoff"});
        mBlock.mpLegsAnimObject = mpLegs.get();
        mBlock.mfInactiveCloakRange = 20.0f;
        mBlock.mfInactiveUncloakRange = 15.0f;
        ASSERT_TRUE(RegisterUfoParams(mModel.Get()));
        ASSERT_FLOAT_EQ(400.0f, mBlock.mfInactiveCloakRange) << "squared once at the link";
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
    }
    void TearDown() override
    {
        CQEXHud::Shutdown();
        CPlayerManager::Shutdown();
        UnregisterUfoParams();
        GameState::SetGameMode(mpSavedMode);
        mpMode.reset();
        mpZethBlock.reset();
        mpFigure.reset();
        mpLegs.reset();
        mAnims.clear();
        CInventoryManager::Instance()->Reset();
        CRenderWorld::spCurrent = mpSavedWorld;
        mpRenderWorld.reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // One player; the saucer landed on the pad at the origin, the alien at z.
    CGameOidUfo* Start(const ParkedPad& pad, float z)
    {
        CPlayerManager::Init(1, 1u);
        CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
        if (!ufo || !CPlayerManager::GetLocalPlayer(0) || !CPlayerManager::GetLocalPlayer(0)->GetZeth())
            return nullptr;
        ufo->TeleportToLandingZone(pad);
        WalkTo(z);
        return ufo;
    }
    static void WalkTo(float z)
    {
        CPlayerManager::GetLocalPlayer(0)->GetZeth()->ControlTeleport(Vector3(0.0f, 0.0f, z), Vector3());
    }
    // Parked ticks of 1/30 s, the game clock moving first.
    static void Ticks(CGameOidUfo& ufo, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
            ufo.PreCollideUpdate(kParkedTick);
        }
    }

    CPhysicsParams mSphere;
    std::unique_ptr<CParamBlockZeth> mpZethBlock;
    std::unique_ptr<CGameModeMain> mpMode;
    CGameMode* mpSavedMode = nullptr;
    std::unique_ptr<CRenderWorld> mpRenderWorld;
    CRenderWorld* mpSavedWorld = nullptr;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::unique_ptr<CAnimObjectArchetype> mpLegs;
    CUFOHatchConeMeshArchtype mHatchArchetype; // outlives the saucer that a test gives a cone
};

TEST_F(UfoParkedTest, TheAlienWalkingAwayFoldsTheLegsThenCloaksAndWalkingBackUndoesBoth)
{
    SParkedPads pads;
    ASSERT_TRUE(pads.mbReady);
    CGameOidUfo* ufo = Start(pads.mOn, 10.0f);
    ASSERT_NE(nullptr, ufo);
    ASSERT_NE(nullptr, ufo->GetLegs());
    ASSERT_TRUE(ufo->AreLegsDeployed());
    ASSERT_TRUE(ufo->GetLegs()->IsEnabled());
    Ticks(*ufo, 30);
    EXPECT_FALSE(ufo->IsCloaked()) << "inside the uncloak range";
    EXPECT_FALSE(ufo->IsCloakTransitionRunning());

    // 25 m: past the cloak range. The legs fold first; the cloak waits for them.
    WalkTo(25.0f);
    Ticks(*ufo, 1);
    EXPECT_FALSE(ufo->AreLegsDeployed());
    EXPECT_TRUE(ufo->GetLegs()->IsEnabled()) << "still folding";
    EXPECT_FALSE(ufo->IsCloakTransitionRunning());
    Ticks(*ufo, 29);
    EXPECT_TRUE(ufo->GetLegs()->IsEnabled()) << "not yet a second";
    EXPECT_FALSE(ufo->IsCloakTransitionRunning());
    Ticks(*ufo, 2);
    EXPECT_FALSE(ufo->GetLegs()->IsEnabled()) << "folded away after the animation's second";
    Ticks(*ufo, 60);
    EXPECT_TRUE(ufo->IsCloaked());

    // 17 m: between the ranges nothing changes.
    WalkTo(17.0f);
    Ticks(*ufo, 60);
    EXPECT_TRUE(ufo->IsCloaked());
    EXPECT_FALSE(ufo->IsCloakTransitionRunning());
    EXPECT_FALSE(ufo->AreLegsDeployed());

    // 10 m: uncloaks, and once that is over the legs come out.
    WalkTo(10.0f);
    Ticks(*ufo, 1);
    EXPECT_TRUE(ufo->IsCloakTransitionRunning());
    EXPECT_FALSE(ufo->AreLegsDeployed()) << "not during the transition";
    Ticks(*ufo, 60);
    EXPECT_FALSE(ufo->IsCloaked());
    EXPECT_FALSE(ufo->IsCloakTransitionRunning());
    EXPECT_TRUE(ufo->AreLegsDeployed());
    EXPECT_TRUE(ufo->GetLegs()->IsEnabled());
}

TEST_F(UfoParkedTest, TakingTheSaucerPutsTheEnabledPadsAndTheMechOnTheMinimapWhileASwitchIsAllowed)
{
    QorvTest::PlacedMinimaps minimaps;
    SParkedPads pads;
    ASSERT_TRUE(pads.mbReady);
    CGameOidUfo* ufo = Start(pads.mOn, 10.0f);
    ASSERT_NE(nullptr, ufo);
    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CGameOidGorbo* gorbo = shared->GetGorbo();
    CMinimap* minimap = CQEXHud::Instance() ? CQEXHud::Instance()->GetMinimap(0) : nullptr;
    ASSERT_TRUE(gorbo && minimap);
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    CInventoryManager::Instance()->SetGorboUnlocked(true);
    shared->SetSwitchToGorboAllowed(true);
    ASSERT_TRUE(shared->IsSwitchToGorboAllowed());
    minimap->AddBlip(CMapBlip::SAUCER, ufo, false);

    player->SetAvatarMode(CPlayer::kAvatarModeUfo);
    ASSERT_EQ(static_cast<CGameOidLocalAvatar*>(ufo), player->GetLocalAvatar());
    ASSERT_TRUE(player->IsSwitchToZethAllowed());
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pads.mOn));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pads.mOff)) << "disabled pads get none";
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::SAUCER, ufo)) << "never its own";
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::GORBO, gorbo));

    // Flown by player 0, the saucer never cloaks for its distance to it.
    WalkTo(40.0f);
    Ticks(*ufo, 1);
    EXPECT_FALSE(ufo->IsCloakTransitionRunning());

    shared->SetSwitchToGorboAllowed(false);
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::GORBO, gorbo)) << "the permission refreshes the flown saucer's map";
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pads.mOn));
}

// Taken straight off its pad (a script's switch, not the alien's way in), the
// saucer folds its legs over their second and closes its hatch as it rises:
// it never flies with them out.
TEST_F(UfoParkedTest, TakenOffItsPadTheSaucerFoldsItsLegsAndClosesItsHatch)
{
    mHatchArchetype.mapLodAssets[0] = mModel.Get();
    mHatchArchetype.muLodCount = 1;
    mHatchArchetype.mfOpenCloseDuration = 0.5f;
    mBlock.mpHatchConeMesh = &mHatchArchetype;
    SParkedPads pads;
    ASSERT_TRUE(pads.mbReady);
    CGameOidUfo* ufo = Start(pads.mOn, 10.0f);
    mBlock.mpHatchConeMesh = nullptr;
    ASSERT_NE(nullptr, ufo);
    CUFOHatchConeMesh* hatch = ufo->GetHatchCone();
    ASSERT_TRUE(ufo->GetLegs() && hatch);
    // Ticks of the game and frames of the cone, which opens and closes as it is drawn.
    const auto play = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            Ticks(*ufo, 1);
            hatch->PreRenderUpdate(kParkedTick);
        }
    };
    play(30);
    ASSERT_TRUE(ufo->AreLegsDeployed());
    ASSERT_TRUE(ufo->GetLegs()->IsEnabled());
    ASSERT_EQ(CUFOHatchConeMesh::kOpen, hatch->GetState()) << "parked near the alien: open";

    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeUfo);
    EXPECT_FALSE(ufo->AreLegsDeployed());
    EXPECT_TRUE(ufo->GetLegs()->IsEnabled()) << "still folding";
    EXPECT_EQ(CUFOHatchConeMesh::kClosing, hatch->GetState());
    play(32);
    EXPECT_FALSE(ufo->GetLegs()->IsEnabled()) << "folded away after the animation's second";
    EXPECT_EQ(CUFOHatchConeMesh::kClosed, hatch->GetState());
    EXPECT_FALSE(hatch->IsEnabled());
}

// The driven mech's map, in a one-player game: the enabled saucer pads, the
// saucer while it may be taken, and never the mech itself.
TEST_F(UfoParkedTest, TheMechsMapShowsTheEnabledSaucerPadsAndTheSaucerWhileItMayBeTakenButNotItself)
{
    QorvTest::PlacedMinimaps minimaps;
    SParkedPads pads;
    ASSERT_TRUE(pads.mbReady);
    CGameOidUfo* ufo = Start(pads.mOn, 10.0f);
    ASSERT_NE(nullptr, ufo);
    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CGameOidGorbo* gorbo = shared->GetGorbo();
    CMinimap* minimap = CQEXHud::Instance() ? CQEXHud::Instance()->GetMinimap(0) : nullptr;
    ASSERT_TRUE(gorbo && minimap);
    CInventoryManager::Instance()->SetSaucerUnlocked(true);
    ASSERT_TRUE(shared->IsSwitchToUfoAllowed());
    minimap->RemoveBlip(CMapBlip::LANDING_ZONE, &pads.mOn);
    minimap->RemoveBlip(CMapBlip::SAUCER, ufo);
    minimap->AddBlip(CMapBlip::GORBO, gorbo, false);

    gorbo->RefreshMinimap();
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pads.mOn));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pads.mOff)) << "disabled pads get none";
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::SAUCER, ufo));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::GORBO, gorbo)) << "never its own";

    CInventoryManager::Instance()->SetSaucerUnlocked(false);
    ASSERT_FALSE(shared->IsSwitchToUfoAllowed());
    gorbo->RefreshMinimap();
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::SAUCER, ufo)) << "a saucer that may not be taken";
}

// A saucer pad made for one test; it leaves the pads' group and goes with this object.
struct SParkedLandingPad
{
    SParkedLandingPad(CObGroup* group, CMeshArchetype* look, const Vector3& at) : mpGroup(group)
    {
        mArchetype.mpAnimObArchetype = look;
        mpPad = new CLandingPadUFO();
        mpPad->SetName("UFOPadTest");
        mpPad->mpArchetype = &mArchetype;
        mpPad->SetPlacement(at, Qorv::Quat());
        mbReady = mpPad->Init() == 0;
        mpPad->Enable();
        mpGroup->AddObject(mpPad);
    }
    ~SParkedLandingPad()
    {
        mpGroup->RemoveObject(mpPad);
        CGameObject::DestroyObject(mpPad);
        CGameObject::PurgeDeadObjects();
    }
    SParkedLandingPad(const SParkedLandingPad&) = delete;
    SParkedLandingPad& operator=(const SParkedLandingPad&) = delete;

    CObGroup* mpGroup;
    CLandingPadArchetype mArchetype;
    CLandingPadUFO* mpPad = nullptr;
    bool mbReady = false;
};

// Over a pad with the switch to the alien allowed, the flown saucer offers
// the landing; away from the pad, or once descending, it does not.
TEST_F(UfoParkedTest, TheFlownSaucerOffersTheLandingOnlyOverAPad)
{
    SParkedPads pads;
    ASSERT_TRUE(pads.mbReady);
    SParkedLandingPad landing(pads.mpGroup, MakeMeshArchetype(), Vector3(0.0f, 0.0f, 40.0f));
    ASSERT_TRUE(landing.mbReady);
    CGameOidUfo* ufo = Start(pads.mOn, 10.0f);
    ASSERT_NE(nullptr, ufo);
    CQEXHud* hud = CQEXHud::Instance();
    ASSERT_NE(nullptr, hud);
    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeUfo);

    ufo->SetPosition(Vector3(0.0f, 12.0f, 20.0f));
    ufo->ManageExitToZeth();
    EXPECT_FALSE(hud->IsPromptShown(CQEXHud::kPromptUFOLanding)) << "no pad below";
    ufo->SetPosition(Vector3(1.0f, 12.0f, 40.0f));
    ufo->ManageExitToZeth();
    EXPECT_TRUE(hud->IsPromptShown(CQEXHud::kPromptUFOLanding));
    CPlayerManager::GetLocalPlayer(0)->SetSwitchToZethAllowed(false);
    ufo->ManageExitToZeth();
    EXPECT_FALSE(hud->IsPromptShown(CQEXHud::kPromptUFOLanding)) << "the alien may not get out";
}

} // namespace
