// The alien's presentation: the shield's flash and its fade, the fade near
// its own camera (and not in the other player's), the coloured marker when
// two play, the camera its state asks for, the blips it puts on the
// minimaps, what an EMP switches, and the render world reaching it.
#include <array>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/CView.h"
#include "framework/camera/LCamera.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/render/CEffectShaders.h"
#include "framework/render/RenderSys.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CGameModeMain.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CInventoryManager.h"
#include "game/missions/mp/CMPBeacon.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayerManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CWeapon.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/MotionExpect.h"

#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tests/game/hud/HudMinimapSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Qorv::Vector3;

// The step handed to PreRenderUpdate. The shield flash does not age by it: the tests get exactly
// 127 after moving CGameTimer by 0.25 s, however often PreRenderUpdate ran with this tick.
constexpr float kZethRenderTick = 1.0f / 30.0f;
constexpr int kMarkerHeadBone = 11; // a bone of the shared test model

// Reads the alpha from the render flags of the active render object. The masked bits are compared
// with 0 to 255 without a shift, so the tests rely on the alpha sitting in the lowest bits of the
// flags.
unsigned int AlphaOf(const Qorv::GfxObject* gfx)
{
    return gfx->GetActiveObject()->GetRenderFlags() & Qorv::RenderObject::kRenderFlagAlphaMask;
}

// Blending is a flag of its own beside the alpha: at alpha 255 the tests expect it clear, and at
// 127 they expect it set.
bool BlendOf(const Qorv::GfxObject* gfx)
{
    return (gfx->GetActiveObject()->GetRenderFlags() & Qorv::RenderObject::kRenderFlagBlend) != 0;
}

// Unlike the two helpers above, this one looks at the flags of the GfxObject itself and not at its
// active render object.
bool HiddenOf(const Qorv::GfxObject* gfx)
{
    return (gfx->GetFlags() & Qorv::GfxObject::kFlagHidden) != 0;
}

// A placed object with a position, to stand for a landing pad.
class ZethRenderPad : public CPlacedLocatable
{
public:
    void GetProvidedPos(Vector3& pos) const override { pos = Vector3(5.0f, 0.0f, 5.0f); }
};

// The level's saucer pads: "UFOLandingPositions" with one enabled pad and
// one disabled; the pads leave the group with the object, even when a test
// stops early.
struct SZethRenderPads
{
    // A constructor cannot use the fatal gtest assertions, so every failure is gathered in mbReady
    // and the test asserts that right after building the pads. Init returns 0 on success; a pad
    // that fails is not added to the group.
    SZethRenderPads()
    {
        mpGroup = CObGroup::CreateObjectGroup("UFOLandingPositions");
        mbReady = mpGroup != nullptr;
        for (ZethRenderPad* p : {&mOn, &mOff})
        {
            if (p->Init() != 0)
                mbReady = false;
            else if (mpGroup)
                mpGroup->AddObject(p);
        }
        // Both pads are already members of the group here, so only their enabled state can tell
        // them apart when a minimap is refreshed.
        mOff.Disable();
        mOn.Enable();
    }
    // The body runs before the members mOn and mOff are destroyed, so the group lets go of both
    // while they still exist. As a local of the test the object also goes before the fixture's
    // TearDown.
    ~SZethRenderPads()
    {
        if (!mpGroup)
            return;
        mpGroup->RemoveObject(&mOn);
        mpGroup->RemoveObject(&mOff);
    }
    // The group holds the addresses of this object's own two pads. A copy would carry pads that
    // were never added and would still take them out of the group in its destructor.
    SZethRenderPads(const SZethRenderPads&) = delete;
    SZethRenderPads& operator=(const SZethRenderPads&) = delete;

    CObGroup* mpGroup = nullptr;
    ZethRenderPad mOn;
    ZethRenderPad mOff;
    // True only when the group was created and both pads initialised.
    bool mbReady = false;
};

// Gives each test a render world, a game mode and an alien parameter block of its own, filled with
// round numbers that the expected values are worked out from. A test changes the block or the HUD
// as needed and calls StartPlayers itself, because the number of players differs from test to
// test.
class ZethRenderTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        // The own world becomes current before a test starts its players, so that their aliens
        // register with it; the render world test checks this. The old pointer is kept for
        // TearDown.
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        // Read before the new mode is built, so that TearDown can hand back exactly the mode that
        // was set before the test.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        // The fixture owns the block and the mode only gets a raw pointer to it, so the block has
        // to outlive the mode.
        mpBlock.reset(new CParamBlockZeth());
        mpMode->mpZethParams = mpBlock.get();
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
        mpBlock->mpPhysicsParamBlock = &mSphere;
        mpBlock->mpShieldFront = mModel.Get();
        mpBlock->mpShieldBack = mModel.Get();
        // With 1.5 and 3.0 the fade is 1.5 m long and its middle lies at 2.25 m, where half of 255
        // is cut to 127. The camera tests use these distances.
        mpBlock->mfNearFadeDistance = 1.5f;
        mpBlock->mfFarFadeDistance = 3.0f;
        mpBlock->miBoneIdxHead = kMarkerHeadBone;
        // Added to the head bone's position, or to the alien's own when the bone is not found. The
        // marker test expects exactly this half metre on y.
        mpBlock->mPlayerMarkerOffset = Vector3(0.0f, 0.5f, 0.0f);
        mpBlock->mPlayer1Color = Qorv::Color{230, 30, 30, 255};
        mpBlock->mPlayer2Color = Qorv::Color{0, 220, 220, 255};
        // Comes back as the y of the camera attention point in the look-at test.
        mpBlock->mfTorsoHeight = 1.25f;

        mpFigure = MakeFigure({"idle"});
        // The jetpack needs the two extra animations because the jetpack test takes it out and
        // folds it in again. Each lasts one second, which sets the update times used there.
        mpPackFigure = MakeFigure({"idle", "JetpackOut", "JetpackIn"});
        mpBlock->mpJetpackAnimArchetype = mpPackFigure.get();
        // One archetype serves as the alien, its alternative and the player marker, since the
        // tests look at positions, alpha and render counts and not at the shape.
        mpMode->mpZethArchetype = mpFigure.get();
        mpMode->mpAltZethArchetype = mpFigure.get();
        mpBlock->mpPlayerMarkerArchetype = mpFigure.get();
    }
    // Takes things down from user to used: the HUD and the players first, then the archetypes
    // their objects were made from, then the animations under those archetypes. The mode is
    // swapped out before it is deleted, and the block follows it because the mode points into it.
    void TearDown() override
    {
        // A test that stops at a fatal assertion may leave the trace switched on, so it is
        // switched off here in any case.
        Qorv::CallTrace::Enable(false);
        CMPBeacon::OnLevelFlush();
        CQEXHud::Shutdown();
        CPlayerManager::Shutdown();
        mpFigure.reset();
        mpPackFigure.reset();
        mAnims.clear();
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        CInventoryManager::Instance()->Reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    static void StartPlayers(int count)
    {
        // The views are set up once, for two players, and kept if they exist already, so the same
        // views serve tests with one player and with two.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        // The second argument has one bit set per player: a count of 1 gives 1, a count of 2 gives
        // 3.
        CPlayerManager::Init(count, (1u << count) - 1u);
        ASSERT_EQ(count, CPlayerManager::smiNumLocalPlayers);
    }
    // An animated archetype over the shared model with the named one-second animations.
    std::unique_ptr<CAnimObjectArchetype> MakeFigure(std::initializer_list<const char*> names,
                                                     Qorv::RenderObject* model = nullptr)
    {
        // Without a model of its own the figure uses the shared test model. The animations go into
        // mAnims, which owns them, so they must stay there as long as the archetype is in use.
        return QorvTest::MakeTestAnimArchetype(model ? model : mModel.Get(), mAnims, names);
    }
    static CLocalPlayer* Player(int i) { return CPlayerManager::GetLocalPlayer(i); }
    // The engine camera behind a player's view. PerCameraPreRender is given this same object, and
    // the alien tells its own player's view from the other one by it.
    static Qorv::Camera& ViewCamera(int i) { return *Player(i)->GetView()->GetLCamera()->GetEngineCamera(); }
    // Moves the game clock only. Nothing in the alien changes until a test calls PreRenderUpdate
    // afterwards.
    static void Advance(float seconds) { CGameTimer::Advance(seconds); }

    std::unique_ptr<CParamBlockZeth> mpBlock;
    CPhysicsParams mSphere;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    // Declared before the two figures, so that even without TearDown the animations would be
    // destroyed after the archetypes using them, as members go in reverse order.
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::unique_ptr<CAnimObjectArchetype> mpPackFigure;
};

// Checks the two alpha formulas as plain functions, without an alien or a world, so that a wrong
// value in the later tests can be told from a wrong use of it.
TEST(ZethRenderAlpha, TheShieldFadesOverHalfASecondAndTheNearFadeIsLinearBetweenItsDistances)
{
    struct SFlash
    {
        uint32_t ms;
        unsigned int alpha;
    };
    // The alpha is the remaining share of 500 ms times 255, cut to a whole number. At 123 ms that
    // is 377 / 500 * 255 = 192.27, so 192; at 499 ms it is 0.51, which gives 0 where rounding
    // would give 1.
    for (const SFlash& c : {SFlash{0, 255}, SFlash{123, 192}, SFlash{250, 127}, SFlash{499, 0}})
        EXPECT_EQ(c.alpha, CGameOidZeth::ShieldFlashAlpha(c.ms)) << c.ms << " ms";

    struct SFade
    {
        float distance, nearDistance, farDistance;
        unsigned int alpha;
    };
    // Between the distances the alpha is the share of the way covered times 255: at 2.25 it is
    // 0.75 / 1.5 = 0.5, so 127. The crossed row at 2.5 m tells a step from a line: the same
    // formula would give 0.25, or 63, and not 0.
    const SFade fades[] = {
        {1.0f, 1.5f, 3.0f, 0},
        {1.5f, 1.5f, 3.0f, 0},
        {2.25f, 1.5f, 3.0f, 127},
        {3.0f, 1.5f, 3.0f, 255},
        {9.0f, 1.5f, 3.0f, 255},
        // Equal distances: a step there, no division by zero.
        {1.99f, 2.0f, 2.0f, 0},
        {2.0f, 2.0f, 2.0f, 255},
        {2.01f, 2.0f, 2.0f, 255},
        // Crossed distances step at the near one as well.
        {2.5f, 3.0f, 1.0f, 0},
        {3.0f, 3.0f, 1.0f, 255},
    };
    for (const SFade& c : fades)
        EXPECT_EQ(c.alpha, CGameOidZeth::NearFadeAlpha(c.distance, c.nearDistance, c.farDistance))
            << c.distance << " between " << c.nearDistance << " and " << c.farDistance;
}

// Follows one flash through its whole life: hidden before, opaque at the hit, half faded, hidden
// by a body snatch and then over. The steps build on each other, because the age of the flash is
// the sum of the Advance calls.
TEST_F(ZethRenderTest, AHitFlashesBothShieldsFadingOutButNeverOnASnatchedBody)
{
    StartPlayers(1);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_TRUE(zeth && zeth->GetShieldFront() && zeth->GetShieldBack());
    Qorv::GfxObject* shields[] = {zeth->GetShieldFront(), zeth->GetShieldBack()};

    zeth->PreRenderUpdate(kZethRenderTick);
    for (Qorv::GfxObject* shield : shields)
        EXPECT_TRUE(HiddenOf(shield)) << "no flash yet";

    zeth->FlashShield();
    zeth->PreRenderUpdate(kZethRenderTick);
    for (Qorv::GfxObject* shield : shields)
    {
        EXPECT_FALSE(HiddenOf(shield));
        EXPECT_FALSE(BlendOf(shield)) << "opaque at the start";
        EXPECT_EQ(255u, AlphaOf(shield));
        // The translation stands in row 3 of the shield's matrix, so this checks that
        // PreRenderUpdate has placed the shield at the alien's position.
        QorvTest::ExpectNearVector(
            QorvTest::ProvidedPos(zeth),
            Vector3((*shield->GetMatrix())(3, 0), (*shield->GetMatrix())(3, 1), (*shield->GetMatrix())(3, 2)), 1e-5f);
    }
    // 250 ms into the flash the remaining half of 500 ms gives 127, and below 255 the shield has
    // to blend.
    Advance(0.25f);
    zeth->PreRenderUpdate(kZethRenderTick);
    for (Qorv::GfxObject* shield : shields)
    {
        EXPECT_TRUE(BlendOf(shield));
        EXPECT_EQ(127u, AlphaOf(shield));
    }
    // The clock does not move here, so the flash is still at 250 ms and only the flag can be what
    // hides the shields.
    zeth->FlagsB().mbInBodySnatch = true;
    zeth->PreRenderUpdate(kZethRenderTick);
    for (Qorv::GfxObject* shield : shields)
        EXPECT_TRUE(HiddenOf(shield)) << "snatched: hidden during the flash";
    zeth->FlagsB().mbInBodySnatch = false;
    // Now 0.25 + 0.25 = 0.5 s have passed since the hit, the full length. The shields must be
    // hidden then and not just drawn with alpha 0.
    Advance(0.25f);
    zeth->PreRenderUpdate(kZethRenderTick);
    for (Qorv::GfxObject* shield : shields)
        EXPECT_TRUE(HiddenOf(shield)) << "the flash is over";
}

// PerCameraPreRender sets the alpha anew for each camera, so within one frame the alien can be
// faded in one view and opaque in the other. The test calls it with both players' cameras to show
// this.
TEST_F(ZethRenderTest, OnlyItsOwnAvatarCameraFadesTheAlienTheOtherPlayersViewShowsItOpaque)
{
    StartPlayers(2);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_TRUE(zeth && zeth->GetAnimOb());
    // The near fade depends on the camera type, so the distances below mean nothing unless the
    // player starts with the avatar camera.
    ASSERT_EQ(CLocalPlayer::kCameraZeth, Player(0)->GetCurrentCameraType());
    const Vector3 at = QorvTest::ProvidedPos(zeth);
    struct SCase
    {
        float distance;
        unsigned int alpha;
    };
    for (const SCase& c : {SCase{1.0f, 0}, SCase{2.25f, 127}, SCase{3.5f, 255}})
    {
        ViewCamera(0).SetPosition(at + Vector3(0.0f, 0.0f, -c.distance));
        zeth->PerCameraPreRender(ViewCamera(0));
        EXPECT_EQ(c.alpha, zeth->GetAnimOb()->GetAlpha()) << c.distance;
        // The weapon in hand has to fade with the body or it would hang in front of the camera
        // alone. A weapon without a mesh has nothing to fade and is passed over.
        if (CMesh* weapon = zeth->GetCurrentWeapon()->GetMesh())
        {
            EXPECT_EQ(c.alpha, weapon->GetAlpha()) << c.distance;
        }
    }
    // The loop above ends at 3.5 m with alpha 255. Fading to 0 first makes sure that the 255
    // expected for the other view is written by that call and not left over.
    ViewCamera(0).SetPosition(at + Vector3(0.0f, 0.0f, -1.0f));
    zeth->PerCameraPreRender(ViewCamera(0));
    ASSERT_EQ(0u, zeth->GetAnimOb()->GetAlpha());
    // Half a metre is well inside the near distance of 1.5, where the alien's own camera would
    // give 0.
    ViewCamera(1).SetPosition(at + Vector3(0.0f, 0.0f, -0.5f));
    zeth->PerCameraPreRender(ViewCamera(1));
    EXPECT_EQ(255u, zeth->GetAnimOb()->GetAlpha()) << "the other player's view, however close";

    // Its own view with a camera that is not an avatar camera does not fade it either.
    zeth->PerCameraPreRender(ViewCamera(0));
    // The call just before has faded the alien to 0 again with the camera 1 m away, so the 255
    // that follows comes from the changed camera type.
    Player(0)->SwitchCam(CLocalPlayer::kCameraTransition, 0.0f, true);
    zeth->PerCameraPreRender(ViewCamera(0));
    EXPECT_EQ(255u, zeth->GetAnimOb()->GetAlpha());
}

// The alpha of the pack comes from two things: the distance to the camera, as for the alien, and
// whether it is folded in. The first half varies the distance with the pack out, the second keeps
// the distance and folds it.
TEST_F(ZethRenderTest, TheJetpackFadesWithTheAlienAndAStowedOneDisappearsOnlyOnceFoldedIn)
{
    StartPlayers(1);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_NE(nullptr, zeth);
    // The alien's own jetpack handling would take it out in flight; the test folds it directly.
    auto& jetpack = const_cast<CZethJetpackPresentation&>(zeth->GetJetpackPresentation());
    CAnimObject* pack = jetpack.GetModel();
    ASSERT_NE(nullptr, pack);
    const Vector3 at = QorvTest::ProvidedPos(zeth);

    jetpack.TakeOut();
    // Runs the one-second animation past its end, so the pack is fully out before its alpha is
    // checked.
    pack->EarlyUpdate(1.5f);
    ViewCamera(0).SetPosition(at + Vector3(0.0f, 0.0f, -1.0f));
    zeth->PerCameraPreRender(ViewCamera(0));
    EXPECT_EQ(0u, pack->GetAlpha()) << "out, near the camera";
    ViewCamera(0).SetPosition(at + Vector3(0.0f, 0.0f, -5.0f));
    zeth->PerCameraPreRender(ViewCamera(0));
    EXPECT_EQ(255u, pack->GetAlpha()) << "out, far from it";

    jetpack.PutAway();
    // Halfway through the one-second folding. The camera is still 5 m away, so distance alone
    // would give 255 from here to the end of the test.
    pack->EarlyUpdate(0.5f);
    zeth->PerCameraPreRender(ViewCamera(0));
    EXPECT_EQ(255u, pack->GetAlpha()) << "folding in: still seen";
    // Makes 1.5 s in all, past the end of the folding. The distance has not changed, so the 0 must
    // come from the pack being stowed.
    pack->EarlyUpdate(1.0f);
    zeth->PerCameraPreRender(ViewCamera(0));
    EXPECT_EQ(0u, pack->GetAlpha()) << "folded in: gone";
}

TEST_F(ZethRenderTest, TheMarkerFollowsTheHeadInItsPlayersColourOnlyWhenTwoPlay)
{
    // Both player counts run in one test, each with freshly started players, so the same steps
    // show the marker left alone in the first round and used in the second.
    for (int players : {1, 2})
    {
        SCOPED_TRACE(players);
        StartPlayers(players);
        for (int i = 0; i < players; ++i)
        {
            CGameOidZeth* zeth = Player(i)->GetZeth();
            ASSERT_TRUE(zeth && zeth->GetPlayerMarker() && zeth->GetAnimOb());
            CAnimObject* marker = zeth->GetPlayerMarker();
            // Kept for the round with one player, where the marker must stay exactly here, with no
            // tolerance.
            const Vector3 before = QorvTest::ProvidedPos(marker);
            // The figure stands away from the alien: the head bone is found on it.
            const Vector3 figure = QorvTest::ProvidedPos(zeth) + Vector3(3.0f, 0.0f, 0.0f);
            // Three metres on x separate the figure from the alien. If they stood together, a
            // marker placed over the alien could not be told from one placed over the head bone.
            zeth->GetAnimOb()->SetPos(figure);
            // Render counts are compared as differences, so it does not matter whether the marker
            // was drawn earlier.
            const unsigned int renders = marker->GetGfxObject()->muRenders;
            zeth->PreRenderUpdate(kZethRenderTick);
            zeth->Render();
            if (players == 1)
            {
                QorvTest::ExpectNearVector(before, QorvTest::ProvidedPos(marker), 0.0f);
                EXPECT_EQ(renders, marker->GetGfxObject()->muRenders) << "one player: not drawn";
                continue;
            }
            // Only the half metre of the marker offset is added to the figure's position, so the
            // chosen bone adds no offset of its own in this model.
            QorvTest::ExpectNearVector(figure + Vector3(0.0f, 0.5f, 0.0f), QorvTest::ProvidedPos(marker), 1e-4f);
            EXPECT_EQ(renders + 1, marker->GetGfxObject()->muRenders);
            EXPECT_EQ(&CConstantColorShader::GetInstance(), marker->GetGfxObject()->GetEffectShader());
            // The effect shader takes its data as an untyped pointer, so the cast is right only
            // for the constant colour shader, which the line above has just checked.
            const auto* colour = static_cast<const Qorv::Color*>(marker->GetGfxObject()->GetEffectShaderData());
            ASSERT_NE(nullptr, colour);
            const Qorv::Color expected = i == 0 ? mpBlock->mPlayer1Color : mpBlock->mPlayer2Color;
            EXPECT_EQ(expected.r, colour->r);
            EXPECT_EQ(expected.g, colour->g);
            EXPECT_EQ(expected.b, colour->b);

            // Without the head bone the marker sits over the alien itself.
            mpBlock->miBoneIdxHead = 99;
            // Bone 99 is not found, so the marker falls back to the alien's own position, 3 m away
            // from the figure that it followed before.
            zeth->PreRenderUpdate(kZethRenderTick);
            QorvTest::ExpectNearVector(QorvTest::ProvidedPos(zeth) + Vector3(0.0f, 0.5f, 0.0f), QorvTest::ProvidedPos(marker), 1e-4f);
            // The block is shared by both aliens, so the bone must be put back before the loop
            // reaches the second player.
            mpBlock->miBoneIdxHead = kMarkerHeadBone;
        }
        // Ends this round's players here, because the next round starts a different number of
        // them.
        CPlayerManager::Shutdown();
    }
}

// PreRenderUpdate picks the camera from the alien's flags, and each row sets one mix of them. Rows
// that set several flags show which one wins.
TEST_F(ZethRenderTest, TheCameraFollowsTheAliensState)
{
    struct SCase
    {
        const char* what;
        int players;
        bool dead, snatched, saucerEntry, saucerExit, carrying, pk, brainBattle;
        CLocalPlayer::EPlayerCameraType camera;
    };
    // The carrying row also sets the psychokinesis flag, as the carry camera must win over it.
    // Psychokinesis alone changes the camera only in a brain battle or with two players. A dead
    // alien in a snatched body keeps the normal camera.
    const SCase cases[] = {
        {"dead", 1, true, false, false, false, false, false, false, CLocalPlayer::kCameraTransition2},
        {"dead in a snatched body", 1, true, true, false, false, false, false, false, CLocalPlayer::kCameraZeth},
        {"saucer entry", 1, false, false, true, false, false, false, false, CLocalPlayer::kCameraTransition},
        {"saucer exit", 1, false, false, false, true, false, false, false, CLocalPlayer::kCameraTransition},
        {"carrying", 1, false, false, false, false, true, true, false, CLocalPlayer::kCameraZethPKCarry},
        {"psychokinesis alone", 1, false, false, false, false, false, true, false, CLocalPlayer::kCameraZeth},
        {"psychokinesis in a brain battle", 1, false, false, false, false, false, true, true,
         CLocalPlayer::kCameraZethPKTarget},
        {"psychokinesis with two players", 2, false, false, false, false, false, true, false,
         CLocalPlayer::kCameraZethPKTarget},
        {"walking", 2, false, false, false, false, false, false, false, CLocalPlayer::kCameraZeth},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Players are started anew for each row, so neither a death nor a camera switch is carried
        // into the next one.
        StartPlayers(c.players);
        CLocalPlayer* player = Player(0);
        CGameOidZeth* zeth = player->GetZeth();
        ASSERT_TRUE(zeth && zeth->IsActive());
        // Each row starts from the normal camera, so a row that expects kCameraZeth shows that
        // nothing switched away from it.
        ASSERT_EQ(CLocalPlayer::kCameraZeth, player->GetCurrentCameraType());
        // Set before Die is called, so the body already counts as snatched at the moment of death.
        zeth->FlagsB().mbInBodySnatch = c.snatched;
        if (c.dead)
            zeth->Die(kInflictorNone);
        zeth->FlagsA().mbSaucerEntry = c.saucerEntry;
        zeth->FlagsA().mbSaucerExit = c.saucerExit;
        zeth->FlagsB().mbPKCarrying = c.carrying;
        zeth->FlagsB().mbPKMode = c.pk;
        zeth->FlagsA().mbInBrainBattle = c.brainBattle;
        zeth->PreRenderUpdate(kZethRenderTick);
        EXPECT_EQ(c.camera, player->GetCurrentCameraType());
        zeth->FlagsA().mbSaucerEntry = zeth->FlagsA().mbSaucerExit = false;
        CPlayerManager::Shutdown();
    }
}

TEST_F(ZethRenderTest, TheCameraLooksAboveTheAlienAlongItsYawItsTargetOrTheView)
{
    StartPlayers(1);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_NE(nullptr, zeth);
    Vector3 lookAt, attention;
    // A start value that the call has to overwrite; the alien's yaw is compared with what comes
    // back.
    float yaw = 9.0f;
    zeth->GetCameraLookAtAndYaw(lookAt, yaw);
    QorvTest::ExpectNearVector(QorvTest::ProvidedPos(zeth) + Vector3(0.0f, 1.0f, 0.0f), lookAt, 1e-5f);
    EXPECT_FLOAT_EQ(zeth->GetYaw(), yaw);
    zeth->FlagsB().mbFacingTarget = true; // no target: its own yaw still
    zeth->GetCameraLookAtAndYaw(lookAt, yaw);
    EXPECT_FLOAT_EQ(zeth->GetYaw(), yaw);
    // The target flag is still set here, so this also shows that facing the camera decides the yaw
    // when both flags are on.
    zeth->FlagsB().mbFacingCamera = true;
    zeth->GetCameraLookAtAndYaw(lookAt, yaw);
    EXPECT_FLOAT_EQ(Player(0)->GetView()->GetYaw(), yaw);
    // The expected height of 1.25 is the mfTorsoHeight that SetUp wrote into the block.
    EXPECT_TRUE(zeth->GetCameraAttentionPoint(attention));
    QorvTest::ExpectNearVector(Vector3(0.0f, 1.25f, 0.0f), attention, 0.0f);
}

// RefreshMinimap brings the blips in line with what the player may switch to. The test looks at
// the result on the minimap and, through the call trace, at the order of the HUD calls that lead
// to it.
TEST_F(ZethRenderTest, OnePlayerSeesTheSaucerTheMechAndTheLandingZonesWhileASwitchIsAllowed)
{
    QorvTest::PlacedMinimaps minimaps;
    SZethRenderPads pads;
    ASSERT_TRUE(pads.mbReady);
    ZethRenderPad& pad = pads.mOn;
    ZethRenderPad& off = pads.mOff;
    StartPlayers(1);
    CQEXHud::Create(1);
    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    // These static switches could allow the avatars regardless of the level, so they are turned
    // off and the two SetSwitchTo calls below can decide.
    CSharedAvatarManager::SetAlwaysAllowUfo(false);
    CSharedAvatarManager::SetAlwaysAllowGorbo(false);
    CGameOidUfo* ufo = shared->GetUfo();
    CGameOidGorbo* gorbo = shared->GetGorbo();
    ASSERT_TRUE(ufo && gorbo);
    // Allowing the switch is not enough by itself: the saucer has to be unlocked too. TearDown
    // resets the inventory, so this does not reach the next test.
    CInventoryManager::Instance()->SetSaucerUnlocked(true);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    CMinimap* minimap = CQEXHud::Instance()->GetMinimap(0);
    ASSERT_TRUE(zeth && minimap);
    EXPECT_EQ(nullptr, CQEXHud::Instance()->GetMinimap(1));

    shared->SetSwitchToUfoAllowed(true);
    shared->SetSwitchToGorboAllowed(false);
    // The trace is on for this one call only, so the steps hold nothing from the setup above.
    Qorv::CallTrace::Enable(true);
    zeth->RefreshMinimap();
    const std::vector<std::string> steps = QorvTest::TraceSteps();
    Qorv::CallTrace::Enable(false);
    EXPECT_EQ(shared->IsSwitchToUfoAllowed(), minimap->ContainsBlip(CMapBlip::SAUCER, ufo));
    ASSERT_TRUE(shared->IsSwitchToUfoAllowed()) << "the saucer is unlocked";
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pad));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &off)) << "disabled pads get none";
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::GORBO, gorbo));
    // Each HUD call is followed by the same call on the minimap. Two blips are added and one is
    // removed; the remove is for the mech, asked for even though it had no blip. The disabled pad
    // leaves no step at all.
    const std::vector<std::string> expected = {
        "CQEXHud::AddBlip(6)",    "CMinimap::AddBlip(0,6)", "CQEXHud::AddBlip(2)",
        "CMinimap::AddBlip(0,2)", "CQEXHud::RemoveBlip(5)", "CMinimap::RemoveBlip(0,5)",
    };
    EXPECT_EQ(expected, steps);

    // Now neither switch is allowed, and the landing zone goes together with the saucer although
    // its pad is still enabled.
    shared->SetSwitchToUfoAllowed(false);
    zeth->RefreshMinimap();
    EXPECT_EQ(0u, minimap->GetNumBlips()) << "nothing to switch to: every blip goes";
}

// Driving the mech, one player sees the enabled saucer pads and the saucer
// while it may switch to it, and never the mech itself.
TEST_F(ZethRenderTest, TheMechsOnePlayerSeesThePadsAndTheSaucerButNeverTheMech)
{
    QorvTest::PlacedMinimaps minimaps;
    SZethRenderPads pads;
    ASSERT_TRUE(pads.mbReady);
    ZethRenderPad& pad = pads.mOn;
    ZethRenderPad& off = pads.mOff;
    StartPlayers(1);
    CQEXHud::Create(1);
    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CSharedAvatarManager::SetAlwaysAllowUfo(false);
    CGameOidUfo* ufo = shared->GetUfo();
    CGameOidGorbo* gorbo = shared->GetGorbo();
    CMinimap* minimap = CQEXHud::Instance()->GetMinimap(0);
    ASSERT_TRUE(ufo && gorbo && minimap);
    CInventoryManager::Instance()->SetSaucerUnlocked(true);
    shared->SetSwitchToUfoAllowed(true);
    ASSERT_TRUE(shared->IsSwitchToUfoAllowed());
    // Puts a mech blip on the map first, so that its absence after the refresh shows that it was
    // removed and not merely never added.
    minimap->AddBlip(CMapBlip::GORBO, gorbo, false);

    gorbo->RefreshMinimap();
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pad));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &off)) << "disabled pads get none";
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::SAUCER, ufo));
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::GORBO, gorbo));

    // Here the pads do not depend on the saucer, unlike for the alien on foot, whose refresh
    // clears them once no switch is allowed.
    shared->SetSwitchToUfoAllowed(false);
    gorbo->RefreshMinimap();
    EXPECT_FALSE(minimap->ContainsBlip(CMapBlip::SAUCER, ufo));
    EXPECT_TRUE(minimap->ContainsBlip(CMapBlip::LANDING_ZONE, &pad)) << "the pads stay";
}

// Allies and beacons follow different rules: a refresh puts the other alien on the refreshing
// player's minimap only, but brings the beacons up to date on both. The test therefore refreshes
// one alien at a time and checks both maps.
TEST_F(ZethRenderTest, TwoPlayersSeeEachOtherAsAlliesAndTheBeaconsByTheirOwner)
{
    QorvTest::PlacedMinimaps minimaps;
    CMPBeaconArchetype archetype; // stealable, without a zone: the test walks the aliens in
    archetype.mbStealable = true;
    archetype.mfZoneHeight = 0.0f;
    CMPBeacon beacon, idle;
    for (CMPBeacon* b : {&beacon, &idle})
    {
        b->SetArchetype(archetype);
        ASSERT_EQ(0u, b->Init());
    }
    // Only this beacon is enabled. The idle one stays disabled and must not show up, not even as
    // neutral.
    beacon.Enable();
    StartPlayers(2);
    CQEXHud::Create(2);
    CGameOidZeth* first = Player(0)->GetZeth();
    CGameOidZeth* second = Player(1)->GetZeth();
    CMinimap* firstMap = CQEXHud::Instance()->GetMinimap(0);
    CMinimap* secondMap = CQEXHud::Instance()->GetMinimap(1);
    ASSERT_TRUE(first && second && firstMap && secondMap);
    // With nobody else inside, entering makes player 2 the owner at once, so the first refresh
    // already has to show the beacon as theirs.
    beacon.BodyEnter(second);

    first->RefreshMinimap();
    EXPECT_TRUE(firstMap->ContainsBlip(CMapBlip::ALLY, second));
    EXPECT_FALSE(firstMap->ContainsBlip(CMapBlip::ALLY, first));
    EXPECT_FALSE(secondMap->ContainsBlip(CMapBlip::ALLY, first)) << "only on its own player's minimap";
    for (CMinimap* map : {firstMap, secondMap})
    {
        EXPECT_TRUE(map->ContainsBlip(CMapBlip::P2_BEACON, &beacon));
        EXPECT_FALSE(map->ContainsBlip(CMapBlip::NEUTRAL_BEACON, &idle));
    }
    struct SOwner
    {
        int owner;
        CMapBlip::EBlipType shown;
    };
    // One beacon changing hands: neutral, player 1's, then player 2's once player 1 leaves.
    CMPBeacon cycled;
    cycled.SetArchetype(archetype);
    ASSERT_EQ(0u, cycled.Init());
    cycled.Enable();
    // The order of the rows matters, since each one goes on from the state before: owner -1 is
    // neutral, then player 1 enters, then player 2.
    for (const SOwner& c :
         {SOwner{-1, CMapBlip::NEUTRAL_BEACON}, SOwner{0, CMapBlip::P1_BEACON}, SOwner{1, CMapBlip::P2_BEACON}})
    {
        if (c.owner == 0)
            cycled.BodyEnter(first);
        if (c.owner == 1)
        {
            // Player 2 enters while player 1 is still inside, and the beacon changes hands once
            // player 1 has left.
            cycled.BodyEnter(second);
            cycled.BodyLeave(first);
        }
        ASSERT_EQ(c.owner, cycled.GetOwner());
        // This time the second alien refreshes, which shows that either player's refresh updates
        // the beacons on both maps.
        second->RefreshMinimap();
        for (CMinimap* map : {firstMap, secondMap})
            for (CMapBlip::EBlipType type : {CMapBlip::P1_BEACON, CMapBlip::NEUTRAL_BEACON, CMapBlip::P2_BEACON})
                EXPECT_EQ(type == c.shown, map->ContainsBlip(type, &cycled)) << c.owner << " type " << type;
    }
    EXPECT_TRUE(secondMap->ContainsBlip(CMapBlip::ALLY, first));
}

TEST_F(ZethRenderTest, AMinimapKeepsOneBlipPerTypeAndObjectAndForgetsADestroyedObject)
{
    CMinimap minimap;
    // On the heap because the test has to destroy it while the minimap is still in use.
    auto* pad = new ZethRenderPad();
    ASSERT_EQ(0u, pad->Init());
    // Of these five calls two leave a blip. The second ALLY names the same type and object, so its
    // different last argument does not add another; the type ANY and the null object are ignored.
    // That leaves ALLY and SAUCER, a count of 2.
    minimap.AddBlip(CMapBlip::ALLY, pad, false);
    minimap.AddBlip(CMapBlip::ALLY, pad, true);
    minimap.AddBlip(CMapBlip::SAUCER, pad, false);
    minimap.AddBlip(CMapBlip::ANY, pad, false);
    minimap.AddBlip(CMapBlip::ALLY, nullptr, false);
    EXPECT_EQ(2u, minimap.GetNumBlips());
    minimap.RemoveBlip(CMapBlip::SAUCER, pad);
    EXPECT_EQ(1u, minimap.GetNumBlips());
    EXPECT_TRUE(minimap.ContainsBlip(CMapBlip::ALLY, pad));
    // The ALLY blip is still on the map here, so the count falling from 1 to 0 is due to the
    // destruction alone.
    delete pad;
    EXPECT_EQ(0u, minimap.GetNumBlips()) << "the destroyed object's blips go with it";
}

// SetEMPEffect with a positive time starts the effect and with 0 ends it. The two rounds differ
// only in whether the alien is knocked down when it ends.
TEST_F(ZethRenderTest, AnEMPDisablesTheWeaponsAndPutsPackAndWeaponIntoItsLookUntilItEnds)
{
    StartPlayers(1);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_TRUE(zeth && zeth->GetCurrentWeapon() && zeth->GetCurrentWeapon()->IsSelected());
    for (bool knockedDown : {false, true})
    {
        SCOPED_TRACE(knockedDown);
        zeth->SetEMPEffect(5.0f);
        EXPECT_TRUE(zeth->GetFlagsB().mbWeaponsDisabled);
        EXPECT_TRUE(zeth->GetJetpackPresentation().IsEMPMode());
        EXPECT_TRUE(zeth->GetCurrentWeapon()->IsEMPEffectOn());
        // Set between start and end, so it can only affect the end: the looks of pack and weapon
        // are restored in both rounds, the weapons themselves only when the alien is standing.
        zeth->FlagsB().mbKnockedDown = knockedDown;
        zeth->SetEMPEffect(0.0f);
        EXPECT_EQ(knockedDown, zeth->GetFlagsB().mbWeaponsDisabled) << "a knocked-down alien gets them back later";
        EXPECT_FALSE(zeth->GetJetpackPresentation().IsEMPMode());
        EXPECT_FALSE(zeth->GetCurrentWeapon()->IsEMPEffectOn());
        zeth->FlagsB().mbKnockedDown = false;
        zeth->FlagsB().mbWeaponsDisabled = false;
    }
}

// The other tests call the alien's hooks directly. This one goes through the render world, so it
// fails if the alien is not registered or if a hook is not passed on.
TEST_F(ZethRenderTest, TheRenderWorldReachesTheAliensFrameCameraAndDrawHooks)
{
    StartPlayers(1);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_NE(nullptr, zeth);
    // A new object may still be waiting in the pending list, so either state is accepted until the
    // update below takes it in.
    EXPECT_TRUE(mpRenderWorld->IsRegistered(zeth) || mpRenderWorld->IsPending(zeth));
    mpRenderWorld->WallClockUpdate(0.0f); // the pending registrations join
    ASSERT_TRUE(mpRenderWorld->IsRegistered(zeth));

    const float phase = zeth->GetPKEffectPhase();
    mpRenderWorld->PreRenderUpdate(0.5f);
    // The phase runs at pi per second, so half a second adds pi / 2.
    EXPECT_FLOAT_EQ(phase + Qorv::kPi * 0.5f, zeth->GetPKEffectPhase());

    zeth->FlashShield();
    RenderSys::uCurrentView = 0; // a level run before may have left the second view current
    LCamera& camera = *Player(0)->GetView()->GetLCamera();
    camera.GetEngineCamera()->SetPosition(QorvTest::ProvidedPos(zeth) + Vector3(0.0f, 0.0f, -1.0f));
    // Starts from opaque, so the 0 expected below must have been set by the per-camera hook.
    zeth->GetAnimOb()->SetAlpha(255);
    const unsigned int renders = zeth->GetShieldFront()->muRenders;
    // The order of a frame: the flash has to make the shield visible before the world culls for
    // the camera, and the per-camera alpha has to be set before drawing. The step of 0 keeps time
    // out of it.
    mpRenderWorld->PreRenderUpdate(0.0f);
    mpRenderWorld->Cull(camera);
    mpRenderWorld->PerCameraPreRender(camera);
    EXPECT_EQ(0u, zeth->GetAnimOb()->GetAlpha()) << "faded near its own camera";
    mpRenderWorld->Render(camera);
    // The alien itself is faded to 0 at this distance, yet the flashing shield is still drawn.
    EXPECT_EQ(renders + 1, zeth->GetShieldFront()->muRenders) << "the flashing shield is drawn";
}

// ---- drawn through the GL layer ----

// A white square of side 2 facing -z, in the model's own space.
QorvTest::RenderObjectPtr ZethRenderSquare()
{
    // Eight numbers per corner: the position with z 0, the normal (0, 0, -1) towards a camera
    // standing on the -z side, and two zeros.
    nlohmann::json vertices = nlohmann::json::array();
    for (const auto& corner : {std::array<float, 2>{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
        vertices.push_back({corner[0], corner[1], 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f});
    // The corners lie about 1.41 from the centre, so the bound of radius 2 holds the whole square.
    // The two triangles share the diagonal from corner 0 to corner 2.
    const nlohmann::json source = {{"bounds", {{{"transform", 0}, {"centre", {0, 0, 0}}, {"radius", 2.0}}}},
                                   {"materials", {{{"diffuse", {255, 255, 255, 255}}}}},
                                   {"meshes",
                                    {{{"name", "Square"},
                                      {"material", 0},
                                      {"transform", 0},
                                      {"bound", 0},
                                      {"vertices", vertices},
                                      {"triangles", {{0, 1, 2}, {0, 2, 3}}}}}}};
    return QorvTest::ReadModel(source);
}

// The alien's shield and figure drawn headless over black, seen by player
// 0's own view camera from straight behind.
class ZethRenderImageTest : public QorvTest::HeadlessGxTest<ZethRenderTest>
{
protected:
    void SetUp() override
    {
        ZethRenderTest::SetUp();
        HeadlessGxTest::SetUp();
        // When the headless frame is not available the test is skipped, and leaving here keeps
        // mpContext null, which TearDown uses to tell how far the setup came.
        if (IsSkipped())
            return;
        QorvTest::InitModelReading();
        Qorv::RenderInternals::Reset();
        Qorv::VertexFormatManager::FlushVAT();
        mpPreviousContext = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
        Qorv::LightManager::Init();
        Qorv::Gx::SetCurrentMtx(0);
        // Without culling the square shows whichever way its triangles are wound, so the pixels
        // depend on light and alpha only.
        Qorv::Gx::SetCullMode(Qorv::Gx::kCullNone);
        Qorv::Gx::SetZMode(true, Qorv::Gx::kCompareLEqual, true);
        // The queues are shared, so they are allocated only when none exist, and the flag
        // remembers to free just those.
        mbOwnQueues = Qorv::MeshRenderer::GetQueueCapacity(Qorv::SurfaceShader::Opaque) == 0;
        ASSERT_TRUE(!mbOwnQueues || Qorv::MeshRenderer::AllocQueues(16, 16, 16));
        mpSquare = ZethRenderSquare();
        ASSERT_NE(nullptr, mpSquare);
        Qorv::Light* ambient = Qorv::Light::Create(Qorv::LightType::kGlobalAmbient);
        ambient->SetColor(Qorv::Color(255, 255, 255, 255));
        mLights.AddLight(ambient);
        // Gives up the reference from Create; the list keeps the light for the rest of the test.
        ambient->RemoveRef();
        // Replaces the shared model set by the base fixture. This works because the aliens are
        // created later, in StartPlayers.
        mpBlock->mpShieldFront = mpSquare.get();
        mpBlock->mpShieldBack = nullptr; // one layer, so the pixels show its alpha alone
        mpPlainFigure = MakeFigure({}, mpSquare.get());
        mpMode->mpZethArchetype = mpPlainFigure.get();
        mpMode->mpAltZethArchetype = mpPlainFigure.get();
    }
    void TearDown() override
    {
        // After a skip there is no context, and none of the drawing state below was set up.
        if (Qorv::Platform::GpuIsUp() && mpContext)
        {
            // The base TearDown shuts the players down too, but that would be too late here: the
            // aliens use the plain figure and have to go before it and before the render context.
            CPlayerManager::Shutdown();
            mpPlainFigure.reset();
            if (mbOwnQueues)
                Qorv::MeshRenderer::FreeQueues();
            Qorv::LightManager::Init();
            QorvTest::RenderImageTest::RestoreStartUpStage();
            QorvTest::RenderImageTest::StopOwnRenderContext(mpContext, mpPreviousContext);
        }
        // Released after the players and the figure, which were built on this model.
        mpSquare.reset();
        ZethRenderTest::TearDown();
    }

    // Player 0's view camera `distance` behind the point, looking along +z.
    static Qorv::Camera& Behind(const Vector3& at, float distance)
    {
        // Looking along +z with y up puts left on -x. The field of view is 60 degrees, so at 5 m
        // half the picture is about 2.9 wide and the square, reaching 1 to each side, covers the
        // middle pixel.
        Qorv::Camera& camera = ViewCamera(0);
        camera.SetPosition(at + Vector3(0.0f, 0.0f, -distance));
        camera.SetLeft(Vector3(-1.0f, 0.0f, 0.0f));
        camera.SetUp(Vector3(0.0f, 1.0f, 0.0f));
        camera.SetAt(Vector3(0.0f, 0.0f, 1.0f));
        camera.SetHorizFov(1.0471976f);
        camera.SetAspectRatio(4.0f / 3.0f);
        camera.SetClipPlane(Qorv::Camera::Near, 0.1f);
        camera.SetClipPlane(Qorv::Camera::Far, 100.0f);
        camera.SetViewport(Qorv::Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
        return camera;
    }
    // What `draw` queues, drawn by the camera over black; the red in the middle of the frame.
    template <class Draw>
    unsigned int RedInTheMiddle(Qorv::Camera& camera, Draw draw)
    {
        Qorv::Gx::SetCopyClear(0, 0, 0, 255);
        // Copying with the clear on empties the frame to black before anything is drawn. The
        // second copy, after drawing, brings the finished picture to where it can be read.
        Qorv::Gx::CopyDisp(true);
        mpContext->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
        camera.Begin();
        // The callback only fills the queues; the pixels appear in RenderQueued, which therefore
        // has to run before the camera ends. Both masks are given because the same object may be
        // opaque in one call and blended in the next.
        draw();
        Qorv::MeshRenderer::RenderQueued(Qorv::MeshRenderer::kMaskOpaque | Qorv::MeshRenderer::kMaskTransparent,
                                         Qorv::MeshRenderer::ObjectLoop);
        camera.End();
        Qorv::Gx::CopyDisp(true);
        const std::vector<uint8_t> frame = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        // Red is the top byte of the pixel, so shifting by 24 leaves a value from 0 to 255.
        return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, QorvTest::kFrameWidth / 2, QorvTest::kFrameHeight / 2) >>
               24;
    }

    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPreviousContext = nullptr;
    bool mbOwnQueues = false;
    QorvTest::RenderObjectPtr mpSquare;
    std::unique_ptr<CAnimObjectArchetype> mpPlainFigure;
    Qorv::LightList mLights;
};

TEST_F(ZethRenderImageTest, TheShieldShowsOpaqueWhenHitAndHalfFadedAQuarterSecondLater)
{
    StartPlayers(1);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_TRUE(zeth && zeth->GetShieldFront());
    // The light list is set on the active render object of this shield, so it has to be done after
    // the players exist.
    zeth->GetShieldFront()->GetActiveObject()->SetLightList(&mLights);
    if (zeth->GetAnimOb())
        zeth->GetAnimOb()->GetGfxObject()->SetFlags(Qorv::GfxObject::kFlagHidden); // the shield alone
    Qorv::Camera& camera = Behind(QorvTest::ProvidedPos(zeth), 5.0f);

    zeth->FlashShield();
    zeth->PreRenderUpdate(kZethRenderTick);
    const unsigned int opaque = RedInTheMiddle(camera, [zeth] { zeth->Render(); });
    // The next check compares against a share of this value, so it must be clearly above black or
    // a missing shield would pass.
    ASSERT_GT(opaque, 40u) << "the lit shield";
    Advance(0.25f);
    zeth->PreRenderUpdate(kZethRenderTick);
    const unsigned int faded = RedInTheMiddle(camera, [zeth] { zeth->Render(); });
    // Over black a blended pixel keeps alpha / 255 of its colour: an opaque red of 255 would
    // become 127. The tolerance of 3 allows for rounding on the way to the frame.
    EXPECT_NEAR(opaque * 127.0f / 255.0f, static_cast<float>(faded), 3.0f);
    // 0.55 s after the hit the flash of 0.5 s is over, and as the shield is then hidden the pixel
    // has to be exactly black.
    Advance(0.3f);
    zeth->PreRenderUpdate(kZethRenderTick);
    EXPECT_EQ(0u, RedInTheMiddle(camera, [zeth] { zeth->Render(); })) << "over";
}

TEST_F(ZethRenderImageTest, TheAlienFadesInBetweenOneAndAHalfAndThreeMetresFromItsCamera)
{
    StartPlayers(1);
    CGameOidZeth* zeth = Player(0)->GetZeth();
    ASSERT_TRUE(zeth && zeth->GetAnimOb());
    CAnimObject* figure = zeth->GetAnimOb();
    figure->GetGfxObject()->GetActiveObject()->SetLightList(&mLights);
    const Vector3 at = QorvTest::ProvidedPos(zeth);
    figure->SetPos(at);

    struct SCase
    {
        float distance;
        float alpha;
    };
    unsigned int opaque = 0;
    // The farthest distance has to come first, because its fully opaque red is the measure for the
    // two after it.
    for (const SCase& c : {SCase{3.0f, 255.0f}, SCase{2.25f, 127.0f}, SCase{1.5f, 0.0f}})
    {
        Qorv::Camera& camera = Behind(at, c.distance);
        zeth->PerCameraPreRender(camera);
        ASSERT_EQ(static_cast<unsigned int>(c.alpha), figure->GetAlpha()) << c.distance;
        // Draws the figure itself and not the whole alien, so no other part of it can colour the
        // middle pixel.
        const unsigned int red = RedInTheMiddle(camera, [figure] { figure->Render(); });
        if (c.alpha == 255.0f)
        {
            opaque = red;
            ASSERT_GT(opaque, 40u) << "the lit figure";
        }
        EXPECT_NEAR(opaque * c.alpha / 255.0f, static_cast<float>(red), 3.0f) << c.distance << " m";
    }
}

} // namespace
