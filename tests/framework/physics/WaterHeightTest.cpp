// Water heights: the sea level, rectangle and circle pools with strict edges,
// the higher surface winning, and segments cut at the surface.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/physics/CWaterPoolLocatable.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tests/support/LogCapture.h"

namespace {

using Qorv::Vector3;

// Each axis becomes one row and the position the last row, so a scale is simply the length of its
// axis: Vector3(4, 0, 0) as x means scale 4 along world x.
Qorv::Matrix4 Placement(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& at)
{
    return Qorv::Matrix4(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, at.x, at.y, at.z, 1);
}

// The fixture owns the pools and the manager only refers to them, so a test can destroy a single
// pool and watch the manager's count change.
class WaterHeightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CWaterHeightManager::Init();
        CWaterLocatorManager::Init();
    }
    void TearDown() override
    {
        // The pools go first, while the manager they take themselves out of is still running.
        mPools.clear();
        CWaterHeightManager::Shutdown();
        CWaterLocatorManager::Shutdown();
    }

    // The pool is returned and kept in mPools even when the manager is full and does not take it,
    // so the size of mPools can exceed the manager's count.
    CWaterPoolLocatable* AddPool(int shape, const Qorv::Matrix4& placement)
    {
        mPools.emplace_back(new CWaterPoolLocatable());
        CWaterPoolLocatable* pool = mPools.back().get();
        pool->miShape = shape;
        pool->SetUpFromPlacement(placement);
        CWaterHeightManager::Instance()->Add(pool);
        return pool;
    }

    static float Height(float x, float z) { return CWaterHeightManager::Instance()->GetWaterHeight(x, z); }

    std::vector<std::unique_ptr<CWaterPoolLocatable>> mPools;
};

} // namespace

// x scale 4 and y scale 2 give half lengths 2 along x and 1 along z; the z
// scale plays no part.
TEST_F(WaterHeightTest, PointsOnARectangleEdgeOrCircleRimAreOutside)
{
    // Centred at x 10 with half lengths 2 and 1, it covers x from 8 to 12 and z from -1 to 1,
    // edges excluded. So (11.9, 0.9) reads its surface, -5, while (12, 0) lies on the edge and
    // falls back to the sea level, -80.
    AddPool(CWaterPoolLocatable::kRectangle,
            Placement(Vector3(4, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 7), Vector3(10, -5, 0)));
    // Here the half length 2 runs along world z and the half length 1 along world x: x from -11 to
    // -9, z from -2 to 2. That is why z 1.9 is inside, which it would not be without the turn.
    AddPool(CWaterPoolLocatable::kRectangle, // turned a quarter: its x axis runs along world z
            Placement(Vector3(0, 0, 4), Vector3(0, 2, 0), Vector3(-1, 0, 0), Vector3(-10, -6, 0)));
    // The radius is 3, half of the larger scale, 6. The point (2.9, 20) is 2.9 from the centre and
    // inside; (3, 20) and (0, 17) are exactly 3 away and outside.
    AddPool(CWaterPoolLocatable::kCircle,
            Placement(Vector3(6, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 1), Vector3(0, -10, 20)));
    // Its surface at 10 is above all the others and its scales span the origin, so the row for (0,
    // 0) would read 10 if the shape counted.
    AddPool(2, Placement(Vector3(50, 0, 0), Vector3(0, 50, 0), Vector3(0, 0, 50), Vector3(0, 10, 0)));
    struct SCase
    {
        float mfX, mfZ, mfHeight;
    };
    const SCase kCases[] = {
        {11.9f, 0.9f, -5.0f},  {12.0f, 0.0f, -80.0f},  {10.0f, 1.0f, -80.0f},  {8.0f, -0.5f, -80.0f},
        {-10.0f, 1.9f, -6.0f}, {-11.0f, 0.0f, -80.0f}, {-10.0f, 2.0f, -80.0f}, {2.9f, 20.0f, -10.0f},
        {3.0f, 20.0f, -80.0f}, {0.0f, 17.0f, -80.0f},  {0.0f, 0.0f, -80.0f}, // the pool of an unknown shape holds nothing
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(c.mfHeight, Height(c.mfX, c.mfZ)) << c.mfX << ", " << c.mfZ;
}

TEST_F(WaterHeightTest, TheHighestSurfaceWinsAndLowPoolsNeverChangeTheSeaLevel)
{
    // A circle of radius 10: the point (5, 5) is about 7.07 from its centre and so inside, but
    // outside the two small rectangles at the origin, which reach 2 each way.
    const Qorv::Matrix4 wide = Placement(Vector3(20, 0, 0), Vector3(0, 20, 0), Vector3(0, 0, 1), Vector3(0, -2, 0));
    AddPool(CWaterPoolLocatable::kCircle, wide);
    AddPool(CWaterPoolLocatable::kRectangle,
            Placement(Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)));
    // Added after the higher pool at -1, so a lookup that let the last match win would give -4 at
    // the origin.
    AddPool(CWaterPoolLocatable::kRectangle,
            Placement(Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(0, 0, 1), Vector3(0, -4, 0)));
    // This surface lies below the sea level, so the point (50, 0) reads -80 and not -90.
    AddPool(CWaterPoolLocatable::kRectangle,
            Placement(Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(0, 0, 1), Vector3(50, -90, 0)));
    EXPECT_EQ(-1.0f, Height(0, 0));
    EXPECT_EQ(-2.0f, Height(5, 5));
    EXPECT_EQ(-80.0f, Height(50, 0));

    // The manager is given the address of this variable, and its value takes the place of the
    // default -80. At 3 it is above every pool here, so it wins inside the pools as well as in the
    // open.
    float seaLevel = 3.0f;
    CWaterHeightManager::Instance()->SetSeaLevelSource(&seaLevel);
    EXPECT_EQ(3.0f, Height(0, 0));
    EXPECT_EQ(3.0f, Height(200, 0));
}

TEST_F(WaterHeightTest, AtMostEightPoolsAndTwentyLocatorsAreKept)
{
    const Qorv::Matrix4 pool = Placement(Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(0, 0, 1), Vector3(0, 0, 0));
    // These eight fill the manager. The ninth has the higher surface, 5, so the height staying 0
    // shows that it was turned away and did not replace another pool.
    for (int i = 0; i < 8; ++i)
        AddPool(CWaterPoolLocatable::kRectangle, pool);
    AddPool(CWaterPoolLocatable::kRectangle,
            Placement(Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3(0, 0, 1), Vector3(0, 5, 0)));
    EXPECT_EQ(8, CWaterHeightManager::Instance()->GetPoolCount());
    EXPECT_EQ(0.0f, Height(0, 0));

    // The first entry is one of the eight that were kept. Erasing the last would leave the count
    // at 8, as that pool did not join.
    mPools.erase(mPools.begin()); // a destroyed pool leaves the manager
    EXPECT_EQ(7, CWaterHeightManager::Instance()->GetPoolCount());

    CWaterLocatorManager* locators = CWaterLocatorManager::Instance();
    // The x of each locator is its index, so position 19 reading 19 shows that the first twenty
    // stay in order and the one with x 20 is dropped.
    for (int i = 0; i < 21; ++i)
        locators->AddWaterLocator(Vector3(float(i), 0, 0));
    EXPECT_EQ(20, locators->GetCount());
    EXPECT_EQ(19.0f, locators->GetPosition(19).x);
}

TEST_F(WaterHeightTest, SegmentsAreCutWhereTheyCrossTheSurfaceUnderTheirEnd)
{
    // The pool reaches 5 each way from the origin with its surface at 2; beyond it the sea level
    // of -80 applies.
    AddPool(CWaterPoolLocatable::kRectangle,
            Placement(Vector3(10, 0, 0), Vector3(0, 10, 0), Vector3(0, 0, 1), Vector3(0, 2, 0)));
    struct SCase
    {
        Vector3 mStart, mEnd;
        bool mbCut;
        Vector3 mOut;
    };
    // The height under the end point decides, even where the cut falls outside the pool. In the
    // second row y goes from 10 to 0 and meets 2 after 0.8 of the way, at x 40 - 32 = 8, past the
    // pool's edge at 5. The third row runs the other way, ends over the sea and is left whole.
    const SCase kCases[] = {
        {Vector3(0, 10, 0), Vector3(0, -6, 0), true, Vector3(0, 2, 0)},        // into the pool
        {Vector3(40, 10, 0), Vector3(0, 0, 0), true, Vector3(8, 2, 0)},        // starts outside it
        {Vector3(0, 0, 0), Vector3(40, 10, 0), false, Vector3(40, 10, 0)},     // ends over the sea: no crossing
        {Vector3(40, -90, 0), Vector3(40, -70, 0), true, Vector3(40, -80, 0)}, // out of the sea
        {Vector3(0, 1, 0), Vector3(1, -1, 0), false, Vector3(1, -1, 0)},       // all under water
        {Vector3(0, 5, 0), Vector3(1, 3, 0), false, Vector3(1, 3, 0)},         // all above
        {Vector3(0, 2, 0), Vector3(0, 1, 0), true, Vector3(0, 2, 0)},          // starts on the surface
    };
    for (const SCase& c : kCases)
    {
        // The odd start value shows that the result is written in both cases: without a cut it
        // must be the end of the segment.
        Vector3 out(99, 99, 99);
        EXPECT_EQ(c.mbCut, CWaterHeightManager::Instance()->ClampLineAtWater(out, c.mStart, c.mEnd)) << c.mStart.x;
        EXPECT_NEAR(c.mOut.x, out.x, 1e-5f) << c.mStart.x;
        EXPECT_NEAR(c.mOut.y, out.y, 1e-5f) << c.mStart.x;
        EXPECT_NEAR(c.mOut.z, out.z, 1e-5f) << c.mStart.x;
    }
}

namespace {

class WaterRecordTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        CWaterHeightManager::Init();
        CWaterLocatorManager::Init();
    }
    void TearDown() override
    {
        // The water managers are shut down last, so a pool destroyed on the way still finds the
        // one it leaves.
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
        CWaterHeightManager::Shutdown();
        CWaterLocatorManager::Shutdown();
    }
    // The matrix is three axis rows and then the position. A negative shape leaves out the pool's
    // property list, which is how a plain locator is read.
    static bool Read(uint64_t id, const char* className, const float matrix[4][3], int shape)
    {
        Qorv::Tools::SObjectRecord record{id, className, "Water", {}};
        record.List("CPlacedLocatable", Qorv::Tools::PropertyListBuilder().Matrix("Matrix", matrix));
        if (shape >= 0)
            record.List("CWaterPoolLocatable", Qorv::Tools::PropertyListBuilder().Enum("Shape", shape));
        return QorvTest::ReadObjectRecord(record);
    }
};

} // namespace

TEST_F(WaterRecordTest, PoolsJoinAtInitAndLocatorsAtLink)
{
    // The larger scale is now the y one, 6, giving radius 3 around (3, -4). At z -1.1 the distance
    // is 2.9, inside; at z -1 it is 3, on the rim and so outside.
    const float circle[4][3] = {{2, 0, 0}, {0, 6, 0}, {0, 0, 1}, {3, 1.5f, -4}};
    const float point[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 8, 9}};
    ASSERT_TRUE(Read(0x720000001ull, "CWaterPoolLocatable", circle, CWaterPoolLocatable::kCircle));
    ASSERT_TRUE(Read(0x720000002ull, "CWaterLocator", point, -1));
    // Reading a record makes the object but registers nothing; both counts stay 0 until the link
    // and init pass below.
    EXPECT_EQ(0, CWaterHeightManager::Instance()->GetPoolCount());
    EXPECT_EQ(0, CWaterLocatorManager::Instance()->GetCount());

    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(1, CWaterHeightManager::Instance()->GetPoolCount());
    EXPECT_EQ(1.5f, CWaterHeightManager::Instance()->GetWaterHeight(3, -1.1f)); // radius 3 from the y scale
    EXPECT_EQ(-80.0f, CWaterHeightManager::Instance()->GetWaterHeight(3, -1.0f));
    ASSERT_EQ(1, CWaterLocatorManager::Instance()->GetCount());
    EXPECT_EQ(Vector3(7, 8, 9), CWaterLocatorManager::Instance()->GetPosition(0));
}

// Any shape but a rectangle or a circle is read as it is and makes a pool that holds no point.
TEST_F(WaterRecordTest, APoolOfAnotherShapeHoldsNoPoint)
{
    // As a rectangle or a circle this would reach 4 each way with its surface at 2, so all three
    // points below would read 2.
    const float place[4][3] = {{8, 0, 0}, {0, 8, 0}, {0, 0, 8}, {0, 2, 0}};
    QorvTest::LogCapture log;
    ASSERT_TRUE(Read(0x720000003ull, "CWaterPoolLocatable", place, 2));
    QorvTest::LinkAndInitPlacedObjects();
    // The unknown shape is accepted without a warning, and the pool still takes one of the
    // manager's places.
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    ASSERT_EQ(1, CWaterHeightManager::Instance()->GetPoolCount());
    for (const float x : {0.0f, 1.0f, -3.0f})
        EXPECT_EQ(-80.0f, CWaterHeightManager::Instance()->GetWaterHeight(x, 0.0f)) << x;
}
