#pragma once
// Vehicles placed in a level. A placed car makes its vehicle when the level
// initialises, named by "Tag", and keeps it disabled until the placed car is
// enabled, which starts it (its wander mesh, a run to the initial waypoint,
// enabled); one placed to start enabled starts its vehicle at once and is
// dropped quietly, the vehicle living on. A car locator makes its vehicle
// disabled at initialisation and enables it once a local player's character
// comes within the vehicle's fade distance (horizontally), then goes.
//
// Vehicles are made at initialisation, not at link: an archetype later in
// the stream has not linked its blocks yet when this one links. The
// framework owns them (they go at the level flush), and both hold them by
// handle, so a vehicle destroyed first is never touched.
#include <cstdint>

#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CGameOidProp;
class CNavigationMesh;
class CObjectArchetype;
class CWaypoint;

class CPlacedCar : public CLocator
{
public:
    static constexpr uint32_t kNameSize = 32;

    QORV_PLACEABLE_FACTORY(CPlacedCar)
    QORV_CLASS_PROPERTY_LIST(CPlacedCar)
    ~CPlacedCar() override;

    // The vehicle made and not started yet; null otherwise.
    CGameOidProp* GetVehicle() const;

    // What both share: the archetype's vehicle at the locator's position and
    // rotation, owned by the framework and named when a name is given; null,
    // with one warning naming the locator, when the archetype makes none.
    static CGameOidProp* MakeVehicle(CObjectArchetype* archetype, const CLocator& at, const char* name);
    // Wander mesh, the run to the target (skipped without one), enabled.
    static void StartVehicle(CGameOidProp* vehicle, const CNavigationMesh* mesh, const CWaypoint* target);

protected:
    // Drops the placed car (one warning) when no archetype is named.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;

private:
    void _start();

    char macTag[kNameSize] = {};                 // "Tag"
    CObjectArchetype* mpArchetype = nullptr;     // "AI Archetype Name"
    CNavigationMesh* mpNavigationMesh = nullptr; // "Navigation Mesh", as read
    CWaypoint* mpTarget = nullptr;               // "Initial Navigation Target", as read
    uint32_t muMeshHandle = 0;
    uint32_t muTargetHandle = 0;
    uint32_t muVehicleHandle = 0;
};

class CLocatorCar : public CLocator, public CUpdateObject
{
public:
    static constexpr uint32_t kNameSize = 32;

    QORV_PLACEABLE_FACTORY(CLocatorCar)
    QORV_CLASS_PROPERTY_LIST(CLocatorCar)
    ~CLocatorCar() override;

    // Enables the vehicle for the first local player whose character is
    // within the trigger distance, ignoring height, and marks the locator
    // for death.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    CGameOidProp* GetVehicle() const;
    float GetTriggerDistanceSqr() const { return mfTriggerDistanceSqr; }

protected:
    // Drops the locator (one warning) when no archetype is named.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    char macPropName[kNameSize] = {};            // "Prop Name"
    CObjectArchetype* mpArchetype = nullptr;     // "Prop Archetype Name"
    CNavigationMesh* mpNavigationMesh = nullptr; // "Navigation Mesh", as read
    CWaypoint* mpTarget = nullptr;               // "Initial Navigation Target", as read
    uint32_t muVehicleHandle = 0;
    float mfTriggerDistanceSqr = 0.0f;
    bool mbTriggered = false;
};
