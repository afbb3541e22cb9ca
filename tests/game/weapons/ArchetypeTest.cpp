// Projectile archetypes loaded from built streams: the labels each kind lists,
// the checks that reject a kind when the level loads or links, the values it
// converts, the projectile each kind makes and whether it falls; and the mind
// bullet's straight flight to its range.
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/effect/CEffect.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/weapons/projectiles/CMindBullet.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileBallLightning.h"
#include "game/weapons/projectiles/CProjectileCannonAmmo.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"
#include "game/weapons/projectiles/CProjectileGrenade.h"
#include "game/weapons/projectiles/CProjectileIonBolt.h"
#include "game/weapons/projectiles/CProjectilePhaseSplitter.h"
#include "game/weapons/projectiles/CProjectileShrinkRay.h"
#include "game/weapons/projectiles/CProjectileZombieGun.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;
using namespace QorvTest::PropertyType;

// These ids tie the built stream to the registry. LoadArchetype writes objects under them, lists
// refer to other objects by them, and the tests look the loaded objects up by the same numbers, so
// they must stay distinct.
constexpr uint64_t kArchShotId = 0x7800000100ull;
constexpr uint64_t kArchStunId = 0x7800000001ull;
constexpr uint64_t kArchTrailId = 0x7800000002ull;
constexpr uint64_t kArchNormalFXId = 0x7800000003ull;
constexpr uint64_t kArchFinalFXId = 0x7800000004ull;

using ArchLists = std::vector<std::pair<std::string, PropertyListBuilder>>;

// Expected values for angles given to the data in degrees, using pi/180 cut to seven decimals: 30
// gives about 0.5236. Compare the results with EXPECT_FLOAT_EQ, since an exact match would depend
// on how the factor was rounded.
float ArchRadians(float degrees)
{
    return degrees * 0.01745329f;
}

// Shared fixture. LoadArchetype builds a small level around one archetype and keeps what was
// logged on the way; LoadAs narrows the result to a kind, and WithStun and WithBothFX supply the
// references some kinds cannot load without.
class ArchetypeTest : public QorvTest::ObjectModelTest
{
protected:
    // The property list table is built here and not in LoadArchetype, because the label test
    // searches it without loading a level. A failed ASSERT in here makes gtest skip the test body.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CEffect::InitGlobalLists(); // effect archetypes take their definitions from the effects service
        QorvTest::StartLevelScope();
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(Qorv::PropertyObjectFactory::BuildPropertyListTable());
    }
    // gtest calls this even when an ASSERT in SetUp failed, so the shutdown calls also run after a
    // partial set-up. The property list table goes first and the level scope last.
    void TearDown() override
    {
        Qorv::PropertyObjectFactory::FreePropertyListTable();
        ObjectModelTest::TearDown();
        Qorv::InitStructRegistry::Shutdown();
        QorvTest::StopLevelScope();
    }

    // A level with a stun-and-damage block, an effect and two looks blocks that
    // use it, then the archetype with its lists; read, linked and initialised
    // as a level load does. The archetype, or null when it was rejected.
    CObjectArchetype* LoadArchetype(const std::string& className, const ArchLists& lists = {})
    {
        StreamWriter writer;
        writer.AddObject(kArchStunId, "CParamBlockStunAndDamage", "ShotStun");
        writer.AddObject(kArchTrailId, "CCompositeEffectArchetype", "ShotTrail");
        // Both looks blocks use the same effect and differ only in id and name, so a test that
        // finds the wrong block can tell by its address.
        for (uint64_t id : {kArchNormalFXId, kArchFinalFXId})
            writer.AddObject(id, "CParamBlockSimpleProjectileFX", id == kArchNormalFXId ? "NormalFX" : "FinalFX")
                .List("CParamBlockSimpleProjectileFX",
                      PropertyListBuilder().Instance("Effect Archetype Ref", kArchTrailId));
        // The archetype goes in after the objects it can refer to, and no further AddObject runs
        // while this record reference is in use.
        Qorv::Tools::SObjectRecord& record = writer.AddObject(kArchShotId, className, "ShotArch");
        // Lists are written in the order given, each under the name of the class that declares its
        // labels. With no lists the archetype is written bare, which is how a missing reference is
        // tested.
        for (const auto& [name, list] : lists)
            record.List(name, list);

        // Capture starts before the read, so reasons logged while reading and while linking both
        // end up in mErrors and mWarnings.
        QorvTest::LogCapture log;
        const std::vector<uint8_t> objects = writer.BuildInstanceChunk();
        Qorv::MemSerialData data;
        // The reader gets the chunk without its first four bytes, and the length shrinks by the
        // same four: a chunk of 100 bytes is opened as 96. The vector must outlive the read,
        // because its own memory is passed in.
        data.Open(const_cast<uint8_t*>(objects.data()) + 4, static_cast<unsigned int>(objects.size() - 4), nullptr);
        // This is expected to succeed for rejected archetypes too, as the reject tests load
        // through here: refusing one object must not fail the chunk.
        EXPECT_TRUE(Qorv::StreamHandler::HandlePropertyObjectChunk(data));
        QorvTest::LinkAndInitPlacedObjects();
        // Each load replaces the texts of the one before, so a test that loads twice sees only the
        // second load's messages.
        mErrors = log.Texts(Qorv::Log::kError);
        mWarnings = log.Texts(Qorv::Log::kWarning);

        // A rejected archetype is no longer registered under its id, so the lookup gives null. A
        // found object comes back as an untyped pointer and goes through GetAs, which checks its
        // class before the cast.
        void* object = Qorv::UidRegistry::Lookup(kArchShotId);
        auto* archetype = object ? static_cast<CObjectArchetype*>(
                                       static_cast<CGameObject*>(object)->GetAs(&CObjectArchetype::s_ClassInfo))
                                 : nullptr;
        // Null is also the answer for a rejected archetype. This check keeps an object of an
        // unrelated class from passing as a rejection.
        EXPECT_TRUE(object == nullptr || archetype != nullptr);
        return archetype;
    }

    // Loads and narrows to T, which needs its own s_ClassInfo. Null means either that the
    // archetype was rejected or that it is not a T, so callers print Errors() with their assert.
    template <class T>
    T* LoadAs(const std::string& className, const ArchLists& lists = {})
    {
        CObjectArchetype* archetype = LoadArchetype(className, lists);
        return archetype ? static_cast<T*>(archetype->GetAs(&T::s_ClassInfo)) : nullptr;
    }

    // Joins the error lines for failure messages. Warnings are left out, so a value refused by the
    // property layer may not show here; the reject test adds them itself.
    std::string Errors() const
    {
        std::string all;
        for (const std::string& line : mErrors)
            all += line + "\n";
        return all;
    }

    // Puts the stun reference in front of the caller's lists. It goes under CProjectileArchetype,
    // the class that declares the label, whatever kind is being loaded. The argument is taken by
    // value, so the caller's lists stay unchanged.
    static ArchLists WithStun(ArchLists lists = {})
    {
        lists.insert(lists.begin(),
                     ArchLists::value_type("CProjectileArchetype",
                                           PropertyListBuilder().Instance("Hit Stun and Damage", kArchStunId)));
        return lists;
    }
    // The mind bullet's counterpart of WithStun. That kind does not descend from
    // CProjectileArchetype and needs two looks blocks instead; with just one of them it is
    // rejected.
    static ArchLists WithBothFX(ArchLists lists = {})
    {
        lists.insert(lists.begin(),
                     ArchLists::value_type("CMindBulletArchetype",
                                           PropertyListBuilder()
                                               .Instance("Simple Proj. FX- Normal Bullet", kArchNormalFXId)
                                               .Instance("Simple Proj. FX- Final Bullet", kArchFinalFXId)));
        return lists;
    }

    std::vector<std::string> mErrors;
    std::vector<std::string> mWarnings; // values the property layer refused among them
};

// ---- labels ----

TEST_F(ArchetypeTest, EachKindListsItsOwnLabelsInOrder)
{
    // Each label is paired with its property type, and the whole vectors are compared, so a
    // missing, extra, reordered or retyped label fails. A list holds just the labels its own class
    // adds: \"Lifetime\" stands under CSimpleProjectileArchetype and is not repeated for the kinds
    // derived from it.
    const std::vector<std::pair<std::string, std::vector<QorvTest::Label>>> cases = {
        {"CSimpleProjectileArchetype",
         {{"Lifetime", kFloat},
          {"Damage", kFloat},
          {"Damage Action", kEnum},
          {"Damage Type", kEnum},
          {"Don't Damage Firer", kBool},
          {"Destroy when cutscene start", kBool}}},
        {"CProjectileArchetype", {{"Hit Stun and Damage", kInstance}}},
        {"CProjectileMissileArchetype",
         {{"Max Speed", kFloat}, {"Max Acceleration", kFloat}, {"Turn Rate", kFloat}, {"Swerve", kFloat}}},
        {"CProjectileIonBoltArchetype",
         {{"Pulsing Start Delay (sec)", kFloat},
          {"Pulsing Duration (sec)", kFloat},
          {"Pulse Frequency Start (Hz)", kFloat},
          {"Pulse Frequency End (Hz)", kFloat},
          {"Pulse Sound Ref", kInstance}}},
        {"CProjectileDeepProbeArchetype",
         {{"Min Curve Pitch", kFloat},
          {"Max Curve Pitch", kFloat},
          {"Min Curve Dist", kFloat},
          {"Max Curve Dist", kFloat},
          {"Return Speed", kFloat},
          {"Return Offset", kVector}}},
        {"CProjectileBallLightningArch",
         {{"Target Search Radius", kFloat},
          {"Change Target Time", kFloat},
          {"Max Turn Rate", kFloat},
          {"Zap Radius", kFloat},
          {"Slow Dist From First Target", kFloat},
          {"Fast Travel Dist if No Target", kFloat},
          {"Death Delay when zapping no AI", kFloat},
          {"Zap Effect Texture", kAsset},
          {"Zap Color", kColor},
          {"Zap Num Strands", kInt},
          {"Zap Num Segments", kInt},
          {"Zap Motion Spread", kFloat},
          {"Zap Motion Speed", kFloat},
          {"Zap Initial Segment Scale", kFloat},
          {"Zap 2nd Segment Scale", kFloat},
          {"Zap 2nd-To-Last Segment Scale", kFloat},
          {"Zap Last Segment Scale", kFloat},
          {"Zap Texture Velocity", kFloat},
          {"Zap TextureV per UnitDist", kFloat},
          {"Target Effect", kInstance},
          {"Min Height (from raycast down)", kFloat},
          {"Max Height (from raycast down)", kFloat},
          {"Avg. Fluctuation Velocity", kFloat},
          {"Min Zap Height Ratio", kFloat},
          {"Max Zap Height Ratio", kFloat},
          {"Avg. Zap Fluctuation Velocity", kFloat}}},
        {"CProjectileCannonAmmoArchetype", {{"Proximity Explosion Range", kFloat}, {"Use Missile Warning", kBool}}},
        {"CMindBulletArchetype",
         {{"Mind Bullet Maximum Range", kFloat},
          {"Mind Bullet Speed", kFloat},
          {"Mind Bullet Holding Launch Freq (Hz)", kFloat},
          {"Mind Bullet Maximum Launch Freq (Hz)", kFloat},
          {"Mind Bullet Rotation Freq (Hz)", kFloat},
          {"Mind Bullet Rotation Offset (Deg)", kFloat},
          {"Simple Proj. FX- Normal Bullet", kInstance},
          {"Simple Proj. FX- Final Bullet", kInstance},
          {"Mind Bullet Fire Sound Ref", kInstance}}},
        // Kinds with no list of their own.
        {"CProjectileGrenadeArchetype", {}},
        {"CProjectileShrinkRayArchetype", {}},
        {"CProjectileZombieGunArchetype", {}},
        {"CProjectileSplitterArch", {}},
    };
    for (const auto& [className, labels] : cases)
    {
        Qorv::PropertyList* list = Qorv::PropertyObjectFactory::FindPropertyList(className.c_str());
        // A kind without labels must have no list at all; an empty list would fail here.
        if (labels.empty())
        {
            EXPECT_EQ(nullptr, list) << className;
            continue;
        }
        ASSERT_NE(nullptr, list) << className;
        EXPECT_TRUE(list->AllAdded()) << className;
        EXPECT_EQ(labels, QorvTest::ListedLabels(*list)) << className;
    }
}

// ---- every kind: its class chain, gravity and what it makes ----

struct SKindCase
{
    // Also used as the test's name suffix, so it must be unique among the rows and made of
    // letters, digits or underscores.
    const char* className;
    // Class infos are compared by address, so this must be the s_ClassInfo of the exact class and
    // not of a base.
    const CRuntimeTypeInfo* archetypeClass;
    const CRuntimeTypeInfo* madeClass; // null: makes nothing
    bool physics;                      // a CProjectileArchetype making a CProjectile
    // Checked twice: on the archetype, and on the projectile it makes.
    bool gravity;
};

class ArchetypeKindTest : public ArchetypeTest, public testing::WithParamInterface<SKindCase>
{};

// Loads one kind with the least data it accepts, checks its class chain both for classes it must
// answer to and for those it must not, then makes a projectile and checks that it agrees with its
// archetype.
TEST_P(ArchetypeKindTest, AnswersForItsChainFallsAsListedAndMakesItsProjectile)
{
    const SKindCase& c = GetParam();
    const bool mindBullet = std::string(c.className) == "CMindBulletArchetype";
    // The mind bullet has to be picked out first. Its physics flag is false, so the second test
    // alone would load it with no lists, and without its looks blocks it is rejected.
    CObjectArchetype* archetype = LoadArchetype(c.className, mindBullet  ? WithBothFX()
                                                             : c.physics ? WithStun()
                                                                         : ArchLists());
    ASSERT_NE(nullptr, archetype) << Errors();
    EXPECT_TRUE(mErrors.empty()) << Errors();

    EXPECT_EQ(c.archetypeClass, archetype->GetClassID());
    // GetAs returns an untyped pointer that callers cast straight to the class asked for. That
    // works only if the base part starts at the object's own address, so the addresses are
    // compared and not just tested for null.
    EXPECT_EQ(static_cast<void*>(archetype), archetype->GetAs(c.archetypeClass));
    for (const CRuntimeTypeInfo* base : {&CSimpleProjectileArchetype::s_ClassInfo, &CObjectArchetype::s_ClassInfo,
                                         &CNamedObject::s_ClassInfo, &CGameObject::s_ClassInfo})
        EXPECT_EQ(static_cast<void*>(archetype), archetype->GetAs(base)) << base->GetName();
    // These two also check the negative: a mind bullet must not answer for CProjectileArchetype,
    // nor another kind for CMindBulletArchetype.
    EXPECT_EQ(c.physics, archetype->GetAs(&CProjectileArchetype::s_ClassInfo) != nullptr);
    EXPECT_EQ(mindBullet, archetype->GetAs(&CMindBulletArchetype::s_ClassInfo) != nullptr);

    auto* simple = static_cast<CSimpleProjectileArchetype*>(archetype->GetAs(&CSimpleProjectileArchetype::s_ClassInfo));
    EXPECT_EQ(c.gravity, simple->IsProjectileUsingGravity());

    CGameObject* made = archetype->MakeObject();
    // Just the CSimpleProjectileArchetype row has no made class. For it a null result is the right
    // answer, and there is nothing to destroy.
    if (!c.madeClass)
    {
        EXPECT_EQ(nullptr, made);
        return;
    }
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(c.madeClass, made->GetClassID());
    auto* projectile = static_cast<CSimpleProjectile*>(made->GetAs(&CSimpleProjectile::s_ClassInfo));
    ASSERT_NE(nullptr, projectile);
    EXPECT_EQ(c.physics, made->GetAs(&CProjectile::s_ClassInfo) != nullptr);
    // The projectile must refer to this very archetype object, not to an equal copy, since the
    // pointers are compared.
    EXPECT_EQ(simple, projectile->GetProjectileArchetype());
    EXPECT_EQ(c.gravity, projectile->UsesGravity());
    // The made projectile belongs to the test, which has to destroy it before the fixture takes
    // the object model down.
    CGameObject::DestroyObject(made);
}

// One row for each kind. The grenade and the cannon ammo are the two that fall; the simple
// archetype and the mind bullet are the two without physics. A new kind needs a row here and its
// labels in the label test.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ArchetypeKindTest,
    testing::Values(
        SKindCase{"CSimpleProjectileArchetype", &CSimpleProjectileArchetype::s_ClassInfo, nullptr, false, false},
        SKindCase{"CProjectileArchetype", &CProjectileArchetype::s_ClassInfo, &CProjectile::s_ClassInfo, true, false},
        SKindCase{"CProjectileMissileArchetype", &CProjectileMissileArchetype::s_ClassInfo, &CMissile::s_ClassInfo,
                  true, false},
        SKindCase{"CProjectileGrenadeArchetype", &CProjectileGrenadeArchetype::s_ClassInfo,
                  &CProjectileGrenade::s_ClassInfo, true, true},
        SKindCase{"CProjectileIonBoltArchetype", &CProjectileIonBoltArchetype::s_ClassInfo,
                  &CProjectileIonBolt::s_ClassInfo, true, false},
        SKindCase{"CProjectileShrinkRayArchetype", &CProjectileShrinkRayArchetype::s_ClassInfo,
                  &CProjectileShrinkRay::s_ClassInfo, true, false},
        SKindCase{"CProjectileZombieGunArchetype", &CProjectileZombieGunArchetype::s_ClassInfo,
                  &CProjectileZombieGun::s_ClassInfo, true, false},
        SKindCase{"CProjectileDeepProbeArchetype", &CProjectileDeepProbeArchetype::s_ClassInfo,
                  &CProjectileDeepProbe::s_ClassInfo, true, false},
        SKindCase{"CProjectileBallLightningArch", &CProjectileBallLightningArch::s_ClassInfo,
                  &CProjectileBallLightning::s_ClassInfo, true, false},
        SKindCase{"CProjectileSplitterArch", &CProjectileSplitterArch::s_ClassInfo,
                  &CProjectilePhaseSplitter::s_ClassInfo, true, false},
        SKindCase{"CProjectileCannonAmmoArchetype", &CProjectileCannonAmmoArchetype::s_ClassInfo,
                  &CProjectileCannonAmmo::s_ClassInfo, true, true},
        SKindCase{"CMindBulletArchetype", &CMindBulletArchetype::s_ClassInfo, &CMindBullet::s_ClassInfo, false, false}),
    [](const testing::TestParamInfo<SKindCase>& info) { return std::string(info.param.className); });

// ---- the checks that reject a kind ----

struct SRejectCase
{
    const char* what; // the test's name
    const char* className;
    // Passed to LoadArchetype as they are, without WithStun or WithBothFX, so that a missing
    // reference stays missing.
    ArchLists lists;
    // Matched as a substring of the errors and warnings together, so it should name the property
    // at fault and not just say that loading failed.
    const char* error; // part of the logged reason
};

// gtest calls this while registering the tests, before a fixture exists, so it may only build
// plain data. The deep probe rows leave out the stun block on purpose: the test with equal limits
// loads that kind without one, so its absence is not what rejects them.
std::vector<SRejectCase> ArchRejectCases()
{
    // A NaN compares false with everything, so a check for minimum above maximum would let it
    // through. Its row therefore expects the property layer's own message about a value that is
    // not finite.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"GrenadeWithoutStunBlock", "CProjectileGrenadeArchetype", {}, "Hit Stun and Damage"},
        {"GrenadeWhoseStunBlockIsAnEffect",
         "CProjectileGrenadeArchetype",
         {{"CProjectileArchetype", PropertyListBuilder().Instance("Hit Stun and Damage", kArchTrailId)}},
         "Hit Stun and Damage"},
        {"IonBoltWithoutStunBlock",
         "CProjectileIonBoltArchetype",
         {{"CSimpleProjectileArchetype", PropertyListBuilder().Float("Lifetime", 3)}},
         "Hit Stun and Damage"},
        {"DeepProbeMinPitchAboveMax",
         "CProjectileDeepProbeArchetype",
         {{"CProjectileDeepProbeArchetype",
           PropertyListBuilder().Float("Min Curve Pitch", 30).Float("Max Curve Pitch", 10)}},
         "Min Curve Pitch"},
        {"DeepProbeMinDistanceAboveMax",
         "CProjectileDeepProbeArchetype",
         {{"CProjectileDeepProbeArchetype",
           PropertyListBuilder().Float("Min Curve Dist", 8).Float("Max Curve Dist", 2)}},
         "Min Curve Dist"},
        {"DeepProbeNegativeReturnSpeed",
         "CProjectileDeepProbeArchetype",
         {{"CProjectileDeepProbeArchetype", PropertyListBuilder().Float("Return Speed", -0.5f)}},
         "Return Speed"},
        {"DeepProbePitchNotANumber",
         "CProjectileDeepProbeArchetype",
         {{"CProjectileDeepProbeArchetype", PropertyListBuilder().Float("Max Curve Pitch", nan)}},
         "\"Max Curve Pitch\": nan is not finite; object refused"},
        {"MindBulletWithOnlyNormalLooks",
         "CMindBulletArchetype",
         {{"CMindBulletArchetype", PropertyListBuilder().Instance("Simple Proj. FX- Normal Bullet", kArchNormalFXId)}},
         "Final Bullet"},
        {"MindBulletWithOnlyFinalLooks",
         "CMindBulletArchetype",
         {{"CMindBulletArchetype", PropertyListBuilder().Instance("Simple Proj. FX- Final Bullet", kArchFinalFXId)}},
         "Normal Bullet"},
        {"MindBulletWhoseNormalLooksAreAStunBlock",
         "CMindBulletArchetype",
         {{"CMindBulletArchetype", PropertyListBuilder()
                                       .Instance("Simple Proj. FX- Normal Bullet", kArchStunId)
                                       .Instance("Simple Proj. FX- Final Bullet", kArchFinalFXId)}},
         "Normal Bullet"},
    };
}

// Gives the reject rows the loading fixture; the row arrives through GetParam.
class ArchetypeRejectTest : public ArchetypeTest, public testing::WithParamInterface<SRejectCase>
{};

TEST_P(ArchetypeRejectTest, IsRejectedWithTheReasonLogged)
{
    const SRejectCase& c = GetParam();
    EXPECT_EQ(nullptr, LoadArchetype(c.className, c.lists));
    // The reason can be logged at either level: a value the property layer refuses is among the
    // warnings, so both are searched.
    std::string said = Errors();
    for (const std::string& line : mWarnings)
        said += line + "\n";
    EXPECT_NE(std::string::npos, said.find(c.error)) << said;
    // The blocks it refers to stay.
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(kArchStunId));
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(kArchNormalFXId));
}

// The lambda names each test after the row's first field, so those texts must be unique and hold
// no spaces.
INSTANTIATE_TEST_SUITE_P(KindsWhoseProjectilesCannotUseTheirData, ArchetypeRejectTest,
                         testing::ValuesIn(ArchRejectCases()),
                         [](const testing::TestParamInfo<SRejectCase>& info) { return std::string(info.param.what); });

// ---- what the kinds keep and convert ----

TEST_F(ArchetypeTest, IonBoltLivesUntilItsPulsingEndsWhateverTheDataSays)
{
    // The data asks for a lifetime of 3, so the 0 expected below shows that the kind overrides a
    // given value and does not merely start from a default.
    auto* bolt = LoadAs<CProjectileIonBoltArchetype>(
        "CProjectileIonBoltArchetype",
        WithStun({{"CSimpleProjectileArchetype", PropertyListBuilder().Float("Lifetime", 3)}}));
    ASSERT_NE(nullptr, bolt) << Errors();
    EXPECT_EQ(0.0f, bolt->mfLifetime);
    // The accessor must give the same object the registry holds under the stun id, which shows
    // that the reference was linked.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kArchStunId), static_cast<const void*>(bolt->GetHitStunAndDamage()));
    // Defaults of what the data leaves out.
    EXPECT_EQ(10.0f, bolt->mfPulsingStartDelay);
    EXPECT_EQ(5.0f, bolt->mfPulsingDuration);
    EXPECT_EQ(0.5f, bolt->mfPulseFrequencyStart);
    EXPECT_EQ(4.0f, bolt->mfPulseFrequencyEnd);
    // A sound reference left out of the data stays null and does not reject the bolt.
    EXPECT_EQ(nullptr, bolt->GetPulseSound());
}

TEST_F(ArchetypeTest, DeepProbeAcceptsEqualLimitsAndKeepsItsPitchesInRadians)
{
    // These values sit right on the edge of the checks: equal limits pass, so only a minimum above
    // the maximum is refused, and a return speed of 0 passes where -0.5 does not.
    auto* probe = LoadAs<CProjectileDeepProbeArchetype>(
        "CProjectileDeepProbeArchetype", {{"CProjectileDeepProbeArchetype", PropertyListBuilder()
                                                                                .Float("Min Curve Pitch", 30)
                                                                                .Float("Max Curve Pitch", 30)
                                                                                .Float("Min Curve Dist", 4)
                                                                                .Float("Max Curve Dist", 4)
                                                                                .Float("Return Speed", 0)
                                                                                .Vector("Return Offset", 1, 2, 3)}});
    ASSERT_NE(nullptr, probe) << Errors();
    // Pitches are given in degrees and kept in radians, 30 becoming about 0.5236, while the
    // distances below keep the number given.
    EXPECT_FLOAT_EQ(ArchRadians(30), probe->mfMinCurvePitch);
    EXPECT_FLOAT_EQ(ArchRadians(30), probe->mfMaxCurvePitch);
    EXPECT_EQ(4.0f, probe->mfMaxCurveDist);
    EXPECT_EQ(2.0f, probe->mReturnOffset.y);
    EXPECT_EQ(3.0f, probe->mReturnOffset.z);
}

TEST_F(ArchetypeTest, BallLightningReadsEveryFieldAndFixesUpItsZap)
{
    PropertyListBuilder list;
    // Nearly all the numbers differ from each other, so a value read into the wrong field shows
    // up. The strand and segment counts are picked to be changed on load.
    list.Float("Target Search Radius", 1)
        .Float("Change Target Time", 2)
        .Float("Max Turn Rate", 90)
        .Float("Zap Radius", 4)
        .Float("Slow Dist From First Target", 5)
        .Float("Fast Travel Dist if No Target", 6)
        .Float("Death Delay when zapping no AI", 7)
        .Color("Zap Color", 255, 51, 0, 255)
        .Int("Zap Num Strands", 9)
        .Int("Zap Num Segments", 20)
        .Float("Zap Motion Spread", 8)
        .Float("Zap 2nd-To-Last Segment Scale", 0.6f)
        .Float("Zap TextureV per UnitDist", 0.9f)
        .Instance("Target Effect", kArchTrailId)
        .Float("Min Height (from raycast down)", 11)
        .Float("Max Height (from raycast down)", 12)
        .Float("Avg. Fluctuation Velocity", 13)
        .Float("Min Zap Height Ratio", 14)
        .Float("Max Zap Height Ratio", 15)
        .Float("Avg. Zap Fluctuation Velocity", 16);
    auto* ball = LoadAs<CProjectileBallLightningArch>("CProjectileBallLightningArch",
                                                      WithStun({{"CProjectileBallLightningArch", list}}));
    ASSERT_NE(nullptr, ball) << Errors();
    // Listed in the order the values were given. The turn rate of 90 is missing from the run
    // because it is converted, and it is checked on its own below.
    const float before[] = {
        ball->mfTargetSearchRadius,      ball->mfChangeTargetTime,         ball->mfZapRadius,
        ball->mfSlowDistFromFirstTarget, ball->mfFastTravelDistIfNoTarget, ball->mfDeathDelayWhenZappingNoAI};
    const float expectedBefore[] = {1, 2, 4, 5, 6, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expectedBefore[i], before[i]) << i;
    EXPECT_FLOAT_EQ(ArchRadians(90), ball->mfMaxTurnRate);
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kArchTrailId), static_cast<const void*>(ball->GetTargetEffect()));
    const float after[] = {ball->mfMinHeight,         ball->mfMaxHeight,         ball->mfAvgFluctuationVelocity,
                           ball->mfMinZapHeightRatio, ball->mfMaxZapHeightRatio, ball->mfAvgZapFluctuationVelocity};
    // The height and fluctuation fields were given 11 to 16 in this order, so entry i must hold 11
    // + i.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<float>(11 + i), after[i]) << i;

    // The given 9 strands and 20 segments come back as 4 and 12: the kind does not keep these
    // counts as the data has them.
    const SEffectZapParams& zap = ball->mZapParams;
    EXPECT_EQ(4u, zap.muStrands);
    EXPECT_EQ(12u, zap.muSegments);
    // Colour bytes become fractions of 255, so 255, 51, 0, 255 reads as 1, 0.2, 0, 1.
    EXPECT_FLOAT_EQ(1.0f, zap.mFloatColor.r);
    EXPECT_FLOAT_EQ(0.2f, zap.mFloatColor.g);
    EXPECT_FLOAT_EQ(0.0f, zap.mFloatColor.b);
    EXPECT_FLOAT_EQ(1.0f, zap.mFloatColor.a);
    EXPECT_EQ(8.0f, zap.mfMotionSpread);
    // This label differs little from \"Zap 2nd Segment Scale\", which the list leaves out. Mixing
    // the two up would put 0.6 in mfSecondSegmentScale, where the default 0.1 is expected below.
    EXPECT_EQ(0.6f, zap.mfSecondToLastSegmentScale);
    EXPECT_EQ(0.9f, zap.mfTextureVPerUnitDistance);
    // What the data leaves out keeps the zap record's own defaults.
    EXPECT_EQ(10.0f, zap.mfMotionSpeed);
    EXPECT_EQ(0.35f, zap.mfInitialSegmentScale);
    EXPECT_EQ(0.1f, zap.mfSecondSegmentScale);
    EXPECT_EQ(0.125f, zap.mfLastSegmentScale);
    EXPECT_EQ(15.0f, zap.mfTextureVelocity);
}

TEST_F(ArchetypeTest, MindBulletKeepsItsDefaultsAndBothLooks)
{
    // The lists hold just the two looks references, so the numbers below are the kind's own
    // defaults.
    auto* bullet = LoadAs<CMindBulletArchetype>("CMindBulletArchetype", WithBothFX());
    ASSERT_NE(nullptr, bullet) << Errors();
    EXPECT_EQ(36.0f, bullet->mfMaximumRange);
    EXPECT_EQ(25.0f, bullet->mfSpeed);
    EXPECT_EQ(1.0f, bullet->mfHoldingLaunchFreq);
    EXPECT_EQ(10.0f, bullet->mfMaximumLaunchFreq);
    EXPECT_EQ(0.5f, bullet->mfRotationFreq);
    // Kept in degrees, as the label says, unlike the deep probe's pitches and the ball's turn
    // rate, which are turned into radians on load.
    EXPECT_EQ(20.0f, bullet->mfRotationOffset);
    // The two looks blocks have separate ids, so swapping the normal and final references would
    // fail here.
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kArchNormalFXId), static_cast<void*>(bullet->GetNormalBulletFX()));
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kArchFinalFXId), static_cast<void*>(bullet->GetFinalBulletFX()));
}

// ---- the mind bullet in flight ----

// A bullet made from a read archetype keeps it; launched without a target it
// ends at its first update where it is (no launcher here sets one).
TEST_F(ArchetypeTest, MindBulletKeepsItsArchetypeAndEndsAtOnceWithoutATarget)
{
    CObjectArchetype* archetype = LoadArchetype("CMindBulletArchetype", WithBothFX());
    ASSERT_NE(nullptr, archetype) << Errors();
    // The cast is unchecked; it relies on this kind making a CMindBullet, which the test over all
    // kinds confirms by class info.
    auto* bullet = static_cast<CMindBullet*>(archetype->MakeObject());
    ASSERT_NE(nullptr, bullet);
    EXPECT_EQ(archetype->GetAs(&CMindBulletArchetype::s_ClassInfo), bullet->GetMindBulletArchetype());
    // The second vector has length one (0.36 + 0.64) and a y part of 0.6, so a step along it would
    // move y away from 2. The check after the update uses this to show that the bullet stayed put.
    bullet->Initialize(Qorv::Vector3(1.0f, 2.0f, 3.0f), Qorv::Vector3(0.0f, 0.6f, 0.8f), 10.0f, 25.0f, nullptr,
                       nullptr);
    // False means the bullet has ended, not that it is gone: its position is still read
    // afterwards, and the test destroys it itself.
    EXPECT_FALSE(bullet->Update(0.1f));
    EXPECT_FLOAT_EQ(2.0f, bullet->GetPosition().y);
    CGameObject::DestroyObject(bullet);
}

} // namespace
