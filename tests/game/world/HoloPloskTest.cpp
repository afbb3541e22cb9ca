// The mentor hologram: its labels, the five spots on the circle, the spot
// timer that starts run out, the jump behind the camera (and none without a
// camera), the drift, the noise channels within their limits with the alpha
// saturating, and the script functions that swap its figure and make it speak.
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/view/Camera.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/CView.h"
#include "framework/camera/LCamera.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/world/CHoloPlosk.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Qorv::Vector3;
using namespace QorvTest::PropertyType;

// Stands in for an ambient-sound archetype: its objects are plain locators.
class MarkerArchetype : public CObjectArchetype
{
protected:
    // A locator carries a readable position, so the ambient sound test can cast the object made
    // here to CLocator and compare where it stands with the hologram.
    CGameObject* _makeObject() override { return new CLocator(); }
};

// Gives each test one local player with a real view and a figure archetype built from the base
// fixture's model. Players, views, archetype slots and mesh scratch are process-wide, so SetUp
// clears them before building anything and TearDown takes things down from the hologram outwards.
class HoloPloskTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        // The view table outlives a single test, so it is sized only once; later tests find it
        // ready and just empty it through dropViews.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        dropViews();
        CPlayerManager::Init(1, 1u);
        mpPlayer = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, mpPlayer);
        ASSERT_NE(nullptr, mpPlayer->GetView());
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        // The scratch has to hold the model before the archetype is constructed and completed by
        // PostStuff. It is reset whole first, so that no value from an earlier mesh remains.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        mpFigure.reset(new CAnimObjectArchetype());
        mpFigure->PostStuff();
    }
    void TearDown() override
    {
        // Null when a test made no hologram or destroyed it itself. The hologram holds raw
        // pointers to mpFigure, so it is destroyed and purged before the archetype is released.
        if (mpHologram)
            CGameObject::DestroyObject(mpHologram);
        CGameObject::PurgeDeadObjects();
        mpFigure.reset();
        dropViews();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Runs at both ends of a test, so it must cope with there being no players or views. Players
    // go before the views they use, and each view is unregistered before its deletion so that the
    // manager keeps no dangling pointer. The two ids match the two views asked for in SetUp.
    static void dropViews()
    {
        CPlayerManager::Shutdown();
        for (unsigned int id = 0; id < 2; ++id)
            if (CView* view = ViewManager::GetView(id))
            {
                ViewManager::UnregisterView(id);
                delete view;
            }
    }
    // The player's alien stands there.
    void PlayerAt(const Vector3& at) { mpPlayer->GetLocalAvatar()->ControlTeleport(at, Vector3(0, 0, 0)); }
    // Builds, initialises and enables a hologram that TearDown will destroy. The fixture remembers
    // just one, so call this once per test. Without figures the archetype pointers stay as the
    // constructor left them.
    CHoloPlosk* Make(bool withFigures = true)
    {
        auto* hologram = new CHoloPlosk();
        hologram->SetName("Plosk");
        if (withFigures)
        {
            hologram->mpBaseArchetype = mpFigure.get();
            hologram->mpHologramArchetype = mpFigure.get();
        }
        // The settings must be in place before Init, which works out the spot offsets and the
        // starting duration from them.
        hologram->mfHeightOffset = 1.5f;
        hologram->mfDistFromZeth = 4.0f;
        hologram->mfMinChangePosTime = 2.0f;
        hologram->mfMaxChangePosTime = 5.0f;
        hologram->mfDistanceForTeleport = 10.0f;
        hologram->mfSkewHeight = 2.0f;
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns a pointer.
        EXPECT_EQ(0u, hologram->Init());
        hologram->Enable();
        mpHologram = hologram;
        return hologram;
    }
    void SetCamera(const Vector3& at) { mpPlayer->GetView()->GetLCamera()->GetEngineCamera()->SetPosition(at); }
    // Advances the game clock and ticks the hologram.
    void Tick(CHoloPlosk& hologram, float dt = QorvTest::kTick30Hz)
    {
        // The clock moves first because the spot timer is measured on the game timer, while dt
        // drives the movement.
        CGameTimer::Advance(dt);
        hologram.PreCollideUpdate(dt);
    }

    // Belongs to CPlayerManager and is valid until dropViews shuts the manager down.
    CLocalPlayer* mpPlayer = nullptr;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    CHoloPlosk* mpHologram = nullptr;
};

} // namespace

// The comparison is between whole vectors, so a property that is added, removed, moved or given
// another type fails it. The expected order is two instances, six floats and one instance.
TEST_F(HoloPloskTest, ListsItsLabelsInOrder)
{
    std::vector<QorvTest::Label> expected = {{"Base Anim Object Archetype", kInstance},
                                             {"Plosk Anim Object Archetype", kInstance}};
    for (const char* label : {"Height Offset", "Dist From Zeth", "Min Change Pos Time", "Max Change Pos Time",
                              "Distance For Teleport", "Skew Height"})
        expected.emplace_back(label, kFloat);
    expected.emplace_back("Ambient Sound Arch", kInstance);
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    EXPECT_EQ(expected, QorvTest::ListedLabels(CHoloPlosk::sPropertyList));
    QorvTest::StopObjectRecords();
}

TEST_F(HoloPloskTest, InitialisationMakesTheFiguresAndFiveSpotsOnTheCircle)
{
    CHoloPlosk* hologram = Make();
    EXPECT_EQ(hologram, CHoloPlosk::Instance());
    EXPECT_NE(nullptr, hologram->GetBaseFigure());
    ASSERT_NE(nullptr, hologram->GetHologramFigure());
    EXPECT_TRUE(hologram->GetHologramFigure()->IsEnabled());
    EXPECT_FALSE(hologram->IsDistorting());
    // Until the first change of spot the duration is the maximum time in milliseconds: 5.0 s gives
    // 5000.
    EXPECT_EQ(5000u, hologram->GetSpotDuration());
    EXPECT_TRUE(hologram->GetISect().IsEnabled());
    EXPECT_EQ(3, hologram->GetRigidBodyOwnerType());
    for (unsigned int i = 0; i < CHoloPlosk::kNumSpots; ++i)
    {
        // Spots lie 72 degrees apart, with x from the sine and z from the cosine. Spot 0 is
        // therefore (0, 1.5, 4) and spot 1 about (3.80, 1.5, 1.24).
        const float yaw = 2.0f * 3.14159265f * static_cast<float>(i) / 5.0f;
        const Vector3& spot = hologram->GetSpotOffset(i);
        EXPECT_NEAR(4.0f * std::sin(yaw), spot.x, 1e-5f) << i;
        EXPECT_EQ(1.5f, spot.y) << i;
        EXPECT_NEAR(4.0f * std::cos(yaw), spot.z, 1e-5f) << i;
    }
    CGameObject::DestroyObject(hologram);
    // Cleared so that TearDown does not destroy the same hologram a second time.
    mpHologram = nullptr;
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, CHoloPlosk::Instance());
}

TEST_F(HoloPloskTest, TheFirstTickChangesSpotAndAFarStartJumpsBehindTheCamera)
{
    PlayerAt(Vector3(20, 0, 20));
    SetCamera(Vector3(20, -3, 26)); // below the avatar: the jump keeps the avatar's height
    CHoloPlosk* hologram = Make();
    Tick(*hologram);
    // A change goes to a neighbour on the ring of five, so from spot 0 it can only reach 1 or,
    // wrapping round, 4.
    EXPECT_TRUE(hologram->GetSpotIndex() == 1 || hologram->GetSpotIndex() == 4) << hologram->GetSpotIndex();
    EXPECT_GE(hologram->GetSpotDuration(), 2000u);
    EXPECT_LE(hologram->GetSpotDuration(), 5000u);
    // The hologram starts at the origin, about 28 units from the avatar and well beyond the
    // teleport distance of 10. It lands at z 32, six past the camera at 26 on the side away from
    // the avatar at 20, with height 0 rather than the camera's -3.
    EXPECT_EQ(Vector3(20, 0, 32), hologram->GetPosition());
    EXPECT_EQ(Vector3(0, 0, 0), hologram->GetVelocity());
    // Facing the avatar: the heading from the hologram is -z.
    Vector3 facing;
    Qorv::QuatTransformVector(facing, Vector3(0, 0, 1), hologram->GetFacing());
    EXPECT_NEAR(-1.0f, facing.z, 1e-5f);
    Vector3 figureAt;
    hologram->GetHologramFigure()->GetProvidedPos(figureAt);
    EXPECT_EQ(hologram->GetPosition(), figureAt);
}

TEST_F(HoloPloskTest, WithoutACameraThereIsNoJumpThatTick)
{
    PlayerAt(Vector3(30, 0, 0));
    QorvTest::DrivingPlayer viewless(0, CPlayer::kAvatarModeZeth);
    viewless.Drive(CPlayer::kAvatarModeZeth, mpPlayer->GetLocalAvatar());
    ASSERT_EQ(nullptr, viewless.GetView());
    // The avatar is 30 units away, so only the missing view can prevent the jump. The player is a
    // local object, so the real one goes back into the list right after the tick, before TearDown
    // shuts the manager down.
    CPlayerManager::smapLocalPlayerList[0] = &viewless;
    CHoloPlosk* hologram = Make();
    Tick(*hologram);
    CPlayerManager::smapLocalPlayerList[0] = mpPlayer;
    EXPECT_EQ(Vector3(0, 0, 0), hologram->GetPosition());
}

TEST_F(HoloPloskTest, NearTheSpotItDriftsAndStaysExactlyItsTimeWhenMinEqualsMax)
{
    // An alien without its collision sphere, which would push the hologram off its path.
    QorvTest::FakeActor alien(CGameOid::kTagZeth, Vector3(0, 0, 0));
    QorvTest::DrivingPlayer player(0, CPlayer::kAvatarModeZeth);
    player.Drive(CPlayer::kAvatarModeZeth, &alien);
    CPlayerManager::smapLocalPlayerList[0] = &player;
    // Puts the real player back even when an ASSERT leaves the test early. Being declared after
    // the player and the alien, it is destroyed before them, so the list never points at a dead
    // player.
    struct SRestore
    {
        CLocalPlayer* mpPlayer;
        ~SRestore() { CPlayerManager::smapLocalPlayerList[0] = mpPlayer; }
    } restore{mpPlayer};
    auto* hologram = new CHoloPlosk();
    // Stored before the first ASSERT so that TearDown destroys the hologram even if Init fails.
    mpHologram = hologram;
    hologram->SetName("Plosk");
    hologram->mfHeightOffset = 0.0f;
    hologram->mfDistFromZeth = 4.0f;
    hologram->mfMinChangePosTime = hologram->mfMaxChangePosTime = 1.0f;
    hologram->mfDistanceForTeleport = 10.0f;
    ASSERT_EQ(0u, hologram->Init());
    hologram->Enable();
    Tick(*hologram); // spot 0 is (0, 0, 4): a step of d x dt toward it
    // The run-out timer also changes the spot in this tick, yet the step still heads for spot 0,
    // whose z is 4; a neighbouring spot would give a z speed of about 1.24.
    EXPECT_NEAR(4.0f * QorvTest::kTick30Hz, hologram->GetPosition().z, 1e-4f);
    EXPECT_NEAR(4.0f, hologram->GetVelocity().z, 1e-4f);
    EXPECT_EQ(1000u, hologram->GetSpotDuration());
    // Read after the first tick, which has already changed the spot and restarted the timer.
    const int index = hologram->GetSpotIndex();
    CGameTimer::Advance(0.999f); // 999 ms after the change
    hologram->PreCollideUpdate(QorvTest::kTick30Hz);
    EXPECT_EQ(index, hologram->GetSpotIndex());
    // This brings the elapsed time to exactly 1000 ms, which already counts as run out. The clock
    // is advanced by hand so that the wait does not depend on the dt given to the hologram.
    CGameTimer::Advance(0.001f);
    hologram->PreCollideUpdate(QorvTest::kTick30Hz);
    EXPECT_NE(index, hologram->GetSpotIndex());
}

TEST_F(HoloPloskTest, TheNoiseChannelsKeepTheirLimitsAndTheAlphaSaturates)
{
    PlayerAt(Vector3(0, 0, 0));
    SetCamera(Vector3(0, 2, -6));
    CHoloPlosk* hologram = Make();
    hologram->ChangeHologram(mpFigure.get(), "idle", true);
    ASSERT_TRUE(hologram->IsDistorting());
    ASSERT_TRUE(hologram->GetHologramFigure()->IsEnabled());
    // Lowest and highest output per channel; the table needs a row for each of kNumNoiseChannels.
    // The first range runs past both ends of a byte, so an output of -100 must show as alpha 0 and
    // one of 556 as 255.
    const float limits[4][2] = {{-100, 556}, {-3, 3}, {-3, 3}, {-1, 1}};
    bool sawAlpha[2] = {false, false};
    for (int i = 0; i < 400; ++i)
    {
        Tick(*hologram, 0.5f); // long ticks overshoot the decay and drive the walks to their limits
        for (int c = 0; c < CHoloPlosk::kNumNoiseChannels; ++c)
        {
            const float out = hologram->GetNoiseChannel(c).Output();
            ASSERT_GE(out, limits[c][0]) << c;
            ASSERT_LE(out, limits[c][1]) << c;
        }
        const unsigned char alpha = hologram->GetHologramFigure()->GetAlpha();
        sawAlpha[0] |= alpha == 0;
        sawAlpha[1] |= alpha == 255;
    }
    EXPECT_TRUE(sawAlpha[0]);
    EXPECT_TRUE(sawAlpha[1]);

    // An offset of -0.3 hides a value up to 0.3.
    CHoloPlosk::SNoiseChannel shift{0.0f, 0.0f, 0.25f, -0.3f, -3.0f, 3.0f};
    EXPECT_LT(shift.Update(QorvTest::kTick30Hz), 0.0f);
    shift.mfValue = 0.5f;
    // The output is the stored value plus the offset, 0.5 - 0.3 = 0.2, and the tolerance leaves no
    // room for a random step in this result.
    EXPECT_NEAR(0.2f, shift.Update(QorvTest::kTick30Hz), 1e-6f);
}

TEST_F(HoloPloskTest, ScriptsSwapTheFigurePlayItsAnimationAndMakeItSpeak)
{
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    ASSERT_EQ(LuaLibGame::Init(), 0);
    LuaLibQex::Init();
    // The registry finds objects by name, so the archetype is taken out before it is renamed and
    // added again afterwards; otherwise the scripts could not look up 'Mentor2'.
    CObjectRegistry::spCurrentManager->RemoveObject(mpFigure.get()); // placed under its empty name
    mpFigure->SetName("Mentor2");
    ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(mpFigure.get()));
    testing::internal::CaptureStderr();
    // With no hologram in the world, changing the figure is a script error, whereas setting an
    // animation or speaking quietly does nothing. The error text goes to the captured stderr.
    EXPECT_NE(0, QorvTest::RunScript("qex.holoplosk_change_hologram('Mentor2', 'idle', true)")) << "none placed";
    EXPECT_EQ(0, QorvTest::RunScript("qex.holoplosk_set_animation('idle') qex.holoplosk_speak()"));

    CHoloPlosk* hologram = Make(false);
    EXPECT_EQ(nullptr, hologram->GetHologramFigure());
    EXPECT_EQ(0, QorvTest::RunScript("qex.holoplosk_set_animation('idle')")) << "nothing without a figure";
    EXPECT_EQ(0, QorvTest::RunScript("qex.holoplosk_change_hologram('Mentor2', 'idle', true)"));
    ASSERT_NE(nullptr, hologram->GetHologramFigure());
    EXPECT_TRUE(hologram->GetHologramFigure()->IsEnabled());
    EXPECT_TRUE(hologram->IsDistorting());
    EXPECT_EQ(0, QorvTest::RunScript("qex.holoplosk_change_hologram('Mentor2')"));
    EXPECT_FALSE(hologram->IsDistorting()) << "the flag defaults to false";
    EXPECT_EQ(0, QorvTest::RunScript("qex.holoplosk_change_hologram('NoSuchFigure', 'idle', true)"));
    EXPECT_NE(nullptr, hologram->GetHologramFigure()) << "a name that finds no archetype changes nothing";
    EXPECT_EQ(0, QorvTest::RunScript("qex.holoplosk_set_animation('idle') qex.holoplosk_speak()"));
    EXPECT_NE(0, QorvTest::RunScript("qex.holoplosk_set_animation()"));
    testing::internal::GetCapturedStderr();
    // Unregistered while the archetype is still alive, since TearDown frees it later.
    CObjectRegistry::spCurrentManager->RemoveObject(mpFigure.get());
    Lua::Shutdown();
}

TEST_F(HoloPloskTest, TheAmbientSoundTravelsWithTheHologramWhileItIsEnabled)
{
    PlayerAt(Vector3(0, 0, 0));
    SetCamera(Vector3(0, 2, -6));
    MarkerArchetype sound;
    sound.SetName("Drone");
    auto* hologram = new CHoloPlosk();
    mpHologram = hologram;
    hologram->mpAmbientSoundArchetype = &sound;
    hologram->mfDistFromZeth = 3.0f;
    hologram->mfMinChangePosTime = hologram->mfMaxChangePosTime = 1.0f;
    hologram->mfDistanceForTeleport = 10.0f;
    ASSERT_EQ(0u, hologram->Init());
    CGameObject* ambient = hologram->GetAmbientSound();
    ASSERT_NE(nullptr, ambient);
    // Init creates the sound object but leaves it disabled; from then on it follows the hologram's
    // Enable and Disable.
    EXPECT_FALSE(ambient->IsEnabled());
    hologram->Enable();
    EXPECT_TRUE(ambient->IsEnabled());
    Tick(*hologram);
    Tick(*hologram);
    Vector3 at;
    static_cast<CLocator*>(ambient)->GetProvidedPos(at);
    EXPECT_EQ(hologram->GetPosition(), at);
    // Rules out the equality above holding merely because neither object has left the origin.
    EXPECT_NE(Vector3(0, 0, 0), at);
    hologram->Disable();
    EXPECT_FALSE(ambient->IsEnabled());
    EXPECT_FALSE(hologram->GetISect().IsEnabled());
}
