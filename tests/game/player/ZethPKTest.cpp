// The on-foot alien's psychokinesis, driven through the remote's buttons and
// swings and its real targeting over props in a small spatial grid: taking a
// target, the grab chord and what blocks it, the carry controls (drop, swing
// window, slam) and their switches, the hover's drops, the order in which the
// mode is left, factions, the target's destruction and the hand effect.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/Agent.h"
#include "engine/core/system/CallTrace.h"
#include "engine/input/Controls.h"
#include "engine/input/PointerDevice.h"
#include "engine/sound/Event.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisual.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CGameModeMain.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/script/LuaLibQex.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "platform/PlatformInput.h"
#include "platform/audio/AudioOutput.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
namespace PKInput = Qorv::PlatformInput;

constexpr float kPKTick = 1.0f / 30.0f;
constexpr uint32_t kPKFire = PKInput::kRemoteA;      // "Zeth Attack"
constexpr uint32_t kPKButton = PKInput::kRemoteB;    // "Zeth PK Target"
constexpr uint32_t kPKSlam = PKInput::kRemoteUp;     // "PK Slam"
constexpr uint32_t kPKCancel = PKInput::kRemoteLeft; // "PK Cancel"
constexpr uint32_t kPKChord = kPKFire | kPKButton;

double sPKInputNow = 700.0;
double pkInputNow()
{
    return sPKInputNow;
}

// The alien with its psychokinesis steps and state in reach.
class PKZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_getPKCarryPos;
    using CGameOidZeth::_getPointerWorldPosition;
    using CGameOidZeth::_managePK;
    using CGameOidZeth::_setRidingVehicle;
    using CGameOidZeth::mapWeapons;
    using CGameOidZeth::meWeaponBeforeSnatch;
    using CGameOidZeth::mPKEffectMatrix;
    using CGameOidZeth::mPKEffectSnatchedMatrix;
    using CGameOidZeth::mPKSlamTargetMatrix;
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
    void Place(const Vector3& at) { mPosition = at; }
    void SetYaw(float yaw) { mfYaw = yaw; }
    const Vector3& Position() const { return mPosition; }
    void SetFaction(int faction) { miFaction = faction; }
    void SetAbility(int ability) { miPKAbility = ability; }
    void Snatch(CGameOidAIHuman* human)
    {
        mpSnatchedHuman = human;
        mFlagsB.mbInBodySnatch = human != nullptr;
    }
};

// A prop that counts how its hold ends and traces being put down; tagged
// 'AIHU' it answers as its AI human.
class PKProp : public CGameOidProp
{
public:
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CGameOidAIHuman::s_ClassInfo)
            return GetGameOidType() == kTagAIHuman ? &mHuman : nullptr;
        return CGameOidProp::GetAs(classInfo);
    }
    void PutDown() override
    {
        Qorv::CallTrace::Record("CGameOidProp::PutDown");
        ++miPutDowns;
        CGameOidProp::PutDown();
    }
    void PKThrow(const Vector3& velocity, int thrower) override
    {
        ++miThrows;
        mThrown = velocity;
        CGameOidProp::PKThrow(velocity, thrower);
    }
    void PKSlam(float speed, int thrower) override
    {
        ++miSlams;
        mfSlamSpeed = speed;
        CGameOidProp::PKSlam(speed, thrower);
    }

    void SetHeld(bool held) { muFlags = held ? muFlags | kFlagHeld : muFlags & ~kFlagHeld; }

    CGameOidAIHuman mHuman;
    int miPutDowns = 0;
    int miThrows = 0;
    int miSlams = 0;
    Vector3 mThrown;
    float mfSlamSpeed = 0.0f;
};

// A car that answers as the prop it stands for.
class PKCar : public CGameOidAICar
{
public:
    explicit PKCar(CGameOidProp* prop) : mpProp(prop) {}
    void* GetAs(const void* classInfo) override
    {
        return classInfo == &CGameOidProp::s_ClassInfo ? mpProp : CGameOidAICar::GetAs(classInfo);
    }

private:
    CGameOidProp* mpProp;
};

// A weapon that traces being taken in hand.
class PKTraceWeapon : public CWeapon
{
protected:
    void _switchTo() override
    {
        Qorv::CallTrace::Record("weapon in hand");
        CWeapon::_switchTo();
    }
};

// Traces the stop of the sound it is the completion agent of.
class PKStopTrace : public Qorv::Agent
{
public:
    explicit PKStopTrace(const char* step) : mpStep(step) {}
    void Do(void*) override { Qorv::CallTrace::Record(mpStep); }

private:
    const char* mpStep;
};

class ZethPKTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeablePKCarry, true, false);
        mSavedIni = g_QexIniData;
        ProtoControls::RecoverPointer(0);
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 8, 8));

        // Fire on A, psychokinesis on B, slam up, cancel left.
        mRemote.Start(&pkInputNow, {{37, 7}, {38, 8}, {50, 3}, {53, 2}});
        Input(0);
        Input(0);

        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mpFailure.reset(MakeSound("PKFailure", CSoundArchetype::kSoundTypeFireAndForget));
        mpHeavy.reset(MakeSound("PKHeavy", CSoundArchetype::kSoundTypeFireAndForget));
        mpCancel.reset(MakeSound("PKCancel", CSoundArchetype::kSoundTypeFireAndForget));
        mpCarry.reset(MakeSound("PKCarry", CSoundArchetype::kSoundTypeLooping, 1));
        mpTargetHum.reset(MakeSound("PKTarget", CSoundArchetype::kSoundTypeLooping, 1));

        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        mpBlock->SetDefaults();
        mpBlock->mpPhysicsParamBlock = nullptr;
        mpBlock->mfPKTargetConeAngle = std::cos(25.0f * 0.01745329f); // as the block keeps it once loaded
        mpBlock->mfPKTargetBreakRange = 50.0f;
        mpBlock->mfPKMinHoldTime = 0.5f;
        mpBlock->mfPKThrowDelay = 0.2f;
        mpBlock->mfPKSlamDelay = 0.2f;
        mpBlock->mfPKThrowReleaseTimeLimit = 0.3f;
        mpBlock->mfPKThrowSpeed = 20.0f;
        mpBlock->mfPKSlamSpeed = 12.0f;
        mpBlock->mfPKThrowCameraFreezeTime = 0.75f;
        mpBlock->mfPKFailureFreezeDuration = 0.5f;
        mpBlock->mpPKFailureSoundRef = mpFailure.get();
        mpBlock->mpPKToHeavySoundRef = mpHeavy.get();
        mpBlock->mpPKCancelSoundArch = mpCancel.get();
        mpBlock->mpPKPickupSoundRef = mpCarry.get();
        mpBlock->mpPKTargetSoundRef = mpTargetHum.get();
        mpMode->mpZethParams = mpBlock.get();

        // Player 0 with its view; its camera 10 behind the origin, looking along +z.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        mpPlayer = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, mpPlayer);
        ASSERT_NE(CLocalPlayer::kCameraNone, mpPlayer->GetCurrentCameraType());
        CCamera* camera = mpPlayer->GetCamera(mpPlayer->GetCurrentCameraType());
        ASSERT_NE(nullptr, camera);
        camera->mData.mPosition = Vector3(0.0f, 1.0f, -10.0f);
        camera->mData.mLookAt = Vector3(0.0f, 1.0f, 0.0f);
        mpPlayer->GetView()->SetCamera(CLocalPlayer::CameraIdOf(mpPlayer->GetCurrentCameraType(), 0));
        mpPlayer->GetView()->Manage(0.0f);
        // The pointer spans the player's view, whatever screen an earlier test gave it.
        Qorv::Controls::PointerDevice* pointer = Qorv::Controls::PointerDevice::GetDevice(0);
        pointer->GetScreenParameters(&maSavedPointerScreen[0], &maSavedPointerScreen[1], &maSavedPointerScreen[2],
                                     &maSavedPointerScreen[3]);
        const Qorv::Vector4& viewport = mpPlayer->GetView()->GetViewport();
        pointer->SetScreenParameters(0, 0, static_cast<int>(viewport.z), static_cast<int>(viewport.w));

        FillPropBlock(mPropBlock, CParamBlockProp::kCarryClass1, 0);
        FillPropBlock(mHeavyBlock, 0, CParamBlockProp::kWarnIfTooHeavy);
        FillPropBlock(mSilentHeavyBlock, 0, 0);

        mpZeth.reset(new PKZeth());
        ASSERT_EQ(0u, mpZeth->Init());
        mpZeth->Drive(mpPlayer);
        // The alien 2 along the pointer's ray, a prop 8 along it.
        Vector3 point;
        ASSERT_TRUE(mpZeth->_getPointerWorldPosition(mpBlock->mfPKCarryForwardOffset, &point, false, 0.0f));
        mpPlayer->GetView()->GetPosition(mEye);
        mRay = Qorv::VectorNormalisedOrZ(point - mEye);
        mpZeth->Place(mEye + mRay * 2.0f);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        for (PKProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        mProps.clear();
        mpZeth.reset();
        CPlayerManager::Shutdown(); // the player's own alien and its sounds go before the sound layer
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        mpFailure.reset();
        mpHeavy.reset();
        mpCancel.reset();
        mpCarry.reset();
        mpTargetHum.reset();
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        PKInput::Remote(0).mLive = PKInput::SRemoteSample();
        Input(0);
        mRemote.Stop();
        Qorv::Controls::PointerDevice::GetDevice(0)->SetScreenParameters(
            maSavedPointerScreen[0], maSavedPointerScreen[1], maSavedPointerScreen[2], maSavedPointerScreen[3]);
        ProtoControls::RecoverPointer(0);
        CSpacialManager::DestroyInstance();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        g_QexIniData = mSavedIni;
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    // A psychokinesis target's tuning with more flags.
    static void FillPropBlock(CParamBlockProp& block, uint32_t flagsA, uint32_t flagsC)
    {
        block.mfMaxHealth = 10.0f;
        block.mfCollideRadius = 0.5f;
        block.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        block.muFlagsA = CParamBlockProp::kPKTargetableByZeth | flagsA;
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
        block.muFlagsC = static_cast<uint8_t>(flagsC);
    }
    static CSoundArchetype* MakeSound(const char* name, int type, uint16_t sample = 0)
    {
        return QorvTest::MakeSingleArchetype(name, SoundManager::kCategorySFX, type, sample);
    }
    // One poll and controls update with the buttons down and the remote swung or still.
    static void Input(uint32_t buttons, bool swing = false)
    {
        sPKInputNow += kPKTick;
        PKInput::Remote(0).mLive.muButtons = buttons;
        PKInput::Remote(0).mLive.mfAccel[2] = swing ? 2.0f : 0.0f;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // One tick of the psychokinesis with that input.
    void Frame(uint32_t buttons, bool swing = false)
    {
        Input(buttons, swing);
        CGameTimer::Advance(kPKTick);
        mpZeth->_managePK(kPKTick);
    }
    void Frames(int count, uint32_t buttons)
    {
        for (int i = 0; i < count; ++i)
            Frame(buttons);
    }
    // An enabled prop in the grid whose target point is `distance` along the pointer's ray.
    PKProp* MakeProp(float distance, const CParamBlockProp* block = nullptr, uint32_t tag = CGameOid::kTagProp)
    {
        auto* prop = new PKProp();
        prop->SetPropParameterBlock(block ? block : &mPropBlock);
        EXPECT_EQ(0u, prop->Init());
        PlaceProp(prop, mEye + mRay * distance);
        prop->SetGameOidType(tag);
        prop->Enable();
        mProps.push_back(prop);
        return prop;
    }
    static void PlaceProp(CGameOidProp* prop, const Vector3& point)
    {
        prop->InitializePosition(point, Qorv::Quat());
        Vector3 above;
        prop->GetTargetPoint(above, kTargetPointDefault);
        prop->InitializePosition(Vector3(point.x, 2.0f * point.y - above.y, point.z), Qorv::Quat());
    }
    // The grab chord from idle on a fresh prop; the chord stays held.
    PKProp* PickUp(const CParamBlockProp* block = nullptr, uint32_t tag = CGameOid::kTagProp)
    {
        PKProp* prop = MakeProp(8.0f, block, tag);
        Frame(kPKChord);
        EXPECT_TRUE(mpZeth->IsPKCarrying());
        EXPECT_EQ(prop, mpZeth->GetPKTarget());
        return prop;
    }
    // Destroys a prop of this test before the next case makes its own in the same place.
    void Discard(PKProp* prop)
    {
        for (size_t i = 0; i < mProps.size(); ++i)
            if (mProps[i] == prop)
                mProps.erase(mProps.begin() + static_cast<long>(i));
        CGameObject::DestroyObject(prop);
    }
    // Carrying ended and the target let go of.
    void ExpectIdle(const PKProp* prop) const
    {
        EXPECT_FALSE(mpZeth->IsPKCarrying());
        EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
        EXPECT_EQ(nullptr, mpZeth->GetPKTarget());
        EXPECT_EQ(CGameOidZeth::kPKAbilityNone, mpZeth->GetPKAbility());
        EXPECT_LE(prop->miPutDowns + prop->miThrows + prop->miSlams, 1) << "a hold ends once";
    }
    unsigned int SoundsOf(const CSoundArchetype* archetype, unsigned int from) const
    {
        unsigned int count = 0;
        for (unsigned int i = from; i < SoundManager::GetFireAndForgetCount(); ++i)
            count += SoundManager::GetFireAndForget(i)->GetArchetype() == archetype ? 1u : 0u;
        return count;
    }
    int ScriptCallsOf(const char* name) const
    {
        int count = 0;
        for (const QorvTest::ScriptCall& call : QorvTest::ScriptCalls())
            count += call.name == name ? 1 : 0;
        return count;
    }

    QorvTest::ButtonARemote mRemote;
    DiscScratch mDisc;
    std::unique_ptr<CSoundArchetype> mpFailure;
    std::unique_ptr<CSoundArchetype> mpHeavy;
    std::unique_ptr<CSoundArchetype> mpCancel;
    std::unique_ptr<CSoundArchetype> mpCarry;
    std::unique_ptr<CSoundArchetype> mpTargetHum;
    std::unique_ptr<CParamBlockZeth> mpBlock;
    CParamBlockProp mPropBlock;
    CParamBlockProp mHeavyBlock;
    CParamBlockProp mSilentHeavyBlock;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    CLocalPlayer* mpPlayer = nullptr;
    std::unique_ptr<PKZeth> mpZeth;
    std::vector<PKProp*> mProps;
    Vector3 mEye;
    Vector3 mRay;
    SQexIniData mSavedIni = {};
    int maSavedPointerScreen[4] = {};
};

// The PK button takes the prop under the pointer into target mode; the grab
// chord lifts it. Each attempt is told to the script; the alien listens to its
// target only while it holds it.
TEST_F(ZethPKTest, ThePKButtonTargetsThePropUnderThePointerAndTheChordLiftsIt)
{
    PKProp* prop = MakeProp(8.0f);
    const uint32_t listeners = prop->GetListenerCount();
    Frame(kPKButton);
    EXPECT_EQ(prop, mpZeth->GetPKTarget());
    EXPECT_EQ(CGameOidZeth::kModePKTarget, mpZeth->GetZethMode());
    EXPECT_EQ(1, ScriptCallsOf("GBL_PKPickupAttempted"));
    EXPECT_FALSE(mpZeth->IsPKCarrying());
    Frame(kPKButton);
    EXPECT_EQ(CGameOidZeth::kSelectPKMenu, mpZeth->GetSelectMode()) << "held in target mode, the menu is offered";
    const uint32_t held = prop->GetListenerCount();
    EXPECT_LT(listeners, held);

    Frame(kPKChord);
    EXPECT_TRUE(mpZeth->IsPKCarrying());
    EXPECT_EQ(CGameOidZeth::kModePKCarry, mpZeth->GetZethMode());
    EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode()) << "picking up closes the menu";
    EXPECT_EQ(CGameOidProp::kStatePKHover, prop->GetState());
    EXPECT_EQ(1, ScriptCallsOf("GBL_OnPKPickup"));
    EXPECT_EQ(1, ScriptCallsOf("GBL_PKPickupAttempted")) << "no new targeting while in the mode";
    Frames(20, 0);
    ExpectIdle(prop);
    EXPECT_EQ(1, prop->miPutDowns);
    EXPECT_EQ(held - 1u, prop->GetListenerCount()) << "the alien left the list";

    // The cancel button ends target mode, with its sound at the alien.
    Discard(prop);
    PKProp* next = MakeProp(9.0f);
    Frame(kPKButton);
    ASSERT_EQ(next, mpZeth->GetPKTarget());
    const unsigned int sounds = SoundManager::GetFireAndForgetCount();
    Frame(kPKButton | kPKCancel);
    ExpectIdle(next);
    EXPECT_EQ(0, next->miPutDowns) << "nothing was carried";
    EXPECT_EQ(1u, SoundsOf(mpCancel.get(), sounds));
}

// A prop no ability accepts is dropped at once: the failure path. The grab
// chord warns of a prop too heavy that asks for it; the plain button does not.
TEST_F(ZethPKTest, APropNoAbilityAcceptsIsNoTargetAndOnlyTheChordWarnsOfItsWeight)
{
    struct SCase
    {
        const char* what;
        const CParamBlockProp* block;
        uint32_t buttons;
        unsigned int warnings;
    };
    const SCase cases[] = {
        {"too heavy, the chord", &mHeavyBlock, kPKChord, 1},
        {"too heavy, the button", &mHeavyBlock, kPKButton, 0},
        {"too heavy without asking for the warning", &mSilentHeavyBlock, kPKChord, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PKProp* prop = MakeProp(8.0f, c.block);
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        Frame(c.buttons);
        EXPECT_EQ(nullptr, mpZeth->GetPKTarget());
        EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
        EXPECT_EQ(c.warnings, SoundsOf(mpHeavy.get(), sounds));
        EXPECT_EQ(1u, SoundsOf(mpFailure.get(), sounds));
        EXPECT_EQ(1, ScriptCallsOf("GBL_PKPickupAttempted")) << "told of the attempt all the same";
        QorvTest::ScriptCalls().clear();
        Frames(20, 0); // the freeze runs out
        Discard(prop);
    }

    // A locked carry upgrade never warns.
    CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeablePKCarry, false, false);
    PKProp* prop = MakeProp(8.0f, &mHeavyBlock);
    const unsigned int sounds = SoundManager::GetFireAndForgetCount();
    EXPECT_FALSE(mpZeth->PropIsPKCarryable(prop, true));
    Frame(kPKChord);
    EXPECT_EQ(0u, SoundsOf(mpHeavy.get(), sounds));
}

// The warning follows the weight test alone: a prop already carried or the
// car the alien rides is refused before it and never warns.
TEST_F(ZethPKTest, ACarriedPropOrTheRiddenCarNeverWarnsOfItsWeight)
{
    PKProp* prop = MakeProp(8.0f, &mHeavyBlock);
    const unsigned int sounds = SoundManager::GetFireAndForgetCount();
    prop->SetHeld(true);
    EXPECT_FALSE(mpZeth->PropIsPKCarryable(prop, true));
    prop->SetHeld(false);
    PKCar car(prop);
    mpZeth->_setRidingVehicle(&car);
    EXPECT_FALSE(mpZeth->PropIsPKCarryable(prop, true));
    mpZeth->_setRidingVehicle(nullptr);
    EXPECT_EQ(0u, SoundsOf(mpHeavy.get(), sounds));
    EXPECT_FALSE(mpZeth->PropIsPKCarryable(prop, true));
    EXPECT_EQ(1u, SoundsOf(mpHeavy.get(), sounds)) << "only too heavy";
}

// Nothing under the pointer: the failure sound and a freeze in which no
// targeting starts and the fire button cannot arm; after it targeting works.
TEST_F(ZethPKTest, AFailedTargetingFreezesTargetingForTheFailureDuration)
{
    const unsigned int sounds = SoundManager::GetFireAndForgetCount();
    Frame(kPKButton);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_EQ(1u, SoundsOf(mpFailure.get(), sounds));
    EXPECT_TRUE(mpZeth->GetFlagsA().mbPKFreeze) << "what refuses fire arming";
    EXPECT_EQ(500u, mpZeth->GetPKFreezeTimer().GetDuration());

    PKProp* prop = MakeProp(8.0f);
    Frame(0);
    Frame(kPKChord);
    EXPECT_EQ(nullptr, mpZeth->GetPKTarget()) << "frozen";
    EXPECT_EQ(1u, SoundsOf(mpFailure.get(), sounds)) << "a refused press is no new failure";
    Frames(14, 0); // past 0.5 s after the failure
    EXPECT_FALSE(mpZeth->GetFlagsA().mbPKFreeze);
    Frame(kPKButton);
    EXPECT_EQ(prop, mpZeth->GetPKTarget());
}

// Thrusting, standing on a saucer pad or in a vehicle's action zone: the
// chord starts nothing, not even a failure.
TEST_F(ZethPKTest, TheChordStartsNothingWhileThrustingOnAPadOrInAnActionZone)
{
    struct SCase
    {
        const char* what;
        void (*set)(PKZeth&, bool);
    };
    const SCase cases[] = {
        {"thrusting", [](PKZeth& z, bool on) { z.FlagsB().mbJetpackThrusting = on; }},
        {"on a saucer landing pad", [](PKZeth& z, bool on) { z.FlagsA().mbOnSaucerLandingPad = on; }},
        {"in the saucer's action zone", [](PKZeth& z, bool on) { z.FlagsB().mbInSaucerActionZone = on; }},
        {"in the mech's action zone", [](PKZeth& z, bool on) { z.FlagsB().mbInMechActionZone = on; }},
    };
    PKProp* prop = MakeProp(8.0f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set(*mpZeth, true);
        const unsigned int sounds = SoundManager::GetFireAndForgetCount();
        Frame(kPKChord);
        EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
        EXPECT_EQ(nullptr, mpZeth->GetPKTarget());
        EXPECT_FALSE(mpZeth->GetFlagsA().mbPKFreeze);
        EXPECT_EQ(0u, SoundsOf(mpFailure.get(), sounds));
        c.set(*mpZeth, false);
        Frame(0);
    }
    Frame(kPKChord);
    EXPECT_EQ(prop, mpZeth->GetPKTarget());
    EXPECT_TRUE(mpZeth->IsPKCarrying());
}

// Letting go before "PK Min. Hold Time" keeps the object until the time has
// passed, then drops it; the drop restarts the action lockout.
TEST_F(ZethPKTest, LettingGoEarlyKeepsTheObjectUntilTheMinimumHoldHasPassed)
{
    mpBlock->mfPKMinHoldTime = 1.5f;
    PKProp* prop = PickUp();
    Frames(29, kPKChord); // 1 s of carrying
    Frame(0);
    EXPECT_TRUE(mpZeth->IsPKCarrying()) << "let go after 1 s";
    while (mpZeth->IsPKCarrying() && mpZeth->GetPKCarryTime() < 2.0f)
        Frame(0);
    EXPECT_GT(mpZeth->GetPKCarryTime(), 1.5f);
    EXPECT_LT(mpZeth->GetPKCarryTime(), 1.5f + 2.0f * kPKTick);
    ExpectIdle(prop);
    EXPECT_EQ(1, prop->miPutDowns);
    EXPECT_EQ(0, prop->miThrows);
    EXPECT_TRUE(mpZeth->GetActionLockoutTimer().IsRunning());
    EXPECT_EQ(1, ScriptCallsOf("GBL_OnPKDrop"));
}

// A swing after the minimum hold and "PK Throw Delay" opens the throw window:
// letting go inside it throws along the camera ray, later drops. A carry from
// the menu throws at the swing. Each throw or window freezes the camera.
TEST_F(ZethPKTest, ASwingOpensTheThrowWindowAndAMenuCarryThrowsAtOnce)
{
    struct SCase
    {
        const char* what;
        bool fromMenu;
        int heldAfterSwing; // ticks with the chord held between the swing and letting go
        bool thrown;
    };
    const SCase cases[] = {
        {"let go inside the window", false, 3, true},
        {"let go after the window", false, 12, false},
        {"from the menu", true, 0, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PKProp* prop = PickUp();
        mpZeth->FlagsA().mbPKCarryFromMenu = c.fromMenu;
        Frames(20, kPKChord); // past the minimum hold and the throw delay
        mpPlayer->mfCameraControlFreezeTime = 0.0f;
        Frame(kPKChord, true);
        Frame(kPKChord, true);
        EXPECT_EQ(0.75f, mpPlayer->mfCameraControlFreezeTime) << "the swing freezes the camera";
        EXPECT_TRUE(ProtoControls::PointerIsLost(0));
        EXPECT_EQ(c.fromMenu, !mpZeth->IsPKCarrying()) << "only a menu carry throws at the swing";
        Frames(c.heldAfterSwing, kPKChord);
        Frames(20, 0);
        ExpectIdle(prop);
        EXPECT_EQ(c.thrown ? 1 : 0, prop->miThrows);
        EXPECT_EQ(c.thrown ? 0 : 1, prop->miPutDowns) << "a throw is no put-down";
        if (c.thrown)
        {
            Vector3 at;
            prop->GetProvidedPos(at);
            QorvTest::ExpectNearVector(Qorv::VectorNormalisedOrZ(at - mEye) * 20.0f, prop->mThrown, 1e-3f);
            EXPECT_EQ(2, prop->GetCollisionDamageType());
        }
        ProtoControls::RecoverPointer(0);
        Discard(prop);
        Frames(20, 0); // the lockout runs out
    }
}

// With the toss switch off a swing never throws and never freezes the camera,
// but still marks the pointer lost; so does a swing before the minimum hold
// and the throw delay have passed.
TEST_F(ZethPKTest, ASwingWithTheTossSwitchOffOrTooEarlyOnlyLosesThePointer)
{
    struct SCase
    {
        const char* what;
        uint32_t toss;
        int heldFirst; // ticks carried before the swing
    };
    const SCase cases[] = {
        {"toss switch off", 0u, 20},
        {"before the delays", 1u, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_QexIniData.muOtherEnablePKToss = c.toss;
        PKProp* prop = PickUp();
        Frames(c.heldFirst, kPKChord);
        mpPlayer->mfCameraControlFreezeTime = 0.0f;
        Frame(kPKChord, true);
        Frame(kPKChord, true);
        EXPECT_TRUE(ProtoControls::PointerIsLost(0));
        EXPECT_EQ(0.0f, mpPlayer->mfCameraControlFreezeTime);
        EXPECT_FALSE(mpZeth->GetPKThrowReleaseTimer().IsRunning());
        EXPECT_TRUE(mpZeth->IsPKCarrying());
        Frames(30, 0);
        ExpectIdle(prop);
        EXPECT_EQ(0, prop->miThrows);
        EXPECT_EQ(1, prop->miPutDowns);
        ProtoControls::RecoverPointer(0);
        Discard(prop);
        Frames(20, 0);
    }
}

// The slam button slams at "PK Slam Speed" once the minimum hold and "PK Slam
// Delay" have passed, and only with its switch on.
TEST_F(ZethPKTest, TheSlamButtonSlamsOnlyAfterItsDelayAndWithItsSwitchOn)
{
    struct SCase
    {
        const char* what;
        uint32_t slam;
        int heldFirst;
        bool slams;
    };
    const SCase cases[] = {
        {"slam switch off", 0u, 20, false},
        {"before the delays", 1u, 1, false},
        {"slam switch on", 1u, 20, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_QexIniData.muOtherEnablePKSlam = c.slam;
        PKProp* prop = PickUp();
        Frames(c.heldFirst, kPKChord);
        Frame(kPKChord | kPKSlam);
        EXPECT_EQ(c.slams ? 1 : 0, prop->miSlams);
        EXPECT_EQ(!c.slams, mpZeth->IsPKCarrying());
        Frames(30, 0);
        ExpectIdle(prop);
        EXPECT_EQ(c.slams ? 0 : 1, prop->miPutDowns) << "a slam is no put-down";
        if (c.slams)
        {
            EXPECT_EQ(12.0f, prop->mfSlamSpeed);
        }
        Discard(prop);
        Frames(20, 0);
    }
}

// The hover never drops a lagging object in the first second; after it one
// more than 12 from its carry point is dropped, one less is kept. The car the
// alien stands on is dropped at once.
TEST_F(ZethPKTest, TheHoverDropsALaggingObjectAfterTheFirstSecondAndTheRiddenCarAtOnce)
{
    struct SCase
    {
        const char* what;
        float lag;
        int ticks; // carried in all
        bool kept;
    };
    const SCase cases[] = {
        {"lagging in the first second", 13.0f, 29, true},
        {"lagging after it", 13.0f, 31, false},
        {"close enough", 11.5f, 60, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PKProp* prop = PickUp();
        Vector3 carry;
        mpZeth->_getPKCarryPos(carry, false, false);
        prop->InitializePosition(carry + Vector3(0.0f, c.lag, 0.0f), Qorv::Quat()); // the hover never moves it
        Frames(c.ticks - 1, kPKChord);
        EXPECT_EQ(c.kept, mpZeth->IsPKCarrying());
        EXPECT_EQ(c.kept ? 0 : 1, prop->miPutDowns);
        mpZeth->ClearPKMode(true);
        Discard(prop);
        Frames(20, 0);
    }

    PKProp* prop = PickUp();
    PKCar car(prop);
    mpZeth->_setRidingVehicle(&car);
    Frame(kPKChord);
    ExpectIdle(prop);
    EXPECT_EQ(1, prop->miPutDowns);
    EXPECT_FALSE(mpZeth->PropIsPKCarryable(prop, false)) << "nor can it be lifted again";
    mpZeth->_setRidingVehicle(nullptr);
}

// The hover tells the HUD once per carry, places the slam marker under the
// object along the alien's heading and scares the AI unless stealth is selected.
TEST_F(ZethPKTest, TheHoverPlacesTheSlamMarkerAndTellsTheHudOnce)
{
    mpZeth->SetYaw(0.6f);
    Qorv::CallTrace::Enable(true);
    PKProp* prop = PickUp();
    Frames(30, kPKChord);
    int notices = 0;
    int scares = 0;
    for (const std::string& step : QorvTest::TraceSteps())
    {
        notices += step == "CQEXHud::OnPassedMinPKHoldTime" ? 1 : 0;
        scares += step.rfind("CGameOidAI::InstantaneousScaryObject", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(1, notices);
    EXPECT_EQ(31, scares) << "every hover tick";

    Vector3 at;
    prop->GetProvidedPos(at);
    const Qorv::Matrix4& m = mpZeth->mPKSlamTargetMatrix;
    const float yaw = 0.6f;
    EXPECT_NEAR(at.x, m(3, 0), 1e-5f);
    EXPECT_NEAR(at.y - prop->GetGroundState().mfHeightAboveGround + 0.1f, m(3, 1), 1e-5f);
    EXPECT_NEAR(at.z, m(3, 2), 1e-5f);
    EXPECT_NEAR(std::sin(yaw), m(2, 0), 1e-5f);
    EXPECT_NEAR(std::cos(yaw), m(2, 2), 1e-5f);
    EXPECT_NEAR(-std::cos(yaw), m(0, 0), 1e-5f);
    EXPECT_NEAR(std::sin(yaw), m(0, 2), 1e-5f);

    CInventoryManager::Instance()->SetUnlockSelection(CInventoryManager::kUnlockableStealth, true);
    Qorv::CallTrace::Enable(true);
    Frame(kPKChord);
    for (const std::string& step : QorvTest::TraceSteps())
        EXPECT_NE(0u, step.rfind("CGameOidAI::InstantaneousScaryObject", 0)) << "stealth scares nobody";
}

// The carry sound starts low and rises to 1 over the ramp time, then follows
// the object's speed up to the maximum; leaving the mode stops it at pitch 1.
TEST_F(ZethPKTest, TheCarrySoundRampsUpThenFollowsTheObjectsSpeed)
{
    mpBlock->mfPKSoundInitialRampTime = 0.5f;
    mpBlock->mfPKSoundInitialRampScale = 0.4f;
    mpBlock->mfPKSoundPitchBendScale = 0.1f;
    mpBlock->mfPKSoundPitchBendMax = 1.5f;
    PKProp* prop = PickUp();
    CSound* sound = mpZeth->GetPKCarrySound();
    ASSERT_NE(nullptr, sound);
    EXPECT_NEAR(1.0f - 0.4f * (0.5f - kPKTick) / 0.5f, sound->GetPitch(), 1e-3f);
    Frames(20, kPKChord);
    EXPECT_NEAR(1.0f + prop->GetPKHoverSpeed() * 0.1f, sound->GetPitch(), 1e-3f) << "a still object: 1";
    mpBlock->mfPKSoundPitchBendMax = 0.9f;
    Frame(kPKChord);
    EXPECT_NEAR(0.9f, sound->GetPitch(), 1e-3f) << "never above the maximum";
    mpZeth->ClearPKMode(true);
    EXPECT_NEAR(1.0f, sound->GetPitch(), 1e-3f);
}

// Leaving the mode, step by step: the snatch given up, the sounds stopped,
// the object put down, the script told with the alien as its context, the
// weapon from before the snatch back in hand, the brain battle disengaged.
TEST_F(ZethPKTest, LeavingTheModeRunsItsStepsInOrder)
{
    PKTraceWeapon weapon;
    mpZeth->mapWeapons[CGameOidZeth::kWeaponDisintegrator] = &weapon;
    mpZeth->meWeaponBeforeSnatch = CGameOidZeth::kWeaponDisintegrator;
    PKProp* human = PickUp(nullptr, CGameOid::kTagAIHuman);
    mpZeth->GetPKCarrySound()->SetCompletionAgent(new PKStopTrace("carry sound stopped"));
    mpZeth->GetPKTargetSound()->SetCompletionAgent(new PKStopTrace("target sound stopped"));
    mpZeth->GetPKCarrySound()->SetPitch(0.5f);
    mpZeth->SetAbility(CGameOidZeth::kPKAbilityBodySnatch);
    mpZeth->FlagsB().mbBodySnatchTransition = true;
    static const PKZeth* spDropper = nullptr;
    spDropper = mpZeth.get();
    CScriptCallSeam::SetCaller([](const char* name, const SScriptArg* args, int count) {
        if (std::string(name) == "GBL_OnPKDrop" && count == 2 && args[1].mfNumber == 1.0f &&
            LuaLibQex::GetContextualZeth() == spDropper)
            Qorv::CallTrace::Record("GBL_OnPKDrop");
        return static_cast<int>(CScriptCallSeam::kStatusOk);
    });

    Qorv::CallTrace::Enable(true);
    mpZeth->ClearPKMode(true);
    const std::vector<std::string> expected = {
        "CGameOidZeth::ClearPKMode(1)",
        "CGameOidAIHuman::BodySnatchGiveUp",
        "carry sound stopped",
        "target sound stopped",
        "CGameOidProp::PutDown",
        "GBL_OnPKDrop",
        "weapon in hand",
        "CWiiBrainBattle::Disengage",
    };
    EXPECT_EQ(expected, QorvTest::TraceSteps());
    ExpectIdle(human);
    EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth());
    EXPECT_EQ(1.0f, mpZeth->GetPKCarrySound()->GetPitch());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbBodySnatchTransition);
    EXPECT_EQ(&weapon, mpZeth->GetCurrentWeapon());
    Vector3 at;
    human->GetProvidedPos(at);
    QorvTest::ExpectNearVector(at, mpZeth->Position(), 1e-5f); // the transition's alien lands on the target
    mpZeth->Leave();                                           // the weapon goes before the alien
    mpZeth->mapWeapons[CGameOidZeth::kWeaponDisintegrator] = nullptr;
}

// A pick-up always makes the alien's faction 3; a drop while body-snatched
// gives it the snatched human's back. Lifting adds the object's mass (at
// most 10,000) to the statistic.
TEST_F(ZethPKTest, PickingUpTakesFactionThreeAndADropInASnatchedBodyTheHumans)
{
    CParamBlockAI_Base faction7;
    faction7.miFaction = 7;
    CGameOidAIHuman body;
    body.SetAIParameterBlock(&faction7);
    mpZeth->Snatch(&body);
    mpZeth->SetFaction(7);
    PKProp* prop = PickUp();
    EXPECT_EQ(3, mpZeth->GetFaction());
    Frames(20, 0);
    ExpectIdle(prop);
    EXPECT_EQ(7, mpZeth->GetFaction());

    mpZeth->Snatch(nullptr);
    Discard(prop);
    PKProp* other = PickUp();
    EXPECT_EQ(3, mpZeth->GetFaction());
    Frames(20, 0);
    ExpectIdle(other);
    EXPECT_EQ(3, mpZeth->GetFaction()) << "the alien's own faction stays";
}

// The target's destruction ends the mode through the alien's listener, as
// does a target that stops being targetable or strays beyond the break range.
TEST_F(ZethPKTest, ATargetDestroyedUntargetableOrOutOfRangeEndsTheMode)
{
    PKProp* prop = PickUp();
    CGameObject::DestroyObject(prop);
    mProps.pop_back();
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_EQ(nullptr, mpZeth->GetPKTarget());
    Frames(20, 0);

    prop = PickUp();
    CParamBlockProp untargetable;
    FillPropBlock(untargetable, CParamBlockProp::kCarryClass1, 0);
    untargetable.muFlagsA = CParamBlockProp::kCarryClass1;
    prop->SetPropParameterBlock(&untargetable);
    Frame(kPKChord);
    ExpectIdle(prop);
    prop->SetPropParameterBlock(&mPropBlock);
    Frames(20, 0);

    Vector3 at;
    prop->GetProvidedPos(at);
    const Vector3 apart = at - mpZeth->Position();
    mpBlock->mfPKTargetBreakRange = std::sqrt(Qorv::Dot(apart, apart)) + 0.5f;
    Frame(kPKButton);
    ASSERT_EQ(prop, mpZeth->GetPKTarget());
    prop->InitializePosition(at + mRay, Qorv::Quat());
    Frame(kPKButton);
    ExpectIdle(prop);
}

// The hand effect: made from its archetype with the offset first and the turns
// about z, y and x after; shown in the mode, hidden out of it.
TEST_F(ZethPKTest, TheHandEffectIsPlacedByItsAttachTransformAndShownInTheMode)
{
    mpBlock->mpPKEffectArchetype = MakeMeshArchetype();
    const float quarter = 0.5f * 3.14159265f;
    mpBlock->mPKAttachmentOffset = Vector3(1.0f, 2.0f, 3.0f);
    mpBlock->mPKAttachmentRotation = Vector3(quarter, 0.0f, quarter);
    mpBlock->mPKAttachOffsetSnatched = Vector3(0.0f, 0.0f, 1.0f);
    mpBlock->mPKAttachRotSnatched = Vector3(0.0f, quarter, 0.0f);
    mpZeth.reset(new PKZeth());
    ASSERT_EQ(0u, mpZeth->Init());
    mpZeth->Drive(mpPlayer);
    mpZeth->Place(mEye + mRay * 2.0f);
    ASSERT_NE(nullptr, mpZeth->GetPKEffect());
    EXPECT_FALSE(mpZeth->GetPKEffect()->IsEnabled());
    // As the weapon and the jetpack sit on their bones: the offset stays in the
    // bone's frame, the axes turn about x first (Y to Z), then about z (X to Y).
    const Qorv::Matrix4& m = mpZeth->mPKEffectMatrix;
    const float expected[4][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {1, 2, 3}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(expected[row][column], m(row, column), 1e-5f) << row << "," << column;
    // About y alone: Z turns to X.
    const Qorv::Matrix4& s = mpZeth->mPKEffectSnatchedMatrix;
    EXPECT_NEAR(1.0f, s(2, 0), 1e-5f);
    EXPECT_NEAR(1.0f, s(3, 2), 1e-5f);

    PKProp* prop = PickUp();
    mpZeth->PreCollideUpdate(0.0f);
    EXPECT_TRUE(mpZeth->GetPKEffect()->IsEnabled());
    mpZeth->ClearPKMode(true);
    EXPECT_FALSE(mpZeth->GetPKEffect()->IsEnabled());
    ExpectIdle(prop);
}

} // namespace
