// What the mech's attacks do to the world, from the notifications of its
// animations: the club's push once its delay has run, the kicks of its
// steps, the zone the belch leaves when it ends, the wind breaker's gas, and
// a human eaten from its hand.
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/math/Scalar.h"
#include "framework/event/EventRegistry.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CInventoryManager.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/player/PlayingCutscene.h"
#include "tests/game/vehicles/GorboMechTest.h"
#include "tests/support/MotionExpect.h"

namespace {

using Qorv::Vector3;

// A prop standing where the test puts it that keeps the kicks it is given.
class KickedProp : public CGameOidProp
{
public:
    KickedProp(const CParamBlockProp* block, const Vector3& at)
    {
        mpParamBlock = block;
        SetGameOidType(kTagProp);
        mPosition = at;
        mfHealth = 40.0f;
    }
    struct SKick
    {
        Vector3 mDir;
        float mfSpeed;
    };
    void GorboStomp(const Vector3& dir, float speed) override { maKicks.push_back({dir, speed}); }
    std::vector<SKick> maKicks;
};

void effectsCountEvent(Qorv::Event&, void* count)
{
    ++*static_cast<int*>(count);
}

// The live zones of the table.
std::vector<const DamageZone*> openZones()
{
    std::vector<const DamageZone*> open;
    for (int slot = 0; slot < StunZoneManager::GetUsedCount(); ++slot)
        if (StunZoneManager::GetZone(slot).flags & DamageZone::kActive)
            open.push_back(&StunZoneManager::GetZone(slot));
    return open;
}

// A zone block of its own radius, hurting nobody.
void zoneBlock(CParamBlockStunAndDamage& block, float radius)
{
    block.mfInitialRadius = radius;
    block.mfMaxRadius = radius;
    block.mfExpansionTime = 0.0f;
    block.mfLifetime = 1.0f;
    block.DeriveGrowth();
}

class GorboAttackEffectsTest : public QorvTest::GorboMechTest
{
protected:
    void SetUp() override
    {
        GorboMechTest::SetUp();
        mMech.mbDriven = true;
        StunZoneManager::ResetStunZones();
    }
    void TearDown() override
    {
        StunZoneManager::ResetStunZones();
        if (mMech.GetCarriedProp())
            mMech.SetCarriedProp(nullptr);
        for (const auto& prop : mProps)
            mMech.OnGameObjectDestroyed(prop.get());
        mProps.clear();
        GorboMechTest::TearDown();
    }
    KickedProp& Place(const Vector3& at)
    {
        mProps.emplace_back(new KickedProp(&mPropBlock, at));
        return *mProps.back();
    }
    static void Notify(QorvTest::DrivenMech& mech, const char* notification)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%s", notification);
        mech.HandleAnimNotificationEvent(text);
    }

    CParamBlockProp mPropBlock;
    std::vector<std::unique_ptr<KickedProp>> mProps;
};

} // namespace

// The hit point lies by "Club Hit Offset" in the heading's frame; once the
// push delay after the hit has run, each prop of the club zone is pushed once,
// level, away from that point (straight below it: along +z).
TEST_F(GorboAttackEffectsTest, TheClubPushesTheZonesPropsLevelAwayFromItsHitPointOnceAfterTheDelay)
{
    mParams.mClubHitOffset = Vector3(1.0f, 2.0f, 3.0f);
    mParams.mfClubPushDelay = 0.25f;
    mParams.mfClubPushVelocity = 9.0f;
    mMech.SetPosition(Vector3(10.0f, 0.0f, 10.0f));
    mMech.SetHeadingYaw(Qorv::kPi * 0.5f); // heading +x, right -z
    mMech.SetFacingYaw(0.0f);              // the push ignores the facing
    const Vector3 point(13.0f, 2.0f, 9.0f);
    KickedProp& ahead = Place(Vector3(17.0f, 0.0f, 9.0f));
    KickedProp& aside = Place(Vector3(13.0f, 5.0f, 6.0f));
    KickedProp& below = Place(Vector3(point.x, 0.0f, point.z));
    for (KickedProp* prop : {&ahead, &aside, &below})
        mMech.ZonePropEnter(CGameOidGorbo::kZoneClub, prop);
    KickedProp& club = Place(Vector3());
    club.SetClubUsesLeft(5);
    mMech.SetCarriedProp(&club);
    mMech.GetFlags().mbClubSwing = mMech.GetFlags().mbAttackBusy = true;
    mMech.GetAttackAnimTimer().Start(5000);

    Notify(mMech, "CLUBHIT");
    mMech.HandleMeleeLogic(kTick);
    EXPECT_TRUE(ahead.maKicks.empty()) << "the push waits for its delay";
    Advance(0.3f);
    mMech.HandleMeleeLogic(kTick);
    mMech.HandleMeleeLogic(kTick);
    const struct
    {
        const char* name;
        const KickedProp& prop;
        Vector3 dir;
    } cases[] = {
        {"ahead", ahead, Vector3(1.0f, 0.0f, 0.0f)},
        {"aside and above", aside, Vector3(0.0f, 0.0f, -1.0f)},
        {"below the point", below, Vector3(0.0f, 0.0f, 1.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1u, c.prop.maKicks.size()) << "one push a swing";
        QorvTest::ExpectNearVector(c.dir, c.prop.maKicks[0].mDir, 1e-5f);
        EXPECT_FLOAT_EQ(9.0f, c.prop.maKicks[0].mfSpeed);
    }
    EXPECT_TRUE(club.maKicks.empty());
}

// Each step kicks every prop of the step zone level away from the mech's
// feet at "Step Velocity"; a prop listed twice is kicked twice, and one on the
// mech's own spot along +z.
TEST_F(GorboAttackEffectsTest, EachStepKicksTheStepZonesPropsAwayFromTheMechOncePerListing)
{
    mParams.mfStepVelocity = 6.0f;
    mMech.SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    KickedProp& twice = Place(Vector3(-3.0f, 1.0f, 4.0f));
    KickedProp& under = Place(Vector3(0.0f, -1.0f, 0.0f));
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &twice);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &under);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &twice);

    Notify(mMech, "LEFT_STEP");
    ASSERT_EQ(2u, twice.maKicks.size());
    for (const KickedProp::SKick& kick : twice.maKicks)
    {
        QorvTest::ExpectNearVector(Vector3(-0.6f, 0.0f, 0.8f), kick.mDir, 1e-5f);
        EXPECT_FLOAT_EQ(6.0f, kick.mfSpeed);
    }
    ASSERT_EQ(1u, under.maKicks.size());
    QorvTest::ExpectNearVector(Vector3(0.0f, 0.0f, 1.0f), under.maKicks[0].mDir, 1e-5f);

    mMech.ZonePropLeave(CGameOidGorbo::kZoneStep, &twice);
    Notify(mMech, "RIGHT_STEP");
    EXPECT_EQ(3u, twice.maKicks.size()) << "one listing left";
    EXPECT_EQ(2u, under.maKicks.size());
}

// The belch's zone is left only once the belch attack has ended, before the
// mech's facing by "Belch Leftover Zone Fwd Offset", of the belch level's
// block: humans and props only.
TEST_F(GorboAttackEffectsTest, TheBelchLeavesItsLevelsZoneBeforeTheMechOnlyWhenTheBelchEnds)
{
    CParamBlockStunAndDamage base;
    CParamBlockStunAndDamage upgraded;
    zoneBlock(base, 2.0f);
    zoneBlock(upgraded, 3.5f);
    mParams.mapBelchLeftoverStunAndDamage[0] = &base;
    mParams.mapBelchLeftoverStunAndDamage[1] = &upgraded;
    mParams.mfBelchLeftoverZoneFwdOffset = 4.0f;
    mMech.SetPosition(Vector3(1.0f, 0.0f, 2.0f));
    mMech.SetFacingYaw(Qorv::kPi); // facing -z
    mMech.SetHeadingYaw(0.0f);     // the zone follows the facing, not the heading

    Unlock(CInventoryManager::kUpgradeableSpew);
    for (int level = 0; level < 2; ++level)
    {
        SCOPED_TRACE(level);
        StunZoneManager::ResetStunZones();
        CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableSpew, 0,
                                                       static_cast<unsigned int>(level), false);
        mMech.GetFlags().mbBelchActive = mMech.GetFlags().mbAttackBusy = true;
        mMech.GetAttackAnimTimer().Start(1000);
        Notify(mMech, "GORBOBELCH");
        mMech.HandleMeleeLogic(kTick);
        EXPECT_TRUE(openZones().empty()) << "not while the belch lasts";

        mMech.GetAttackAnimTimer().Expire();
        mMech.HandleMeleeLogic(kTick);
        const std::vector<const DamageZone*> open = openZones();
        ASSERT_EQ(1u, open.size());
        QorvTest::ExpectNearVector(Vector3(1.0f, 0.0f, -2.0f), open[0]->centre, 1e-5f);
        EXPECT_FLOAT_EQ(level == 0 ? 2.0f : 3.5f, open[0]->radius);
        EXPECT_EQ(DamageZone::kActive | DamageZone::kHitsHumans | DamageZone::kHitsProps, open[0]->flags);
        EXPECT_EQ(&mMech, open[0]->source);
        mMech.HandleMeleeLogic(kTick);
        EXPECT_EQ(1u, openZones().size()) << "one zone a belch";
    }
}

// "TRIGGERWIND" opens the wind-breaker level's zone round the mech's feet
// (the effect offset only places the effect), hitting humans, props, avatars
// and buildings, and takes the gas's battery cost, which a cutscene waives.
TEST_F(GorboAttackEffectsTest, TheWindBreakersGasOpensItsLevelsZoneRoundTheMechAndCostsBattery)
{
    CParamBlockStunAndDamage base;
    CParamBlockStunAndDamage upgraded;
    zoneBlock(base, 5.0f);
    zoneBlock(upgraded, 8.0f);
    mParams.mapDamageZoneWindBreaker[0] = &base;
    mParams.mapDamageZoneWindBreaker[1] = &upgraded;
    mParams.mWindBreakerEffectOffset = Vector3(0.0f, 1.0f, -3.0f);
    mParams.mfWindBreakerBatteryCost = 4.0f;
    mMech.SetPosition(Vector3(-5.0f, 0.0f, 7.0f));

    mMech.SetCharge(10.0f);
    Notify(mMech, "TRIGGERWIND");
    std::vector<const DamageZone*> open = openZones();
    ASSERT_EQ(1u, open.size());
    QorvTest::ExpectNearVector(Vector3(-5.0f, 0.0f, 7.0f), open[0]->centre, 1e-5f);
    EXPECT_FLOAT_EQ(5.0f, open[0]->radius);
    EXPECT_EQ(DamageZone::kActive | DamageZone::kHitsHumans | DamageZone::kHitsProps | DamageZone::kHitsAvatars |
                  DamageZone::kHitsBuildings,
              open[0]->flags);
    EXPECT_EQ(&mMech, open[0]->source);
    EXPECT_TRUE(mMech.GetFlags().mbWindTriggered);
    EXPECT_FLOAT_EQ(6.0f, mMech.GetCharge());

    StunZoneManager::ResetStunZones();
    Unlock(CInventoryManager::kUpgradeableWindbreak);
    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableWindbreak, 0, 1, false);
    mMech.SetCharge(3.0f);
    Notify(mMech, "TRIGGERWIND");
    open = openZones();
    ASSERT_EQ(1u, open.size());
    EXPECT_FLOAT_EQ(8.0f, open[0]->radius) << "the upgraded block";
    EXPECT_FLOAT_EQ(0.0f, mMech.GetCharge()) << "clamped at empty";

    {
        QorvTest::PlayingCutscene cutscene;
        ASSERT_TRUE(cutscene.IsPlaying());
        mMech.SetCharge(10.0f);
        Notify(mMech, "TRIGGERWIND");
        EXPECT_FLOAT_EQ(10.0f, mMech.GetCharge()) << "free in a cutscene";
    }
}

namespace {

// The mech with a human of the AI tests' kind in reach.
class GorboEatTest : public QorvTest::AIHumanFixture<QorvTest::GorboMechTest>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        mMech.mbDriven = true;
        MakeFigure({"idle"});
    }
    void TearDown() override
    {
        if (mMech.GetCarriedProp())
            mMech.SetCarriedProp(nullptr);
        for (CGameOidAIHuman* human : mHumans)
            mMech.OnGameObjectDestroyed(human);
        AIHumanFixture::TearDown();
    }
};

} // namespace

// "GORBOEATPOP" with a human in the hand: it dies of the eating, its brain is
// taken, the hand lets it go with a "Drop", the meal is counted and pickups
// wait for "Eat Accept Delay (sec)". Without a human caught it does nothing.
TEST_F(GorboEatTest, AnEatenHumanDiesOfItLosesItsBrainAndIsCountedOnce)
{
    mParams.mfEatAcceptDelay = 1.5f;
    CGameOidAIHuman* human = PlaceHuman("Meal", Vector3(3.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, human);
    const CInventoryManager::InventoryItemSpec eaten(static_cast<CInventoryManager::EInventoryItemGeneral>(24));
    int drops = 0;
    const uint64_t dropId = mMech.MakeEventID(CGameOidGorbo::sDroppedEvent);
    Qorv::RegisterForEvent(dropId, effectsCountEvent, &drops);

    mMech.SetCarriedProp(human);
    char pop[] = "GORBOEATPOP";
    mMech.HandleAnimNotificationEvent(pop);
    EXPECT_EQ(human, mMech.GetCarriedProp()) << "a human not caught by a grab is not eaten";
    EXPECT_FALSE(human->IsDead());

    mMech.GetFlags().mbGrabHuman = true;
    mMech.HandleAnimNotificationEvent(pop);
    EXPECT_TRUE(human->IsDead());
    EXPECT_EQ(kDamageGorboEat, human->GetLastDamageType());
    EXPECT_EQ(kDamageActionMelee, human->GetLastDamageAction());
    EXPECT_TRUE(human->HasBrainBeenExtracted());
    EXPECT_EQ(nullptr, mMech.GetCarriedProp());
    EXPECT_FALSE(mMech.GetFlags().mbCarrying);
    EXPECT_EQ(1, drops);
    EXPECT_EQ(1u, CInventoryManager::Instance()->GetItemCount(eaten));
    EXPECT_FALSE(mMech.GetClubEatTimer().HasRunOut()) << "pickups wait";
    Advance(1.6f);
    EXPECT_TRUE(mMech.GetClubEatTimer().HasRunOut());

    mMech.HandleAnimNotificationEvent(pop);
    EXPECT_EQ(1u, CInventoryManager::Instance()->GetItemCount(eaten)) << "an empty hand eats nothing";
    Qorv::UnregisterForEvent(dropId, effectsCountEvent, &drops);
}
