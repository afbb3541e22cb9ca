// The ammunition manager from a built level stream: its tables, the weighted
// draw of the pickup to drop, eject counts and heights, the throw, and the
// live ammunition pickups it hides during cutscenes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/prop/CPickupManager.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/pickups/CPickupObject.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/pickups/CAmmoManager.h"
#include "game/weapons/CWeapon.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MotionExpect.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;

// These ids are the keys under which the written records refer to each other and
// UidRegistry::Lookup finds the loaded objects, so each must differ from the others and from the
// archetype ids below.
constexpr uint64_t kDetectId = 0x5100000001ull;
constexpr uint64_t kBoxBodyId = 0x5100000002ull;
constexpr uint64_t kBallBodyId = 0x5100000003ull;
constexpr uint64_t kManagerId = 0x5100000100ull;

// The manager's list as a vector, for comparing and printing.
template <class T>
std::vector<T> ammoListed(const Qorv::GrowableArrayContiguous<T>& list)
{
    // Copying into a vector lets one EXPECT_EQ check count, order and contents together.
    std::vector<T> out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]);
    return out;
}

// Pickup archetypes by name: id, pickup type, dynamic body.
struct SArch
{
    uint64_t id;
    const char* name;
    int type;
    // Id of the CPhysicsParams record used as the dynamic body. Ball and box differ in height, so
    // a collision height tells which archetype was picked.
    uint64_t body;
};
// Type 0 is the one type here that is no ammunition; types 2 to 5 belong to weapons 1, 3, 4 and 5.
constexpr SArch kDNA{0x5100000010ull, "DNAArch", 0, kBallBodyId};
constexpr SArch kDisint{0x5100000011ull, "DisintAmmoArch", 2, kBoxBodyId};
constexpr SArch kIon{0x5100000012ull, "IonAmmoArch", 3, kBoxBodyId};
constexpr SArch kShrink{0x5100000013ull, "ShrinkAmmoArch", 4, kBoxBodyId};
constexpr SArch kZombie{0x5100000014ull, "ZombieAmmoArch", 5, kBallBodyId};

// A weapon whose emptiness the test sets.
class RatioWeapon : public CWeapon
{
public:
    // 0 means a full weapon and 1 an empty one; the default of 0 makes a fresh alien full in every
    // weapon.
    float GetEmptyRatio() override { return mfRatio; }
    float mfRatio = 0.0f;
};

// An alien carrying seven test weapons, so that RequestAmmo sees exactly the emptiness a test sets
// and no real clip has to be filled or fired.
class EmptinessZeth : public CGameOidZeth
{
public:
    EmptinessZeth()
    {
        // The slots point into this object's own array, so the weapons must not be used after the
        // alien is gone.
        for (int k = 0; k < 7; ++k)
            mapWeapons[k] = &maWeapons[k];
    }
    // The index is not checked: it must be a weapon type from 0 to 6.
    void SetEmpty(int weapon, float ratio) { maWeapons[weapon].mfRatio = ratio; }

private:
    RatioWeapon maWeapons[7];
};

// A seed whose first urand(100) of the local generator is r.
uint32_t seedDrawing(uint32_t r)
{
    // The search has no upper bound, so r must be a value urand(100) can return; 100 or more would
    // loop for ever. The probe is a generator of its own, so gLclRandom stays untouched until the
    // caller seeds it.
    for (uint32_t seed = 0;; ++seed)
    {
        Qorv::Random probe(seed);
        if (probe.urand(100) == r)
            return seed;
    }
}

// Fixture that writes a small level in memory, loads it through the real stream handler and hands
// the test the resulting manager. Tests vary the manager's properties and the order of the
// attached archetypes.
class AmmoManagerTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        QorvTest::StartLevelScope();
        // The registry and the property table must stand before Load, which creates its objects
        // from property lists.
        ASSERT_TRUE(Qorv::InitStructRegistry::Init());
        ASSERT_TRUE(Qorv::PropertyObjectFactory::BuildPropertyListTable());
    }
    void TearDown() override
    {
        // Destroyed objects are purged while the property table and the world still exist. The
        // registry and the level scope go last, after the world's own teardown.
        CGameObject::PurgeDeadObjects();
        Qorv::PropertyObjectFactory::FreePropertyListTable();
        GameWorldTest::TearDown();
        Qorv::InitStructRegistry::Shutdown();
        QorvTest::StopLevelScope();
    }

    // Weights per level of the shrink ray, ion mine and zombie gun.
    static PropertyListBuilder Weights(const int shrink[4], const int ion[4], const int zombie[4],
                                       PropertyListBuilder list = PropertyListBuilder())
    {
        // The level names complete property names such as "Ion Mine Weight Base" or "Ion Mine
        // Weight 2", which must match the manager's properties exactly. The disintegrator has no
        // weight of its own: it gets what the other three leave of 100.
        const char* levels[4] = {"Base", "1", "2", "3"};
        for (int level = 0; level < 4; ++level)
        {
            list.Int(std::string("Shrink Ray Weight ") + levels[level], shrink[level]);
            list.Int(std::string("Ion Mine Weight ") + levels[level], ion[level]);
            list.Int(std::string("Zombie Gun Weight ") + levels[level], zombie[level]);
        }
        return list;
    }
    static PropertyListBuilder StandardWeights(PropertyListBuilder extra = PropertyListBuilder())
    {
        // 10 + 20 + 30 = 60 at every level, which leaves 40 for the disintegrator.
        const int shrink[4] = {10, 10, 10, 10}, ion[4] = {20, 20, 20, 20}, zombie[4] = {30, 30, 30, 30};
        return Weights(shrink, ion, zombie, extra);
    }

    // The bodies, the archetypes, and the manager with them attached in the given order;
    // read, linked and initialised as a level load does.
    CAmmoManager* Load(const PropertyListBuilder& managerList, const std::vector<SArch>& attached)
    {
        StreamWriter writer;
        writer.AddObject(kDetectId, "CPhysicsParams", "Detect")
            .List("CPhysicsParams", PropertyListBuilder().Enum("Shape", 0).Float("Sphere Radius", 1.0f));
        writer.AddObject(kBoxBodyId, "CPhysicsParams", "BoxBody")
            .List("CPhysicsParams", PropertyListBuilder()
                                        .Enum("Shape", 1)
                                        .Vector("Box Size", 0.8f, 0.6f, 0.4f)
                                        .Bool("Physics Simulated", 1));
        writer.AddObject(kBallBodyId, "CPhysicsParams", "BallBody")
            .List("CPhysicsParams",
                  PropertyListBuilder().Enum("Shape", 0).Float("Sphere Radius", 0.25f).Bool("Physics Simulated", 1));
        // All five archetypes are written whatever is attached, so one can exist in the level and
        // still be unknown to the manager.
        for (const SArch& arch : {kDNA, kDisint, kIon, kShrink, kZombie})
            writer.AddObject(arch.id, "CPickupObjectArchetype", arch.name)
                .List("CBasePickupArchetype", PropertyListBuilder()
                                                  .Instance("Physics Body Params - Player Detect", kDetectId)
                                                  .Instance("Physics Body Params - Dynamic", arch.body))
                .List(
                    "CPickupObjectArchetype",
                    PropertyListBuilder().Enum("Pickup Type", arch.type).Int("Pickup Value (ammo/dna amount, etc)", 3));
        std::vector<uint64_t> ids;
        for (const SArch& arch : attached)
            ids.push_back(arch.id);
        // The order of the ids matters: the manager keeps it, and its fallbacks pick the first or
        // last suitable entry.
        writer.AddAttachedList(kManagerId, ids);
        writer.AddObject(kManagerId, "CAmmoManager", "AmmoManager").List("CAmmoManager", managerList);

        // Capture starts before the chunk is handled, so warnings from reading, linking and
        // initialising all end up in mWarnings.
        QorvTest::LogCapture log;
        const std::vector<uint8_t> objects = writer.BuildInstanceChunk();
        Qorv::MemSerialData data;
        // The first 4 bytes of the built chunk are skipped and the size is cut by the same 4. The
        // data is read from the vector's memory, so the vector has to outlive the reading.
        data.Open(const_cast<uint8_t*>(objects.data()) + 4, static_cast<unsigned int>(objects.size() - 4), nullptr);
        EXPECT_TRUE(Qorv::StreamHandler::HandlePropertyObjectChunk(data));
        QorvTest::LinkAndInitPlacedObjects();
        mWarnings = log.Texts(Qorv::Log::kWarning);
        CAmmoManager* manager = CAmmoManager::Instance();
        // The singleton must be the very object registered under the manager's id, not one left
        // from elsewhere. It can still be null, so callers check it before use.
        EXPECT_EQ(static_cast<void*>(manager), Qorv::UidRegistry::Lookup(kManagerId));
        return manager;
    }
    static CPickupObjectArchetype* Arch(const SArch& arch)
    {
        // Lookup returns an untyped pointer, so the class is checked through GetAs; an id that is
        // not registered, or an object of another class, gives null and not a bad cast.
        void* object = Qorv::UidRegistry::Lookup(arch.id);
        return object ? static_cast<CPickupObjectArchetype*>(
                            static_cast<CGameObject*>(object)->GetAs(&CPickupObjectArchetype::s_ClassInfo))
                      : nullptr;
    }
    std::string Warnings() const
    {
        std::string all;
        for (const std::string& line : mWarnings)
            all += line + "\n";
        return all;
    }

    // Warnings of the latest Load; a second call replaces them.
    std::vector<std::string> mWarnings;
};

TEST_F(AmmoManagerTest, LevelDataGivesTheWeightTableTheAmmoTypesTheArchetypesAndTheLaunchVelocities)
{
    CAmmoManager* manager = Load(StandardWeights(PropertyListBuilder()
                                                     .Float("Ammo Ejection Angle from Ground (Deg)", 270.0f)
                                                     .Float("Ammo Ejection Speed", 5.0f)
                                                     .Float("Brain Ejection Angle from Ground (Deg)", -315.0f)
                                                     .Float("Brain Ejection Speed", 2.0f)),
                                 {kDisint, kDNA, kIon});
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(Warnings(), "");
    for (int level = 0; level < 4; ++level)
    {
        // Indexed by weapon type: 1 is the disintegrator with the remaining 40, 3 the ion mine, 4
        // the shrink ray and 5 the zombie gun. The other three weapons take no part in the draw.
        const uint32_t expected[7] = {0, 40, 0, 20, 10, 30, 0};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(expected[k], manager->GetWeight(k, level)) << "weapon " << k << " level " << level;
    }
    // Indexed by pickup type, with -1 where no weapon uses it. The loop also tries -1 and 8, just
    // outside the table; the range check below keeps those from reading past the array and expects
    // -1 for them.
    const int weaponOf[] = {-1, -1, 1, 3, 4, 5, -1, -1};
    for (int type = -1; type <= 8; ++type)
        EXPECT_EQ(type >= 0 && type < 8 ? weaponOf[type] : -1,
                  manager->GetWeaponTypeFromAmmoType(static_cast<CPickupObject::EPickupObjectType>(type)))
            << type;
    EXPECT_EQ((std::vector<CPickupObjectArchetype*>{Arch(kDisint), Arch(kDNA), Arch(kIon)}),
              ammoListed(manager->GetArchetypes()));
    // 270 degrees wraps to -90: thrown straight down. -315 wraps to 45.
    QorvTest::ExpectNearVector(Vector3(0.0f, -5.0f, 0.0f), manager->GetAmmoLaunchVelocity(), 1e-4f);
    // The launch lies in the XY plane: x is speed times cosine and y speed times sine, so 2 at 45
    // degrees gives 1.41421 for both.
    QorvTest::ExpectNearVector(Vector3(1.41421f, 1.41421f, 0.0f), manager->GetBrainLaunchVelocity(), 1e-4f);
}

TEST_F(AmmoManagerTest, WeightsAbove100AtALevelLeaveTheDisintegratorNothingThereAndAreLogged)
{
    // Read by column, one per level: 10+20+30 = 60 leaves 40; 50+40+11 and 0+100+1 both make 101
    // and leave 0; at level 3 the -5 counts as 0, so 0+20+30 leaves 50.
    const int shrink[4] = {10, 50, 0, -5}, ion[4] = {20, 40, 100, 20}, zombie[4] = {30, 11, 1, 30};
    CAmmoManager* manager = Load(Weights(shrink, ion, zombie), {kDNA});
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(40u, manager->GetWeight(CGameOidZeth::kWeaponDisintegrator, 0));
    EXPECT_EQ(0u, manager->GetWeight(CGameOidZeth::kWeaponDisintegrator, 1)) << "101 must not wrap";
    EXPECT_EQ(0u, manager->GetWeight(CGameOidZeth::kWeaponDisintegrator, 2));
    EXPECT_EQ(0u, manager->GetWeight(CGameOidZeth::kWeaponShrinkRay, 3)) << "a negative weight counts as 0";
    EXPECT_EQ(50u, manager->GetWeight(CGameOidZeth::kWeaponDisintegrator, 3));
    // Two sums over 100 and one negative weight. The shrink ray's 0 at level 2 is legal and must
    // not be logged.
    ASSERT_EQ(3u, mWarnings.size()) << Warnings();
    EXPECT_NE(std::string::npos, Warnings().find("level 1 add up to 101")) << Warnings();
    EXPECT_NE(std::string::npos, Warnings().find("level 2 add up to 101")) << Warnings();
    EXPECT_NE(std::string::npos, Warnings().find("Shrink Ray weight -5 at level 3")) << Warnings();
}

TEST_F(AmmoManagerTest, TheDrawFavoursEmptierWeaponsAndOnlyWeaponsWithAShareAreDrawn)
{
    // Ion mine (weight 20) and shrink ray (10) both empty: shares sqrt(2000) and sqrt(1000),
    // the ion mine's cumulative share 58.6 %.
    CAmmoManager* manager = Load(StandardWeights(), {kDisint, kShrink, kDNA, kIon, kZombie});
    ASSERT_NE(nullptr, manager);
    EmptinessZeth zeth;
    zeth.SetEmpty(CGameOidZeth::kWeaponIonMine, 1.0f);
    zeth.SetEmpty(CGameOidZeth::kWeaponShrinkRay, 1.0f);
    const struct
    {
        uint32_t r;
        const SArch* expected;
    } draws[] = {{0, &kIon}, {58, &kIon}, {59, &kShrink}, {99, &kShrink}};
    for (const auto& draw : draws)
    {
        // Seeding before each request fixes r, provided the urand(100) in RequestAmmo is its first
        // draw from gLclRandom. Another draw put before it would shift these results.
        gLclRandom.SetSeed(seedDrawing(draw.r));
        EXPECT_EQ(Arch(*draw.expected), manager->RequestAmmo(&zeth, 2)) << "r " << draw.r;
    }
    // A level above 3 counts as 3; a weapon without an archetype gives the last one listed.
    zeth.SetEmpty(CGameOidZeth::kWeaponIonMine, 0.0f);
    zeth.SetEmpty(CGameOidZeth::kWeaponShrinkRay, 0.0f);
    // With one weapon not full, the whole range of r belongs to it, however small its own share
    // is.
    zeth.SetEmpty(CGameOidZeth::kWeaponZombieGun, 0.5f);
    gLclRandom.SetSeed(seedDrawing(0));
    EXPECT_EQ(Arch(kZombie), manager->RequestAmmo(&zeth, 9));
}

// Every weapon full: the draw of any r gives the expected archetype; no alien counts as all full.
void ExpectAllFullDraws(CAmmoManager* manager, CPickupObjectArchetype* expected)
{
    // An ASSERT here leaves this helper and not the calling test, which is enough because nothing
    // follows the call there.
    ASSERT_NE(nullptr, manager);
    EmptinessZeth zeth;
    // Both ends and the middle of the range show that the result does not depend on the draw.
    for (uint32_t r : {0u, 50u, 99u})
    {
        gLclRandom.SetSeed(seedDrawing(r));
        EXPECT_EQ(expected, manager->RequestAmmo(&zeth, 0)) << "r " << r;
    }
    EXPECT_EQ(expected, manager->RequestAmmo(nullptr, 0)) << "no alien";
}

TEST_F(AmmoManagerTest, AllFullWithoutAFloorGivesTheFirstNonAmmunitionArchetype)
{
    // DNA stands second, so a fallback that simply took the first or the last entry would fail.
    CAmmoManager* manager = Load(StandardWeights(), {kIon, kDNA, kDisint, kZombie});
    ExpectAllFullDraws(manager, Arch(kDNA));
}

TEST_F(AmmoManagerTest, AllFullWithAFloorTheDisintegratorIsStillDrawn)
{
    // The floor treats the disintegrator as at least 25 % empty even when full. The other weapons
    // still have no share, so it wins for every r, also without an alien.
    CAmmoManager* manager = Load(StandardWeights(PropertyListBuilder().Int("Disintegrator Min Empty Clip Percent", 25)),
                                 {kIon, kDNA, kDisint, kZombie});
    ExpectAllFullDraws(manager, Arch(kDisint));
}

TEST_F(AmmoManagerTest, WithNothingAttachedThereIsNothingToDropAndNoHeight)
{
    CAmmoManager* bare = Load(StandardWeights(), {});
    ASSERT_NE(nullptr, bare);
    EmptinessZeth zeth;
    // An empty weapon gives the ion mine a share, so the null below comes from the missing
    // archetypes and not from a draw without candidates.
    zeth.SetEmpty(CGameOidZeth::kWeaponIonMine, 1.0f);
    EXPECT_EQ(nullptr, bare->RequestAmmo(&zeth, 0));
    EXPECT_EQ(0.0f, bare->GetCollisionHeight(CAmmoManager::kEjectLight));
}

TEST_F(AmmoManagerTest, EjectCountsAndTheHeightThatMatchesTheEjectionTypeAgainstThePickupType)
{
    PropertyListBuilder counts;
    const char* types[4] = {"Light", "Medium", "Heavy", "Special"};
    const char* levels[3] = {"Base", "1", "2"};
    for (int type = 0; type < 4; ++type)
        for (int level = 0; level < 3; ++level)
            counts.Int(std::string(types[type]) + " Ammo Eject " + levels[level], 10 * (type + 1) + level);
    CAmmoManager* manager = Load(StandardWeights(counts), {kIon, kDNA, kDisint, kZombie});
    ASSERT_NE(nullptr, manager);
    const struct
    {
        int type;
        unsigned int level;
        unsigned int expected;
    } ejections[] = {{-1, 0, 0}, {0, 0, 10}, {1, 1, 21}, {2, 2, 32}, {3, 5, 42}, {-1, 5, 0}, {4, 0, 0}};
    for (const auto& e : ejections)
        EXPECT_EQ(e.expected, manager->GetNumToEject(static_cast<CAmmoManager::EAmmoEjectionType>(e.type), e.level))
            << "type " << e.type << " level " << e.level;
    // Light (0) finds the DNA pickup (type 0) and its ball; heavy (2) the disintegrator
    // ammunition (type 2) and its box's height; medium (1) finds no type 1: the last, a ball.
    EXPECT_FLOAT_EQ(0.25f, manager->GetCollisionHeight(CAmmoManager::kEjectLight));
    // For a box the height is the full Y size, the middle value of 0.8, 0.6, 0.4; for a ball it is
    // the radius, not the diameter.
    EXPECT_FLOAT_EQ(0.6f, manager->GetCollisionHeight(CAmmoManager::kEjectHeavy));
    EXPECT_FLOAT_EQ(0.25f, manager->GetCollisionHeight(CAmmoManager::kEjectMedium));
}

// Adds a pickup manager and visuals to the loaded level, so that pickups can really be created and
// thrown.
class AmmoEjectTest : public AmmoManagerTest
{
protected:
    void SetUp() override
    {
        AmmoManagerTest::SetUp();
        CPickupManager::Create();
        mpManager = Load(StandardWeights(PropertyListBuilder()
                                             .Float("Ammo Ejection Angle from Ground (Deg)", 53.130102f)
                                             .Float("Ammo Ejection Speed", 5.0f)
                                             .Float("Brain Ejection Angle from Ground (Deg)", 90.0f)
                                             .Float("Brain Ejection Speed", 2.0f)),
                         {kDNA, kDisint});
        ASSERT_NE(nullptr, mpManager);
        // The written stream names no visual, so the two attached archetypes get a mesh here,
        // before a test ejects anything from them.
        for (const SArch& arch : {kDNA, kDisint})
            Arch(arch)->mpVisualArchetype = MakeMeshArchetype();
    }
    void TearDown() override
    {
        // The remaining objects, pickups included, are purged while the pickup manager still
        // exists; destroying it first would leave them to be torn down without it.
        CGameObject::LockDestructList(true);
        CGameObject::PurgeAllManagedObjects();
        CGameObject::LockDestructList(false);
        CPickupManager::Destroy();
        AmmoManagerTest::TearDown();
    }
    // Finds the newest object, as new ones join the end of the managed list. Call it right after
    // an ejection: if anything else was created since, it returns that object's pickup or null.
    CPickupObject* LastManaged() const
    {
        const CGameObject::ObjectList* list = CGameObject::GetManagedList();
        CGameObject* last = nullptr;
        for (const auto* node = list->GetHead(); node; node = CGameObject::ObjectList::GetNext(node))
            last = node->data;
        return last ? static_cast<CPickupObject*>(last->GetAs(&CPickupObject::s_ClassInfo)) : nullptr;
    }

    CAmmoManager* mpManager = nullptr;
};

TEST_F(AmmoEjectTest, AnEjectedPickupIsThrownTurnedByTheYawAndAmmunitionHidesDuringACutscene)
{
    // (3, 4, 0) at 53.13 degrees and speed 5, turned a quarter about Y.
    mpManager->EjectPickupFromArchetype(Arch(kDisint), Vector3(1, 2, 3), 1.5707963f, true);
    CPickupObject* ammo = LastManaged();
    ASSERT_NE(nullptr, ammo);
    EXPECT_EQ(CPickupObject::kPickupDisintegratorAmmo, ammo->GetPickupType());
    EXPECT_EQ(3, ammo->GetPickupValue());
    EXPECT_TRUE(ammo->IsEnabled());
    EXPECT_TRUE(ammo->GetPickupFlags() & CBasePickup::kFlagSimulated);
    // A quarter turn about Y carries +X to -Z, so (3, 4, 0) becomes (0, 4, -3); the upward part is
    // unchanged.
    QorvTest::ExpectNearVector(Vector3(0.0f, 4.0f, -3.0f), ammo->mVelocity, 1e-4f);
    Vector3 at;
    ammo->GetProvidedPos(at);
    QorvTest::ExpectNearVector(Vector3(1, 2, 3), at, 1e-5f);
    EXPECT_EQ(std::vector<CPickupObject*>{ammo}, ammoListed(mpManager->GetLivePickups()))
        << "ammunition registers itself";

    // A brain throw at a random yaw: straight up whatever the yaw, one draw of the local generator.
    mpManager->EjectPickupFromArchetype(Arch(kDNA), Vector3(0, 0, 0), 0.0f, false);
    CPickupObject* dna = LastManaged();
    ASSERT_NE(nullptr, dna);
    QorvTest::ExpectNearVector(Vector3(0.0f, 2.0f, 0.0f), dna->mVelocity, 1e-4f);
    EXPECT_EQ(std::vector<CPickupObject*>{ammo}, ammoListed(mpManager->GetLivePickups())) << "DNA is no ammunition";
    // A copy of the generator is advanced by a single frand; equal states afterwards prove that
    // the throw drew exactly once, though the yaw itself cannot be seen in a vertical throw.
    Qorv::Random expected = gLclRandom;
    expected.frand(6.283185f);
    mpManager->EjectPickup(dna, Vector3(0, 0, 0), true);
    EXPECT_EQ(expected.GetState(), gLclRandom.GetState());

    mpManager->BeginCutscene();
    // The deferred lists are worked off before the checks, so that a change of state queued by
    // BeginCutscene has taken effect.
    CGameObject::MaintainDefferedLists();
    EXPECT_FALSE(ammo->IsEnabled());
    EXPECT_TRUE(dna->IsEnabled());
    CGameObject::DestroyObject(ammo); // collected during the cutscene
    EXPECT_EQ(0, mpManager->GetLivePickups().GetCount());
    // The hidden pickup is gone by now, so ending the cutscene must cope with an empty list and
    // not enable a destroyed object.
    mpManager->EndCutscene();
}

TEST_F(AmmoEjectTest, PickupsLeaveTheListWhenDestroyedAndTheManagerLeavesTheirListenersWhenItGoes)
{
    mpManager->EjectPickupFromArchetype(Arch(kDisint), Vector3(0, 0, 0), 0.0f, true);
    CPickupObject* first = LastManaged();
    mpManager->EjectPickupFromArchetype(Arch(kDisint), Vector3(1, 0, 0), 0.0f, true);
    CPickupObject* second = LastManaged();
    ASSERT_TRUE(first && second && first != second);
    mpManager->AddPickupObject(first); // listed once only
    EXPECT_EQ((std::vector<CPickupObject*>{first, second}), ammoListed(mpManager->GetLivePickups()));
    // Taken while the manager still listens to the second pickup, as the base for the check after
    // its destruction.
    const uint32_t listeners = second->GetListenerCount();
    CGameObject::DestroyObject(first);
    // Destroying a pickup must take it off the list at once, or the manager would keep a dangling
    // pointer.
    EXPECT_EQ(std::vector<CPickupObject*>{second}, ammoListed(mpManager->GetLivePickups()));
    CGameObject::DestroyObject(mpManager);
    EXPECT_EQ(nullptr, CAmmoManager::Instance());
    // Exactly one listener fewer: the manager had registered once and removed itself, so the
    // surviving pickup will not notify a destroyed object.
    EXPECT_EQ(listeners - 1, second->GetListenerCount());
    // The fixture's pointer would dangle after the manager's destruction.
    mpManager = nullptr;
}

} // namespace
