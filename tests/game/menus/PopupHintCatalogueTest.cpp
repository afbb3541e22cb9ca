// The catalogue's hints read from records: each of the 31 classes placeable
// with its own figure converted once, every trigger and goal false without
// avatars, and the measures whose edges matter (squared steps, readings that
// start at full, timers that restart, the idle saucer in a mission, the throw
// subscription), and the triggers and goals that read the running game (a
// player's camera, the pointer, a saucer's abduction ray over the ground, a
// mech's battery and heat beam).
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/CCamera.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/CPopupHint.h"
#include "game/menus/CPopupHintGorbo.h"
#include "game/menus/CPopupHintUfo.h"
#include "game/menus/CPopupHintZeth.h"
#include "game/menus/PopupHintAvatars.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CMissionManager.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "game/vehicles/ufo/CWeaponAbductionRay.h"
#include "game/weapons/CWeapon.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/UfoTestBlocks.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// Class names as the records spell them. Each is used to create the hint and is then compared with
// the name the object reports, so a class registered under another's name is caught too.
const char* const kCatalogueClasses[] = {
    "CPopupHint_Movement",
    "CPopupHint_CameraYaw",
    "CPopupHint_ZethJump",
    "CPopupHint_ZethJetpack",
    "CPopupHint_WeaponSelector",
    "CPopupHint_DeepProbe",
    "CPopupHint_PKCarry",
    "CPopupHint_PKThrow",
    "CPopupHint_PKMenuActivate",
    "CPopupHint_PKHypnotize",
    "CPopupHint_PKBodySnatch",
    "CPopupHint_IonMine",
    "CPopupHint_PKBrainBattle",
    "CPopupHint_Transmogrify",
    "CPopupHint_WiiMoteSensor",
    "CPopupHint_ZethZapperFire",
    "CPopupHint_SaucerDisguise",
    "CPopupHint_SaucerAbductActivate",
    "CPopupHint_SaucerElevation",
    "CPopupHint_SaucerDeathRay",
    "CPopupHint_SaucerAbductTooHigh",
    "CPopupHint_SaucerAbductObject",
    "CPopupHint_SaucerHarvestHuman",
    "CPopupHint_SaucerDrain",
    "CPopupHint_LandingPadHint",
    "CPopupHint_GQRecharge",
    "CPopupHint_GQEnter",
    "CPopupHint_GQCharged",
    "CPopupHint_GQHeatBeamFire",
    "CPopupHint_GQHeatBeamAim",
    "CPopupHint_GQEatHumans",
};

// The alien, saucer and mech with what the hints read set by hand.
class CatalogueZeth : public CGameOidZeth
{
public:
    // Replaces the real activity test with a flag, so that a hint sees an alien in hand without a
    // player or a world behind it.
    bool IsActive() const override { return mbActiveForHints; }
    using CGameOidZeth::meCurrentWeapon;
    using CGameOidZeth::mfJetpackFuel;
    using CGameOidZeth::mpCurrentWeapon;
    using CGameOidZeth::mPosition;
    bool mbActiveForHints = true;
};

// As with the alien, but the health and its maximum are opened up, because the drain hint works on
// their ratio.
class CatalogueUfo : public CGameOidUfo
{
public:
    bool IsActive() const override { return mbActiveForHints; }
    using CGameOidUfo::mfHealth;
    using CGameOidUfo::mfMaxHealth;
    bool mbActiveForHints = true;
};

// This one starts inactive, unlike the two above. The tests here change its charge and leave the
// flag alone.
class CatalogueGorbo : public CGameOidGorbo
{
public:
    bool IsActive() const override { return mbActiveForHints; }
    bool mbActiveForHints = false;
};

class PopupHintCatalogueTest : public QorvTest::ObjectRecordTest
{
protected:
    // The global avatar pointers are cleared before the objects they point to are destroyed, and
    // the mission state is put back, since it would otherwise reach the next test.
    void TearDown() override
    {
        PopupHintAvatars::SetZethStandIn(nullptr);
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        CMissionManager::SetCurrentMission(false, false);
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        mObjects.clear();
        ObjectRecordTest::TearDown();
    }
    // A hint of the class from a record: the CPopupHint rows, then its own when given.
    template <class T>
    T* Hint(const char* className, PropertyListBuilder own = PropertyListBuilder(), const char* ownList = nullptr)
    {
        // Braced initialisers run left to right, so the name is built from the number after the
        // increment: the first hint has id 0x7400, which is 29696, and the name Hint29697. Both
        // are unique within a test.
        SObjectRecord record{muNextId++, className, ("Hint" + std::to_string(muNextId)).c_str(), {}};
        record.List("CPopupHint", PropertyListBuilder().String("Stringtable Handle", "HINT_TAG"));
        if (ownList)
            record.List(ownList, own);
        auto* object = QorvTest::ReadObjectRecordAs<CGameObject>(record);
        if (!object)
            return nullptr;
        // Kept before the cast, so the object is destroyed at the end even if it turns out not to
        // be a T.
        mObjects.push_back(object);
        return static_cast<T*>(object->GetAs(&T::s_ClassInfo));
    }
    // Hands an object to the fixture for destruction in TearDown and returns it with its own type.
    template <class T>
    T* Keep(T* object)
    {
        mObjects.push_back(object);
        return object;
    }
    // Makes the alien and installs it as the one the hints ask for. The saucer and mech makers
    // below do the same through the shared avatar manager.
    CatalogueZeth* Zeth()
    {
        auto* zeth = Keep(new CatalogueZeth());
        PopupHintAvatars::SetZethStandIn(zeth);
        return zeth;
    }
    CatalogueUfo* Ufo()
    {
        auto* ufo = Keep(new CatalogueUfo());
        CSharedAvatarManager::Instance()->SetUfo(ufo);
        return ufo;
    }
    CatalogueGorbo* Gorbo()
    {
        auto* gorbo = Keep(new CatalogueGorbo());
        // With a maximum of 100 the charges in the tests read as percentages.
        gorbo->SetMaxCharge(100.0f);
        CSharedAvatarManager::Instance()->SetGorbo(gorbo);
        return gorbo;
    }

    std::vector<CGameObject*> mObjects;
    uint64_t muNextId = 0x7400;
};

} // namespace

TEST_F(PopupHintCatalogueTest, EachClassIsPlaceableAndAnswersFalseWithoutAvatars)
{
    for (const char* className : kCatalogueClasses)
    {
        SCOPED_TRACE(className);
        CPopupHint* hint = Hint<CPopupHint>(className);
        ASSERT_NE(nullptr, hint);
        EXPECT_STREQ(className, hint->GetClassID()->GetName());
        EXPECT_STREQ("HINT_TAG", hint->GetStringTag());
        // The start and completion calls run without avatars too, so a hint must cope with a
        // missing avatar in these as well as in its two questions.
        hint->OnHintStarted();
        for (int frame = 0; frame < 3; ++frame)
        {
            EXPECT_FALSE(hint->TriggerHint(1.0f));
            EXPECT_FALSE(hint->OnHintUpdate(1.0f));
        }
        hint->OnHintCompleted();
    }
}

TEST_F(PopupHintCatalogueTest, OwnFiguresAreConvertedOnceWhenLoaded)
{
    // Each row names the property, the value as authored and the value the object keeps. The read
    // functions are lambdas without captures, which is what lets them convert to plain function
    // pointers.
    struct SCase
    {
        const char* className;
        const char* label;
        float value;
        float kept;
        float (*read)(CPopupHint*);
    } cases[] = {
        {"CPopupHint_Movement", "Completion: Distance Moved", 3.0f, 9.0f,
         [](CPopupHint* h) { return static_cast<CPopupHint_Movement*>(h)->mfDistanceMoved; }},
        {"CPopupHint_CameraYaw", "Completion: Yaw Turn Amount", 90.0f, 1.5707961f,
         [](CPopupHint* h) { return static_cast<CPopupHint_CameraYaw*>(h)->mfYawTurnAmount; }},
        {"CPopupHint_ZethJetpack", "Completion: Jetpack Time", 2.5f, 2.5f,
         [](CPopupHint* h) { return static_cast<CPopupHint_ZethJetpack*>(h)->mfJetpackTime; }},
        {"CPopupHint_IonMine", "Trigger: Time Before Display", 1.5f, 1.5f,
         [](CPopupHint* h) { return static_cast<CPopupHint_IonMine*>(h)->mfTimeBeforeDisplay; }},
        {"CPopupHint_Transmogrify", "Trigger: Weapon Percentage", 25.0f, 0.25f,
         [](CPopupHint* h) { return static_cast<CPopupHint_Transmogrify*>(h)->mfWeaponPercentage; }},
        {"CPopupHint_WiiMoteSensor", "Trigger: Time Before Display", 4.0f, 4.0f,
         [](CPopupHint* h) { return static_cast<CPopupHint_WiiMoteSensor*>(h)->mfTimeBeforeDisplay; }},
        {"CPopupHint_SaucerElevation", "Completion: Distance To Move", 5.0f, 5.0f,
         [](CPopupHint* h) { return static_cast<CPopupHint_SaucerElevation*>(h)->mfDistanceToMove; }},
        {"CPopupHint_SaucerDrain", "Trigger: Health Percent Threshold", 40.0f, 0.4f,
         [](CPopupHint* h) { return static_cast<CPopupHint_SaucerDrain*>(h)->mfHealthThreshold; }},
        {"CPopupHint_LandingPadHint", "Trigger: Time Before Display", 20.0f, 20.0f,
         [](CPopupHint* h) { return static_cast<CPopupHint_LandingPadHint*>(h)->mfTimeBeforeDisplay; }},
        {"CPopupHint_GQEatHumans", "Trigger: Health Percent Threshold", 50.0f, 0.5f,
         [](CPopupHint* h) { return static_cast<CPopupHint_GQEatHumans*>(h)->mfHealthThreshold; }},
    };
    // The conversions differ by class: the moved distance is squared (3 becomes 9), the yaw goes
    // from degrees to radians (90 becomes 1.5708), and percentages become fractions (25 becomes
    // 0.25). Times stay as written, and so does the saucer's distance to move. Converting twice
    // would give 81 for the first.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        CPopupHint* hint = Hint<CPopupHint>(c.className, PropertyListBuilder().Float(c.label, c.value), c.className);
        ASSERT_NE(nullptr, hint);
        EXPECT_FLOAT_EQ(c.kept, c.read(hint));
    }
}

TEST_F(PopupHintCatalogueTest, TheMovementGoalSumsTheSquaredStepsOnTheGround)
{
    CatalogueZeth* zeth = Zeth();
    // Ten steps of one unit add up to 10 x 1 = 10. A distance of 3 is kept as 9 and is met, while
    // 4 is kept as 16 and is not, although the alien has walked 10 units. The sum depends on the
    // step length, so the same walk in longer steps would count for more.
    for (auto [distance, met] : {std::pair<float, bool>{3.0f, true}, {4.0f, false}})
    {
        SCOPED_TRACE(distance);
        auto* hint = Hint<CPopupHint_Movement>("CPopupHint_Movement",
                                               PropertyListBuilder().Float("Completion: Distance Moved", distance),
                                               "CPopupHint_Movement");
        ASSERT_NE(nullptr, hint);
        // The alien goes back to the start before OnHintStarted, which takes the position to
        // measure from. In the second round a jump back from x = 10 would otherwise add 100 to the
        // sum.
        zeth->mPosition = Qorv::Vector3(0.0f, 7.0f, 0.0f);
        hint->OnHintStarted();
        bool reached = false;
        for (int frame = 1; frame <= 10; ++frame)
        {
            // One unit a frame, the height changing too: only the ground plane counts.
            zeth->mPosition = Qorv::Vector3(static_cast<float>(frame), 7.0f + frame, 0.0f);
            reached = hint->OnHintUpdate(0.033f);
        }
        EXPECT_FLOAT_EQ(10.0f, hint->mfMeasure);
        EXPECT_EQ(met, reached);
    }
}

TEST_F(PopupHintCatalogueTest, ReadingsThatStartAtFullTriggerOnlyOnACrossing)
{
    CatalogueZeth* zeth = Zeth();
    CatalogueGorbo* gorbo = Gorbo();
    auto* charged = Hint<CPopupHint_GQCharged>("CPopupHint_GQCharged");
    ASSERT_NE(nullptr, charged);
    // The hint's remembered reading starts at full, so a mech that is charged when the level
    // begins is no crossing.
    gorbo->SetCharge(100.0f);
    EXPECT_FALSE(charged->TriggerHint(0.033f)) << "full at level start";
    gorbo->SetCharge(50.0f);
    EXPECT_FALSE(charged->TriggerHint(0.033f));
    // The charge fills while the alien is inactive. No reading is taken then, so the remembered
    // one stays at 50, and the rise from 50 to 100 is seen in the first frame after the alien is
    // back; the frame after that finds 100 twice and stays quiet.
    zeth->mbActiveForHints = false;
    gorbo->SetCharge(100.0f);
    EXPECT_FALSE(charged->TriggerHint(0.033f)) << "no reading without the alien in hand";
    zeth->mbActiveForHints = true;
    EXPECT_TRUE(charged->TriggerHint(0.033f));
    EXPECT_FALSE(charged->TriggerHint(0.033f));

    CatalogueUfo* ufo = Ufo();
    auto* drain = Hint<CPopupHint_SaucerDrain>("CPopupHint_SaucerDrain",
                                               PropertyListBuilder().Float("Trigger: Health Percent Threshold", 40.0f),
                                               "CPopupHint_SaucerDrain");
    ASSERT_NE(nullptr, drain);
    ufo->mfMaxHealth = 100.0f;
    // The threshold is 0.4. The first 20 triggers because the remembered reading starts at full;
    // 39 is still below, so nothing is crossed. At exactly 40 the saucer no longer counts as low,
    // which arms the hint again for the drop to 30.
    struct SStep
    {
        float health;
        bool triggers;
    } steps[] = {{20.0f, true}, {20.0f, false}, {39.0f, false}, {40.0f, false}, {30.0f, true}};
    for (const SStep& step : steps)
    {
        ufo->mfHealth = step.health;
        EXPECT_EQ(step.triggers, drain->TriggerHint(0.033f)) << "health " << step.health;
    }
}

TEST_F(PopupHintCatalogueTest, TheIonMineWaitRestartsFromZeroWithAnotherWeapon)
{
    CatalogueZeth* zeth = Zeth();
    auto* hint = Hint<CPopupHint_IonMine>(
        "CPopupHint_IonMine", PropertyListBuilder().Float("Trigger: Time Before Display", 1.0f), "CPopupHint_IonMine");
    ASSERT_NE(nullptr, hint);
    zeth->meCurrentWeapon = CGameOidZeth::kWeaponIonMine;
    // Three frames bring the timer to 0.75 s. If it were merely paused by the other weapon, the
    // second wait would end after two frames and not in the fifth.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(hint->TriggerHint(0.25f));
    zeth->meCurrentWeapon = CGameOidZeth::kWeaponZapper;
    EXPECT_FALSE(hint->TriggerHint(0.25f));
    EXPECT_EQ(0.0f, hint->mfTimer);
    zeth->meCurrentWeapon = CGameOidZeth::kWeaponIonMine;
    // The timer runs 0.25, 0.5, 0.75, 1.0, 1.25: the fourth frame only equals the second, and the
    // fifth passes it. The answer is collected frame by frame to show that the sixth, still above
    // the limit, is false.
    std::vector<bool> answers;
    for (int frame = 0; frame < 6; ++frame)
        answers.push_back(hint->TriggerHint(0.25f));
    // Above one second in the fifth frame, and only in the frame that crosses it.
    EXPECT_EQ((std::vector<bool>{false, false, false, false, true, false}), answers);
}

TEST_F(PopupHintCatalogueTest, TheIdleSaucerNeverTriggersInAMission)
{
    Ufo();
    auto* hint = Hint<CPopupHint_LandingPadHint>("CPopupHint_LandingPadHint",
                                                 PropertyListBuilder().Float("Trigger: Time Before Display", 1.0f),
                                                 "CPopupHint_LandingPadHint");
    ASSERT_NE(nullptr, hint);
    // Ten frames of 0.5 s would pass the limit of 1 s several times over if the mission did not
    // hold the count at 0.
    CMissionManager::SetCurrentMission(true, false);
    ASSERT_TRUE(CMissionManager::IsInAMission());
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FALSE(hint->TriggerHint(0.5f));
    EXPECT_EQ(0.0f, hint->mfIdleTime) << "no idling counted in a mission";
    CMissionManager::SetCurrentMission(false, false);
    // The count starts from 0 after the mission: 0.5 s is short and 1.0 s is enough. Reaching the
    // time counts here, whereas the ion mine's timer has to go above it.
    EXPECT_FALSE(hint->TriggerHint(0.5f));
    EXPECT_TRUE(hint->TriggerHint(0.5f));
}

TEST_F(PopupHintCatalogueTest, TheThrowHintSubscribesForEachShowingAndLetsGoWhenDestroyed)
{
    CatalogueZeth* zeth = Zeth();
    auto* hint = Hint<CPopupHint_PKThrow>("CPopupHint_PKThrow");
    ASSERT_NE(nullptr, hint);
    // The id is made from this alien and the throw event, so the receiver count below covers
    // throws by this alien.
    const uint64_t id = zeth->MakeEventID(CGameOidZeth::sPKThrowEvent);
    // Two showings, because the hint drops its subscription as soon as the goal is met; the second
    // pass shows that OnHintStarted subscribes afresh and that the earlier throw is not
    // remembered.
    for (int showing = 0; showing < 2; ++showing)
    {
        SCOPED_TRACE(showing);
        hint->OnHintStarted();
        EXPECT_TRUE(hint->IsSubscribed());
        EXPECT_FALSE(hint->OnHintUpdate(0.033f));
        Qorv::Event event;
        Qorv::SendEvent(id, event, nullptr);
        EXPECT_TRUE(hint->OnHintUpdate(0.033f));
        EXPECT_FALSE(hint->IsSubscribed());
        EXPECT_EQ(0u, Qorv::GetReceiverCount(id));
        hint->OnHintCompleted();
    }
    hint->OnHintStarted();
    EXPECT_EQ(1u, Qorv::GetReceiverCount(id));
    CGameObject::DestroyObject(hint);
    // The hint is destroyed by hand while subscribed, so it must leave mObjects or TearDown would
    // destroy it a second time. The pointer is only compared here, not followed.
    mObjects.erase(std::find(mObjects.begin(), mObjects.end(), static_cast<CGameObject*>(hint)));
    EXPECT_EQ(0u, Qorv::GetReceiverCount(id)) << "a throw after this must not reach the freed hint";
    Qorv::Event event;
    Qorv::SendEvent(id, event, nullptr);
}

// ---- triggers and goals in the running game ----

namespace {

// A weapon whose empty ratio the test sets.
class DrainingWeapon : public CWeapon
{
public:
    // Returns how empty the weapon is, from 0 for full, so the share that is left is one minus
    // this value.
    float GetEmptyRatio() override { return mfEmpty; }
    float mfEmpty = 0.0f;
};

// A parked saucer made on its tuning: the test switches its abduction ray
// on, moves it and runs the ray's updates itself.
class HintUfo : public CGameOidUfo
{
public:
    using CGameOidUfo::_setAbductionRayMode;
    using CGameOidUfo::_setCloakState;
    using CGameOidUfo::_updateHeightAboveGround;
    // Inactive unless a row says otherwise, so the idle count stays out of the rows that do not
    // test it.
    bool IsActive() const override { return mbActiveForHints; }
    bool mbActiveForHints = false;
};

// Opens up the attack mode, which the heat-beam row has to set before the trigger can be pressed.
class HintGorbo : public CGameOidGorbo
{
public:
    using CGameOidGorbo::_setGorboAttackMode;
    bool IsActive() const override { return mbActiveForHints; }
    bool mbActiveForHints = false;
};

// One player with its cameras (made by the player manager); a ground box
// with a crate on it; a saucer on its tuning 10 m above the crate; a mech
// made with its heat beam; the alien a stand-in the test sets.
class PopupHintWorldTest : public QorvTest::GameWorldTest, protected QorvTest::UfoTestBlocks
{
protected:
    // A quarter of a second is exact in binary, so the timers in the rows add up without rounding
    // and the expected frames are certain.
    static constexpr float kDt = 0.25f;

    void SetUp() override
    {
        // The order matters: the players are made first, the saucer and mech that came with them
        // are dropped and purged, and after that GameWorldTest sets up the world the test's own
        // objects go into.
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        CPlayerManager::Init(1, 1u);
        ASSERT_NE(nullptr, CPlayerManager::GetLocalPlayer(0));
        // The player manager's own saucer and mech go in the world they were made in.
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        CGameObject::PurgeDeadObjects();
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        CInventoryManager::Instance()->Reset();
        for (unsigned int upgradeable : {static_cast<unsigned int>(CWeaponAbductionRay::kUpgradeable),
                                         static_cast<unsigned int>(CInventoryManager::kUpgradeableHeatBeamEyes)})
            CInventoryManager::Instance()->SetUpgradeableUnlockState(upgradeable, true, false);
        ProtoControls::RecoverPointer(0);
        MakeGround();
        mpZeth = new CatalogueZeth();
        PopupHintAvatars::SetZethStandIn(mpZeth);

        // The tuning has to be registered before the saucer's Init. The saucer is then published
        // to the hints and placed, in that order, so they see it at its measured height.
        ASSERT_TRUE(RegisterUfoParams(mModel.Get()));
        mpUfo.reset(new HintUfo());
        ASSERT_EQ(0u, mpUfo->Init());
        CSharedAvatarManager::Instance()->SetUfo(mpUfo.get());
        Place(10.0f);

        // The mech's block must point to the heat-beam parameters before Init, which makes the
        // weapon from them; the check on GetHeatBeam confirms it.
        mMechBlock.mpHeatBeamParams = &mHeatBeam;
        Register(mMechBlock, "GorboParams");
        mpFigure = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"initial_idle"});
        Register(*mpFigure, "GorboArch");
        mpGorbo.reset(new HintGorbo());
        // At x = 30 the mech stands beyond the ground box and well away from the crate under the
        // saucer.
        mpGorbo->SetPosition(Qorv::Vector3(30.0f, 2.0f, 0.0f));
        ASSERT_EQ(0u, mpGorbo->Init());
        ASSERT_NE(nullptr, mpGorbo->GetHeatBeam());
        mpGorbo->SetMaxCharge(100.0f);
        CSharedAvatarManager::Instance()->SetGorbo(mpGorbo.get());

        mPropBlock.mfMaxHealth = 10.0f;
        mPropBlock.mfCollideRadius = 0.5f;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mCollisionExtents = Qorv::Vector3(0.5f, 1.0f, 0.5f);
        // The flag marks the crate as something the saucer may carry; the abduction rows depend on
        // it. It is added to the block's other flags, while the shadow setting below replaces its
        // whole word.
        mPropBlock.muFlagsA |= CParamBlockProp::kCarryableBySaucer;
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mpCrate = new CGameOidProp();
        mpCrate->SetPropParameterBlock(&mPropBlock);
        mpCrate->InitializePosition(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Quat());
        ASSERT_EQ(0u, mpCrate->Init());
        mpCrate->Enable();
    }
    // Takes things down against the order of their making. The hints' view of the avatars goes
    // first, then the hints and the crate, and the purge runs while the saucer and mech still
    // exist. The parameter blocks leave the registry after the objects made from them, and the
    // players are shut down last, after the world.
    void TearDown() override
    {
        PopupHintAvatars::SetZethStandIn(nullptr);
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        ProtoControls::RecoverPointer(0);
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        if (mpCrate)
            CGameObject::DestroyObject(mpCrate);
        CGameObject::PurgeDeadObjects();
        mpUfo.reset();
        mpGorbo.reset();
        delete mpZeth;
        for (CNamedObject* object : mRegistered)
            CObjectRegistry::spCurrentManager->RemoveObject(object);
        mpFigure.reset();
        UnregisterUfoParams();
        if (mpGround)
        {
            // The body is taken out of the physics world before the test's reference is released,
            // and its owner is freed after both, since the body was created with a pointer to it.
            PhysicsManager::RemoveEntity(mpGround);
            mpGround->Release();
        }
        mpGroundOwner.reset();
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
        CPlayerManager::Shutdown();
        QorvTest::ResetGameState();
    }
    void Register(CNamedObject& object, const char* name)
    {
        // The object is taken out before it is renamed and then added under the new name, so the
        // registry does not hold an entry whose name has changed. The list kept here lets TearDown
        // remove it, as the blocks are members and die with the fixture.
        CObjectRegistry::spCurrentManager->RemoveObject(&object);
        object.SetName(name);
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&object));
        mRegistered.push_back(&object);
    }
    void MakeGround()
    {
        RigidBodyDesc desc;
        CollisionShape* box = CollisionShapes::CreateBox(Qorv::Vector3(20.0f, 1.0f, 20.0f));
        desc.shape = box;
        desc.position = ToKit(Qorv::Vector3(0.0f, -1.0f, 0.0f));
        desc.filterInfo = CollisionShapes::FilterInfo(1, 0);
        mpGroundOwner.reset(new QorvTest::PlainOwner(Qorv::Vector3(0.0f, 0.0f, 0.0f)));
        mpGround = CGameRigidBody::Create(desc, mpGroundOwner.get());
        // The shape's creating reference is given back once the body has been made from it. The
        // Tick at the end lets the world take in the new body before anything is measured against
        // it.
        CollisionShapes::Release(box);
        ASSERT_NE(nullptr, mpGround);
        PhysicsManager::AddEntity(mpGround);
        Tick();
    }
    // The saucer at a height above the crate.
    void Place(float height)
    {
        mpUfo->SetPosition(Qorv::Vector3(0.0f, height, 0.0f));
        mpUfo->_updateHeightAboveGround();
    }
    // One update of the abduction ray, the saucer's height measured first.
    void RayTick()
    {
        mpUfo->_updateHeightAboveGround();
        mpUfo->GetAbductionRay().Update(kDt, nullptr);
    }
    // The abduction ray on, offered the crate.
    void RayOverCrate()
    {
        mpUfo->_setAbductionRayMode(true);
        // Reports the crate to the ray's targeting directly, in place of a collision found by the
        // physics. It becomes a target in the ray's next update, so the rows call RayTick
        // afterwards.
        mpUfo->GetAbductionRay().GetTargeting().BodyEnter(mpCrate);
    }
    // The player's camera looking along a yaw in degrees.
    void LookAlong(float degrees)
    {
        CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
        // Switches to the alien's camera the first time; later calls find a current camera and
        // just turn it, so its state is kept between frames.
        if (player->GetCurrentCameraType() == CLocalPlayer::kCameraNone)
            player->SwitchCam(CLocalPlayer::kCameraZeth, 0.0f, true);
        CCamera* camera = player->GetCamera(player->GetCurrentCameraType());
        ASSERT_NE(nullptr, camera);
        const float yaw = degrees * 0.01745329f;
        camera->mData.mPosition = Qorv::Vector3(0.0f, 0.0f, 0.0f);
        // The look-at point lies one unit from the origin on the ground plane: 0 degrees looks
        // along +z and 90 along +x.
        camera->mData.mLookAt = Qorv::Vector3(std::sin(yaw), 0.0f, std::cos(yaw));
    }
    template <class T>
    T* Keep(T* hint)
    {
        mObjects.push_back(hint);
        return hint;
    }

    CatalogueZeth* mpZeth = nullptr;
    // Members are destroyed from the last to the first, so the parameter blocks below would go
    // before the saucer and the mech. TearDown therefore resets these two itself.
    std::unique_ptr<HintUfo> mpUfo;
    std::unique_ptr<HintGorbo> mpGorbo;
    CParamBlockWeaponHeatBeamEyes mHeatBeam;
    CParamBlockGorbo mMechBlock;
    // The figure is made with these animations, so they are declared before it and outlive it.
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    CParamBlockProp mPropBlock;
    CGameOidProp* mpCrate = nullptr;
    std::unique_ptr<QorvTest::PlainOwner> mpGroundOwner;
    CGameRigidBody* mpGround = nullptr;
    std::vector<CNamedObject*> mRegistered;
    std::vector<CGameObject*> mObjects;
};

} // namespace

// Each hint first in a state where it must keep quiet, then after the change
// that it watches for: it answers true in exactly the frame given (counted
// from the change, every frame kDt long), and false in the frames before.
TEST_F(PopupHintWorldTest, EachTriggerAndGoalAnswersTheChangeItWatchesFor)
{
    // A local weapon that the alien will point to. The pointer is cleared at the end of the test,
    // because the alien lives on until TearDown.
    DrainingWeapon disintegrator;
    auto* cameraYaw = Keep(new CPopupHint_CameraYaw());
    // Set directly, so the figures are in the units kept after loading: radians here, a fraction
    // for the weapon below. The row starts at 10 degrees; turning to 40 makes 30, short of 45, and
    // turning to 60 makes 50, so the second frame answers.
    cameraYaw->mfYawTurnAmount = 45.0f * 0.01745329f;
    auto* jetpack = Keep(new CPopupHint_ZethJetpack());
    // Fuel falls in both frames after the change, and 2 x 0.25 s reaches the half second. In the
    // quiet frames the fuel does not move, so no time is counted.
    jetpack->mfJetpackTime = 0.5f;
    auto* transmogrify = Keep(new CPopupHint_Transmogrify());
    transmogrify->mfWeaponPercentage = 0.25f;
    auto* pointer = Keep(new CPopupHint_WiiMoteSensor());
    pointer->mfTimeBeforeDisplay = 1.0f;
    auto* idle = Keep(new CPopupHint_LandingPadHint());
    idle->mfTimeBeforeDisplay = 1.0f;
    CWeaponAbductionRay& ray = mpUfo->GetAbductionRay();
    // The harvest row turns the crate into a human, so its own type is noted to be put back before
    // each row.
    const uint32_t crateType = mpCrate->GetGameOidType();

    // Rows run in order on one scene, each with a hint object of its own. For the mech's battery
    // the maximum is 100: the recharge trigger wants 0 and stays quiet at 50, and its goal is a
    // quarter, so 10 is short and 30 is enough.
    struct SRow
    {
        const char* what;
        CPopupHint* hint;
        bool goal;                       // OnHintUpdate after OnHintStarted, else TriggerHint
        std::function<void()> quiet;     // before the first quiet frames
        std::function<void(int)> change; // before each frame after them, with its index from 0
        int frame;                       // the frame, from 1, that answers true
    } rows[] = {
        {"camera yaw: a turn past the amount", cameraYaw, true, [&] { LookAlong(10.0f); },
         [&](int f) { LookAlong(f == 0 ? 40.0f : 60.0f); }, 2},
        {"jetpack: fuel burnt for its time", jetpack, true, [&] { mpZeth->mfJetpackFuel = 1.0f; },
         [&](int) { mpZeth->mfJetpackFuel -= 0.1f; }, 2},
        {"transmogrify: the weapon nearly empty", transmogrify, false,
         [&] {
             mpZeth->meCurrentWeapon = CGameOidZeth::kWeaponDisintegrator;
             mpZeth->mpCurrentWeapon = &disintegrator;
             // Half empty leaves 0.5, above the threshold of 0.25. At 0.8 only 0.2 is left, and
             // the hint answers in that same frame.
             disintegrator.mfEmpty = 0.5f;
         },
         [&](int) { disintegrator.mfEmpty = 0.8f; }, 1},
        {"remote pointer: lost for its time", pointer, false, [&] { ProtoControls::RecoverPointer(0); },
         [&](int f) {
             // The pointer is lost once and stays lost. The count must go above 1 s, as with the
             // ion mine, so four frames are not enough and the fifth, at 1.25 s, answers.
             if (f == 0)
                 ProtoControls::LosePointer(0);
         },
         5},
        {"abduction activate: ray mode on", Keep(new CPopupHint_SaucerAbductActivate()), true, [] {},
         [&](int) { mpUfo->_setAbductionRayMode(true); }, 1},
        {"abduct too high: a target below the ray's reach", Keep(new CPopupHint_SaucerAbductTooHigh()), false,
         [&] {
             // From 10 m the crate is within reach, so the hint is quiet although there is a
             // target. At 30 m the crate is still below but out of reach, which is the change it
             // watches for.
             RayOverCrate();
             RayTick();
         },
         [&](int) {
             Place(30.0f);
             RayTick();
         },
         1},
        {"abduct object: a target in reach", Keep(new CPopupHint_SaucerAbductObject()), false,
         [&] {
             // The same two heights the other way round: the crate is offered first and the saucer
             // then rises to 30 m, so this hint is quiet until it comes back down.
             RayOverCrate();
             Place(30.0f);
             RayTick();
         },
         [&](int) {
             Place(10.0f);
             RayTick();
         },
         1},
        {"abduct object's goal: carrying", Keep(new CPopupHint_SaucerAbductObject()), true,
         [&] {
             RayOverCrate();
             RayTick();
         },
         [&](int) {
             // The press is taken up by the ray's next update, so it must come before the tick;
             // the quiet part has already given the ray its target.
             ray.PickupButtonPress();
             RayTick();
         },
         1},
        {"harvest human: a human carried", Keep(new CPopupHint_SaucerHarvestHuman()), false,
         [&] {
             RayOverCrate();
             RayTick();
             // The crate is already being carried in the quiet frames. Carrying alone does not
             // trigger the hint; the change is only to the type of what is carried.
             ray.PickupButtonPress();
             RayTick();
         },
         [&](int) { mpCrate->SetGameOidType(CGameOid::kTagAIHuman); }, 1},
        {"mech recharge: an empty battery", Keep(new CPopupHint_GQRecharge()), false,
         [&] { mpGorbo->SetCharge(50.0f); }, [&](int) { mpGorbo->SetCharge(0.0f); }, 1},
        {"mech recharge's goal: a quarter charged", Keep(new CPopupHint_GQRecharge()), true,
         [&] { mpGorbo->SetCharge(10.0f); }, [&](int) { mpGorbo->SetCharge(30.0f); }, 1},
        {"heat-beam aim: its trigger held", Keep(new CPopupHint_GQHeatBeamAim()), false,
         [&] {
             // The mech must be active and in heat-beam mode beforehand, so that the press of the
             // trigger is the single thing that changes.
             mpGorbo->mbActiveForHints = true;
             ASSERT_TRUE(mpGorbo->_setGorboAttackMode(CGameOidGorbo::kAttackHeatBeam));
         },
         [&](int) { mpGorbo->GetHeatBeam()->TriggerPress(); }, 1},
        {"idle saucer: cloaking restarts the count", idle, false, [&] { mpUfo->mbActiveForHints = true; },
         [&](int f) {
             // The two quiet frames have counted 0.5 s. Cloaking sets the count back to 0 in the
             // first frame, and four more frames reach 1.0 s, so the fifth answers; without the
             // restart it would be the second.
             if (f == 0)
                 mpUfo->_setCloakState(true);
         },
         5},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Every row starts from a level scene: ray off, saucer placed, the crate a crate.
        mpUfo->_setAbductionRayMode(false);
        mpUfo->mbActiveForHints = false;
        mpGorbo->mbActiveForHints = false;
        mpCrate->SetGameOidType(crateType);
        Place(10.0f);
        // Asks the one question the row is about, and each call advances the hint by one frame, so
        // it must be called exactly once per frame.
        auto ask = [&] { return row.goal ? row.hint->OnHintUpdate(kDt) : row.hint->TriggerHint(kDt); };
        // The quiet state is set before OnHintStarted, so a goal that measures from its start,
        // such as the turn of the camera, takes that state as its zero.
        row.quiet();
        if (row.goal)
            row.hint->OnHintStarted();
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_FALSE(ask()) << "quiet frame " << frame;
        for (int frame = 0; frame < row.frame; ++frame)
        {
            // The change is applied before the question, so frame 1 already sees it. The loop ends
            // with the frame that answers true; what the hint says afterwards is not looked at.
            row.change(frame);
            EXPECT_EQ(frame + 1 == row.frame, ask()) << "frame " << frame + 1;
        }
    }
    mpZeth->mpCurrentWeapon = nullptr;
}
