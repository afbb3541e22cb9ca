#pragma once
// Waypoint graphs built in code for the navigation, path-following and
// behaviour tests, on the fixture given (the object model of the level-record
// tests by default). The default generator and the game clock are put back as
// they were.
#include "tests/framework/level/ObjectRecordSupport.h"

#include "engine/core/asset/UidListManager.h"
#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/navigation/CJumpWaypoint.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/ai/navigation/NavigationManager.h"

#include <memory>
#include <vector>

namespace QorvTest {

template <class Base>
class NavigationGraphFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        mSavedDefaultRandom = Qorv::gDefaultRandom;
        muSavedTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
        CNavigationMesh::ResetStaging();
        NavigationManager::Clear();
        CPathfinder::Init();
    }
    void TearDown() override
    {
        CPathfinder::Shutdown();
        NavigationManager::Clear();
        CNavigationMesh::ResetStaging();
        mMeshes.clear();
        mWaypoints.clear();
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedTime;
        Qorv::gDefaultRandom = mSavedDefaultRandom;
        Base::TearDown();
        // The attached-object lists a test's level made go with it.
        Qorv::UidListManager::Shutdown();
    }

    // A waypoint at (x, 0, z).
    CWaypoint* Waypoint(float x, float z, bool jump = false, float turnRadius = 0.0f)
    {
        mWaypoints.push_back(jump ? std::make_unique<CJumpWaypoint>() : std::make_unique<CWaypoint>());
        mWaypoints.back()->Place(Qorv::Vector3(x, 0.0f, z));
        mWaypoints.back()->SetTurnRadius(turnRadius);
        return mWaypoints.back().get();
    }
    static void Connect(CWaypoint* from, std::vector<const CWaypoint*> to)
    {
        ASSERT_TRUE(from->SetConnections(to.data(), static_cast<uint32_t>(to.size())));
    }
    // Each to the next and back.
    static void Chain(const std::vector<CWaypoint*>& waypoints)
    {
        for (size_t i = 0; i < waypoints.size(); ++i)
        {
            std::vector<const CWaypoint*> to;
            if (i > 0)
                to.push_back(waypoints[i - 1]);
            if (i + 1 < waypoints.size())
                to.push_back(waypoints[i + 1]);
            Connect(waypoints[i], to);
        }
    }
    CNavigationMesh* Mesh(std::vector<CWaypoint*> waypoints)
    {
        mMeshes.push_back(std::make_unique<CNavigationMesh>());
        mMeshes.back()->SetWaypoints(waypoints.data(), waypoints.size());
        return mMeshes.back().get();
    }
    static void Advance(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds += ms; }

    std::vector<std::unique_ptr<CWaypoint>> mWaypoints;
    std::vector<std::unique_ptr<CNavigationMesh>> mMeshes;

private:
    Qorv::Random mSavedDefaultRandom{0};
    uint32_t muSavedTime = 0;
};

using NavigationGraphTest = NavigationGraphFixture<ObjectRecordTest>;

} // namespace QorvTest
