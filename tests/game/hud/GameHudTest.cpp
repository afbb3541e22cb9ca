// The game HUD's naming rule, its tuning block read from stream records, and
// its pointer handling against scripted remote input: the reticule's
// off-screen override, the recovery of a lost pointer, the lost-pointer icon's
// timing and the reticule block counter.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "engine/input/PointerDevice.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudText.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/windows/CTextWindow.h"
#include "game/actors/CGameOid.h"
#include "game/hud/CQEXHud.h"
#include "game/hud/CQexHudParams.h"
#include "game/hud/QEXHudCommon.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/PlatformInput.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Input = Qorv::PlatformInput;
using Qorv::Controls::PointerDevice;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using HudReticules = QEXHudGroups::CReticuleGroup;
using namespace QorvTest::PropertyType;

// ---- names ----

TEST(HudNames, PlayersAfterTheFirstLookForTheirDigit)
{
    struct Case
    {
        int player;
        std::string name;
        std::string expected;
    };
    const std::string longName(70, 'n');
    const Case cases[] = {{0, "Minimap", "Minimap"},
                          {-1, "Minimap", "Minimap"},
                          {1, "HudMeter_ZethHealth", "HudMeter_ZethHealth2"},
                          {0, longName, std::string(63, 'n')},
                          {1, longName, std::string(62, 'n') + "2"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, QEXHudCommon::GetModifiedInstanceName(c.player, c.name.c_str()))
            << c.player << " " << c.name;
}

TEST(HudNames, AnInstanceIsFoundOnlyUnderThePlayersNameAndOfItsClass)
{
    QorvTest::StartGameOnce();
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    ASSERT_NE(nullptr, registry);
    CHudSprite icon;
    icon.SetName("HudTestIcon2");
    CHudText label;
    label.SetName("HudTestLabel");
    ASSERT_TRUE(registry->AddObject(&icon));
    ASSERT_TRUE(registry->AddObject(&label));

    EXPECT_EQ(&icon, QEXHudCommon::GetInstance<CHudSprite>(1, "HudTestIcon"));
    EXPECT_EQ(nullptr, QEXHudCommon::GetInstance<CHudSprite>(0, "HudTestIcon")) << "player 0's is absent";
    EXPECT_EQ(&label, QEXHudCommon::GetInstance<CHudText>(0, "HudTestLabel"));
    EXPECT_EQ(nullptr, QEXHudCommon::GetInstance<CHudSprite>(0, "HudTestLabel")) << "a text is no sprite";
    EXPECT_EQ(nullptr, QEXHudCommon::GetInstance<CHudText>(0, nullptr));
    registry->RemoveObject(&icon);
    registry->RemoveObject(&label);
}

// ---- tuning ----

class HudParamsTest : public QorvTest::ObjectRecordTest
{
protected:
    static CQexHudParams* Read(uint64_t id, const PropertyListBuilder& values)
    {
        SObjectRecord record{id, "CQexHudParams", "QexHudParams", {}};
        record.List("CQexHudParams", values);
        return QorvTest::ReadObjectRecordAs<CQexHudParams>(record);
    }
};

TEST_F(HudParamsTest, ListsItsLabelsInStreamOrder)
{
    const std::vector<QorvTest::Label> labels = {
        {"Target Ret Backgrnd Rot Spd", kFloat}, {"Brain Battle Ret Backgrnd Rot Spd", kFloat},
        {"Recovery Zone Width", kFloat},         {"Recovery Zone Height", kFloat},
        {"Hint TextWindow Name", kString},       {"Weapon Meter Time To Progress", kFloat}};
    EXPECT_EQ(labels, QorvTest::ListedLabels(CQexHudParams::sPropertyList));
}

// Turn rates arrive in degrees and are kept in radians; each player's hint
// window is found under its suffixed name at link; the first block read is
// the one the HUD uses.
TEST_F(HudParamsTest, ConvertsItsTurnRatesAndLinksEachPlayersHintWindow)
{
    CTextWindow first;
    first.SetName("HintWindow");
    ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&first));

    const std::string name33(33, 'h'); // one past the 32 characters kept
    CQexHudParams* params = Read(0x700000001ull, PropertyListBuilder()
                                                     .Float("Target Ret Backgrnd Rot Spd", 180.0f)
                                                     .Float("Brain Battle Ret Backgrnd Rot Spd", -90.0f)
                                                     .Float("Recovery Zone Width", 0.3f)
                                                     .Float("Recovery Zone Height", 0.4f)
                                                     .String("Hint TextWindow Name", "HintWindow")
                                                     .Float("Weapon Meter Time To Progress", 0.25f));
    ASSERT_NE(nullptr, params);
    EXPECT_EQ(params, CQexHudParams::spInstance);
    EXPECT_NEAR(3.14159265f, params->mfTargetRetBackgrndRotSpd, 1e-5f);
    EXPECT_NEAR(-1.57079633f, params->mfBrainBattleRetBackgrndRotSpd, 1e-5f);
    EXPECT_FLOAT_EQ(0.3f, params->mfRecoveryZoneWidth);
    EXPECT_FLOAT_EQ(0.4f, params->mfRecoveryZoneHeight);
    EXPECT_FLOAT_EQ(0.25f, params->mfWeaponMeterTimeToProgress);

    CQexHudParams* second = Read(0x700000002ull, PropertyListBuilder().String("Hint TextWindow Name", name33));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(params, CQexHudParams::spInstance) << "the first block stays the HUD's";
    EXPECT_EQ(std::string(32, 'h'), second->macHintTextWindowName);

    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(&first, params->GetHintTextWindow(0));
    EXPECT_EQ(nullptr, params->GetHintTextWindow(1)) << "no HintWindow2 in the registry";
    EXPECT_EQ(nullptr, params->GetHintTextWindow(2));
    CObjectRegistry::spCurrentManager->RemoveObject(&first);
}

// ---- pointer ----

double sHudInputNow = 900.0;
double hudInputNow()
{
    return sHudInputNow;
}

constexpr uint32_t kHudAcceptPress = Input::kRemoteA; // virtual button 0
constexpr uint32_t kHudCancelPress = Input::kRemoteB; // virtual button 1

// The HUD's override reached directly, on a HUD that is not the singleton.
class HudProbe : public CQEXHud
{
public:
    using CQEXHud::_overrideReticule;
};

// Remote 0 on the manual backend with its pointer enabled, mapping into a
// 640 x 480 view with 10 % margins on each side (pixels -64..704, -48..528);
// a recovery zone of a quarter of the width and half the height: x 240..400,
// y 120..360.
class HudPointerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        mSavedTimer = CGameTimer::suGameTimerLowerOrderMilliseconds;
        Qorv::Controls::InputClock::SetSource(&hudInputNow);
        mBackend = Input::GetBackend();
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Live() = Input::SRemoteSample();
        Live().miPointerValid = 2;
        mpPointer = ProtoControls::GetController(0)->Pointer();
        ASSERT_NE(nullptr, mpPointer);
        mpPointer->GetScreenParameters(&maSavedScreen[0], &maSavedScreen[1], &maSavedScreen[2], &maSavedScreen[3]);
        mpPointer->PushEnableRequest();
        mpPointer->SetScreenParameters(-64, -48, 768, 576);
        mParams.mfRecoveryZoneWidth = 0.25f;
        mParams.mfRecoveryZoneHeight = 0.5f;
        ASSERT_EQ(&mParams, CQexHudParams::spInstance);
        mIcon.SetName("HudSprite_LostPointer");
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&mIcon));
        ProtoControls::RecoverPointer(0);
        Frame(0);
        Frame(0);
        ASSERT_EQ(PointerDevice::kEnabled, mpPointer->GetState());
    }
    void TearDown() override
    {
        mpPointer->PopEnableRequest();
        mpPointer->SetScreenParameters(maSavedScreen[0], maSavedScreen[1], maSavedScreen[2], maSavedScreen[3]);
        Live() = Input::SRemoteSample();
        Frame(0);
        Input::SetRemoteConnected(0, false);
        Input::SelectBackend(mBackend);
        Qorv::Controls::InputClock::SetSource(nullptr);
        ProtoControls::RecoverPointer(0);
        CGameTimer::suGameTimerLowerOrderMilliseconds = mSavedTimer;
    }
    static Input::SRemoteSample& Live() { return Input::Remote(0).mLive; }
    virtual void Frame(uint32_t buttons)
    {
        sHudInputNow += 1.0 / 60.0;
        Live().muButtons = buttons;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // Lets the smoothed pointer settle on a pixel of the view.
    void MoveTo(int x, int y)
    {
        Live().mfPointer[0] = 2.0f * (float(x) + 64.0f) / 768.0f - 1.0f;
        Live().mfPointer[1] = 2.0f * (float(y) + 48.0f) / 576.0f - 1.0f;
        int px = -1000;
        int py = -1000;
        for (int frame = 0; frame < 300 && (px != x || py != y); ++frame)
        {
            Frame(0);
            mpPointer->GetPosition(&px, &py);
        }
        ASSERT_EQ(x, px);
        ASSERT_EQ(y, py);
    }

    CQexHudParams mParams;
    CHudSprite mIcon;
    PointerDevice* mpPointer = nullptr;
    int maSavedScreen[4] = {};
    uint32_t mSavedTimer = 0;
    Input::EBackend mBackend = Input::kBackendManual;
};

// What the override makes of a brain-battle reticule that would show: by
// where the pointer is, whether its values are valid and whether it is
// marked lost. The view's edges and the zone's bounds count as inside.
TEST_F(HudPointerTest, TheOverrideFollowsThePointerAndKeepsALostOneOffScreenOutsideTheZone)
{
    constexpr auto kBrain = HudReticules::RETICULE_BRAIN_BATTLE;
    constexpr auto kOff = HudReticules::RETICULE_OFF_SCREEN;
    struct Case
    {
        const char* what;
        int x, y;
        bool valid, lost;
        HudReticules::EReticuleMode mode;
        bool shown, lostAfter;
    };
    const Case cases[] = {
        {"on screen", 320, 240, true, false, kBrain, true, false},
        {"view corner", 640, 480, true, false, kBrain, true, false},
        {"view origin", 0, 0, true, false, kBrain, true, false},
        {"right of the view", 641, 240, true, false, kOff, true, false},
        {"left of the view", -1, 240, true, false, kOff, true, false},
        {"below the view", 320, 481, true, false, kOff, true, false},
        {"invalid", 320, 240, false, false, kOff, false, false},
        {"lost, zone centre", 320, 240, true, true, kBrain, true, false},
        {"lost, zone top left", 240, 120, true, true, kBrain, true, false},
        {"lost, zone bottom right", 400, 360, true, true, kBrain, true, false},
        {"lost, left of the zone", 239, 240, true, true, kOff, true, true},
        {"lost, right of the zone", 401, 240, true, true, kOff, true, true},
        {"lost, above the zone", 320, 119, true, true, kOff, true, true},
        {"lost, below the zone", 320, 361, true, true, kOff, true, true},
        {"lost, off the view", 700, 240, true, true, kOff, true, true},
        {"lost, invalid in the zone", 320, 240, false, true, kOff, false, true},
    };
    HudProbe hud;
    hud.SetViewport(0, Qorv::Vector4(0.0f, 0.0f, 640.0f, 480.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProtoControls::RecoverPointer(0);
        Live().miPointerValid = 2;
        MoveTo(c.x, c.y);
        Live().miPointerValid = c.valid ? 2 : 0;
        Frame(0);
        if (c.lost)
            ProtoControls::LosePointer(0);
        HudReticules::EReticuleMode mode = kBrain;
        bool shown = true;
        hud._overrideReticule(0, &mode, &shown);
        EXPECT_EQ(c.mode, mode);
        EXPECT_EQ(c.shown, shown);
        EXPECT_EQ(c.lostAfter, ProtoControls::PointerIsLost(0));
    }
}

// A lost pointer outside the zone comes back with a fresh press of accept or
// cancel; a button held since before the loss does not count.
TEST_F(HudPointerTest, AFreshAcceptOrCancelPressRecoversALostPointer)
{
    HudProbe hud;
    hud.SetViewport(0, Qorv::Vector4(0.0f, 0.0f, 640.0f, 480.0f));
    MoveTo(600, 240);
    const uint32_t presses[] = {kHudAcceptPress, kHudCancelPress};
    for (uint32_t button : presses)
    {
        SCOPED_TRACE(button);
        Frame(0);
        ProtoControls::LosePointer(0);
        Frame(button);
        HudReticules::EReticuleMode mode = HudReticules::RETICULE_NORMAL;
        bool shown = true;
        hud._overrideReticule(0, &mode, &shown);
        EXPECT_FALSE(ProtoControls::PointerIsLost(0));
        EXPECT_EQ(HudReticules::RETICULE_NORMAL, mode) << "recovered before the zone test";
        EXPECT_TRUE(shown);

        ProtoControls::LosePointer(0);
        Frame(button); // still held
        hud._overrideReticule(0, &mode, &shown);
        EXPECT_TRUE(ProtoControls::PointerIsLost(0));
        EXPECT_EQ(HudReticules::RETICULE_OFF_SCREEN, mode);
    }
}

TEST_F(HudPointerTest, APointerThatIsNotEnabledLeavesEverythingAsItIs)
{
    HudProbe hud;
    mpPointer->PopEnableRequest();
    Live().miPointerValid = 0;
    Frame(kHudAcceptPress);
    mpPointer->PushEnableRequest(); // for the tear-down; the state follows at the next update
    ASSERT_NE(PointerDevice::kEnabled, mpPointer->GetState());
    ProtoControls::LosePointer(0);
    HudReticules::EReticuleMode mode = HudReticules::RETICULE_BRAIN_BATTLE;
    bool shown = true;
    hud._overrideReticule(0, &mode, &shown);
    EXPECT_EQ(HudReticules::RETICULE_BRAIN_BATTLE, mode);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0));
}

// The icon shows once the pointer has been lost for the delay (game-timer
// milliseconds, unsigned across the wrap); the delay serves one loss only.
TEST_F(HudPointerTest, TheLostPointerIconWaitsItsDelayForOneLossOnly)
{
    HudProbe hud;
    hud.Init(1);
    ASSERT_EQ(&mIcon, hud.GetLostPointerIcon(0));
    mIcon.SetVisible(false);
    uint32_t& now = CGameTimer::suGameTimerLowerOrderMilliseconds;

    now = 0xFFFFFF00u;
    hud.SetPointerLostIconDelayTime(0, 0.5f);
    ProtoControls::LosePointer(0);
    hud.Update(1.0f / 30.0f);
    EXPECT_FALSE(mIcon.IsVisible());
    now += 499u;
    hud.Update(1.0f / 30.0f);
    EXPECT_FALSE(mIcon.IsVisible()) << "1 ms early";
    now += 1u; // past the wrap
    hud.Update(1.0f / 30.0f);
    EXPECT_TRUE(mIcon.IsVisible());

    ProtoControls::RecoverPointer(0);
    hud.Update(1.0f / 30.0f);
    EXPECT_FALSE(mIcon.IsVisible());
    ProtoControls::LosePointer(0);
    hud.Update(1.0f / 30.0f);
    EXPECT_TRUE(mIcon.IsVisible()) << "the next loss shows at once";

    // A disabled pointer hides the icon even while marked lost.
    mpPointer->PopEnableRequest();
    Frame(0);
    hud.Update(1.0f / 30.0f);
    EXPECT_FALSE(mIcon.IsVisible());
    mpPointer->PushEnableRequest();
    Frame(0);

    // Negative or NaN delays wait no time.
    for (float seconds : {-1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        ProtoControls::RecoverPointer(0);
        hud.Update(1.0f / 30.0f);
        hud.SetPointerLostIconDelayTime(0, seconds);
        ProtoControls::LosePointer(0);
        hud.Update(1.0f / 30.0f);
        EXPECT_TRUE(mIcon.IsVisible()) << seconds;
    }
}

TEST(HudReticuleBlock, EachBlockNeedsItsOwnReleaseAndAReleaseAtZeroStaysAtZero)
{
    HudProbe hud;
    hud.RequestBlockReticule(1, true);
    hud.RequestBlockReticule(1, true);
    hud.RequestBlockReticule(1, false);
    EXPECT_EQ(1u, hud.GetReticuleBlockCount(1));
    hud.RequestBlockReticule(1, false);
    hud.RequestBlockReticule(1, false);
    EXPECT_EQ(0u, hud.GetReticuleBlockCount(1));
    EXPECT_EQ(0u, hud.GetReticuleBlockCount(0)) << "per player";
    hud.RequestBlockReticule(5, true); // no such player: ignored
}

// ---- the players' updates ----

// The HUD as the game runs it: made by the player manager for one player on
// foot and updated by the player's run update.
class HudPlayerTest : public HudPointerTest
{
protected:
    void SetUp() override
    {
        HudPointerTest::SetUp();
        if (HasFatalFailure())
            return;
        QorvTest::ResetGameState();
        CPlayerManager::Init(1, 1u);
        mpHud = CQEXHud::Instance();
        ASSERT_NE(nullptr, mpHud);
        mpHud->SetViewport(0, Qorv::Vector4(0.0f, 0.0f, 640.0f, 480.0f));
        ASSERT_EQ(CPlayer::kAvatarModeZeth, CPlayerManager::GetLocalPlayer(0)->GetAvatarMode());
    }
    void TearDown() override
    {
        CPlayerManager::Shutdown();
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        HudPointerTest::TearDown();
        QorvTest::ResetGameState();
    }
    void Frame(uint32_t buttons) override
    {
        HudPointerTest::Frame(buttons);
        CPlayerManager::GameRunUpdate(1.0f / 30.0f);
    }

    CQEXHud* mpHud = nullptr;
};

// A cutscene's end marks the alien's pointer lost; held at the centre of the
// view it is recovered at the next run update, while one left at the side
// keeps the off-screen reticule and shows the icon until a press.
TEST_F(HudPlayerTest, TheRunUpdateRecoversAPointerLostByACutsceneOnceItIsInTheZone)
{
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    ASSERT_EQ(&mIcon, mpHud->GetLostPointerIcon(0));
    MoveTo(320, 240);
    player->BeginCutscene();
    player->EndCutscene();
    ASSERT_TRUE(ProtoControls::PointerIsLost(0));
    Frame(0);
    EXPECT_FALSE(ProtoControls::PointerIsLost(0));
    EXPECT_EQ(HudReticules::RETICULE_NORMAL, mpHud->GetReticuleMode(0));
    EXPECT_FALSE(mIcon.IsVisible());

    MoveTo(600, 240);
    player->BeginCutscene();
    player->EndCutscene();
    Frame(0);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0));
    EXPECT_EQ(HudReticules::RETICULE_OFF_SCREEN, mpHud->GetReticuleMode(0));
    EXPECT_TRUE(mIcon.IsVisible());
    Frame(kHudAcceptPress);
    EXPECT_FALSE(ProtoControls::PointerIsLost(0));
    EXPECT_EQ(HudReticules::RETICULE_NORMAL, mpHud->GetReticuleMode(0));
    EXPECT_FALSE(mIcon.IsVisible());

    // A paused run update (time step 0) leaves the mark alone.
    MoveTo(320, 240);
    ProtoControls::LosePointer(0);
    HudPointerTest::Frame(0);
    CPlayerManager::GameRunUpdate(0.0f);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0));
}

// Zeth's reticule follows the pointer into its view: a pointer right of the
// view sits on the last column, with the off-screen arrow 64 pixels to its
// left pointing back at the centre.
TEST_F(HudPlayerTest, TheReticuleIsClampedToTheViewAndItsArrowPointsBackToTheCentre)
{
    CHudElement element;
    CHudSprite arrow;
    element.SetName("HudEle_Ret");
    arrow.SetName("HudSprite_OffScreenRet");
    for (CNamedObject* object : {static_cast<CNamedObject*>(&element), static_cast<CNamedObject*>(&arrow)})
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(object));
    CQEXHud::Create(1); // finds them now; the kept HUD looks again
    mpHud->SetViewport(0, Qorv::Vector4(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_EQ(640, mpHud->GetReticuleGroup(0).GetWindowWidth());

    MoveTo(700, 240);
    Frame(0);
    EXPECT_EQ(HudReticules::RETICULE_OFF_SCREEN, mpHud->GetReticuleMode(0));
    EXPECT_FLOAT_EQ(639.0f, element.GetX());
    EXPECT_FLOAT_EQ(240.0f, element.GetY());
    EXPECT_NEAR(-64.0f, arrow.GetX(), 1e-3f);
    EXPECT_NEAR(0.0f, arrow.GetY(), 1e-3f);
    EXPECT_NEAR(180.0f, std::fabs(arrow.GetAtom().GetRotation() * 57.29578f), 1e-2f);
    MoveTo(320, 100);
    Frame(0);
    EXPECT_FLOAT_EQ(320.0f, element.GetX());
    EXPECT_FLOAT_EQ(100.0f, element.GetY());
    for (CNamedObject* object : {static_cast<CNamedObject*>(&element), static_cast<CNamedObject*>(&arrow)})
        CObjectRegistry::spCurrentManager->RemoveObject(object);
    CQEXHud::Create(1);
}

// ---- heat, mission bars and the objects found ----

class HudTestReader : public IHudReader
{
public:
    bool ReadAvatar(int, CPlayer::EAvatarMode, SHudAvatarReadout&) override { return false; }
    int GetHeatLevel() override { return miHeat; }
    void SetHumanAlwaysShow(CLocatable*, bool) override {}
    int miHeat = 0;
};

class HudTestOid : public CGameOid
{
public:
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(); }
    float GetHealth() const override { return mfHealth; }
    float GetMaxHealth() const override { return 8.0f; }
    void Kill() override {}
    float mfHealth = 8.0f;

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

// Two players on a stream that holds a few of the HUD's objects: player 1's
// carry the digit 2, the shared ones are player 0's.
class HudBarsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        mSavedReader = CQEXHud::GetReader();
        CQEXHud::SetReader(&mReader);
        Place(mHeatSwitch, "HudMulti_HeatLevel");
        Place(mHeatBack, "HudSprite_HeatLevel");
        Place(mMissionBar, "HudMeter_MissionBar");
        Place(mTimeBar, "HudMeter_MissionTimeBar");
        Place(mHealth2, "HudMeter_ZethHealth2");
        Place(mStray, "HudMeter_ZethHealth3");
        mpHud = CQEXHud::Create(2);
        ASSERT_NE(nullptr, mpHud);
    }
    void TearDown() override
    {
        CQEXHud::DestroyInstance();
        for (CNamedObject* object : mPlaced)
            CObjectRegistry::spCurrentManager->RemoveObject(object);
        CQEXHud::SetReader(mSavedReader);
    }
    void Place(CNamedObject& object, const char* name)
    {
        object.SetName(name);
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&object));
        mPlaced.push_back(&object);
    }

    HudTestReader mReader;
    IHudReader* mSavedReader = nullptr;
    CHudMultiSwitch mHeatSwitch;
    CHudSprite mHeatBack;
    CHudMeter mMissionBar, mTimeBar, mHealth2, mStray;
    std::vector<CNamedObject*> mPlaced;
    CQEXHud* mpHud = nullptr;
};

TEST_F(HudBarsTest, TheHudCountsTheObjectsItFoundAndGivesPlayerOneTheSuffixedOnes)
{
    EXPECT_EQ(67u, mpHud->GetObjectsAsked());
    EXPECT_EQ(5u, mpHud->GetObjectsFound());
    EXPECT_EQ(&mHealth2, mpHud->GetHealthGroup(1).mMeter.Get());
    EXPECT_EQ(nullptr, mpHud->GetHealthGroup(0).mMeter.Get());
    EXPECT_EQ(&mHeatSwitch, mpHud->GetHeatGroup().mIndicator.Get());
    EXPECT_EQ(nullptr, mpHud->GetMinimap(0)) << "no minimap in this stream";
    mpHud->Update(0.1f); // no avatars read, nothing missing breaks it
}

TEST_F(HudBarsTest, TheHeatIndicatorShowsLevelsAboveZero)
{
    const struct
    {
        int level;
        bool shown;
        unsigned state;
    } cases[] = {{3, true, 2u}, {0, false, 2u}, {1, true, 0u}, {4, true, 3u}};
    for (const auto& c : cases)
    {
        mReader.miHeat = c.level;
        mpHud->Update(0.1f);
        EXPECT_EQ(c.shown, mHeatSwitch.IsVisible()) << c.level;
        EXPECT_EQ(c.shown, mHeatBack.IsVisible()) << c.level;
        EXPECT_EQ(c.state, mHeatSwitch.GetState()) << c.level;
    }
}

// The time bar shows without a snap for a ratio below 0, snaps to one of 0
// or more, and a second switch to the same state changes nothing.
TEST_F(HudBarsTest, TheMissionTimeBarSnapsOnlyToAGivenRatio)
{
    EXPECT_FALSE(mTimeBar.IsVisible()) << "hidden at creation";
    mTimeBar.SetMeterProgress(0.3f);
    mpHud->SwitchMissionTime(true, -1.0f);
    EXPECT_TRUE(mTimeBar.IsVisible());
    EXPECT_FLOAT_EQ(0.3f, mTimeBar.GetMeterProgress());
    mpHud->SwitchMissionTime(true, 0.9f);
    EXPECT_FLOAT_EQ(0.3f, mTimeBar.GetMeterProgress()) << "already on";
    mpHud->SwitchMissionTime(false, 0.9f);
    mpHud->SwitchMissionTime(true, 0.6f);
    EXPECT_FLOAT_EQ(0.6f, mTimeBar.GetMeterProgress());
    mpHud->SetMissionHealthTimeRatio(0.2f);
    mpHud->Update(0.1f);
    EXPECT_TRUE(mTimeBar.IsMoving()) << "glides toward the ratio";
}

// The health bar follows its object and goes with it at once.
TEST_F(HudBarsTest, TheMissionHealthBarFollowsItsObjectAndHidesWhenItIsDestroyed)
{
    auto* oid = new HudTestOid();
    mpHud->SetMissionGameOid(oid);
    mpHud->SwitchMissionHealth(true);
    EXPECT_TRUE(mMissionBar.IsVisible());
    mMissionBar.SetMeterProgress(1.0f);
    oid->mfHealth = 2.0f;
    mpHud->Update(0.1f);
    EXPECT_TRUE(mMissionBar.IsMoving());
    oid->DeInit();
    EXPECT_FALSE(mMissionBar.IsVisible());
    EXPECT_FALSE(mpHud->IsMissionHealthOn());
    EXPECT_EQ(nullptr, mpHud->GetMissionGameOid());
    delete oid;
    mpHud->Update(0.1f);
}

// ---- the vehicles' readouts ----

// What a reader gives for whichever vehicle the test puts the player in.
class HudVehicleReader : public IHudReader
{
public:
    bool ReadAvatar(int, CPlayer::EAvatarMode mode, SHudAvatarReadout& out) override
    {
        if (mode != meMode)
            return false;
        out = mReadout;
        return true;
    }
    int GetHeatLevel() override { return 0; }
    void SetHumanAlwaysShow(CLocatable*, bool) override {}
    CPlayer::EAvatarMode meMode = CPlayer::kAvatarModeNone;
    SHudAvatarReadout mReadout;
};

// One player made by the player manager, its health meter, the mech's weapon
// icon and the weapon meter's objects placed, and the test's reader installed.
class HudVehicleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        Place(mHealth, "HudMeter_ZethHealth");
        Place(mGorboIcon, "HudMulti_WpnIconG");
        Place(mWeaponMeter, "HudMeter_Weapon");
        Place(mWeaponName, "HudTxt_Weapon");
        CPlayerManager::Init(1, 1u);
        mpHud = CQEXHud::Instance();
        ASSERT_NE(nullptr, mpHud);
        mSavedReader = CQEXHud::GetReader();
        CQEXHud::SetReader(&mReader);
    }
    void TearDown() override
    {
        CQEXHud::SetReader(mSavedReader);
        CPlayerManager::Shutdown();
        for (CNamedObject* object : mPlaced)
            CObjectRegistry::spCurrentManager->RemoveObject(object);
        QorvTest::ResetGameState();
    }
    void Place(CNamedObject& object, const char* name)
    {
        object.SetName(name);
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&object));
        mPlaced.push_back(&object);
    }
    void Drive(CPlayer::EAvatarMode mode)
    {
        mReader.meMode = mode;
        CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(mode);
    }
    // A HUD update, then the meter's glide run to its end.
    void Show()
    {
        mpHud->Update(1.0f / 30.0f);
        for (int frame = 0; frame < 60 && mHealth.IsMoving(); ++frame)
            mHealth.PreCollideUpdate(1.0f / 30.0f);
    }

    HudVehicleReader mReader;
    IHudReader* mSavedReader = nullptr;
    CHudMeter mHealth, mWeaponMeter;
    CHudMultiSwitch mGorboIcon;
    CHudText mWeaponName;
    std::vector<CNamedObject*> mPlaced;
    CQEXHud* mpHud = nullptr;
};

// The saucer's bar flashes at or below its warning ratio and shows no fill
// at or below its hidden ratio, the fill above it stretched over the rest.
TEST_F(HudVehicleTest, TheSaucersHealthBarWarnsAndEmptiesAtItsRatios)
{
    Drive(CPlayer::kAvatarModeUfo);
    mReader.mReadout.mfHealthWarningRatio = 0.3f;
    mReader.mReadout.mfHealthHiddenRatio = 0.1f;
    const struct
    {
        float health;
        bool flashing;
        float fill;
    } cases[] = {
        {0.8f, false, 0.7f / 0.9f}, {0.25f, true, 0.15f / 0.9f}, {0.05f, true, 0.0f}, {0.6f, false, 0.5f / 0.9f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.health);
        mReader.mReadout.mfHealthFraction = c.health;
        Show();
        EXPECT_FLOAT_EQ(c.health, mHealth.GetMeterProgress());
        EXPECT_EQ(c.flashing, mHealth.IsFlashing());
        EXPECT_NEAR(c.fill, mHealth.GetFillFraction(), 1e-5f);
    }
}

// In the mech the weapon icon takes the attack mode, the weapon meter and its
// name show, and the battery's warning ratio makes the bar flash.
TEST_F(HudVehicleTest, TheMechsIconFollowsItsAttackModeAndItsBatteryWarns)
{
    Drive(CPlayer::kAvatarModeGorbo);
    mReader.mReadout.miWeapon = 1;
    mReader.mReadout.mpWeaponTag = "HUD_GORBO_HEATBEAM";
    mReader.mReadout.mfHealthFraction = 0.2f;
    mReader.mReadout.mfHealthWarningRatio = 0.25f;
    Show();
    EXPECT_EQ(1u, mGorboIcon.GetState());
    EXPECT_TRUE(mWeaponMeter.IsVisible());
    EXPECT_TRUE(mHealth.IsFlashing());
    mReader.mReadout.miWeapon = 2;
    mReader.mReadout.mfHealthFraction = 0.9f;
    Show();
    EXPECT_EQ(2u, mGorboIcon.GetState());
    EXPECT_FALSE(mHealth.IsFlashing());
}

} // namespace
