#pragma once
// An AI placed in the level: made at level start from its archetype, named by
// "Tag" and registered, and kept disabled until the placed object is enabled,
// which hands the AI over (its wander mesh, a run to the initial waypoint, and
// enabled). A placed AI marked to start enabled hands its AI over at once and
// fails its own initialisation, so that the framework discards the marker
// while the AI lives on.
#include <cstdint>

#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"

class CBasePropArchetype;
class CGameOidAI;
class CNavigationMesh;
class CWaypoint;

class CPlacedAI : public CLocator
{
public:
    static constexpr uint32_t kNameSize = 32;

    QORV_PLACEABLE_FACTORY(CPlacedAI)
    QORV_CLASS_PROPERTY_LIST(CPlacedAI)
    ~CPlacedAI() override;

    // The AI made at initialisation and not handed over yet; null otherwise.
    CGameOidAI* GetAI() const;

    // What the placed AIs share: an AI of the archetype at the locator's
    // position and rotation (null, with one warning naming the locator, when
    // there is no archetype or it makes none), and the
    // hand-over (the target is skipped when there is none).
    static CGameOidAI* MakePlacedAI(CBasePropArchetype* archetype, const CLocator& at);
    static void HandOver(CGameOidAI* ai, const CNavigationMesh* mesh, const CWaypoint* target);
    // The link step: the archetype resolved, the mesh and the initial target
    // kept as handles (their read references cleared). Fails, naming the
    // locator, when no archetype is named.
    static uint32_t LinkPlacedAI(const CLocator& at, CBasePropArchetype*& archetype, CNavigationMesh*& mesh,
                                 CWaypoint*& target, uint32_t& meshHandle, uint32_t& targetHandle);

protected:
    // Fails when no archetype is named.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;

private:
    void _handOver();

    char macTag[kNameSize] = {};                 // "Tag"
    CBasePropArchetype* mpArchetype = nullptr;   // "AI Archetype Name"
    CNavigationMesh* mpNavigationMesh = nullptr; // "Navigation Mesh", as read
    CWaypoint* mpTarget = nullptr;               // "Initial Navigation Target", as read
    // After the link the references are kept by handle: an object destroyed
    // before the hand-over is then skipped.
    uint32_t muMeshHandle = 0;
    uint32_t muTargetHandle = 0;
    uint32_t muAIHandle = 0;
};
