#pragma once
// An AI made at level start that stays disabled until a player comes within
// its fade distance (horizontally): then the locator hands it over (its
// wander mesh, a run to the initial waypoint, and enabled) and removes itself.
#include <cstdint>

#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CBasePropArchetype;
class CGameOidAI;
class CNavigationMesh;
class CWaypoint;

class CLocatorAI : public CLocator, public CUpdateObject
{
public:
    static constexpr uint32_t kNameSize = 32;

    QORV_PLACEABLE_FACTORY(CLocatorAI)
    QORV_CLASS_PROPERTY_LIST(CLocatorAI)
    ~CLocatorAI() override;

    // Hands the AI over and marks the locator for deletion.
    void Trigger();

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // The AI made at initialisation and not handed over yet; null otherwise.
    CGameOidAI* GetAI() const;
    float GetTriggerDistanceSqr() const { return mfTriggerDistanceSqr; }

protected:
    // Fails when no archetype is named.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    char macPropName[kNameSize] = {};            // "Prop Name"; empty keeps the archetype's naming
    CBasePropArchetype* mpArchetype = nullptr;   // "AI Archetype Name"
    CNavigationMesh* mpNavigationMesh = nullptr; // "Navigation Mesh", as read
    CWaypoint* mpTarget = nullptr;               // "Initial Navigation Target", as read
    // After the link the references are kept by handle: an object destroyed
    // before the hand-over is then skipped.
    uint32_t muMeshHandle = 0;
    uint32_t muTargetHandle = 0;
    uint32_t muAIHandle = 0;
    float mfTriggerDistanceSqr = 0.0f;
};
