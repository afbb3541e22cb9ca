// Waypoint graphs: read from level records with their attachment lists, the
// registry of meshes, the breadth-first path search and the queries.
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/support/LogCapture.h"

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Random.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/view/Camera.h"
#include "platform/gx/Gx.h"
#include "tests/support/CameraPtr.h"
#include "tests/support/RecordingGxBackend.h"
#include "framework/state/GameRandom.h"
#include "game/ai/navigation/CJumpWaypoint.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/ai/navigation/NavigationManager.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Path = std::vector<const CWaypoint*>;

class NavigationGraph : public QorvTest::NavigationGraphTest
{
protected:
    template <class T>
    static T* Lookup(uint64_t id)
    {
        return static_cast<T*>(Qorv::UidRegistry::Lookup(id));
    }
};

// A level's mesh takes its attached waypoints in level order; each waypoint
// keeps its attached waypoints as one-way connections and skips anything
// else; the mesh registers with the centre of its waypoints' box. A mesh
// record without the vehicle and biped flags takes the values read last.
TEST_F(NavigationGraph, ALevelsMeshAndWaypointsComeFromTheirAttachmentLists)
{
    Qorv::Tools::StreamWriter level;
    const float a[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    const float b[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}};
    const float c[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 2, 20}};
    level.AddObject(0x9101, "CWaypoint", "WP_A")
        .List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", a))
        .List("CWaypoint", PropertyListBuilder().Float("Turn Radius Into (0 = disable)", 2.5f));
    level.AddObject(0x9102, "CJumpWaypoint", "WP_B").List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", b));
    level.AddObject(0x9103, "CWaypoint", "WP_C").List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", c));
    level.AddObject(0x9104, "CLocator", "NotAWaypoint");
    level.AddObject(0x9105, "CNavigationMesh", "Nav")
        .List("CNavigationMesh", PropertyListBuilder().Bool("Allow Vehicles", 0).Bool("Allow Bipeds", 1));
    level.AddObject(0x9106, "CNavigationMesh", "Inherits").List("CNavigationMesh", PropertyListBuilder());
    level.AddAttachedList(0x9101, {0x9104, 0x9103, 0x9102});
    level.AddAttachedList(0x9102, {0x9103});
    level.AddAttachedList(0x9105, {0x9101, 0x9102, 0x9103});
    QorvTest::LoadStreamChunks(level);

    auto* wpA = Lookup<CWaypoint>(0x9101);
    auto* wpB = Lookup<CWaypoint>(0x9102);
    auto* wpC = Lookup<CWaypoint>(0x9103);
    auto* mesh = Lookup<CNavigationMesh>(0x9105);
    ASSERT_TRUE(wpA && wpB && wpC && mesh);
    EXPECT_FLOAT_EQ(2.5f, wpA->GetTurnRadius());
    EXPECT_EQ(Vector3(10.0f, 2.0f, 20.0f), wpC->GetPosition());
    ASSERT_EQ(2u, wpA->GetConnectionCount()) << "the locator is skipped";
    EXPECT_EQ(wpC, wpA->GetConnection(0));
    EXPECT_EQ(wpB, wpA->GetConnection(1));
    EXPECT_EQ(0u, wpC->GetConnectionCount());
    EXPECT_TRUE(wpB->GetPerformSpecialAction());
    EXPECT_FALSE(wpA->GetPerformSpecialAction());
    EXPECT_TRUE(wpA->AllowAdvancement());

    ASSERT_EQ((std::vector<CWaypoint*>{wpA, wpB, wpC}), mesh->GetWaypoints());
    EXPECT_EQ(CNavigationMesh::kFlagAllowBipeds, mesh->GetFlags());
    EXPECT_EQ(CNavigationMesh::kFlagAllowBipeds, Lookup<CNavigationMesh>(0x9106)->GetFlags())
        << "the flags read last carry over";

    ASSERT_EQ(2u, NavigationManager::GetMeshCount());
    EXPECT_EQ(mesh, NavigationManager::GetMeshInfo(0).mpMesh);
    EXPECT_EQ(Vector3(5.0f, 1.0f, 10.0f), NavigationManager::GetMeshInfo(0).mCentre);

    // A waypoint cannot be moved once placed.
    wpA->SetControlPos(Vector3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), wpA->GetPosition());
    Vector3 provided;
    wpA->GetProvidedPos(provided);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), provided);
}

// A mesh with anything but waypoints attached fails its link and keeps no
// waypoints, so its queries find nothing.
TEST_F(NavigationGraph, AMeshWithANonWaypointAttachmentFailsItsLinkWithNoWaypoints)
{
    Qorv::Tools::StreamWriter level;
    level.AddObject(0x9201, "CWaypoint", "WP_A");
    level.AddObject(0x9202, "CLocator", "Stray");
    level.AddObject(0x9203, "CNavigationMesh", "Broken");
    level.AddAttachedList(0x9203, {0x9201, 0x9202});
    QorvTest::LogCapture log;
    QorvTest::LoadStreamChunks(level);
    bool reported = false;
    for (const std::string& line : log.Texts(Qorv::Log::kError))
        reported = reported || line.find("\"Broken\" has an attachment that is not a waypoint") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(0u, NavigationManager::GetMeshCount());
    if (auto* mesh = Lookup<CNavigationMesh>(0x9203))
    {
        EXPECT_TRUE(mesh->GetWaypoints().empty());
        EXPECT_EQ(nullptr, mesh->GetWaypointClosestTo(Vector3(0.0f, 0.0f, 0.0f)));
    }
}

// The registry holds 128 meshes: the 129th is refused and logged, and a
// mesh without waypoints has its centre at the origin.
TEST_F(NavigationGraph, The129thMeshIsRefusedAndLogged)
{
    CNavigationMesh* empty = Mesh({});
    QorvTest::LogCapture log;
    for (uint32_t i = 0; i < NavigationManager::kMaxMeshes; ++i)
        ASSERT_TRUE(NavigationManager::RegisterNavigationMesh(empty));
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), NavigationManager::GetMeshInfo(0).mCentre);
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
    CNavigationMesh* extra = Mesh({});
    extra->SetName("Extra");
    EXPECT_FALSE(NavigationManager::RegisterNavigationMesh(extra));
    EXPECT_EQ(NavigationManager::kMaxMeshes, NavigationManager::GetMeshCount());
    ASSERT_EQ(1u, log.Texts(Qorv::Log::kError).size());
    EXPECT_NE(std::string::npos, log.Texts(Qorv::Log::kError)[0].find("\"Extra\" refused"));
    NavigationManager::Clear();
    EXPECT_EQ(0u, NavigationManager::GetMeshCount());
}

// The search returns the path with the fewest waypoints, the first found
// breadth-first among equals, and follows connections one way only.
TEST_F(NavigationGraph, TheSearchFindsTheFewestWaypointsOneWayFirstFoundAmongEquals)
{
    //    A -> B -> D -> E          A -> C -> D is as short as A -> B -> D;
    //    A -> C -> D               B is first in A's connections.
    //    A -> F -> G -> H -> E     a longer way listed first in the mesh.
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(10, 0);
    CWaypoint* c = Waypoint(0, 10);
    CWaypoint* d = Waypoint(10, 10);
    CWaypoint* e = Waypoint(20, 10);
    CWaypoint* f = Waypoint(-10, 0);
    CWaypoint* g = Waypoint(-10, 10);
    CWaypoint* h = Waypoint(-10, 20);
    CWaypoint* lonely = Waypoint(50, 50);
    Connect(a, {f, b, c});
    Connect(b, {d});
    Connect(c, {d});
    Connect(d, {e});
    Connect(f, {g});
    Connect(g, {h});
    Connect(h, {e});
    CNavigationMesh* mesh = Mesh({a, b, c, d, e, f, g, h, lonely});

    Path path{lonely};
    EXPECT_TRUE(mesh->ComputePathTo(a, e, path));
    EXPECT_EQ((Path{a, b, d, e}), path) << "the fewest waypoints, B before C";
    EXPECT_TRUE(mesh->ComputePathTo(a, a, path));
    EXPECT_EQ((Path{a}), path);

    struct SCase
    {
        const char* mpWhat;
        const CWaypoint* mpStart;
        const CWaypoint* mpGoal;
    };
    const SCase unreachable[] = {
        {"against a one-way connection", b, a},
        {"to a waypoint nothing leads to", a, lonely},
        {"from a waypoint without connections", e, a},
        {"without a start", nullptr, a},
        {"without a goal", a, nullptr},
    };
    for (const SCase& test : unreachable)
    {
        path = Path{a};
        EXPECT_FALSE(mesh->ComputePathTo(test.mpStart, test.mpGoal, path)) << test.mpWhat;
        EXPECT_TRUE(path.empty()) << test.mpWhat;
    }

    // Reordering A's connections picks C among the equals.
    Connect(a, {c, b, f});
    EXPECT_TRUE(mesh->ComputePathTo(a, e, path));
    EXPECT_EQ((Path{a, c, d, e}), path);

    // Connections lead through a cycle and into another mesh's waypoint; each
    // search starts afresh from the marks the searches before it left.
    CWaypoint* beyond = Waypoint(30, 10);
    Connect(e, {a, beyond});
    Mesh({beyond});
    EXPECT_TRUE(mesh->ComputePathTo(b, beyond, path));
    EXPECT_EQ((Path{b, d, e, beyond}), path);
    EXPECT_TRUE(mesh->ComputePathTo(e, c, path));
    EXPECT_EQ((Path{e, a, c}), path);
    EXPECT_FALSE(mesh->ComputePathTo(beyond, a, path));
}

// Nearest and two nearest keep the earlier of equally near waypoints; the
// random waypoint avoids the excluded one; a one-waypoint mesh answers with
// it alone.
TEST_F(NavigationGraph, QueriesKeepTheEarlierOfEqualsAndAvoidTheExcluded)
{
    CWaypoint* west = Waypoint(-5, 0);
    CWaypoint* east = Waypoint(5, 0);
    CWaypoint* far = Waypoint(0, 30);
    CNavigationMesh* mesh = Mesh({west, east, far});
    const Vector3 middle(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(west, mesh->GetWaypointClosestTo(middle));
    const CWaypoint* nearest = nullptr;
    const CWaypoint* second = nullptr;
    mesh->GetWaypointsClosestTo(middle, nearest, second);
    EXPECT_EQ(west, nearest);
    EXPECT_EQ(east, second);
    mesh->GetWaypointsClosestTo(Vector3(-2.0f, 0.0f, 20.0f), nearest, second);
    EXPECT_EQ(far, nearest);
    EXPECT_EQ(west, second) << "the old first moves to second";
    mesh->GetWaypointsClosestTo(Vector3(0.0f, 0.0f, 29.0f), nearest, second);
    EXPECT_EQ(far, nearest);
    EXPECT_EQ(east, second) << "a first no nearer than the second does not displace it";

    Vector3 minimum;
    Vector3 maximum;
    mesh->CalculateBounds(minimum, maximum);
    EXPECT_EQ(Vector3(-5.0f, 0.0f, 0.0f), minimum);
    EXPECT_EQ(Vector3(5.0f, 0.0f, 30.0f), maximum);

    CNavigationMesh* pair = Mesh({west, east});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(east, pair->GetRandomWaypoint(west));
    const Qorv::Random saved = Qorv::gDefaultRandom;
    const uint32_t drawn = Qorv::urand(3);
    Qorv::gDefaultRandom = saved;
    EXPECT_EQ(mesh->GetWaypoints()[drawn], mesh->GetRandomWaypoint(nullptr)) << "the default generator";

    CNavigationMesh* single = Mesh({far});
    EXPECT_EQ(far, single->GetRandomWaypoint(far));
    EXPECT_EQ(nullptr, single->GetRandomWaypoint(nullptr));
    single->GetWaypointsClosestTo(middle, nearest, second);
    EXPECT_EQ(far, nearest);
    EXPECT_EQ(nullptr, second);
    CNavigationMesh* none = Mesh({});
    EXPECT_EQ(nullptr, none->GetWaypointClosestTo(middle));
}

// A random connection comes from the local generator; none without connections.
TEST_F(NavigationGraph, ARandomConnectionIsDrawnWithTheLocalGenerator)
{
    CWaypoint* hub = Waypoint(0, 0);
    std::vector<const CWaypoint*> spokes{Waypoint(1, 0), Waypoint(2, 0), Waypoint(3, 0), Waypoint(4, 0)};
    Connect(hub, spokes);
    const Qorv::Random saved = gLclRandom;
    const Qorv::Random savedDefault = Qorv::gDefaultRandom;
    Qorv::Random copy = gLclRandom;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(spokes[copy.urand(4)], hub->GetRandomConnection());
    EXPECT_EQ(savedDefault.GetState(), Qorv::gDefaultRandom.GetState()) << "the default generator is not drawn";
    gLclRandom = saved;
    EXPECT_EQ(nullptr, spokes[0]->GetRandomConnection());
}

// The debug shapes are given in world positions: the debug view loads the
// current camera's view alone as the position matrix, whatever object was
// drawn before it.
TEST(NavigationDebugView, TheCamerasViewAloneBecomesThePositionMatrix)
{
    std::vector<uint32_t> fifo(4096);
    Qorv::Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    Qorv::RenderInternals::Reset();
    QorvTest::RecordingGxBackend gpu;
    Qorv::RenderContext* previous = Qorv::RenderContext::GetCurrent();
    auto context = std::make_unique<Qorv::RenderContext>();
    Qorv::RenderContext::SetCurrent(context.get());
    Qorv::Matrix4 lastObject = Qorv::Matrix4::IDENTITY;
    lastObject.m[12] = 5.0f; // an object drawn 5 units along x
    context->SetWorldMatrix(lastObject);
    {
        QorvTest::CameraPtr camera(Qorv::Camera::Create());
        ASSERT_NE(nullptr, camera);
        camera->SetPosition(Vector3(0, 0, -10));
        camera->Begin();
        Qorv::Gx::Flush();
        gpu.mCommands.clear();
        NavigationManager::LoadDebugView();
        Qorv::Gx::Flush();
        const std::vector<Qorv::Gx::Command> loads = gpu.Of(Qorv::Gx::kCmdLoadPosMtx);
        ASSERT_FALSE(loads.empty());
        const float* rows = loads.back().mafValues;
        EXPECT_EQ(0.0f, rows[3]) << "no trace of the last object's world";
        EXPECT_EQ(-10.0f, rows[11]) << "the world origin lies 10 ahead, down view -z";
        camera->End();
    }
    Qorv::RenderContext::SetCurrent(previous);
    context.reset();
    Qorv::Gx::Shutdown();
    Qorv::RenderInternals::Reset();
}

} // namespace
