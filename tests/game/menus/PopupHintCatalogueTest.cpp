// The catalogue's hints read from records: each of the 31 classes placeable
// with its own figure converted once, every trigger and goal false without
// avatars, and the measures whose edges matter (squared steps, readings that
// start at full, timers that restart, the idle saucer in a mission, the throw
// subscription).
#include "framework/event/EventRegistry.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/CPopupHint.h"
#include "game/menus/CPopupHintGorbo.h"
#include "game/menus/CPopupHintUfo.h"
#include "game/menus/CPopupHintZeth.h"
#include "game/menus/PopupHintAvatars.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CMissionManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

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
    bool IsActive() const override { return mbActiveForHints; }
    using CGameOidZeth::meCurrentWeapon;
    using CGameOidZeth::mPosition;
    bool mbActiveForHints = true;
};

class CatalogueUfo : public CGameOidUfo
{
public:
    bool IsActive() const override { return mbActiveForHints; }
    using CGameOidUfo::mfHealth;
    using CGameOidUfo::mfMaxHealth;
    bool mbActiveForHints = true;
};

class CatalogueGorbo : public CGameOidGorbo
{
public:
    bool IsActive() const override { return mbActiveForHints; }
    bool mbActiveForHints = false;
};

class PopupHintCatalogueTest : public QorvTest::ObjectRecordTest
{
protected:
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
        SObjectRecord record{muNextId++, className, ("Hint" + std::to_string(muNextId)).c_str(), {}};
        record.List("CPopupHint", PropertyListBuilder().String("Stringtable Handle", "HINT_TAG"));
        if (ownList)
            record.List(ownList, own);
        auto* object = QorvTest::ReadObjectRecordAs<CGameObject>(record);
        if (!object)
            return nullptr;
        mObjects.push_back(object);
        return static_cast<T*>(object->GetAs(&T::s_ClassInfo));
    }
    template <class T>
    T* Keep(T* object)
    {
        mObjects.push_back(object);
        return object;
    }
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
    for (auto [distance, met] : {std::pair<float, bool>{3.0f, true}, {4.0f, false}})
    {
        SCOPED_TRACE(distance);
        auto* hint = Hint<CPopupHint_Movement>("CPopupHint_Movement",
                                               PropertyListBuilder().Float("Completion: Distance Moved", distance),
                                               "CPopupHint_Movement");
        ASSERT_NE(nullptr, hint);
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
    gorbo->SetCharge(100.0f);
    EXPECT_FALSE(charged->TriggerHint(0.033f)) << "full at level start";
    gorbo->SetCharge(50.0f);
    EXPECT_FALSE(charged->TriggerHint(0.033f));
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
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(hint->TriggerHint(0.25f));
    zeth->meCurrentWeapon = CGameOidZeth::kWeaponZapper;
    EXPECT_FALSE(hint->TriggerHint(0.25f));
    EXPECT_EQ(0.0f, hint->mfTimer);
    zeth->meCurrentWeapon = CGameOidZeth::kWeaponIonMine;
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
    CMissionManager::SetCurrentMission(true, false);
    ASSERT_TRUE(CMissionManager::IsInAMission());
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FALSE(hint->TriggerHint(0.5f));
    EXPECT_EQ(0.0f, hint->mfIdleTime) << "no idling counted in a mission";
    CMissionManager::SetCurrentMission(false, false);
    EXPECT_FALSE(hint->TriggerHint(0.5f));
    EXPECT_TRUE(hint->TriggerHint(0.5f));
}

TEST_F(PopupHintCatalogueTest, TheThrowHintSubscribesForEachShowingAndLetsGoWhenDestroyed)
{
    CatalogueZeth* zeth = Zeth();
    auto* hint = Hint<CPopupHint_PKThrow>("CPopupHint_PKThrow");
    ASSERT_NE(nullptr, hint);
    const uint64_t id = zeth->MakeEventID(CGameOidZeth::sPKThrowEvent);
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
    mObjects.erase(std::find(mObjects.begin(), mObjects.end(), static_cast<CGameObject*>(hint)));
    EXPECT_EQ(0u, Qorv::GetReceiverCount(id)) << "a throw after this must not reach the freed hint";
    Qorv::Event event;
    Qorv::SendEvent(id, event, nullptr);
}
