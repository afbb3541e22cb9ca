// Spawners read from their level records: the mode flags and options staged
// class-wide, the spawn point's turn (modes, count, interval, only made
// objects counting), and the ground and heading tests every spawner shares.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/CCamera.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockHumanSounds.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CInteractable.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CMissionManager.h"
#include "game/state/CPlayerManager.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"
#include "tests/game/props/CrateArchetype.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
namespace Kit = Qorv::PhysicsKit;

namespace SpawnerTests {

constexpr uint64_t kBlockId = 0x990000002ull;
constexpr uint64_t kVisualId = 0x990000003ull;
constexpr uint64_t kArchetypeId = 0x990000004ull;
constexpr uint64_t kFickleId = 0x990000005ull;
constexpr uint64_t kHumanId = 0x990000006ull;
// The test with the moving donut reads a second manager under this id plus one, so 0x990000011 is
// taken as well.
constexpr uint64_t kHeatId = 0x990000010ull;
// Point and Area add muPoints to this base, so a test's first spawner gets 0x990000100 and its
// second 0x990000101. The navigation-snapped spawners written by hand use offsets 97 to 99, so the
// fixture's own count has to stay below 97 in those tests.
constexpr uint64_t kPointIds = 0x990000100ull;

// An archetype that makes its member's props, or nothing while it has none.
class CFickleArchetype : public CBasePropArchetype
{
public:
    CPropArchetype* GetNextArchetype() override { return mpReal; }
    // Not owned here. While it is null the spawner still has an archetype, but _makeObject yields
    // nothing, which is the failed spawn that the slot and timer test needs.
    CPropArchetype* mpReal = nullptr;

protected:
    CGameObject* _makeObject() override { return mpReal ? mpReal->MakeObject() : nullptr; }
};

// Opens the tests every spawner shares.
class CProbeSpawner : public CSpawnPoint
{
public:
    using CSpawnPoint::_headingTowardZeth;
    using CSpawnPoint::_isAreaClearForSpawn;
    using CSpawnPoint::_setGroundHeightAt;
};

// The defaults describe a point that spawns readily: 15 along x from the camera at the origin,
// beyond the inner radius of 6 and within the outer radius of 30, with two crates to make and no
// wait between them.
struct SPointValues
{
    uint64_t archetype = kArchetypeId;
    int count = 2;
    float interval = 0.0f;
    Vector3 at{15.0f, 0.0f, 0.0f};
    // Written only when set: -1 leaves the label out.
    int modes[3] = {-1, -1, -1}; // on foot, saucer, mech
    // Indexed in the order of kOptions in Point: donut, lock until death, always regenerate, no
    // ground search, caps. Tests set these by number, so the two arrays have to change together.
    int options[5] = {-1, -1, -1, -1, -1};
};

// Gives every test a crate archetype, one player on foot and a heat manager, all read through
// level records. Spawners go through Point or Area, which read, link and hand them to mPlaced;
// Tick then drives them through the manager. What a test makes outside these helpers it has to add
// to mPlaced or remove itself.
class SpawnerTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        PropManager::Init();
        // A label left out of a record takes the value staged by the spawner read before it, so
        // without these resets the modes and options of one test would carry over into the next.
        CSpawner::ResetStaging();
        CSpawnPoint::ResetStaging();
        // A script or a cutscene of an earlier test may have left these on.
        CSpawner::sbSpecialAlert = false;
        CSpawner::sbSpawnAllInOuterRadius = false;
        muSavedClock = CGameTimer::suGameTimerLowerOrderMilliseconds;
        // Starting from a fixed time keeps the interval tests independent of what ran earlier. The
        // first Tick brings the clock to 100033.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        CPlayerManager::Init(1, 1u);
        CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeZeth);
        CLocalPlayer* local = CPlayerManager::GetLocalPlayer(0);
        // Tests turn this same camera's mLookAt to decide what is in view. With the position at
        // the origin and a look direction of (0, 0, 1), z = 20 is in front and z = -20 is behind.
        local->GetCamera(local->GetCurrentCameraType())->mData.mPosition = Vector3(0, 0, 0);
        ReadArchetype();
        ASSERT_TRUE(QorvTest::ReadObjectRecord(QorvTest::HeatManagerRecord(kHeatId, QorvTest::SHeatManagerValues())));
        // Both the crate and the heat manager have been read by now, so one pass links them, and
        // the manager's instance is fetched only after it has been initialised.
        QorvTest::LinkAndInitPlacedObjects();
        mpHeat = CHeatManager::Instance();
        ASSERT_NE(nullptr, mpHeat);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, and then the manager may never
        // have been found. Spawned objects go first, while the spawners that made them and the
        // manager that lists them still exist.
        if (mpHeat)
            mpHeat->DespawnAll();
        CGameObject::PurgeDeadObjects();
        for (CGameObject* object : mPlaced)
            CGameObject::DestroyObject(object);
        mPlaced.clear();
        // The manager is kept out of mPlaced so that it outlives the spawners destroyed just
        // above.
        if (mpHeat)
            CGameObject::DestroyObject(mpHeat);
        mpHeat = nullptr;
        CGameObject::PurgeDeadObjects();
        for (CGameRigidBody* body : mBodies)
        {
            // The body leaves the physics world before the fixture gives up the reference it got
            // from Create.
            PhysicsManager::RemoveEntity(body);
            body->Release();
        }
        mBodies.clear();
        // The figures go only after the objects drawn with them have been purged, and the human
        // figure goes before the animations that mAnims owns for it.
        mpFigure.reset();
        mpHumanFigure.reset();
        mAnims.clear();
        PhysicsObjectTest::TearDown();
        CPlayerManager::Shutdown();
        PropManager::Shutdown();
        QorvTest::StopObjectRecords();
        CSpawner::sbSpawnAllInOuterRadius = false;
        CSpawner::sbSpecialAlert = false;
        CSpawner::ResetStaging();
        CSpawnPoint::ResetStaging();
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedClock;
    }

    void ReadArchetype()
    {
        // Leaves the crate's block and archetype in the registry, where tests look them up by id.
        // The figure is returned through mpFigure, so the fixture owns it and has to keep it until
        // the last crate is gone.
        ASSERT_TRUE(QorvTest::ReadCrateArchetype(mModel.Get(), kBlockId, kVisualId, kArchetypeId, mpFigure));
    }

    // An AI human over the crate's block, whose figure performs interactions
    // of the kind given, under kHumanId.
    void HumanArchetype(int32_t interactionType)
    {
        QorvTest::DrawNextMeshWith(mModel.Get());
        mpHumanFigure = QorvTest::MakeHumanFigure(mAnims, {"idle", "walk", "Interact1"});
        // An interactable is matched by this type, so a test has to build its seat with the same
        // number it passes here; the seat test uses 4 for both.
        mpHumanFigure->maiInteractableTypes[0] = interactionType;
        mHumanAI.mfFearFleeThreshold = 100.0f; // calm
        // Shares the crate's block, so ReadArchetype must have run before; SetUp sees to that.
        mHumanArchetype.mpParamBlock = static_cast<CParamBlockProp*>(Qorv::UidRegistry::Lookup(kBlockId));
        mHumanArchetype.mpVisualArchetype = mpHumanFigure.get();
        mHumanArchetype.mpAIParams = &mHumanAI;
        mHumanArchetype.mpAISounds = &mHumanSounds;
        // The registry gets the address of a fixture member. It must not be added to mPlaced,
        // because TearDown would then destroy an object that was not allocated on its own.
        Qorv::UidRegistry::Register(kHumanId, &mHumanArchetype);
    }

    // Reads, links and initialises one spawn point; null when it was refused.
    CSpawnPoint* Point(const SPointValues& v)
    {
        static const char* const kModes[3] = {"Active in Zeth Mode", "Active in Saucer Mode", "Active in Gorbo Mode"};
        static const char* const kOptions[5] = {"Respect Donut", "No Despawning Until Death",
                                                "Always Regenerate On Despawn", "Don't Find Ground", "Respect Caps"};
        // Three unrotated axis rows followed by the position, the layout in which a placed
        // object's matrix is written.
        const float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {v.at.x, v.at.y, v.at.z}};
        // A value of -1 writes no label at all, which is different from writing 0: an omitted mode
        // is inherited from the spawner read before, a written 0 switches it off.
        PropertyListBuilder modes;
        for (int k = 0; k < 3; ++k)
            if (v.modes[k] >= 0)
                modes.Bool(kModes[k], v.modes[k]);
        PropertyListBuilder own;
        own.Instance("Navigation Mesh", 0)
            .Instance("Spawn Archetype", v.archetype)
            .Int("Number To Spawn", v.count)
            .Float("Time Interval of Spawning", v.interval);
        for (int k = 0; k < 5; ++k)
            if (v.options[k] >= 0)
                own.Bool(kOptions[k], v.options[k]);
        // The id is taken before the name raises the counter, so both carry the same number: the
        // first point is Point0 with the base id itself.
        const uint64_t id = kPointIds + muPoints;
        SObjectRecord record{id, "CSpawnPoint", "Point" + std::to_string(muPoints++), {}};
        record.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", m))
            .List("CSpawner", modes)
            .List("CSpawnPoint", own);
        auto* point = QorvTest::ReadObjectRecordAs<CSpawnPoint>(record);
        // Null stands both for a record that could not be read and for a point refused while
        // linking. A point that is returned already belongs to mPlaced, so the caller must not
        // destroy it.
        return point && Placed(point) ? point : nullptr;
    }
    // One row of a spawn box. Both heat levels are inclusive: a row from 1 to 3 is in range at 1
    // and at 3 but not at 4. An archetype of 0 writes a row that names none.
    struct SRow
    {
        uint64_t archetype;
        int min;
        int max;
        int number;
    };
    // Reads, links and initialises one spawn area; null when it was refused.
    CSpawnArea* Area(const Vector3& at, float width, float depth, const std::vector<SRow>& rows)
    {
        const float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {at.x, at.y, at.z}};
        PropertyListBuilder box;
        box.Float("Width", width).Float("Depth", depth);
        for (size_t r = 0; r < rows.size(); ++r)
        {
            // Row labels count from 1, so rows[0] is written as "Archetype Spawned 1". Warnings
            // about a row use the same numbering, while GetRowMin and the other accessors count
            // from 0.
            const std::string n = std::to_string(r + 1);
            box.Instance("Archetype Spawned " + n, rows[r].archetype)
                .Enum("Min Heat Level " + n, rows[r].min)
                .Enum("Max Heat Level " + n, rows[r].max)
                .Int("Number To Spawn " + n, rows[r].number);
        }
        const uint64_t id = kPointIds + muPoints;
        SObjectRecord record{id, "CSpawnArea", "Area" + std::to_string(muPoints++), {}};
        record.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", m))
            .List("CSpawner", PropertyListBuilder().Instance("Navigation Mesh", 0))
            .List("CSpawnBox", box)
            .List("CSpawnArea",
                  PropertyListBuilder().Float("Initial Spawn Direction", 0.5f).Bool("Spawn at Random Yaw", 0));
        auto* area = QorvTest::ReadObjectRecordAs<CSpawnArea>(record);
        return area && Placed(area) ? area : nullptr;
    }
    // A car block, counted as an enemy or a civilian.
    static bool ReadCarBlock(uint64_t id, const char* name, bool enemy)
    {
        SObjectRecord record{id, "CParamBlockAICar", name, {}};
        // This flag in the AI base list decides how the heat counts a car made from the block: 1
        // makes it an enemy vehicle, 0 a civilian one.
        record.List("CParamBlockAI_Base", PropertyListBuilder().Bool("Count as Enemy", enemy ? 1 : 0));
        return QorvTest::ReadObjectRecord(record);
    }
    // A car archetype drawn as the crate, with its car block and a drop-off block or none.
    static bool ReadCar(uint64_t id, const char* name, uint64_t carBlock, uint64_t dropoff)
    {
        SObjectRecord record{id, "CCarArchetype", name, {}};
        record.List("CPropArchetype", PropertyListBuilder()
                                          .Instance("Param Block Prop Name", kBlockId)
                                          .Instance("Anim Object Archetype Name", kVisualId));
        PropertyListBuilder list;
        list.Instance("Param Block Car Name", carBlock);
        // Without a drop-off the label is left out altogether instead of being written as 0.
        if (dropoff)
            list.Instance("Param Block Car Dropoff Name", dropoff);
        record.List("CCarArchetype", list);
        return QorvTest::ReadObjectRecord(record);
    }
    // The union that took the box (its own when no placed union did).
    static CSpawnAreaUnion* UnionOf(CSpawnBox* box)
    {
        // A union listens to the boxes it holds, so it can be found among the box's listeners.
        // GetAs gives null for a listener of another class, and the walk goes on to the next one.
        for (auto* node = box->GetListeners().GetHead(); node; node = box->GetListeners().GetNext(node))
            if (auto* area = static_cast<CSpawnAreaUnion*>(node->data->GetAs(&CSpawnAreaUnion::s_ClassInfo)))
                return area;
        return nullptr;
    }

    // Links and initialises what was read; false when the object was refused
    // (and destroyed) on the way.
    bool Placed(CGameObject* object)
    {
        // Linking may destroy a refused object, and after that the pointer cannot be asked
        // anything. A listener registered beforehand records the destruction, so the answer never
        // touches the object itself.
        struct SWatch : CGameObjectListener
        {
            void OnGameObjectDestroyed(CGameObject*) override { mbGone = true; }
            bool mbGone = false;
        } watch;
        object->AddListener(&watch);
        // This pass also initialises the objects placed earlier again, the heat manager's table
        // among them. Read every spawner a test needs before the first spawn, or empty the table
        // in between.
        QorvTest::LinkAndInitPlacedObjects();
        if (watch.mbGone)
            return false;
        // The watch lives on the stack. Left registered, it would be called through a dead pointer
        // when TearDown destroys the object.
        object->RemoveListener(&watch);
        // From here on TearDown destroys the object.
        mPlaced.push_back(object);
        return true;
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The clock moves before the update, so spawners compare their intervals against the
            // new time. Each step adds 33 ms: 30 ticks make 990 ms, and a one second interval has
            // passed only on the 31st.
            CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
            mpHeat->Update(0.033f);
        }
    }
    // A fixed box of the world's ground layer.
    void Ground(const Vector3& at, const Vector3& half)
    {
        Kit::BodyDesc desc;
        // The box takes half sizes, so half extents of 5 about height 0 put the top at 5.
        desc.shape = Kit::Shape::CreateBox(Kit::Vec3{half.x, half.y, half.z}, 0.0f);
        desc.position = Kit::Vec3{at.x, at.y, at.z};
        desc.motion = Kit::MotionKind::Fixed;
        CGameRigidBody* body = CGameRigidBody::Create(desc, &mOwner);
        // Drops the reference that came with creating the shape, now that the body has been made
        // from it. The body itself stays with mBodies until TearDown.
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
    }

    CHeatManager* mpHeat = nullptr;
    std::vector<CGameObject*> mPlaced;
    std::vector<CGameRigidBody*> mBodies;
    // Bodies made by Ground are given its address, so it has to live at least as long as they do.
    QorvTest::PlainOwner mOwner{Vector3(0, 0, 0)};
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    // Declared before the spawns' archetype: the heat manager's spawns go first.
    CParamBlockAIHuman mHumanAI;
    CParamBlockHumanSounds mHumanSounds;
    std::unique_ptr<CAnimObjectAIArchetype> mpHumanFigure;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    CAIArchetype mHumanArchetype;
    uint32_t muSavedClock = 0;
    // Shared by points and areas, so that neither ids nor names repeat within a test: a point
    // followed by an area gives Point0 and Area1.
    uint64_t muPoints = 0;
};

// A spawn point draws its texture counter (0 to 2) from the default generator
// as it is made, never enabled (the loop's) or read and placed: exactly one draw.
TEST_F(SpawnerTest, ASpawnPointDrawsItsTextureCounterOnceAsItIsMade)
{
    // The default generator is shared by the whole program, so its state is put back at the end
    // and later tests draw what they would have drawn without this one.
    const Qorv::Random saved = Qorv::gDefaultRandom;
    for (uint32_t seed : {7u, 0x12345678u, 0x26F5B720u})
    {
        SCOPED_TRACE(seed);
        Qorv::gDefaultRandom.SetSeed(seed);
        // A twin generator with the same seed predicts the draw. Comparing the states afterwards
        // is stricter than comparing the counters: it also catches an extra draw that happens not
        // to change the result.
        Qorv::Random expected(seed);
        const uint32_t counter = expected.urand(3);
        CSpawnPoint point;
        EXPECT_EQ(counter, point.GetTextureCounter());
        EXPECT_EQ(expected.GetState(), Qorv::gDefaultRandom.GetState()) << "one draw";
    }

    // The same check for a point that is read, linked and initialised. A second draw anywhere on
    // that path would leave the two states apart.
    Qorv::gDefaultRandom.SetSeed(99);
    Qorv::Random expected(99);
    const uint32_t counter = expected.urand(3);
    CSpawnPoint* read = Point(SPointValues());
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(counter, read->GetTextureCounter());
    EXPECT_EQ(expected.GetState(), Qorv::gDefaultRandom.GetState()) << "nothing more on the way to the level";
    Qorv::gDefaultRandom = saved;
}

TEST_F(SpawnerTest, AnOmittedModeOrOptionTakesTheValueReadForTheSpawnerBefore)
{
    SPointValues first;
    // Only the saucer mode is written. The other two come from the freshly reset staging, which
    // has them on, so the flags end up as on foot and mech.
    first.modes[1] = 0;
    first.options[0] = 0; // no donut...
    first.options[1] = 1; // ...because it is locked until death
    first.options[4] = 1;
    CSpawnPoint* a = Point(first);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(CSpawner::kActiveOnFoot | CSpawner::kActiveMech, a->GetModeFlags());
    EXPECT_EQ(CSpawnPoint::kNoDespawnUntilDeath | CSpawnPoint::kRespectCaps, a->GetOptions());

    // Nothing is written for this point, so its modes and options must equal those of the first
    // one, including the donut that was switched off.
    CSpawnPoint* b = Point(SPointValues());
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(a->GetModeFlags(), b->GetModeFlags());
    EXPECT_EQ(a->GetOptions(), b->GetOptions());

    // Only the lock is written, as 0. The donut was staged as off, which would leave a point with
    // neither, and that combination is turned into one with the donut. The caps option is still
    // inherited from the first point.
    SPointValues neither;
    neither.options[1] = 0;
    CSpawnPoint* c = Point(neither);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(CSpawnPoint::kRespectDonut | CSpawnPoint::kRespectCaps, c->GetOptions())
        << "neither donut nor lock: the donut is forced on";
    EXPECT_LT(c->GetTextureCounter(), 3);
    EXPECT_EQ(0u, c->GetIntervalMs());
}

TEST_F(SpawnerTest, ACountWithoutAnArchetypeFailsTheLinkWithALogLine)
{
    QorvTest::LogCapture log;
    SPointValues v;
    v.archetype = 0;
    EXPECT_EQ(nullptr, Point(v));
    // A refused point must not stay behind in the manager's list, or the manager would go on
    // giving turns to an object that has been destroyed.
    EXPECT_EQ(0u, mpHeat->GetSpawnPointCount());
    bool logged = false;
    for (const std::string& text : log.Texts(Qorv::Log::kError))
        logged = logged || text.find("\"Spawn Archetype\"") != std::string::npos;
    EXPECT_TRUE(logged);

    v.count = 0; // nothing to spawn: no archetype needed
    CSpawnPoint* idle = Point(v);
    ASSERT_NE(nullptr, idle);
    EXPECT_TRUE(idle->IsEnabled());

    // A navigation-snapped spawner needs its mesh.
    const float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {20, 0, 0}};
    // Written by hand because the fixture's helpers make only points and areas.
    SObjectRecord snap{kPointIds + 99, "CSpawnNavSnap", "Snap", {}};
    snap.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", m))
        .List("CSpawner", PropertyListBuilder().Instance("Navigation Mesh", 0))
        .List("CSpawnBox", PropertyListBuilder().Float("Width", 4).Float("Depth", 4));
    auto* spawner = QorvTest::ReadObjectRecordAs<CSpawnNavSnap>(snap);
    // The read itself succeeds. The missing mesh is noticed only while linking, so the refusal
    // shows in Placed.
    ASSERT_NE(nullptr, spawner);
    EXPECT_FALSE(Placed(spawner));
    logged = false;
    for (const std::string& text : log.Texts(Qorv::Log::kError))
        logged = logged || text.find("\"Snap\" has no \"Navigation Mesh\"") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SpawnerTest, APointInactiveInEveryModeInUseSpawnsNothingAndReportsItsWorkDone)
{
    // SetUp puts the player on foot, the one mode switched off here. The other two are written out
    // so that nothing depends on staged values.
    SPointValues v;
    v.at = Vector3(50, 0, 0); // in the saucer's ring
    v.modes[0] = 0;
    v.modes[1] = 1;
    v.modes[2] = 1;
    CSpawnPoint* point = Point(v);
    ASSERT_NE(nullptr, point);
    mpHeat->InitializeSpawnPoints();
    // True means that no work is left for this turn, not that something was spawned; the count
    // below stays at zero.
    EXPECT_TRUE(point->DoSpawnWork());
    Tick(3);
    EXPECT_EQ(0u, mpHeat->GetSpawnedCount());
    // The saucer is one of its modes.
    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeUfo);
    // One tick makes one object although the point may hold two, because a spawn point makes at
    // most one in a turn.
    Tick();
    EXPECT_EQ(1u, mpHeat->GetSpawnedCount());
}

TEST_F(SpawnerTest, IntervalZeroSpawnsEachTickUntilFullAndAGivenBackSlotIsRefilled)
{
    // The spawn line is logged at debug level, so the level has to be lowered before the point
    // spawns.
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    CSpawnPoint* point = Point(SPointValues());
    ASSERT_NE(nullptr, point);
    ASSERT_EQ(1u, mpHeat->GetSpawnPointCount());
    mpHeat->InitializeSpawnPoints();
    EXPECT_EQ(Vector3(15, 0, 0), point->GetSpawnPosition()) << "no ground nor water in reach: the placed position";
    Tick();
    EXPECT_EQ(1u, point->GetLiveCount());
    Tick();
    EXPECT_EQ(2u, point->GetLiveCount());
    // Three further turns change nothing: two live objects are the point's whole count.
    Tick(3);
    EXPECT_EQ(2u, point->GetLiveCount());
    EXPECT_EQ(2u, mpHeat->GetSpawnedCount());
    // A point has no rows, so its spawns carry -1 here. Those of an area carry the index of the
    // row that made them.
    EXPECT_EQ(-1, mpHeat->GetSpawned(0)->miSpawnPointIndex);
    // The two flags together mean that a slot comes back when its object is despawned alive but
    // not when it dies. The despawn at the end of this test relies on the first.
    EXPECT_TRUE(mpHeat->GetSpawned(0)->mbRegenerateWhenAlive);
    EXPECT_FALSE(mpHeat->GetSpawned(0)->mbRegenerateWhenDead);
    bool logged = false;
    for (const std::string& text : log.Texts(Qorv::Log::kDebug))
        logged = logged || (text.find("@Point0_") != std::string::npos &&
                            text.find("spawned at 15.0 0.0 0.0, type 6") != std::string::npos);
    EXPECT_TRUE(logged);

    // Despawned alive: the slot comes back and is filled on the next tick.
    EXPECT_TRUE(mpHeat->ForceDespawn(mpHeat->GetSpawned(0)->mpProp));
    EXPECT_EQ(1u, point->GetLiveCount());
    Tick();
    EXPECT_EQ(2u, point->GetLiveCount());
}

TEST_F(SpawnerTest, TheIntervalSpacesSpawnsAndTheDonutKeepsThemOutOfTheInnerRadius)
{
    SPointValues v;
    v.interval = 1.0f;
    v.count = 3;
    CSpawnPoint* point = Point(v);
    ASSERT_NE(nullptr, point);
    SPointValues inside;
    inside.at = Vector3(3, 0, 0); // inner radius 6
    CSpawnPoint* near = Point(inside);
    ASSERT_NE(nullptr, near);
    mpHeat->InitializeSpawnPoints();
    EXPECT_EQ(1000u, point->GetIntervalMs());
    // The first spawn does not wait for the interval. The interval counts from a spawn that has
    // been made.
    Tick();
    EXPECT_EQ(1u, point->GetLiveCount());
    Tick(29); // 957 ms
    EXPECT_EQ(1u, point->GetLiveCount());
    // 31 ticks since the first spawn make 1023 ms, just past the interval. The 29 before stopped
    // at 957 ms, so the boundary is tested from both sides.
    Tick(2);
    EXPECT_EQ(2u, point->GetLiveCount());

    EXPECT_EQ(0u, near->GetLiveCount());
    // The nearer point has had its turn on every tick and made nothing. This switch lifts the
    // inner radius, so the same point at distance 3 spawns at once.
    CSpawner::sbSpawnAllInOuterRadius = true;
    EXPECT_TRUE(near->DoSpawnWork());
    EXPECT_EQ(1u, near->GetLiveCount());
}

TEST_F(SpawnerTest, OnlyAMadeObjectTakesASlotAndRestartsTheTimer)
{
    auto* fickle = new CFickleArchetype();
    Qorv::UidRegistry::Register(kFickleId, fickle);
    // Handed to mPlaced at once, so that TearDown destroys it even if an assertion below ends the
    // test early.
    mPlaced.push_back(fickle);
    SPointValues v;
    v.archetype = kFickleId;
    // The clock stands still in this test. Had the failed attempt restarted the timer, the second
    // try would have ten seconds to wait and could not succeed.
    v.interval = 10.0f;
    v.count = 1;
    CSpawnPoint* point = Point(v);
    ASSERT_NE(nullptr, point);
    mpHeat->InitializeSpawnPoints();
    // False tells the caller that the turn's work is still to be done. Neither the point nor the
    // manager may count an object that was not made.
    EXPECT_FALSE(point->DoSpawnWork());
    EXPECT_EQ(0u, point->GetLiveCount());
    EXPECT_EQ(0u, mpHeat->GetSpawnedCount());
    // The timer was not restarted: the next try spawns at once.
    fickle->mpReal = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kArchetypeId));
    EXPECT_TRUE(point->DoSpawnWork());
    EXPECT_EQ(1u, point->GetLiveCount());
}

// A human spawned at a free interactable within 5 m is sent into it and holds
// it: the next spawn finds it taken and stands on the point's own spot, which
// the first has left clear.
TEST_F(SpawnerTest, AHumanSpawnedAtAnInteractableHoldsItSoTheNextStandsOnThePoint)
{
    HumanArchetype(4);
    // The grid has to exist before the seat, because an interactable enters it while being
    // constructed; the assertion on IsInGrid depends on this order.
    ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
    // The seat is 4 away from the point at x = 15, within the 5 m search, and its type 4 is the
    // one the human's figure was given.
    auto seat = std::make_unique<CInteractable>(Vector3(19, 0, 0), 0.0f, 4, -1.0f, false, false);
    ASSERT_TRUE(seat->IsInGrid());
    SPointValues v;
    v.archetype = kHumanId;
    CSpawnPoint* point = Point(v);
    ASSERT_NE(nullptr, point);
    mpHeat->InitializeSpawnPoints();
    Tick();
    ASSERT_EQ(1u, mpHeat->GetSpawnedCount());
    Vector3 at;
    mpHeat->GetSpawned(0)->mpProp->GetProvidedPos(at);
    EXPECT_EQ(Vector3(19, 0, 0), at);
    EXPECT_FALSE(seat->IsFree()) << "the spawn holds the seat";
    Tick(3);
    ASSERT_EQ(2u, mpHeat->GetSpawnedCount());
    mpHeat->GetSpawned(1)->mpProp->GetProvidedPos(at);
    EXPECT_EQ(Vector3(15, 0, 0), at) << "not a second human on the seat";
    // The spawns leave the grid, and the seat, before the grid goes.
    mpHeat->DespawnAll();
    CGameObject::PurgeDeadObjects();
    seat.reset();
    CSpacialManager::DestroyInstance();
}

TEST_F(SpawnerTest, TheGroundProbeReachesOneAboveAndTenBelowAndTheWaterCatchesTheRest)
{
    CWaterHeightManager::Init();
    // The manager keeps the address and not the value, so assigning seaLevel in the loop moves the
    // water for each case. The variable has to stay alive until the manager is shut down.
    float seaLevel = 0.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&seaLevel);
    // The box covers x from 50 to 60, so cases at x = 55 can find ground and cases at x = 0 find
    // water at most.
    Ground(Vector3(55, 0, 0), Vector3(5, 5, 5)); // top at 5
    PhysicsManager::Poll(1.0f / 30.0f);
    CProbeSpawner probe;
    // From 4.5 the probe starts at 5.5 and still meets the top at 5. From 14.5 it reaches down to
    // 4.5 and meets it too. From 16.5 it ends at 6.5, above the top, and the water at 0 is further
    // than 10 away, so the position is refused.
    const struct
    {
        Vector3 from;
        float sea;
        bool placed;
        float y;
    } kCases[] = {
        {Vector3(0, 10.1f, 0), 0, false, 10.1f},  // no ground, beyond 10 above the water
        {Vector3(0, 10, 0), 0, true, 0},          // exactly 10 above: on the water
        {Vector3(0, -3, 0), 0, true, 0},          // below the water: up onto it
        {Vector3(55, 14.5f, 0), 0, true, 5},      // 9.5 above the ground
        {Vector3(55, 4.5f, 0), 0, true, 5},       // 0.5 below the top
        {Vector3(55, 16.5f, 0), 0, false, 16.5f}, // ground out of reach, 16.5 above the water
        {Vector3(55, 6, 0), 7, true, 7},          // the water is higher than the ground
    };
    for (const auto& c : kCases)
    {
        seaLevel = c.sea;
        Vector3 pos = c.from;
        EXPECT_EQ(c.placed, probe._setGroundHeightAt(pos)) << c.from.x << " " << c.from.y;
        // Also checked for refused cases: a failed probe has to leave the height as it was.
        EXPECT_NEAR(c.y, pos.y, 1e-3f) << c.from.x << " " << c.from.y;
    }
    CWaterHeightManager::Shutdown();
}

TEST_F(SpawnerTest, HeadingTowardThePlayerIncludesStandingStill)
{
    CProbeSpawner probe;
    // The direction to the player is -x, so the answer follows the sign of the dot product with
    // the velocity: positive for (-1, 0, 0), zero for standing still and for a right angle,
    // negative for (1, 0, 0). Zero counts as heading toward the player.
    const Vector3 pos = CPlayerManager::smapPlayerList[0]->GetCharacterPos() + Vector3(10, 0, 0);
    EXPECT_TRUE(probe._headingTowardZeth(pos, Vector3(0, 0, 0), 0));
    EXPECT_TRUE(probe._headingTowardZeth(pos, Vector3(-1, 0, 0), 0));
    EXPECT_TRUE(probe._headingTowardZeth(pos, Vector3(0, 0, 1), 0)) << "a right angle";
    EXPECT_FALSE(probe._headingTowardZeth(pos, Vector3(1, 0, 0), 0));
}

TEST_F(SpawnerTest, ALockedSpawnDuringAMissionIsKeptByTheMission)
{
    SPointValues v;
    v.options[1] = 1; // locked until death
    CSpawnPoint* locked = Point(v);
    SPointValues free;
    // Written out as 0 because leaving it out would inherit the lock staged by the point read just
    // before.
    free.options[1] = 0;
    free.at = Vector3(-15, 0, 0);
    CSpawnPoint* unlocked = Point(free);
    ASSERT_TRUE(locked && unlocked);
    const unsigned before = CMissionManager::GetMissionSpawnCount();
    // A forced spawn needs neither a tick nor an interval, so the two spawns of the locked point
    // differ only in whether a mission is running.
    EXPECT_NE(nullptr, locked->ForceSpawn(true, nullptr));
    EXPECT_EQ(before, CMissionManager::GetMissionSpawnCount()) << "no mission runs";
    CMissionManager::SetCurrentMission(true, false);
    EXPECT_NE(nullptr, locked->ForceSpawn(true, nullptr));
    EXPECT_NE(nullptr, unlocked->ForceSpawn(false, nullptr));
    EXPECT_EQ(before + 1, CMissionManager::GetMissionSpawnCount()) << "only the locked spawn";
    // Mission state is held class-wide, so it is cleared here before later tests can see it.
    CMissionManager::SetCurrentMission(false, false);
    EXPECT_EQ(3u, mpHeat->GetSpawnedCount());
}

TEST_F(SpawnerTest, TheAreaIsClearOfPropsHeatSpawnsAndTheWalkingRadius)
{
    ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
    CSpacialManager* grid = CSpacialManager::Instance();
    CProbeSpawner probe;
    auto* archetype = static_cast<CBasePropArchetype*>(Qorv::UidRegistry::Lookup(kArchetypeId));
    // The integers serve only as distinct owner addresses for the grid; nothing reads their
    // values.
    int owners[3];
    void* records[3] = {grid->AddObject(&owners[0], CSpacialManager::kProp, Vector3(0.5f, 0.5f, 0.5f)),
                        grid->AddObject(&owners[1], CSpacialManager::kHeatSpawnedProp, Vector3(0.5f, 0.5f, 0.5f)),
                        grid->AddObject(&owners[2], CSpacialManager::kSpawnArea, Vector3(0.5f, 0.5f, 0.5f))};
    grid->UpdateObject(records[0], Vector3(30, 0, 0));
    grid->UpdateObject(records[1], Vector3(30, 0, 30));
    // The spawn area record sits exactly where the third check is made, so that check passes only
    // if the search leaves out this kind.
    grid->UpdateObject(records[2], Vector3(-30, 0, 0));
    EXPECT_FALSE(probe._isAreaClearForSpawn(Vector3(30, 0, 0), archetype)) << "a prop";
    EXPECT_FALSE(probe._isAreaClearForSpawn(Vector3(30, 0, 30), archetype)) << "a heat spawn";
    EXPECT_TRUE(probe._isAreaClearForSpawn(Vector3(-30, 0, 0), archetype)) << "a union is no obstacle";
    EXPECT_TRUE(probe._isAreaClearForSpawn(Vector3(60, 0, 60), archetype));
    // The crate's extents (1, 1, 1) and the avatar's walking radius about it.
    const CGameOidLocalAvatar* avatar = CPlayerManager::GetLocalPlayer(0)->GetLocalAvatar();
    ASSERT_NE(nullptr, avatar);
    Vector3 at;
    avatar->GetProvidedPos(at);
    const float r = avatar->GetISectSize();
    // The crate's extents have a squared length of 1 + 1 + 1 = 3, to which the square of the
    // walking radius is added. With a radius of 1 the reach would be 2. The checks below stand
    // 0.01 inside and 0.01 outside it.
    const float reach = std::sqrt(3.0f + r * r);
    EXPECT_FALSE(probe._isAreaClearForSpawn(at + Vector3(reach - 0.01f, 5, 0), archetype)) << "height does not count";
    EXPECT_TRUE(probe._isAreaClearForSpawn(at + Vector3(0, 0, reach + 0.01f), archetype));
    // The records are removed before the grid that holds them is destroyed.
    for (void* record : records)
        grid->RemoveObject(record);
    CSpacialManager::DestroyInstance();
}

TEST_F(SpawnerTest, AFullCapDespawnsOneBehindThePlayersUnlessTheWholeRingFills)
{
    auto* archetype = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kArchetypeId));
    // Puts twelve props in a line along x, from -6 to 5, and counts them as civilian bipeds, which
    // fills that cap. The lambda returns nothing because ASSERT_TRUE leaves its enclosing function
    // with a plain return.
    const auto fill = [&](float z) {
        for (int i = 0; i < 12; ++i)
        {
            auto* prop = static_cast<CGameOidProp*>(archetype->MakeObject()->GetAs(&CGameOidProp::s_ClassInfo));
            prop->InitializePosition(Vector3(static_cast<float>(i) - 6.0f, 0, z), Qorv::Quat());
            prop->Enable();
            ASSERT_TRUE(mpHeat->OnSpawnForce(prop, CHeatManager::kHeatCivilianBiped));
        }
    };
    CLocalPlayer* local = CPlayerManager::GetLocalPlayer(0);
    local->GetCamera(local->GetCurrentCameraType())->mData.mLookAt = Vector3(0, 0, 1);
    // CapFull is more than a question. When the cap is reached it may despawn one object out of
    // view and then report room, so calling it can change the spawned count.
    EXPECT_FALSE(CSpawner::CapFull(CHeatManager::kHeatCivilianBiped)) << "room left";
    fill(20); // in front
    EXPECT_TRUE(CSpawner::CapFull(CHeatManager::kHeatCivilianBiped)) << "nothing behind to make room";
    EXPECT_EQ(12u, mpHeat->GetSpawnedCount());
    mpHeat->DespawnAll();
    fill(-20); // behind
    CSpawner::sbSpawnAllInOuterRadius = true;
    EXPECT_TRUE(CSpawner::CapFull(CHeatManager::kHeatCivilianBiped));
    EXPECT_EQ(12u, mpHeat->GetSpawnedCount()) << "filling the whole ring despawns nothing";
    CSpawner::sbSpawnAllInOuterRadius = false;
    // The same twelve stand behind the camera. With the switch off, one of them is given up, and
    // the answer changes from full to not full.
    EXPECT_FALSE(CSpawner::CapFull(CHeatManager::kHeatCivilianBiped));
    EXPECT_EQ(11u, mpHeat->GetSpawnedCount()) << "one behind made room";
}

// Opens the box's own tests.
struct SBoxOpener : CSpawnArea
{
    // The method is not public, so its address has to be taken through a derived class. The
    // pointer has the type of the class that declares the method, so it can be used on an ordinary
    // CSpawnArea without casting it to this struct.
    static constexpr auto kInRange = &SBoxOpener::_heatLevelInRange;
};

// A box that counts its turns instead of spawning.
class CCountingBox : public CSpawnArea
{
public:
    CCountingBox(float width, float depth)
    {
        // Sets the size directly, without a record. No rows are filled in, so all such boxes have
        // equal rows and a union accepts them together.
        mfWidth = width;
        mfDepth = depth;
    }
    bool DoSpawnWork() override
    {
        ++miTurns;
        return true;
    }
    int miTurns = 0;
};

TEST_F(SpawnerTest, RowsAreCompactedAndAHalfSpecialAlertRowSpawnsOnlyDuringTheAlert)
{
    QorvTest::LogCapture log;
    // The first row names no archetype, so the second written row becomes row 0 and the third row
    // 1. The checks below use those shifted indices.
    CSpawnArea* area = Area(Vector3(20, 0, 0), 10, 6, {{0, 0, 4, 3}, {kArchetypeId, 2, 6, 1}, {kArchetypeId, 1, 3, 2}});
    ASSERT_NE(nullptr, area);
    ASSERT_EQ(2u, area->GetRowCount()) << "the row without an archetype is dropped";
    bool logged = false;
    for (const std::string& text : log.Texts(Qorv::Log::kWarning))
        logged = logged || text.find("row 1 has no archetype") != std::string::npos;
    EXPECT_TRUE(logged);
    // The row was written as 2 to 6. Because one end is the special alert level 6, both ends
    // become 6, and the ordinary levels from 2 upward no longer match.
    EXPECT_EQ(6u, area->GetRowMin(0));
    EXPECT_EQ(6u, area->GetRowMax(0));
    EXPECT_EQ(1u, area->GetRowMin(1));
    EXPECT_EQ(3u, area->GetRowMax(1));
    const auto inRange = [area](unsigned level, int row) { return (area->*SBoxOpener::kInRange)(level, row); };
    for (unsigned level = 0; level <= 4; ++level)
        EXPECT_FALSE(inRange(level, 0)) << level;
    // The alert brings row 0 into range even at level 0, while row 1 keeps its own limits of 1 to
    // 3.
    CSpawner::sbSpecialAlert = true;
    EXPECT_TRUE(inRange(0, 0));
    EXPECT_FALSE(inRange(0, 1));
    EXPECT_TRUE(inRange(1, 1));
    EXPECT_TRUE(inRange(3, 1));
    EXPECT_FALSE(inRange(4, 1));
}

TEST_F(SpawnerTest, ARowOfThreeTakesEveryColumnSixApart)
{
    // The starting column can differ between areas, so several are made and each is checked
    // against its own first cell.
    for (int trial = 0; trial < 4; ++trial)
    {
        CSpawnArea* area = Area(Vector3(20, 0, 0), 16, 16, {{kArchetypeId, 0, 4, 3}});
        ASSERT_NE(nullptr, area);
        ASSERT_EQ(3u, area->GetPoolCount(0));
        // The low four bits of a cell are its column, one of 16. The first is 0, 6 or 12, and the
        // following ones are 6 further with wrapping: starting at 12 they are 18 & 15 = 2 and 24 &
        // 15 = 8.
        const int first = area->GetPoolCell(0, 0) & 15;
        EXPECT_EQ(0, first % 6);
        EXPECT_LE(first, 12);
        EXPECT_EQ((first + 6) & 15, area->GetPoolCell(0, 1) & 15);
        EXPECT_EQ((first + 12) & 15, area->GetPoolCell(0, 2) & 15);
    }
}

TEST_F(SpawnerTest, ABoxNoUnionTookMakesItsOwnUnderItsNameInTheGrid)
{
    // Created before the area, so that the union made while placing it can enter the grid.
    ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Vector3(0, 0, 0), Vector3(8.0f, 100.0f, 8.0f), 16, 16));
    CSpawnArea* area = Area(Vector3(20, 0, 4), 10, 6, {{kArchetypeId, 3, 4, 2}});
    ASSERT_NE(nullptr, area);
    CSpawnAreaUnion* own = UnionOf(area);
    ASSERT_NE(nullptr, own);
    EXPECT_TRUE(area->IsUnionMember());
    EXPECT_STREQ(area->GetName(), own->GetName());
    EXPECT_EQ(1u, own->GetAreaCount());
    EXPECT_TRUE(own->IsEnabled());
    // Width runs along x and depth along z: 20 plus and minus 5 gives 15 to 25, and 4 plus and
    // minus 3 gives 1 to 7.
    EXPECT_EQ(Vector3(15, 0, 1), own->GetBoundsMin());
    EXPECT_EQ(Vector3(25, 0, 7), own->GetBoundsMax());
    Qorv::FixedArray<void*, 4> found;
    CSpacialManager::Instance()->FindObjects(found, CSpacialManager::kSpawnArea, Vector3(20, 0, 4), Vector3(1, 1, 1),
                                             nullptr, nullptr);
    ASSERT_EQ(1, found.GetCount());
    EXPECT_EQ(static_cast<void*>(own), found[0]);
    {
        // The run-end listing finds it too, from the player's outer radius (30).
        const Qorv::Log::ELevel level = Qorv::Log::GetLevel();
        QorvTest::LogCapture log;
        Qorv::Log::SetLevel(Qorv::Log::kDebug);
        CHeatManager::LogRunEnd();
        // The level is put back before the assertions, since a failing one would leave the test
        // here with debug logging still on.
        Qorv::Log::SetLevel(level);
        const std::vector<std::string> lines = log.Texts(Qorv::Log::kDebug);
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ("Heat: player 0: union " + std::string(own->GetName()) +
                      " in the grid as type 1, 1 area, at 20.0 0.0 4.0",
                  lines[0]);
    }
    // The union has to give up its grid record before the grid is destroyed, and the deferred
    // lists are run so that the disabling has taken effect by then.
    own->Disable();
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(nullptr, own->GetSpatialRecord());
    CSpacialManager::DestroyInstance();
}

TEST_F(SpawnerTest, AUnionTakesOnlyBoxesWithTheSameRowsAndGivesTurnsByArea)
{
    CSpawnArea* a = Area(Vector3(20, 0, 0), 10, 10, {{kArchetypeId, 1, 4, 2}});
    // Three times the area of the first box, 300 against 100, which gives the fractions 0.25 and
    // 0.75 below.
    CSpawnArea* same = Area(Vector3(40, 0, 0), 30, 10, {{kArchetypeId, 1, 4, 2}});
    // Differs from the first box only in the number to spawn, which is enough for the union to
    // turn it away.
    CSpawnArea* other = Area(Vector3(60, 0, 0), 30, 10, {{kArchetypeId, 1, 4, 3}});
    ASSERT_TRUE(a && same && other);
    CSpawnAreaUnion area;
    area.SetName("Union");
    EXPECT_TRUE(area.AddArea(a));
    EXPECT_TRUE(area.AddArea(same));
    EXPECT_FALSE(area.AddArea(other)) << "other rows";
    EXPECT_FLOAT_EQ(0.25f, area.GetFraction(0));
    EXPECT_FLOAT_EQ(0.75f, area.GetFraction(1));
    // The plain mean of the two box centres, 20 and 40. Neither the areas nor the bounds enter
    // into it: weighting by area, or halving the bounds from 15 to 55, would give 35.
    EXPECT_EQ(Vector3(30, 0, 0), area.GetCentre());
    EXPECT_EQ(Vector3(15, 0, -5), area.GetBoundsMin());
    EXPECT_EQ(Vector3(55, 0, 5), area.GetBoundsMax());

    // The boxes outlive the union that holds them.
    CCountingBox small(10, 10), large(30, 10);
    CCountingBox more[7] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    CSpawnAreaUnion counted;
    ASSERT_TRUE(counted.AddArea(&small));
    ASSERT_TRUE(counted.AddArea(&large));
    // The small box holds a quarter of the area, so about 1000 of 4000 turns should fall to it.
    // The standard deviation is about 27, which makes the tolerance of 100 wide enough for chance.
    // The sum shows that each turn goes to exactly one box.
    for (int i = 0; i < 4000; ++i)
        EXPECT_TRUE(counted.DoSpawnWork());
    EXPECT_NEAR(1000, small.miTurns, 100);
    EXPECT_EQ(4000, small.miTurns + large.miTurns);

    QorvTest::LogCapture log;
    // Two boxes are in already, so these seven would make nine. The union holds eight, and only
    // the last one is refused and logged.
    for (CCountingBox& box : more)
        counted.AddArea(&box);
    EXPECT_EQ(8u, counted.GetAreaCount());
    EXPECT_EQ(1u, log.Texts(Qorv::Log::kWarning).size()) << "the ninth is ignored, logged";
}

TEST_F(SpawnerTest, AnAreaSpawnsInFrontAndReportsDoneWhileEveryPlayerStandsStillWithAMovingDonut)
{
    // The box lies ahead of the camera on z. Its rows ask for two and one, so a full turn makes
    // three objects.
    CSpawnArea* area = Area(Vector3(0, 0, 15), 8, 4, {{kArchetypeId, 0, 4, 2}, {kArchetypeId, 0, 4, 1}});
    ASSERT_NE(nullptr, area);
    CWaterHeightManager::Init(); // the sea at -80 is beyond reach; this one is at the area's height
    float seaLevel = 0.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&seaLevel);
    CLocalPlayer* local = CPlayerManager::GetLocalPlayer(0);
    CCamera* camera = local->GetCamera(local->GetCurrentCameraType());
    camera->mData.mLookAt = Vector3(0, 0, -1); // looking away
    EXPECT_FALSE(area->DoSpawnWork());
    EXPECT_EQ(0u, mpHeat->GetSpawnedCount());
    camera->mData.mLookAt = Vector3(0, 0, 1);
    // Unlike a spawn point, an area works through its rows and their cells in a single turn. Each
    // spawn uses up a cell, so the pool of row 0 is empty afterwards.
    EXPECT_TRUE(area->DoSpawnWork());
    EXPECT_EQ(3u, mpHeat->GetSpawnedCount()) << "every row in range, one spawn per cell";
    EXPECT_EQ(0u, area->GetPoolCount(0));
    // The third object comes from the second row, and its index is what lets a later despawn
    // return a cell to the right row.
    EXPECT_EQ(1, mpHeat->GetSpawned(2)->miSpawnPointIndex);
    EXPECT_TRUE(mpHeat->GetSpawned(0)->mbRegenerateWhenDead);
    // A spawned object that leaves gives its row a fresh cell.
    EXPECT_TRUE(mpHeat->ForceDespawn(mpHeat->GetSpawned(0)->mpProp));
    EXPECT_EQ(1u, area->GetPoolCount(0));

    QorvTest::SHeatManagerValues moving;
    moving.orientDonutTowardMovement = true;
    // Reading another record initialises the placed objects again, the old
    // manager's table with them: it must be empty by then.
    mpHeat->DespawnAll();
    // The fixture follows only one manager through mpHeat, which is about to point at the new one.
    // The old one joins mPlaced so that it is still destroyed.
    mPlaced.push_back(mpHeat);
    ASSERT_TRUE(QorvTest::ReadObjectRecord(QorvTest::HeatManagerRecord(kHeatId + 1, moving)));
    QorvTest::LinkAndInitPlacedObjects();
    mpHeat = CHeatManager::Instance();
    ASSERT_TRUE(mpHeat->IsDonutOrientedTowardMovement());
    EXPECT_TRUE(area->DoSpawnWork()) << "nobody moves: done";
    EXPECT_EQ(0u, mpHeat->GetSpawnedCount()) << "and nothing spawned";
    CWaterHeightManager::Shutdown();
}

TEST_F(SpawnerTest, ANavigationSnappedSpawnerSpawnsOnlyCandidatesHeadingTowardAPlayer)
{
    // Two waypoints on a road toward the player, joined both ways.
    auto* far = new CWaypoint();
    auto* near = new CWaypoint();
    far->Place(Vector3(0, 0, 22));
    near->Place(Vector3(0, 0, 12));
    // SetConnections takes an array of pointers, so each waypoint gets the address of a single one
    // with a count of 1.
    const CWaypoint* toNear = near;
    const CWaypoint* toFar = far;
    ASSERT_TRUE(far->SetConnections(&toNear, 1));
    ASSERT_TRUE(near->SetConnections(&toFar, 1));
    auto* mesh = new CNavigationMesh();
    CWaypoint* const waypoints[2] = {far, near};
    mesh->SetWaypoints(waypoints, 2);
    mPlaced.insert(mPlaced.end(), {far, near, mesh});
    // Registered before the spawners are read, since their records name the mesh by this id. The
    // id is borrowed from the fickle archetype, which this test does not use.
    Qorv::UidRegistry::Register(kFickleId, mesh);
    CWaterHeightManager::Init();
    float seaLevel = 0.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&seaLevel);

    // A box about each waypoint: its candidates start there.
    const auto road = [this](uint64_t id, float z) {
        const float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, z}};
        // The last hexadecimal digit of the id tells the two apart in the log: offset 97 ends in 1
        // and gives Road1, offset 98 gives Road2.
        SObjectRecord record{id, "CSpawnNavSnap", "Road" + std::to_string(id & 0xF), {}};
        record.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", m))
            .List("CSpawner", PropertyListBuilder().Instance("Navigation Mesh", kFickleId))
            .List("CSpawnBox", PropertyListBuilder()
                                   .Float("Width", 4)
                                   .Float("Depth", 4)
                                   .Instance("Archetype Spawned 1", kArchetypeId)
                                   .Enum("Min Heat Level 1", 0)
                                   .Enum("Max Heat Level 1", 4)
                                   .Int("Number To Spawn 1", 3));
        auto* spawner = QorvTest::ReadObjectRecordAs<CSpawnNavSnap>(record);
        return spawner && Placed(spawner) ? spawner : nullptr;
    };
    CSpawnNavSnap* toward = road(kPointIds + 97, 22);
    CSpawnNavSnap* away = road(kPointIds + 98, 12);
    ASSERT_TRUE(toward && away);
    ASSERT_EQ(3u, toward->GetPoolCount(0));
    ASSERT_EQ(3u, away->GetPoolCount(0));
    for (uint32_t k = 0; k < 3; ++k)
    {
        // Each waypoint has one connection, so a candidate starting in the far box can lead only
        // to the near one, and the other way round. mfT is its place along that stretch, from 0 up
        // to but not including 1.
        EXPECT_EQ(near, toward->GetCandidate(0, k)->mpEnd);
        EXPECT_EQ(far, away->GetCandidate(0, k)->mpEnd);
        EXPECT_GE(toward->GetCandidate(0, k)->mfT, 0.0f);
        EXPECT_LT(toward->GetCandidate(0, k)->mfT, 1.0f);
    }
    EXPECT_FALSE(away->DoSpawnWork()) << "every candidate leads away from the player";
    // Candidates that were turned down stay in the pool, so the spawner can try them again on a
    // later turn.
    EXPECT_EQ(3u, away->GetPoolCount(0));
    EXPECT_TRUE(toward->DoSpawnWork());
    EXPECT_EQ(3u, mpHeat->GetSpawnedCount());
    EXPECT_EQ(0u, toward->GetPoolCount(0));
    // Each one that leaves brings a new candidate.
    EXPECT_TRUE(mpHeat->ForceDespawn(mpHeat->GetSpawned(0)->mpProp));
    EXPECT_EQ(1u, toward->GetPoolCount(0));
    mpHeat->DespawnAll();
    CWaterHeightManager::Shutdown();
}

// The first row makes civilian cars, read as such from their records; the
// second crates, which the heat counts as nothing.
TEST_F(SpawnerTest, AFullRowCapStopsThatRowWhileLaterRowsStillSpawn)
{
    constexpr uint64_t kCabBlock = 0x990000030ull;
    constexpr uint64_t kCab = 0x990000031ull;
    ASSERT_TRUE(ReadCarBlock(kCabBlock, "CabParams", false));
    ASSERT_TRUE(ReadCar(kCab, "CabType", kCabBlock, 0));
    // The cab and its block are linked before the area that names the cab is read and placed.
    QorvTest::LinkAndInitPlacedObjects();
    CSpawnArea* area = Area(Vector3(0, 0, 15), 8, 4, {{kCab, 0, 4, 2}, {kArchetypeId, 0, 4, 1}});
    ASSERT_NE(nullptr, area);
    CWaterHeightManager::Init();
    float seaLevel = 0.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&seaLevel);
    auto* archetype = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kArchetypeId));
    // Four civilian cars fill the vehicle cap; they stand far off.
    for (int i = 0; i < 4; ++i)
    {
        auto* prop = static_cast<CGameOidProp*>(archetype->MakeObject()->GetAs(&CGameOidProp::s_ClassInfo));
        prop->InitializePosition(Vector3(200, 0, static_cast<float>(i)), Qorv::Quat());
        prop->Enable();
        // The props are crates, but OnSpawnForce counts them under the type it is given, so they
        // fill the vehicle cap without any real car.
        ASSERT_TRUE(mpHeat->OnSpawnForce(prop, CHeatManager::kHeatCivilianVehicle));
    }
    ASSERT_TRUE(mpHeat->IsCapHit(CHeatManager::kHeatCivilianVehicle));
    CSpawner::sbSpawnAllInOuterRadius = true; // a full cap fails at once, nothing despawned behind
    EXPECT_TRUE(area->DoSpawnWork());
    EXPECT_EQ(5u, mpHeat->GetSpawnedCount()) << "only the second row spawned";
    EXPECT_EQ(2u, area->GetPoolCount(0));
    EXPECT_EQ(0u, area->GetPoolCount(1));
    mpHeat->DespawnAll();
    CWaterHeightManager::Shutdown();
}

// A drop-off car whose people have reached their cap is not spawned: the
// immediate kind checks its one archetype, the interval kind every seat's
// it names. All read from level records: soldiers the heat counts as enemy
// bipeds, an enemy car block, and the two kinds of drop-off block.
TEST_F(SpawnerTest, ADropoffCarWaitsWhileItsPeopleAreAtTheirCap)
{
    constexpr uint64_t kSoldierAI = 0x990000020ull;
    constexpr uint64_t kSoldierType = 0x990000021ull;
    constexpr uint64_t kCarBlock = 0x990000022ull;
    constexpr uint64_t kImmediate = 0x990000023ull;
    constexpr uint64_t kInterval = 0x990000024ull;
    constexpr uint64_t kPlainCar = 0x990000025ull;
    constexpr uint64_t kImmediateCar = 0x990000026ull;
    constexpr uint64_t kIntervalCar = 0x990000027ull;
    SObjectRecord ai{kSoldierAI, "CParamBlockAIHuman", "SoldierAI", {}};
    ai.List("CParamBlockAI_Base", PropertyListBuilder().Bool("Count as Enemy", 1));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(ai));
    SObjectRecord soldier{kSoldierType, "CAIArchetype", "SoldierType", {}};
    soldier
        .List("CPropArchetype", PropertyListBuilder()
                                    .Instance("Param Block Prop Name", kBlockId)
                                    .Instance("Anim Object Archetype Name", kVisualId))
        .List("CAIArchetype", PropertyListBuilder().Instance("Param Block AI Name", kSoldierAI));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(soldier));
    ASSERT_TRUE(ReadCarBlock(kCarBlock, "PoliceParams", true));
    SObjectRecord immediate{kImmediate, "CParamBloAICarDropoffImmediate", "Squad", {}};
    immediate.List("CParamBloAICarDropoffImmediate",
                   PropertyListBuilder().Instance("Dropoff Archetype", kSoldierType).Int("Number To Dropoff", 2));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(immediate));
    SObjectRecord interval{kInterval, "CParamBloAICarDropoffInterval", "Relay", {}};
    // No driver is named and only one passenger seat carries soldiers, so the cap check has to go
    // past an empty seat to find them.
    interval.List("CParamBloAICarDropoffInterval", PropertyListBuilder()
                                                       .Instance("Driver Archetype", 0)
                                                       .Instance("Passenger 2 Archetype", kSoldierType)
                                                       .Int("Number To Dropoff Pass 2", 1));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(interval));
    ASSERT_TRUE(ReadCar(kPlainCar, "PlainCar", kCarBlock, 0));
    ASSERT_TRUE(ReadCar(kImmediateCar, "SquadCar", kCarBlock, kImmediate));
    ASSERT_TRUE(ReadCar(kIntervalCar, "RelayCar", kCarBlock, kInterval));
    // The car, soldier and drop-off records name one another by id, so all are linked before the
    // types are asked for below.
    QorvTest::LinkAndInitPlacedObjects();
    const auto type = [](uint64_t id) {
        return CHeatManager::GetHeatTypeFromArchetype(static_cast<CBasePropArchetype*>(Qorv::UidRegistry::Lookup(id)));
    };
    ASSERT_EQ(CHeatManager::kHeatEnemyBiped, type(kSoldierType));
    ASSERT_EQ(CHeatManager::kHeatEnemyVehicle, type(kImmediateCar));

    CWaterHeightManager::Init();
    float seaLevel = 0.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&seaLevel);
    CSpawner::sbSpawnAllInOuterRadius = true; // a full cap fails at once, nothing despawned behind
    auto* crate = static_cast<CPropArchetype*>(Qorv::UidRegistry::Lookup(kArchetypeId));
    // Enemies far off, counted as enemy bipeds; the cap is 4.
    const auto enemies = [&](int n) {
        for (int i = 0; i < n; ++i)
        {
            auto* prop = static_cast<CGameOidProp*>(crate->MakeObject()->GetAs(&CGameOidProp::s_ClassInfo));
            prop->InitializePosition(Vector3(200, 0, static_cast<float>(i)), Qorv::Quat());
            prop->Enable();
            ASSERT_TRUE(mpHeat->OnSpawnForce(prop, CHeatManager::kHeatEnemyBiped));
        }
    };
    struct SCase
    {
        uint64_t car;
        int enemies;
        bool spawned;
    };
    // Four enemies are the cap, three leave one place. The plain car brings nobody, so it must
    // spawn even at the cap, which shows that the people and not the car hold the others back.
    const SCase cases[] = {
        {kImmediateCar, 4, false}, {kImmediateCar, 3, true}, {kIntervalCar, 4, false},
        {kIntervalCar, 3, true},   {kPlainCar, 4, true},
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(n++);
        // Placing the area settles the heat manager's table: the enemies come after.
        CSpawnArea* area = Area(Vector3(0, 0, 15), 8, 4, {{c.car, 0, 4, 1}});
        ASSERT_NE(nullptr, area);
        enemies(c.enemies);
        ASSERT_EQ(c.enemies == 4, mpHeat->IsCapHit(CHeatManager::kHeatEnemyBiped));
        // Called on this area directly and not through Tick, so the areas of the earlier cases,
        // which are still placed, get no turn of their own.
        EXPECT_EQ(c.spawned, area->DoSpawnWork());
        const uint32_t count = static_cast<uint32_t>(c.enemies) + (c.spawned ? 1u : 0u);
        ASSERT_EQ(count, mpHeat->GetSpawnedCount());
        if (c.spawned)
        {
            CGameOidProp* made = mpHeat->GetSpawned(count - 1)->mpProp;
            EXPECT_NE(nullptr, made->GetAs(&CGameOidAICar::s_ClassInfo));
            EXPECT_EQ(1u, mpHeat->GetLiveCount(CHeatManager::kHeatEnemyVehicle));
        }
        EXPECT_EQ(c.spawned ? 0u : 1u, area->GetPoolCount(0)) << "a held-back car keeps its cell";
        // Empties the manager's table and finishes off the objects before the next case, because
        // placing its area initialises that table again.
        mpHeat->DespawnAll();
        CGameObject::MaintainDefferedLists();
        CGameObject::PurgeDeadObjects();
    }
    CWaterHeightManager::Shutdown();
}

} // namespace SpawnerTests
