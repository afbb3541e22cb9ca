/*
 * Gives each waypoint its position and its outgoing connections, and draws both for debugging. In
 * loading, the post step caches the provided position in mPos, and the link step narrows the
 * attached objects down to waypoints and passes them to SetConnections. Graphs built in code call
 * Place and SetConnections instead. The waypoint owns the pointer array but not the waypoints it
 * points to.
 */
#include "game/ai/navigation/CWaypoint.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/gfx/device/GfxDebug.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/state/GameRandom.h"
#include "game/ai/navigation/NavigationManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CWaypoint, CLocator)
QORV_SHARED_DEFINITION(CWaypoint)
QORV_REGISTER_PROPERTY_LIST(CWaypoint)

bool gbNewDebug_Render_NavigationMeshes = false;

CWaypoint::~CWaypoint()
{
    _freeConnections();
}

// Pointer and count are reset together, because the count is what keeps GetRandomConnection and
// DebugRender from reading a released array.
void CWaypoint::_freeConnections()
{
    Qorv::Memory::Free(mppConnections);
    mppConnections = nullptr;
    muConnectionCount = 0;
}

const CWaypoint* CWaypoint::GetRandomConnection() const
{
    if (muConnectionCount == 0)
        return nullptr;
    // The empty case has already returned, so the draw always has at least one entry to choose
    // from; with 3 connections the index is 0, 1 or 2.
    return mppConnections[gLclRandom.urand(muConnectionCount)];
}

void CWaypoint::Place(const Qorv::Vector3& pos)
{
    // The base version is named explicitly because this class overrides SetControlPos to do
    // nothing. The cached mPos needs its own write, since GetPosition reads only that.
    CLocator::SetControlPos(pos);
    mPos = pos;
}

bool CWaypoint::SetConnections(const CWaypoint* const* connections, uint32_t count)
{
    // The old list goes first, so a failed allocation leaves no connections rather than the
    // previous ones. The source list must therefore not be this waypoint's own array.
    _freeConnections();
    if (count == 0)
        return true;
    auto* array = static_cast<const CWaypoint**>(
        Qorv::Memory::Malloc(sizeof(const CWaypoint*) * count, &Qorv::Memory::DefaultToken, alignof(CWaypoint*)));
    if (!array)
        return false;
    std::memcpy(array, connections, sizeof(const CWaypoint*) * count);
    mppConnections = array;
    muConnectionCount = count;
    return true;
}

uint32_t CWaypoint::_onPostStuff()
{
    const uint32_t result = CLocator::_onPostStuff();
    if (result != 0)
        return result;
    GetProvidedPos(mPos);
    return 0;
}

uint32_t CWaypoint::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    const uint64_t id = GetUniqueID();
    const int count = CGameObject::GetAttachedCount(id);
    // A count of zero or less gives an empty vector; casting a negative count straight to size_t
    // would ask for an enormous one.
    std::vector<void*> attached(count > 0 ? static_cast<size_t>(count) : 0u);
    const int listed = count > 0 ? CGameObject::GetAttachedList(id, attached.data(), count) : 0;
    std::vector<const CWaypoint*> kept;
    kept.reserve(attached.size());
    for (int i = 0; i < listed; ++i)
    {
        auto* object = static_cast<CGameObject*>(attached[static_cast<size_t>(i)]);
        // Attached objects of other classes are dropped here: five attached objects with three
        // waypoints among them give three connections.
        if (const auto* waypoint = object ? static_cast<const CWaypoint*>(object->GetAs(&s_ClassInfo)) : nullptr)
            kept.push_back(waypoint);
    }
    // A waypoint that leads nowhere is no error: a count of 0 returns true before the list is
    // read, so only a failed allocation ends up in this branch.
    if (!SetConnections(kept.data(), static_cast<uint32_t>(kept.size())))
    {
        Qorv::Log::Error("AI", "no memory for the connections of waypoint \"%s\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

void CWaypoint::DebugRender()
{
    if (!gbNewDebug_Render_NavigationMeshes)
        return;
    Qorv::GfxDebug::SetupState();
    // Positions are drawn in world space, so the view and an identity world matrix have to be in
    // place before the first shape.
    NavigationManager::LoadDebugView();
    Qorv::GfxDebug::SetColor(Qorv::Color(255, 0, 0, 255));
    Qorv::GfxDebug::DrawSphere(mPos, 1.0f, 4);
    Qorv::GfxDebug::SetColor(Qorv::Color(0, 255, 0, 255));
    for (uint32_t i = 0; i < muConnectionCount; ++i)
        Qorv::GfxDebug::DrawLine(mPos, mppConnections[i]->GetPosition());
    Qorv::GfxDebug::RestoreState();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// offsetof on a class with virtual functions is only conditionally supported, hence the warning
// switched off around this method.
void CWaypoint::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Turn Radius Into (0 = disable)",
                                 static_cast<unsigned int>(offsetof(CWaypoint, mfTurnRadius)));
}
#pragma GCC diagnostic pop
