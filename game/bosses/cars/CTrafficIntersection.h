#pragma once
// A traffic light over a road crossing: a placed trigger volume with two road
// axes (the placement's x and z rows) whose green passes from one axis to the
// other every "Light Change Interval" seconds, axis 0 first. An AI car that
// enters along the red axis is held (its yield-to-traffic flag set, which its
// driving behaviour obeys by standing) until its axis turns green or it
// leaves the volume; one car per direction of travel, the ones queued behind
// it stop on their own sensors. Only AI cars count: nobody else produces
// trigger events here. A held car that is destroyed leaves its slot at once.
// The light can be seen: its "Signal Archetype", a mesh placed where the
// volume is, shows each axis's lamp (red or green, tags 1 to 4) as the cycle
// stands, and dark lamps while the light is off. Main thread only.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/update/CUpdateObject.h"

class CGameOidAICar;
class CMesh;
class CVisualArchetype;

class CTrafficIntersection : public CTriggerZone, public CUpdateObject, public CGameObjectListener
{
public:
    // Held-car slots by direction of travel.
    enum ESlot : int32_t
    {
        kSlotAlongAxis0 = 0,
        kSlotAgainstAxis0 = 1,
        kSlotAlongAxis1 = 2,
        kSlotAgainstAxis1 = 3,
        kSlotCount = 4,
    };
    // The green axis: none before the first update, then axis 0 and axis 1 in turn.
    static constexpr int32_t kGreenNone = -1;
    static constexpr int32_t kGreenAxis1 = 0;
    static constexpr int32_t kGreenAxis0 = 1;
    static constexpr uint32_t kCollisionLayer = 18;
    // The signal mesh's lamps, by the tag of the transform they hang from.
    enum ELampTag : int
    {
        kLampAxis0Red = 1,
        kLampAxis0Green = 2,
        kLampAxis1Red = 3,
        kLampAxis1Green = 4,
    };

    CTrafficIntersection() = default;
    QORV_PLACEABLE_CLASS(CTrafficIntersection)
    QORV_CLASS_PROPERTY_LIST(CTrafficIntersection)
    ~CTrafficIntersection() override;

    uint32_t GetDefaultCollisionLayer() const override { return kCollisionLayer; }
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;
    // The light cycle: green changes hands when a new interval starts.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}
    void OnGameObjectDestroyed(CGameObject* object) override;

    // The slot a car facing along `forward` travels in; a diagonal tie counts as axis 1.
    ESlot DirectionSlot(const Qorv::Vector3& forward) const;
    CGameOidAICar* GetHeldCar(int slot) const { return slot >= 0 && slot < kSlotCount ? mapHeld[slot] : nullptr; }
    int32_t GetGreenAxis() const { return miGreenAxis; }
    const Qorv::Vector3& GetAxis(int axis) const { return axis == 0 ? mAxis0 : mAxis1; }
    float GetElapsed() const { return mfElapsed; }
    CMesh* GetSignal() const { return mpSignal; }

    float mfLightChangeInterval = 0.0f;             // "Light Change Interval", seconds
    CVisualArchetype* mpSignalArchetype = nullptr; // "Signal Archetype", optional

protected:
    // Fails the load for an interval of 0 or less: the light would never change.
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    void _release(CGameOidAICar* car);
    void _releaseSlots(int first);
    // The signal's lamps as the green axis stands: all dark for none.
    void _showLamps();

    Qorv::Vector3 mAxis0{1.0f, 0.0f, 0.0f};
    Qorv::Vector3 mAxis1{0.0f, 0.0f, 1.0f};
    CGameOidAICar* mapHeld[kSlotCount] = {}; // listened to while held
    float mfElapsed = 0.0f;
    int32_t miGreenAxis = kGreenNone;
    CMesh* mpSignal = nullptr; // owned
    Qorv::Vector3 mSignalPos{0.0f, 0.0f, 0.0f};
    Qorv::Quat mSignalRot;
};
