// The saucer's electro cone: its block (the radius between the caps, the zap
// records' fix-up, the link's refusals), its zone's candidate list (64 at
// most, zappable ones, destroyed ones dropped), strikes inside the cone only
// and below the ceiling, damage by class with the stun zone, the jittered
// interval, the energy store with its held-trigger rule, the degenerate cone
// and zap start, and the loops and effects that ramp with the altitude.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/core/math/Random.h"
#include "engine/sound/Event.h"
#include "framework/effect/CEffect.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"
#include "game/vehicles/ufo/CWeaponElectroCone.h"
#include "platform/audio/AudioOutput.h"
#include "platform/physics/KitTypes.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kConeTick = 1.0f / 30.0f;
constexpr uint32_t kConeTickMs = 33;

struct SConeHit
{
    std::string mName;
    float mfAmount;
    int miType;
    int miAction;
};
std::vector<SConeHit> sConeHits;

// A prop that logs its hits and may answer as an AI human.
class ConeProp : public CGameOidProp
{
public:
    explicit ConeProp(const char* name, bool human = false, bool mortal = false)
        : mName(name), mbHuman(human), mbMortal(mortal)
    {}
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CGameOidAIHuman::s_ClassInfo)
            return mbHuman ? &mHuman : nullptr;
        return CGameOidProp::GetAs(classInfo);
    }
    std::string mName;
    bool mbHuman;
    bool mbMortal;
    CGameOidAIHuman mHuman;

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3& at,
                     EInflictorType inflictor) override
    {
        sConeHits.push_back({mName, amount, static_cast<int>(type), static_cast<int>(action)});
        if (mbMortal)
            Die(inflictor);
    }
};

class ConeCar : public CGameOidAICar
{
protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3&, EInflictorType) override
    {
        sConeHits.push_back({"car", amount, static_cast<int>(type), static_cast<int>(action)});
    }
};

class ConeBlock : public CParamBlockWeaponElectroCone
{
public:
    using CParamBlockWeaponElectroCone::_onLink;
    using CParamBlockWeaponElectroCone::_onPostStuff;
};

class ConeUfoBlock : public CParamBlockUfo
{
public:
    using CParamBlockUfo::_onPostStuff;
};

class ConeRayBlock : public CParamBlockWeaponAbductionRay
{
public:
    using CParamBlockWeaponAbductionRay::_onPostStuff;
};

// The saucer built from "UFOParams" with a cone block in its electro cone
// slot; a sphere of radius 2.3, so the rim radius is 2.
class ElectroConeTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        CGameOid::AllowDamage(true);
        CInventoryManager::Instance()->Reset();
        muSavedRandom = gLclRandom.GetState();
        gLclRandom.SetSeed(1234);
        sConeHits.clear();
        mPropBlock.mfMaxHealth = 1000.0f;
        mPropBlock.mfCollideRadius = 0.5f;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mBody.mDimensions = Vector3(2.3f, 2.3f, 2.3f);
        mRayBlock.mfMaxTetherLength = 20.0f;
        mRayBlock.mfRetScaleMinHeight = 5.0f;
        mRayBlock.mfRetScaleMaxHeight = 15.0f;
        mRayBlock.mpReticuleNoTarget = mModel.Get();
        mRayBlock.mpReticuleHasTarget = mModel.Get();
        mRayBlock.mpAbductionBeam = mModel.Get();
        ASSERT_EQ(0u, mRayBlock._onPostStuff());
        mCone.mafCarDamage[0] = 100.0f;
        mCone.mafHumanDamage[0] = 200.0f;
        mCone.mafPropDamage[0] = 300.0f;
        mCone.mafHumanDamage[1] = 250.0f;
        mCone.meDamageAction = kDamageActionZap;
        mCone.maZapParams[0].muSegments = 4;
        mCone.maZapParams[0].muStrands = 2;
    }
    void TearDown() override
    {
        mpUfo.reset();
        for (uint32_t handle : mauObjects)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        mauObjects.clear();
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        StunZoneManager::ResetStunZones();
        if (mbUfoBlockRegistered)
            CObjectRegistry::spCurrentManager->RemoveObject(&mUfoBlock);
        CInventoryManager::Instance()->Reset();
        gLclRandom.SetSeed(muSavedRandom);
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // The saucer over flat ground at height h, the cone selected.
    CWeaponElectroCone* Build(float height = 20.0f, const CParamBlockWeapon* coneSlot = nullptr)
    {
        if (!coneSlot)
        {
            EXPECT_EQ(0u, mCone._onPostStuff());
            coneSlot = &mCone;
        }
        mUfoBlock.mpPhysicsParams = &mBody;
        mUfoBlock.mpDeathRayParams = &mPlain[0];
        mUfoBlock.mpSonicBoomParams = &mPlain[1];
        mUfoBlock.mpPhaseSplitterParams = &mPlain[2];
        mUfoBlock.mpElectroConeParams = const_cast<CParamBlockWeapon*>(coneSlot);
        mUfoBlock.mpAbductionRayParams = &mRayBlock;
        EXPECT_EQ(0u, mUfoBlock._onPostStuff());
        CObjectRegistry::spCurrentManager->RemoveObject(&mUfoBlock);
        mUfoBlock.SetName("UFOParams");
        mbUfoBlockRegistered = CObjectRegistry::spCurrentManager->AddObject(&mUfoBlock);
        mpUfo.reset(new CGameOidUfo());
        EXPECT_EQ(0u, mpUfo->Init());
        mpUfo->SetPosition(Vector3(0.0f, height, 0.0f));
        mpUfo->SetGroundHeights(height, height);
        CWeapon* weapon = mpUfo->GetWeaponUfoByType(CGameOidUfo::kWeaponElectroCone);
        mpWeapon = weapon ? static_cast<CWeaponElectroCone*>(weapon->GetAs(&CWeaponElectroCone::s_ClassInfo)) : nullptr;
        if (mpWeapon)
        {
            mpWeapon->SwitchTo(false);
            Tick(0);
        }
        return mpWeapon;
    }
    void Fly(float height)
    {
        mpUfo->SetPosition(Vector3(0.0f, height, 0.0f));
        mpUfo->SetGroundHeights(height, height);
    }
    // The weapon's tick and then the manager's energy step; the clock first.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count || (count == 0 && i == 0); ++i)
        {
            if (count != 0)
                CGameTimer::suGameTimerLowerOrderMilliseconds += kConeTickMs;
            mpWeapon->UpdatePosition();
            mpWeapon->Update(count ? kConeTick : 0.0f, nullptr);
            mpWeapon->PersistantUpdate(count ? kConeTick : 0.0f);
        }
    }
    template <class T>
    T* Place(T* prop, const Vector3& at)
    {
        prop->SetPropParameterBlock(&mPropBlock);
        prop->InitializePosition(at, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mauObjects.push_back(prop->GetHandle());
        return prop;
    }
    // A prop standing at `at`, listed by the zone.
    ConeProp* Listed(const char* name, const Vector3& at, bool human = false, bool mortal = false)
    {
        ConeProp* prop = Place(new ConeProp(name, human, mortal), at);
        mpWeapon->GetZone()->BodyEnter(prop);
        return prop;
    }

    CParamBlockProp mPropBlock;
    CPhysicsParams mBody;
    CParamBlockWeapon mPlain[3];
    ConeRayBlock mRayBlock;
    ConeBlock mCone;
    ConeUfoBlock mUfoBlock;
    bool mbUfoBlockRegistered = false;
    std::unique_ptr<CGameOidUfo> mpUfo;
    CWeaponElectroCone* mpWeapon = nullptr;
    std::vector<uint32_t> mauObjects;
    uint32_t muSavedRandom = 0;
};

// ---- the block ----

TEST(ElectroConeBlock, TheRadiusLiesBetweenTheCapsWithoutABlendWhenTheyAreEqual)
{
    CParamBlockWeaponElectroCone block;
    const struct
    {
        float mfLow, mfHigh, mfAltitude, mfRadius;
    } rows[] = {
        {10.0f, 30.0f, 20.0f, 9.5f},  {10.0f, 30.0f, 10.0f, 7.0f},  {10.0f, 30.0f, 5.0f, 7.0f},
        {10.0f, 30.0f, 30.0f, 12.0f}, {10.0f, 30.0f, 45.0f, 12.0f}, {20.0f, 20.0f, 19.99f, 7.0f},
        {20.0f, 20.0f, 20.0f, 12.0f}, {20.0f, 20.0f, 25.0f, 12.0f},
    };
    for (const auto& row : rows)
    {
        block.mfLowAltitudeCap = row.mfLow;
        block.mfHighAltitudeCap = row.mfHigh;
        const float radius = block.GetConeRadius(row.mfAltitude);
        EXPECT_FLOAT_EQ(row.mfRadius, radius) << row.mfLow << " " << row.mfHigh << " at " << row.mfAltitude;
        EXPECT_TRUE(std::isfinite(radius));
    }
}

// Zap records are limited after loading (a negative count is none); the
// levels above 2 read level 2; a zone without size or a cap that is no
// number fails the link, logged.
TEST(ElectroConeBlock, LoadingFixesTheZapRecordsAndTheLinkRefusesAConeWithoutSize)
{
    ConeBlock block;
    block.maZapParams[0].muSegments = 40;
    block.maZapParams[0].muStrands = 9;
    block.maZapParams[1].muSegments = static_cast<uint32_t>(-3);
    block.maZapParams[2].mColor = Qorv::Color(255, 0, 51, 255);
    ASSERT_EQ(0u, block._onPostStuff());
    EXPECT_EQ(12u, block.GetZapParams(0).muSegments);
    EXPECT_EQ(4u, block.GetZapParams(0).muStrands);
    EXPECT_EQ(0u, block.GetZapParams(1).muSegments);
    EXPECT_FLOAT_EQ(0.2f, block.GetZapParams(7).mFloatColor.b);
    block.mafZapInterval[2] = 0.75f;
    EXPECT_FLOAT_EQ(0.75f, block.GetZapInterval(5));
    EXPECT_EQ(static_cast<EDamageAction>(-1), CParamBlockWeaponElectroCone().meDamageAction);

    QorvTest::LogCapture log;
    EXPECT_EQ(0u, block._onLink()) << "the defaults need nothing more";
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
    block.mfMaxSearchRadius = 0.0f;
    EXPECT_NE(0u, block._onLink());
    block.mfMaxSearchRadius = 12.0f;
    block.mfHighAltitudeCap = NAN;
    EXPECT_NE(0u, block._onLink());
    EXPECT_EQ(2u, log.Texts(Qorv::Log::kError).size());
}

// Read from a level's record: the zap records by level, the arrays by level,
// the enum and the references; a cone of no size fails the level's link walk.
class ElectroConeRecordTest : public QorvTest::ObjectRecordTest
{};

TEST_F(ElectroConeRecordTest, ABlockReadFromItsRecordFillsItsLevelsAndANoSizeOneFailsItsLink)
{
    const std::vector<QorvTest::Label> labels = QorvTest::ListedLabels(CParamBlockWeaponElectroCone::sPropertyList);
    ASSERT_EQ(98u, labels.size());
    EXPECT_EQ("Zap Effect Texture Base", labels[7].first);
    EXPECT_EQ("Zap TextureV per UnitDist 2", labels[42].first);
    EXPECT_EQ("Effect Y Offset", labels[43].first);
    EXPECT_EQ("Stun & Damage Level 2", labels[97].first);
    Qorv::Tools::SObjectRecord record{0x7B0000001ull, "CParamBlockWeaponElectroCone", "ConeParams", {}};
    record.List("CParamBlockWeaponElectroCone", Qorv::Tools::PropertyListBuilder()
                                                    .Float("Max Firing Altitude", 25.0f)
                                                    .Int("Zap Num Segments 1", 30)
                                                    .Int("Zap Num Strands 2", 3)
                                                    .Float("Zap TextureV per UnitDist 2", 0.5f)
                                                    .Float("Level 2 Recharge Max Pitch Bend", 0.25f)
                                                    .Float("Level 1 Max Interval Offset", 0.3f)
                                                    .Float("Human Damage Level 2", 42.0f)
                                                    .Enum("Damage Action", 2));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponElectroCone>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(25.0f, block->mfMaxFiringAltitude);
    EXPECT_EQ(12u, block->GetZapParams(1).muSegments) << "limited after loading";
    EXPECT_EQ(3u, block->GetZapParams(2).muStrands);
    EXPECT_EQ(0.5f, block->GetZapParams(2).mfTextureVPerUnitDistance);
    EXPECT_EQ(0.25f, block->GetRechargePitchBend(2));
    EXPECT_EQ(0.3f, block->GetMaxIntervalOffset(1));
    EXPECT_EQ(42.0f, block->GetHumanDamage(2));
    EXPECT_EQ(kDamageActionBeam, block->meDamageAction);
    EXPECT_EQ(12.0f, block->mfMaxSearchRadius) << "the default stays";

    Qorv::Tools::SObjectRecord bad{0x7B0000002ull, "CParamBlockWeaponElectroCone", "NoSize", {}};
    bad.List("CParamBlockWeaponElectroCone", Qorv::Tools::PropertyListBuilder().Float("Max Search Radius", -1.0f));
    ASSERT_NE(nullptr, QorvTest::ReadObjectRecordAs<CParamBlockWeaponElectroCone>(bad));
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x7B0000002ull));
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(0x7B0000001ull));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(),
                            "Weapons: an electro cone block's \"Max Search Radius\" (-1) gives its zone no size"));
}

// ---- the saucer's slot ----

TEST_F(ElectroConeTest, TheSaucerBuildsTheConeFromItsBlockAndRefusesAPlainOne)
{
    ASSERT_NE(nullptr, Build());
    EXPECT_EQ(&mCone, mpWeapon->GetTuning());
    EXPECT_FLOAT_EQ(5.0f, mpWeapon->GetEnergy());
    EXPECT_FLOAT_EQ(1.0f, mpWeapon->GetChargePercentage());
    EXPECT_EQ(200u, mpWeapon->GetZapDuration());
    EXPECT_EQ(500u, mpWeapon->GetStrikeInterval());
    EXPECT_TRUE(mpWeapon->GetZap().IsBuilt());
    mpUfo.reset();

    QorvTest::LogCapture log;
    CParamBlockWeapon plain;
    EXPECT_EQ(nullptr, Build(20.0f, &plain));
    // The fixture's splitter slots hold plain blocks too; only the cone's refusal counts here.
    const auto errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(), [](const std::string& text) {
                  return text.find("ELECTRO") != std::string::npos;
              }));
}

// ---- the zone ----

// A sphere of "Max Search Radius" on layer 18 that stays on the ground below
// the saucer (or the water, when higher), listing zappable props and cars.
TEST_F(ElectroConeTest, TheZoneFollowsTheGroundBelowAndListsUpTo64ZappableTargets)
{
    ASSERT_NE(nullptr, Build());
    CTriggerZone* zone = mpWeapon->GetZone();
    ASSERT_NE(nullptr, zone);
    EXPECT_EQ(18u, Qorv::PhysicsKit::GetLayerFromFilterInfo(zone->GetPhantomBody()->GetFilterInfo()));
    EXPECT_FLOAT_EQ(12.0f, zone->mDimensions.x);
    mpUfo->SetPosition(Vector3(4.0f, 25.0f, -3.0f));
    mpUfo->SetGroundHeights(20.0f, 20.0f);
    Tick();
    Vector3 at;
    zone->GetProvidedPos(at);
    EXPECT_NEAR(4.0f, at.x, 1e-4f);
    EXPECT_NEAR(5.0f, at.y, 1e-4f);
    EXPECT_NEAR(-3.0f, at.z, 1e-4f);
    EXPECT_FLOAT_EQ(20.0f, mpWeapon->GetAltitude());
    EXPECT_FLOAT_EQ(9.5f, mpWeapon->GetConeRadius());

    ConeProp* shy = Place(new ConeProp("shy"), Vector3(0.0f, 0.0f, 0.0f));
    CParamBlockProp shyBlock;
    shyBlock.mfMaxHealth = 10.0f;
    shyBlock.muFlagsA |= CParamBlockProp::kInvalidElectroConeTarget;
    shy->SetPropParameterBlock(&shyBlock);
    zone->BodyEnter(shy);
    shy->SetPropParameterBlock(&mPropBlock);
    EXPECT_EQ(0, mpWeapon->GetCandidateCount()) << "not a valid target";
    auto* car = new ConeCar();
    mauObjects.push_back(car->GetHandle());
    zone->BodyEnter(car);
    EXPECT_EQ(car, mpWeapon->GetCandidate(0));

    std::vector<ConeProp*> props;
    for (int i = 0; i < 64; ++i)
        props.push_back(Listed("p", Vector3(0.01f * i, 0.0f, 0.0f)));
    EXPECT_EQ(64, mpWeapon->GetCandidateCount()) << "the 64th prop found no room";
    zone->BodyLeave(props[63]);
    EXPECT_EQ(64, mpWeapon->GetCandidateCount()) << "the unlisted one leaves nothing";
    zone->BodyLeave(car);
    EXPECT_EQ(63, mpWeapon->GetCandidateCount());
    EXPECT_EQ(props[62], mpWeapon->GetCandidate(0)) << "the last moved into the gap";
}

// A prop destroyed while listed is dropped and never read, struck or not.
TEST_F(ElectroConeTest, ACandidateDestroyedWhileListedIsDroppedAndNeverStruck)
{
    ASSERT_NE(nullptr, Build());
    ConeProp* gone = Listed("gone", Vector3(0.0f, 0.0f, 0.0f));
    ConeProp* dying = Listed("dying", Vector3(1.0f, 0.0f, 0.0f));
    CGameObject::DestroyObject(gone);
    CGameObject::PurgeDeadObjects();
    CGameObject::MarkObjectForDeath(dying);
    Tick();
    EXPECT_EQ(0, mpWeapon->GetCandidateCount());
    mpWeapon->TriggerPress();
    Tick(3);
    EXPECT_TRUE(sConeHits.empty());
    EXPECT_EQ(nullptr, mpWeapon->GetTarget());
}

// A prop that dies stays in the zone as a husk: it leaves the list, so the
// strikes go to the living, each struck once, and none strikes the dead.
TEST_F(ElectroConeTest, PropsThatDieLeaveTheListAndTheStrikesGoToTheLiving)
{
    mCone.mfDischargePerSecond = 0.0f;
    ASSERT_NE(nullptr, Build());
    Listed("a", Vector3(0.0f, 0.0f, 0.0f), false, true);
    Listed("b", Vector3(1.0f, 0.0f, 0.0f), false, true);
    Listed("c", Vector3(0.0f, 0.0f, 1.0f), false, true);
    mpWeapon->TriggerPress();
    Tick(60);
    std::vector<std::string> struck;
    for (const SConeHit& hit : sConeHits)
        struck.push_back(hit.mName);
    std::sort(struck.begin(), struck.end());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), struck);
    EXPECT_EQ(0, mpWeapon->GetCandidateCount());
    EXPECT_EQ(3u, mauObjects.size());
    for (uint32_t handle : mauObjects)
        EXPECT_NE(nullptr, CGameObject::FromHandle(handle)) << "the husks are not destroyed";
}

// The level may destroy the zone first: the cone then strikes nothing and
// leaves no registration behind when it goes.
TEST_F(ElectroConeTest, AZoneTheLevelDestroyedLeavesTheConeHarmless)
{
    ASSERT_NE(nullptr, Build());
    Listed("below", Vector3(0.0f, 0.0f, 0.0f));
    CTriggerZone* zone = mpWeapon->GetZone();
    const uint64_t enter = zone->GetEnterEventID();
    EXPECT_EQ(1u, Qorv::GetReceiverCount(enter));
    CGameObject::DestroyObject(zone);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, mpWeapon->GetZone());
    mpWeapon->TriggerPress();
    Tick(2);
    EXPECT_TRUE(sConeHits.empty());
    mpUfo.reset();
    EXPECT_EQ(0u, Qorv::GetReceiverCount(enter));
}

// ---- strikes ----

// One strike at a time: the zap shows for 0.2 s, the next comes after the
// jittered interval (400 to 600 ms), damage by class, type 32 with the
// block's action; the stun zone opens at the target point.
TEST_F(ElectroConeTest, AStrikeDamagesByClassShowsTheZapAndWaitsTheJitteredInterval)
{
    CParamBlockStunAndDamage stun;
    mCone.mapStunAndDamage[0] = &stun;
    mCone.mfDischargePerSecond = 0.0f;
    ASSERT_NE(nullptr, Build());
    ConeProp* prop = Listed("prop", Vector3(0.0f, 0.0f, 0.0f));
    mpWeapon->TriggerPress();
    StunZoneManager::ResetStunZones();
    Tick();
    ASSERT_EQ(prop, mpWeapon->GetTarget());
    ASSERT_EQ(1u, sConeHits.size());
    EXPECT_EQ(300.0f, sConeHits[0].mfAmount);
    EXPECT_EQ(32, sConeHits[0].miType);
    EXPECT_EQ(static_cast<int>(kDamageActionZap), sConeHits[0].miAction);
    ASSERT_LE(1, StunZoneManager::GetUsedCount());
    const DamageZone& zone = StunZoneManager::GetZone(0);
    EXPECT_EQ(30u | DamageZone::kActive, zone.flags);
    Vector3 point;
    prop->GetTargetPoint(point, static_cast<ETargetPointType>(0));
    EXPECT_EQ(point, zone.centre);
    mCone.mapStunAndDamage[0] = nullptr;
    EXPECT_TRUE(mpWeapon->GetZap().IsEnabled());
    const uint32_t struck = CGameTimer::suGameTimerLowerOrderMilliseconds;
    EXPECT_EQ(struck, mpWeapon->GetLastStrike());

    std::vector<uint32_t> gaps;
    uint32_t last = struck;
    for (int i = 0; i < 300; ++i)
    {
        Tick();
        if (mpWeapon->GetLastStrike() != last)
        {
            gaps.push_back(mpWeapon->GetLastStrike() - last);
            last = mpWeapon->GetLastStrike();
        }
    }
    ASSERT_FALSE(gaps.empty());
    for (uint32_t gap : gaps)
    {
        EXPECT_GE(gap, 400u);
        EXPECT_LE(gap, 600u + kConeTickMs);
    }
    EXPECT_GE(mpWeapon->GetStrikeInterval(), 400u);
    EXPECT_LE(mpWeapon->GetStrikeInterval(), 600u);

    // Car, human and prop each take their own amount.
    sConeHits.clear();
    mpWeapon->GetZone()->BodyLeave(prop);
    auto* car = new ConeCar();
    mauObjects.push_back(car->GetHandle());
    car->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    mpWeapon->GetZone()->BodyEnter(car);
    CGameTimer::suGameTimerLowerOrderMilliseconds += 1000;
    Tick();
    mpWeapon->GetZone()->BodyLeave(car);
    Listed("human", Vector3(0.0f, 0.0f, 0.0f), true);
    CGameTimer::suGameTimerLowerOrderMilliseconds += 1000;
    Tick();
    ASSERT_EQ(2u, sConeHits.size());
    EXPECT_EQ("car", sConeHits[0].mName);
    EXPECT_EQ(100.0f, sConeHits[0].mfAmount);
    EXPECT_EQ("human", sConeHits[1].mName);
    EXPECT_EQ(200.0f, sConeHits[1].mfAmount);
}

// Releasing drops the target at once; the zap stays drawn until its time is up.
TEST_F(ElectroConeTest, ReleasingDuringAZapDropsTheTargetAndTheZapEndsWithItsTime)
{
    ASSERT_NE(nullptr, Build());
    ConeProp* prop = Listed("prop", Vector3(0.0f, 0.0f, 0.0f));
    mpWeapon->TriggerPress();
    Tick();
    ASSERT_EQ(prop, mpWeapon->GetTarget());
    mpWeapon->TriggerRelease();
    EXPECT_EQ(nullptr, mpWeapon->GetTarget());
    Tick(4);
    EXPECT_TRUE(mpWeapon->GetZap().IsEnabled()) << "132 ms of 200";
    Tick(3);
    EXPECT_FALSE(mpWeapon->GetZap().IsEnabled());
    EXPECT_EQ(1u, sConeHits.size());
}

// Within R of the zone's centre but outside the cone (off to the side, high
// up) is not struck; at exactly "Max Firing Altitude" nothing is struck.
TEST_F(ElectroConeTest, OnlyTargetsInsideTheConeAndBelowTheCeilingAreStruck)
{
    ASSERT_NE(nullptr, Build());
    // Radius 9.5 at altitude 20; the apex 5.33 above the rim plane.
    Vector3 apex;
    ASSERT_TRUE(mpWeapon->GetApex(apex));
    EXPECT_NEAR(20.0f - 0.1f + 2.0f * 20.0f / 7.5f, apex.y, 1e-4f);
    Listed("side", Vector3(9.0f, 3.0f, 0.0f));
    mpWeapon->TriggerPress();
    Tick(3);
    EXPECT_TRUE(sConeHits.empty()) << "9.49 from the centre, outside the cone";
    mpWeapon->TriggerRelease();

    Listed("below", Vector3(5.0f, 0.0f, 0.0f));
    const struct
    {
        float mfHeight;
        bool mbStruck;
    } rows[] = {{30.0f, false}, {29.9f, true}};
    for (const auto& row : rows)
    {
        sConeHits.clear();
        Fly(row.mfHeight);
        CGameTimer::suGameTimerLowerOrderMilliseconds += 1000;
        mpWeapon->TriggerPress();
        Tick();
        mpWeapon->TriggerRelease();
        ASSERT_EQ(row.mbStruck ? 1u : 0u, sConeHits.size()) << row.mfHeight;
        if (row.mbStruck)
        {
            EXPECT_EQ("below", sConeHits[0].mName);
        }
    }
}

// A cone radius equal to the rim radius has no apex, a target at the apex's
// height no zap start: nothing is struck and nothing divides by zero.
TEST_F(ElectroConeTest, ADegenerateConeOrZapStartSkipsTheStrike)
{
    mCone.mfMinSearchRadius = 2.0f;
    mCone.mfMaxSearchRadius = 2.0f;
    ASSERT_NE(nullptr, Build());
    Listed("below", Vector3(0.0f, 0.0f, 0.0f));
    Vector3 apex(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(mpWeapon->GetApex(apex));
    EXPECT_EQ(7.0f, apex.x) << "left alone";
    mpWeapon->TriggerPress();
    Tick(3);
    EXPECT_TRUE(sConeHits.empty());

    mCone.mfMinSearchRadius = 7.0f;
    mCone.mfMaxSearchRadius = 12.0f;
    ASSERT_TRUE(mpWeapon->GetApex(apex));
    Vector3 start(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(mpWeapon->GetZapStartPos(start, Vector3(4.0f, apex.y, 0.0f)));
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), start);
    ASSERT_TRUE(mpWeapon->GetZapStartPos(start, Vector3(5.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(19.9f, start.y, 1e-4f) << "just below the saucer's centre";
    EXPECT_GT(start.x, 0.0f);
    EXPECT_LT(start.x, 2.0f) << "inside the rim, on the line to the target";
}

// A negative interval (even with its jitter) is 0, never a wrapped unsigned one.
TEST_F(ElectroConeTest, ANegativeStrikeIntervalIsZero)
{
    mCone.mafZapInterval[0] = -1.0f;
    ASSERT_NE(nullptr, Build());
    EXPECT_EQ(0u, mpWeapon->GetStrikeInterval());
    Listed("below", Vector3(0.0f, 0.0f, 0.0f));
    mpWeapon->TriggerPress();
    Tick();
    ASSERT_EQ(1u, sConeHits.size());
    EXPECT_EQ(0u, mpWeapon->GetStrikeInterval());
}

// Set 0 chooses the zap's look and the damage; the zap is built again from
// the new level's record (one without segments draws nothing, strikes still hit).
TEST_F(ElectroConeTest, ASet0UpgradeRebuildsTheZapAndRaisesTheDamage)
{
    mCone.mfDischargePerSecond = 0.0f;
    ASSERT_NE(nullptr, Build());
    ASSERT_TRUE(mpWeapon->GetZap().IsBuilt());
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponElectroCone::kUpgradeable, 0, 1);
    EXPECT_FALSE(mpWeapon->GetZap().IsBuilt()) << "level 1's record has no segments";
    Listed("human", Vector3(0.0f, 0.0f, 0.0f), true);
    mpWeapon->TriggerPress();
    Tick();
    ASSERT_EQ(1u, sConeHits.size());
    EXPECT_EQ(250.0f, sConeHits[0].mfAmount);
}

// ---- energy ----

// Discharge 5 a second from 5: after a second of holding the store is empty
// and firing stops while the trigger stays held; it refills at once, but
// strikes resume only after a release and a new press.
TEST_F(ElectroConeTest, EnergyRunningOutStopsStrikesUntilAReleaseAndANewPress)
{
    mCone.mafZapInterval[0] = 0.0f;
    mCone.mafMaxIntervalOffset[0] = 0.0f;
    mCone.mafEnergy[1] = 8.0f;
    mCone.mafRechargeRate[1] = 20.0f;
    ASSERT_NE(nullptr, Build());
    Listed("below", Vector3(0.0f, 0.0f, 0.0f));
    mpWeapon->TriggerPress();
    Tick(31);
    EXPECT_FLOAT_EQ(0.0f, mpWeapon->GetEnergy());
    EXPECT_FALSE(mpWeapon->IsWeaponFiring());
    EXPECT_TRUE(mpWeapon->IsTriggerHeld());
    const size_t hits = sConeHits.size();
    EXPECT_GE(hits, 4u);
    Tick(15);
    EXPECT_EQ(hits, sConeHits.size()) << "held, but no longer firing";
    EXPECT_NEAR(15.0f * kConeTick * 10.0f, mpWeapon->GetEnergy(), 1e-4f) << "refilled at the base rate";
    EXPECT_NEAR(mpWeapon->GetEnergy() / 5.0f, mpWeapon->GetChargePercentage(), 1e-6f);

    // Set 1 raises the capacity and set 2 the rate; neither refills at once.
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponElectroCone::kUpgradeable, 1, 1);
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponElectroCone::kUpgradeable, 2, 1);
    const float before = mpWeapon->GetEnergy();
    Tick();
    EXPECT_NEAR(before + 20.0f * kConeTick, mpWeapon->GetEnergy(), 1e-4f);
    Tick(60);
    EXPECT_FLOAT_EQ(8.0f, mpWeapon->GetEnergy());

    mpWeapon->TriggerRelease();
    mpWeapon->TriggerPress();
    Tick();
    EXPECT_EQ(hits + 1, sConeHits.size());
}

// ---- loops and effects ----

class ElectroConePresentationTest : public ElectroConeTest
{
protected:
    void SetUp() override
    {
        ElectroConeTest::SetUp();
        SoundManager::SetForcedQuiet(false);
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        const char* names[] = {"ConeFiring", "ConeActive", "ConeOut", "ConeRecharge"};
        for (int i = 0; i < 4; ++i)
            mSounds[i].reset(QorvTest::MakeSingleArchetype(names[i], SoundManager::kCategorySFX,
                                                           CSoundArchetype::kSoundTypeLooping, 1));
        mCone.mpFiringLoopSound = mSounds[0].get();
        mCone.mpActiveLoopSound = mSounds[1].get();
        mCone.mpOutOfRangeLoopSound = mSounds[2].get();
        mCone.mapRechargeSound[0] = mSounds[3].get();
        mCone.mafRechargePitchBend[0] = 0.5f;
        for (int i = 0; i < 3; ++i)
            mEffects[i].reset(QorvTest::TestEffectArchetype::Make("ConeEffect", 1000.0f));
        mCone.mpActiveEffect = mEffects[0].get();
        mCone.mpInRangeEffect = mEffects[1].get();
        mCone.mpOutOfRangeEffect = mEffects[2].get();
    }
    void TearDown() override
    {
        mpUfo.reset();
        SoundManager::Update(0.0f);
        Qorv::Audio::PumpAudioFrames(2, nullptr);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        CSoundArchetype::sShared = {};
        for (auto& sound : mSounds)
            sound.reset();
        ElectroConeTest::TearDown();
        for (auto& effect : mEffects)
            effect.reset();
    }
    static bool Sounding(const CSound* sound)
    {
        SoundManager::Update(0.0f);
        const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
        return status == Qorv::Sound::kEventPlaying || status == Qorv::Sound::kEventMuted;
    }

    DiscScratch mDisc;
    std::unique_ptr<CSoundArchetype> mSounds[4];
    std::unique_ptr<QorvTest::TestEffectArchetype> mEffects[3];
};

// Firing in range: the firing loop climbs from 0.5 to 2.0 in 1.5 s; the
// active effect gains 5 a tick (51 ticks to full) and loses 6 fading.
TEST_F(ElectroConePresentationTest, InRangeTheLoopsRampAndTheEffectsFadeByWholeSteps)
{
    mCone.mafEnergy[0] = 1000.0f;
    ASSERT_NE(nullptr, Build(20.0f));
    CSound* firing = mpWeapon->GetFiringLoop();
    CEffect* active = mpWeapon->GetActiveEffect();
    ASSERT_NE(nullptr, firing);
    ASSERT_NE(nullptr, active);
    EXPECT_TRUE(Sounding(firing));
    EXPECT_FLOAT_EQ(0.5f, firing->GetVolumeScale());
    mpWeapon->TriggerPress();
    std::vector<int> alphas;
    for (int i = 0; i < 52; ++i)
    {
        Tick();
        alphas.push_back(active->GetAlpha());
    }
    EXPECT_EQ(5, alphas[0]);
    EXPECT_EQ(250, alphas[49]);
    EXPECT_EQ(255, alphas[50]) << "full at the 51st tick";
    EXPECT_TRUE(active->IsEnabled());
    EXPECT_FLOAT_EQ(2.0f, firing->GetVolumeScale()) << "45 ticks were enough";
    EXPECT_FLOAT_EQ(255, mpWeapon->GetInRangeEffect()->GetAlpha()) << "1 s fade";
    EXPECT_FALSE(mpWeapon->GetOutOfRangeEffect()->IsEnabled());

    mpWeapon->TriggerRelease();
    Tick();
    EXPECT_EQ(249, active->GetAlpha());
    EXPECT_NEAR(2.0f - 1.5f / 1.5f * kConeTick, firing->GetVolumeScale(), 1e-5f);
    EXPECT_FLOAT_EQ(255, mpWeapon->GetInRangeEffect()->GetAlpha()) << "in range regardless of the trigger";
}

// At exactly the ceiling neither holds: both loops and both effects ramp
// down, the out-of-range loop and effect stay off; above it, firing plays them.
TEST_F(ElectroConePresentationTest, AtTheCeilingEverythingRampsDownAndAboveItTheOutOfRangeCuesPlay)
{
    mCone.mafEnergy[0] = 1000.0f;
    ASSERT_NE(nullptr, Build(20.0f));
    mpWeapon->TriggerPress();
    Tick(60);
    CSound* active = mpWeapon->GetActiveLoop();
    ASSERT_NE(nullptr, active);
    EXPECT_FLOAT_EQ(2.0f, active->GetVolumeScale());
    Fly(30.0f);
    Tick();
    EXPECT_LT(active->GetVolumeScale(), 2.0f);
    EXPECT_LT(mpWeapon->GetFiringLoop()->GetVolumeScale(), 2.0f);
    EXPECT_EQ(249, mpWeapon->GetActiveEffect()->GetAlpha());
    EXPECT_EQ(246, mpWeapon->GetInRangeEffect()->GetAlpha()) << "8.5 a tick, truncated";
    EXPECT_FALSE(mpWeapon->GetOutOfRangeEffect()->IsEnabled());
    EXPECT_FALSE(Sounding(mpWeapon->GetOutOfRangeLoop()));
    Fly(30.5f);
    Tick();
    EXPECT_TRUE(mpWeapon->GetOutOfRangeEffect()->IsEnabled());
    EXPECT_TRUE(Sounding(mpWeapon->GetOutOfRangeLoop()));
    mpWeapon->TriggerRelease();
    Tick();
    EXPECT_FALSE(mpWeapon->GetOutOfRangeEffect()->IsEnabled());
    EXPECT_FALSE(Sounding(mpWeapon->GetOutOfRangeLoop()));
}

// The recharge sound plays only while the store refills and the weapon is
// selected, its pitch rising with the energy towards 1 + bend.
TEST_F(ElectroConePresentationTest, TheRechargeSoundRisesWhileSelectedAndRefilling)
{
    ASSERT_NE(nullptr, Build(20.0f));
    CSound* recharge = mpWeapon->GetRechargeSound();
    ASSERT_NE(nullptr, recharge);
    mpWeapon->TriggerPress();
    Tick(15);
    EXPECT_FALSE(Sounding(recharge)) << "not while firing";
    mpWeapon->TriggerRelease();
    Tick();
    EXPECT_TRUE(Sounding(recharge));
    EXPECT_NEAR(1.0f + mpWeapon->GetEnergy() * 0.5f / 5.0f, recharge->GetPitch(), 1e-4f);
    Tick(30);
    EXPECT_FLOAT_EQ(5.0f, mpWeapon->GetEnergy());
    EXPECT_FALSE(Sounding(recharge)) << "full";
    mpWeapon->TriggerPress();
    Tick(10);
    mpWeapon->TriggerRelease();
    mpWeapon->SwitchFrom(true);
    mpWeapon->PersistantUpdate(kConeTick);
    EXPECT_FALSE(Sounding(recharge)) << "a deselected cone refills silently";
}

// A ramp or fade of 0 s or less sets the value at once; a value beyond its
// target in the ramp's direction stays.
TEST(ElectroConeRamp, RampsStopAtTheTargetAndAZeroTimeJumpsThere)
{
    const struct
    {
        float mfCurrent;
        bool mbDown;
        float mfTarget, mfRate, mfDt, mfExpected;
    } rows[] = {
        {0.5f, false, 2.0f, 1.0f, 0.5f, 1.0f},     {1.9f, false, 2.0f, 1.0f, 0.5f, 2.0f},
        {2.5f, false, 2.0f, 1.0f, 0.5f, 2.5f},     {2.0f, true, 0.5f, 1.0f, 0.5f, 1.5f},
        {0.6f, true, 0.5f, 1.0f, 0.5f, 0.5f},      {0.2f, true, 0.5f, 1.0f, 0.5f, 0.2f},
        {0.5f, false, 2.0f, INFINITY, 0.0f, 2.0f}, {2.0f, true, 0.5f, INFINITY, kConeTick, 0.5f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row.mfExpected,
                        CWeaponElectroCone::GetRampValue(row.mfCurrent, row.mbDown, row.mfTarget, row.mfRate, row.mfDt))
            << row.mfCurrent << (row.mbDown ? " down to " : " up to ") << row.mfTarget;
}

TEST_F(ElectroConePresentationTest, AZeroOrNegativeRampTimeSetsTheValueAtOnce)
{
    mCone.mfFiringRampTime = 0.0f;
    mCone.mfActiveRampTime = -1.0f;
    mCone.mfInRangeFadeTime = 0.0f;
    ASSERT_NE(nullptr, Build(20.0f));
    mpWeapon->TriggerPress();
    Tick();
    EXPECT_FLOAT_EQ(2.0f, mpWeapon->GetFiringLoop()->GetVolumeScale());
    EXPECT_FLOAT_EQ(1.0f, mpWeapon->GetFiringLoop()->GetPitch());
    EXPECT_FLOAT_EQ(2.0f, mpWeapon->GetActiveLoop()->GetVolumeScale());
    EXPECT_EQ(255, mpWeapon->GetActiveEffect()->GetAlpha());
    EXPECT_EQ(255, mpWeapon->GetInRangeEffect()->GetAlpha());
    mpWeapon->TriggerRelease();
    Tick();
    EXPECT_FLOAT_EQ(0.5f, mpWeapon->GetFiringLoop()->GetVolumeScale());
    EXPECT_EQ(0, mpWeapon->GetActiveEffect()->GetAlpha());
}

} // namespace
