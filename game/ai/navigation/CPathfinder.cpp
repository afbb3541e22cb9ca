/*
 * Plans paths over a navigation mesh and steers a traveller along them one waypoint at a time. A
 * plan fills mPath, sets muCursor to 0 and calls _prepareTargetData, which caches the target and
 * the directions into and out of it. The update calls measure the offset to that target, advance
 * or re-plan when it is reached or passed, and turn what remains into a yaw. TravelTo4 works in
 * buffers shared by all path finders, so Init must run before it can find a path.
 */
#include "game/ai/navigation/CPathfinder.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/GfxDebug.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/main/MemoryLayout.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/ai/navigation/NavigationManager.h"
#include "platform/Log.h"

bool gbNewDebug_Render_Paths = false;

std::vector<const CWaypoint*>* CPathfinder::sDynamicPath[CPathfinder::kDynamicPaths] = {};

namespace CPathfinderDetail {

const Qorv::Vector3 kNowhere(0.0f, 0.0f, 0.0f);
// Half the 32-bit range: subtracted from the clock at construction, it makes the first interval
// check see at least 2147483648 ms elapsed, so a new path finder may plan at once.
constexpr uint32_t kLongAgoMs = 0x80000000u;

Qorv::Vector3 normalisedOrZero(const Qorv::Vector3& v)
{
    const float length = std::sqrt(Qorv::Dot(v, v));
    return length > 1e-6f ? v * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
}

float wrapAngle(float yaw)
{
    if (yaw > Qorv::kPi)
        return yaw - Qorv::kTwoPi;
    if (yaw < -Qorv::kPi)
        return yaw + Qorv::kTwoPi;
    return yaw;
}

} // namespace CPathfinderDetail

CPathfinder::CPathfinder()
    : mpClientPos(&CPathfinderDetail::kNowhere),
      muCursor(0),
      muLastPlanTime(CGameTimer::GetMilliseconds() - CPathfinderDetail::kLongAgoMs)
{
    mPath.reserve(kReservedPath);
}

CPathfinder::~CPathfinder()
{
    SetNavigationMesh(nullptr);
}

void CPathfinder::Init()
{
    Qorv::CallTrace::Record("CPathfinder::Init");
    for (auto*& buffer : sDynamicPath)
    {
        // Buffers already made are kept, so a repeated call fills just the gaps. If memory runs
        // out the slot stays null, and TravelTo4 stops at it.
        if (buffer)
            continue;
        void* raw = Qorv::Memory::Malloc(sizeof(std::vector<const CWaypoint*>), g_pDefaultToken_CPU,
                                         alignof(std::vector<const CWaypoint*>));
        if (!raw)
        {
            Qorv::Log::Error("AI", "no memory for the path finder's shared paths: moving goals find no path");
            return;
        }
        buffer = new (raw) std::vector<const CWaypoint*>();
        buffer->reserve(kReservedPath);
    }
}

void CPathfinder::Shutdown()
{
    Qorv::CallTrace::Record("CPathfinder::Shutdown");
    for (auto*& buffer : sDynamicPath)
    {
        if (!buffer)
            continue;
        using Path = std::vector<const CWaypoint*>;
        buffer->~Path();
        Qorv::Memory::Free(buffer);
        buffer = nullptr;
    }
}

void CPathfinder::SetNavigationMesh(const CNavigationMesh* mesh)
{
    mpMesh = mesh;
    _clearPath();
    // A path visits each waypoint at most once: planning on this mesh never
    // grows the path again.
    if (mesh && mPath.capacity() < mesh->GetWaypoints().size())
        mPath.reserve(mesh->GetWaypoints().size());
}

const CWaypoint* CPathfinder::GetCurrentWaypoint() const
{
    return muCursor < mPath.size() ? mPath[muCursor] : nullptr;
}

void CPathfinder::_clearPath()
{
    mPath.clear();
    mpNextWaypoint = nullptr;
    muCursor = 0; // the end of the empty path
    mTargetPos = Qorv::Vector3(0.0f, 0.0f, 0.0f);
}

void CPathfinder::_prepareTargetData()
{
    using CPathfinderDetail::normalisedOrZero;
    mTargetPos = mPath[muCursor]->GetPosition();
    // Fixed when the target is set, not updated on the way: once the offset to the target points
    // against it, the traveller has passed the waypoint. Needs muCursor inside the path.
    mApproachDir = normalisedOrZero(mTargetPos - *mpClientPos);
    if (muCursor + 1 < mPath.size())
    {
        mpNextWaypoint = mPath[muCursor + 1];
        mSegmentDir = normalisedOrZero(mpNextWaypoint->GetPosition() - mTargetPos);
    }
    else
    {
        mpNextWaypoint = nullptr;
        mSegmentDir = Qorv::Vector3(1.0f, 0.0f, 0.0f);
    }
}

void CPathfinder::_advance()
{
    if (mPath.empty())
        return;
    ++muCursor;
    if (muCursor < mPath.size())
        _prepareTargetData();
    else
        _clearPath();
}

void CPathfinder::_skipWaypointBehind()
{
    // With the traveller at x = 5, the first waypoint at 0 and the next at 10, the approach is -x
    // and the segment +x; the negated dot is 1, above 0.707, so the detour back is skipped.
    if (mpNextWaypoint && -Qorv::Dot(mSegmentDir, mApproachDir) > kSkipCosine)
        _advance();
}

bool CPathfinder::ForceTravelTo(const CWaypoint* waypoint)
{
    if (!waypoint)
        return false;
    mPath.clear();
    mPath.push_back(waypoint);
    muCursor = 0;
    _prepareTargetData();
    return true;
}

bool CPathfinder::TravelTo(const CWaypoint* start, const CWaypoint* destination)
{
    if (!mpMesh || !destination)
        return false;
    if (!mpMesh->ComputePathTo(start, destination, mPath))
    {
        _clearPath();
        return false;
    }
    muCursor = 0;
    _prepareTargetData();
    return true;
}

bool CPathfinder::TravelTo(const CWaypoint* destination)
{
    if (!mpMesh)
        return false;
    const bool planned = TravelTo(mpMesh->GetWaypointClosestTo(*mpClientPos), destination);
    _skipWaypointBehind();
    return planned;
}

bool CPathfinder::TravelToRandomWaypoint()
{
    if (!mpMesh)
        return false;
    const CWaypoint* destination = mpMesh->GetRandomWaypoint(GetCurrentWaypoint());
    if (!destination)
        return false;
    const bool planned = TravelTo(mpMesh->GetWaypointClosestTo(*mpClientPos), destination);
    _skipWaypointBehind();
    return planned;
}

float CPathfinder::_horizontalToTarget(Qorv::Vector3& d) const
{
    d = mTargetPos - *mpClientPos;
    d.y = 0.0f;
    return d.x * d.x + d.z * d.z;
}

bool CPathfinder::UpdateAndGetAngle(float& yaw, float passSquared, bool* specialAction)
{
    Qorv::Vector3 d;
    const float distSquared = _horizontalToTarget(d);
    if (specialAction)
        *specialAction = false;
    const CWaypoint* current = GetCurrentWaypoint();
    // With approach +z and offset (-1, 0, -1), the squared distance 2 exceeds 1.1025 but the dot
    // is -1: passed, if passSquared is at least 2.
    const bool reached =
        current && (distSquared <= kReachedSquared || (distSquared <= passSquared && Qorv::Dot(mApproachDir, d) <= 0.0f));
    if (reached)
    {
        if (specialAction && current->GetPerformSpecialAction())
            *specialAction = true;
        _advance();
    }
    // Reads the target after any advance, so on reaching the last waypoint this call already
    // returns false, while specialAction may be true.
    return _getAngleToTravel(yaw);
}

bool CPathfinder::_needsNewPlan(const Qorv::Vector3& d, float distSquared) const
{
    if (distSquared <= kReachedSquared)
        return true;
    if (distSquared <= kPassSquared && Qorv::Dot(mApproachDir, d) < 0.0f)
        return true;
    // The interval matters just while there is no path. Unsigned subtraction survives the clock
    // wrapping: 100 minus 0xFFFFFF00 is 356 ms.
    return mPath.empty() && CGameTimer::GetMilliseconds() - muLastPlanTime >= muReplanInterval;
}

bool CPathfinder::UpdateAndGetAngleDynamic(float& yaw, const Qorv::Vector3& goal)
{
    Qorv::Vector3 d;
    const float distSquared = _horizontalToTarget(d);
    if (_needsNewPlan(d, distSquared) && !TravelTo4(goal))
        return false;
    return _getAngleToTravel(yaw);
}

bool CPathfinder::TravelTo4(const Qorv::Vector3& goal)
{
    if (!mpMesh)
        return false;
    const CWaypoint* goals[2];
    mpMesh->GetWaypointsClosestTo(goal, goals[0], goals[1]);
    // The goal still lies by the end of the current path, so the rest is kept and the next
    // waypoint taken. If none is left, the path is now empty and the caller's _getAngleToTravel
    // returns false despite the true here.
    if (!mPath.empty() && (mPath.back() == goals[0] || mPath.back() == goals[1]))
    {
        _advance();
        return true;
    }
    const CWaypoint* starts[2];
    mpMesh->GetWaypointsClosestTo(*mpClientPos, starts[0], starts[1]);
    const std::vector<const CWaypoint*>* kept = nullptr;
    bool besideGoal = false;
    for (int i = 0; i < kDynamicPaths && sDynamicPath[i]; ++i)
    {
        std::vector<const CWaypoint*>& buffer = *sDynamicPath[i];
        // Pairs run near-near, near-second, second-near, second-second. The return value is not
        // needed: a failed search leaves the buffer empty.
        mpMesh->ComputePathTo(starts[i / 2], goals[i % 2], buffer);
        if (buffer.size() == 1)
        {
            besideGoal = true;
            break;
        }
        if (!buffer.empty() && (!kept || buffer.size() < kept->size()))
            kept = &buffer;
    }
    if (besideGoal || !kept)
    {
        muLastPlanTime = CGameTimer::GetMilliseconds();
        _clearPath();
        return false;
    }
    // Copied, since the next planner to run overwrites the shared buffers. The path has at least
    // two waypoints here, so the advance below still leaves a target.
    mPath.assign(kept->begin(), kept->end());
    muCursor = 0;
    _prepareTargetData();
    Qorv::Vector3 d;
    const float distSquared = _horizontalToTarget(d);
    if (distSquared <= kReachedSquared || (distSquared <= kPassSquared && Qorv::Dot(mApproachDir, d) < 0.0f))
        _advance();
    return true;
}

bool CPathfinder::UpdateAndGetAngleDynamicAvoid(float& yaw, const Qorv::Vector3& threat)
{
    Qorv::Vector3 d;
    const float distSquared = _horizontalToTarget(d);
    if (_needsNewPlan(d, distSquared))
    {
        // Stamped on every attempt, so after a dead end has cleared the path the re-plan interval
        // counts from here.
        muLastPlanTime = CGameTimer::GetMilliseconds();
        const CWaypoint* next = nullptr;
        if (mpMesh)
            next = mPath.empty() ? mpMesh->GetWaypointClosestTo(*mpClientPos)
                                 : _getNextWaypointAvoiding(GetCurrentWaypoint(), threat);
        if (!next)
            _clearPath();
        else
        {
            mPath.clear();
            mPath.push_back(next);
            muCursor = 0;
            _prepareTargetData();
        }
    }
    return _getAngleToTravel(yaw);
}

const CWaypoint* CPathfinder::_getNextWaypointAvoiding(const CWaypoint* from, const Qorv::Vector3& threat) const
{
    if (!mpMesh || !from)
        return nullptr;
    const Qorv::Vector3 t = threat - from->GetPosition();
    const CWaypoint* best = nullptr;
    float bestScore = FLT_MAX;
    for (uint32_t i = 0; i < from->GetConnectionCount(); ++i)
    {
        const CWaypoint* c = from->GetConnection(i);
        Qorv::Vector3 u = CPathfinderDetail::normalisedOrZero(c->GetPosition() - from->GetPosition());
        if (u == Qorv::Vector3(0.0f, 0.0f, 0.0f))
            u = Qorv::Vector3(0.0f, 0.0f, 1.0f);
        // The lowest dot wins, the direction pointing most away from the threat. With the threat
        // 10 units off along +z, connections towards +z, +x and -z score 10, 0 and -10, and -z is
        // taken.
        const float score = Qorv::Dot(u, t);
        if (!best || score < bestScore)
        {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

bool CPathfinder::_getAngleToTravel(float& yaw) const
{
    const CWaypoint* current = GetCurrentWaypoint();
    if (!current)
        return false;
    const float radius = current->GetTurnRadius();
    yaw = radius > 0.0f ? _getAngleWithSmoothing(radius) : muGetYawFromHeadingVec(mTargetPos - *mpClientPos);
    return true;
}

float CPathfinder::_getAngleWithSmoothing(float radius) const
{
    using CPathfinderDetail::wrapAngle;
    const Qorv::Vector3 d = mTargetPos - *mpClientPos;
    // For a level segment this is its direction turned a quarter about the vertical, so lateral is
    // the sideways offset from the traveller to the segment's line.
    const Qorv::Vector3 p(-mSegmentDir.z, mSegmentDir.y, mSegmentDir.x);
    const float lateral = Qorv::Dot(d, p);
    // Beyond the radius it heads squarely for the line: for a +z segment, yaw -pi/2 when lateral
    // is positive and pi/2 when negative.
    if (std::fabs(lateral) > radius)
        return wrapAngle(muGetYawFromHeadingVec(p) + (lateral < 0.0f ? Qorv::kPi : 0.0f));
    // The traveller is already ahead of the waypoint along the segment, so it steers back to the
    // waypoint itself.
    if (Qorv::Dot(d, mSegmentDir) < 0.0f)
        return muGetYawFromHeadingVec(d);
    // On the line this gives the segment's yaw; at the radius it is a quarter turn off, which
    // meets the case above without a jump. Radius 4 and lateral 2 give -pi/4 for a +z segment.
    return wrapAngle(muGetYawFromHeadingVec(mSegmentDir) + lateral * (-Qorv::kPi * 0.5f / radius));
}

void CPathfinder::DebugRender()
{
    const CWaypoint* current = GetCurrentWaypoint();
    if (!gbNewDebug_Render_Paths || !current)
        return;
    Qorv::GfxDebug::SetupState();
    NavigationManager::LoadDebugView();
    Qorv::GfxDebug::SetColor(Qorv::Color(255, 0, 0, 255));
    Qorv::GfxDebug::DrawLine(*mpClientPos, mTargetPos);
    Qorv::GfxDebug::SetColor(Qorv::Color(0, 0, 255, 255));
    // Starts at the cursor, so segments already travelled are not drawn.
    for (size_t i = muCursor; i + 1 < mPath.size(); ++i)
        Qorv::GfxDebug::DrawLine(mPath[i]->GetPosition(), mPath[i + 1]->GetPosition());
    Qorv::GfxDebug::RestoreState();
}
