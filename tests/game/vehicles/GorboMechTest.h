/*
 * Lets tests step a mech by hand and observe what each step leaves behind. The mech subclass
 * answers questions about control, input and camera from plain public fields, so a test sets a
 * field, calls one mech method with a time step, then reads flags, sounds or trace records. The
 * fixture builds the world around that mech and takes it down in an order that keeps each object
 * alive while something still points at it. The clock, inventory, sound layer, call trace and
 * current render world are shared by the whole process, so they are reset or restored around each
 * test.
 */
#pragma once
// A mech over a test figure that the test drives: it is "controlled" when the
// test says so, reads the actions and grab buttons the test holds, and plays
// its sounds from fire-and-forget archetypes on the demo bank that the test
// can count.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CInventoryManager.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace QorvTest {

// The using-declarations make the listed base members callable from a test, so a single step can
// run without the whole update around it. The defaults describe a parked mech with nothing held.
class DrivenMech : public CGameOidGorbo
{
public:
    using CGameOidGorbo::_checkAttackAction;
    using CGameOidGorbo::_checkForWaterDeath;
    using CGameOidGorbo::_clearMeleeState;
    using CGameOidGorbo::_decreaseBattery;
    using CGameOidGorbo::_doContextualAction;
    using CGameOidGorbo::_doHeatBeamAction;
    using CGameOidGorbo::_doSummoning;
    using CGameOidGorbo::_finishExitTransition;
    using CGameOidGorbo::_handleAlphaFadingNearCamera;
    using CGameOidGorbo::_handleGorboStep;
    using CGameOidGorbo::_initAnims;
    using CGameOidGorbo::_manageSpecialAttackCam;
    using CGameOidGorbo::_switchMovementCam;
    using CGameOidGorbo::_updateCameras;
    using CGameOidGorbo::UpdateAnims;
    using CGameOidGorbo::_initVehicleParts;
    using CGameOidGorbo::_initLowBatterySound;
    using CGameOidGorbo::_releaseVehicleParts;
    using CGameOidGorbo::_onEMPEffectOn;
    using CGameOidGorbo::_setGorboAttackMode;
    using CGameOidGorbo::_startExitFromGorbo;
    using CGameOidGorbo::_switchToNextAllowedAttackMode;
    using CGameOidGorbo::_switchToPrevAllowedAttackMode;
    using CGameOidGorbo::_takeDamage;
    using CGameOidGorbo::_triggerClubDamage;
    using CGameOidGorbo::_triggerHopLanding;
    using CGameOidGorbo::_updateChargeState;
    using CGameOidGorbo::_updateHeatBeam;
    using CGameOidGorbo::HandleMeleeLogic;
    using CGameOidGorbo::ManageExitToZeth;
    using CGameOidGorbo::mGroundState;
    using CGameOidGorbo::mpAnimOb;

    bool IsActive() const override { return mbDriven; }
    bool _gorboAction(ProtoControls::EActions action) const override
    {
        // The range test comes before the index, so a negative action or ACTION_COUNT itself reads
        // as not held and does not touch the array.
        return action >= 0 && action < ProtoControls::ACTION_COUNT && mabHeld[action];
    }
    void _gorboGrabButtons(bool& first, bool& second) const override
    {
        first = mbGrab1;
        second = mbGrab2;
    }
    // The player's cameras as the mech sees them: each switch to another type is kept.
    struct SCameraSwitch
    {
        int miType;
        float mfTime;
        bool mbForced;
    };
    void _switchCam(int type, float time, bool forced) override
    {
        // A request for the type in use is dropped, forced or not, so the list holds real changes:
        // from 19, requests for 4, 4 and 7 leave two entries.
        if (type == miCamera)
            return;
        mSwitches.push_back({type, time, forced});
        miCamera = type;
    }
    int _currentCameraType() const override { return miCamera; }
    bool _avatarCameraPos(Qorv::Vector3& out) const override
    {
        // The position is written even when the result is false; the result alone tells the caller
        // whether there is a camera to use.
        out = mCameraPos;
        return mbAvatarCamera;
    }
    void Hold(ProtoControls::EActions action, bool held = true) { mabHeld[action] = held; }
    // Actions stay held from tick to tick until this call or Hold with false. The two grab buttons
    // are separate fields and keep their values.
    void ReleaseAll() { mabHeld.fill(false); }
    void SetLife(float health) { mfMaxHealth = mfHealth = health; }
    // A mech made before the physics filter has no system group of its own.
    void SetISectGroup(uint16_t group) { muISectCollisionGroup = group; }

    bool mbDriven = false;
    bool mbGrab1 = false;
    bool mbGrab2 = false;
    std::array<bool, ProtoControls::ACTION_COUNT> mabHeld{};
    std::vector<SCameraSwitch> mSwitches;
    int miCamera = 19; // none
    bool mbAvatarCamera = false;
    Qorv::Vector3 mCameraPos;
};

// The mech and its figure, the render world, the inventory and the sound
// layer, the game clock at 0.
class GorboMechTest : public GameWorldTest
{
protected:
    static constexpr float kTick = 1.0f / 30.0f;

    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Init();
        CInventoryManager::Instance()->Reset();
        SoundManager::SetForcedQuiet(false);
        // A negative result stops SetUp here; gtest then skips the test body but still runs
        // TearDown.
        ASSERT_LE(0, StartSoundWithTestBank(mDisc));
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        mParams.mfTorsoHeight = 3.0f;
        mParams.mfStationaryVelocityThreshold = 0.25f;
        mpFigureArchetype = MakeTestAnimArchetype(mModel.Get(), mAnims, {"idle", "grabclub_partial", "grabthrow_partial"});
        // The mech is given the address of mParams, and tests fill in its fields after this point,
        // relying on the mech to read them through the pointer.
        mMech.SetParams(&mParams);
        mMech.mpAnimOb = static_cast<CAnimObject*>(mpFigureArchetype->MakeVisual());
        // With a maximum of 100 a charge reads directly as a percentage, so a ratio of 0.25 means
        // a charge of 25.
        mMech.SetMaxCharge(100.0f);
        mMech.SetCharge(100.0f);
        // Enabled last, so the steps of building the fixture do not count in Traced.
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        mMech._releaseVehicleParts();
        mMech._parkedCollisionDeactivate();
        // The figure is missing when SetUp stopped early. It is destroyed before the archetype
        // that made it.
        if (mMech.mpAnimOb)
            CVisual::DestroyObject(mMech.mpAnimOb);
        // The mech is a fixture member and is destroyed after TearDown, so it must not keep a
        // pointer to the destroyed figure.
        mMech.mpAnimOb = nullptr;
        mpFigureArchetype.reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // A fire-and-forget sound the test counts.
    void* Sound(const char* name)
    {
        // The fixture owns the archetype and the caller gets its bare address, which serves both
        // as the parameter value and as the key for Played. It stays valid as more sounds are
        // added, because the vector moves the owning pointers and not the archetypes.
        mSounds.emplace_back(MakeSingleArchetype(name, SoundManager::kCategorySFX,
                                                 CSoundArchetype::kSoundTypeFireAndForget));
        return mSounds.back().get();
    }
    // Fire-and-forget plays of the sound since the count was taken.
    static int Played(void* sound, unsigned int since = 0)
    {
        // Plays are matched by archetype address. With 3 plays before an action and 5 after it, a
        // since of 3 looks at entries 3 and 4.
        int n = 0;
        for (unsigned int i = since; i < SoundManager::GetFireAndForgetCount(); ++i)
            n += SoundManager::GetFireAndForget(i)->GetArchetype() == sound ? 1 : 0;
        return n;
    }
    static int Traced(const char* step)
    {
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step ? 1 : 0;
        return count;
    }
    // The first argument of the last record of the step.
    static int LastArg(const char* step)
    {
        // A step that was not recorded gives kNoArg; otherwise each later match overwrites the
        // earlier one.
        int arg = Qorv::CallTrace::kNoArg;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == step)
                arg = Qorv::CallTrace::Arg(i, 0);
        return arg;
    }
    static void Advance(float seconds) { CGameTimer::Advance(seconds); }
    static void Unlock(CInventoryManager::EUpgradeable upgradeable)
    {
        CInventoryManager::Instance()->SetUpgradeableUnlockState(upgradeable, true, false);
    }

    DiscScratch mDisc;
    std::vector<std::unique_ptr<CSoundSingleArchetype>> mSounds;
    TestModel mModel;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigureArchetype;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    CParamBlockGorbo mParams;
    // Declared after mParams so that it is destroyed first, while the block it points to still
    // exists.
    DrivenMech mMech;
};

} // namespace QorvTest
