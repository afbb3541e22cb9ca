#pragma once
// The archetype of AI cars: a prop archetype (prop block, visual, designer
// type) that also names the car block, whose class picks the car (a tank for
// a tank block, an armed car for an armed car's block, a plain car
// otherwise), the sounds and drop-off blocks and the behaviour blocks, and
// wires them into each car it makes.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/props/CPropArchetype.h"

class CGameOidAICar;
class CParamBlockAICar;
class CParamBlockAICarDropoff;
class CParamBlockBehavior;
class CParamBlockBehavior_Car;
class CParamBlockCarSounds;

class CCarArchetype : public CPropArchetype
{
public:
    CCarArchetype() = default;
    QORV_PLACEABLE_CLASS(CCarArchetype)
    QORV_CLASS_PROPERTY_LIST(CCarArchetype)
    ~CCarArchetype() override;

    bool IsCarArchetype() const override { return true; }
    // An enemy by its car block's "Count as Enemy", a turret when that block
    // is a tank's with "Turret"; a civilian otherwise.
    EVehicleKind GetVehicleKind() const override;
    // The drop-off block's: the immediate kind's one archetype, the interval
    // kind's set seat archetypes; none without a block.
    int GetDropoffArchetypes(CBasePropArchetype* (&out)[kMaxDropoffArchetypes]) const override;

    // The linked "Param Block Car Name", or null.
    const CParamBlockAICar* GetCarParams() const;
    // The driving block, with its defaults, of cars whose archetype names
    // none; made at the first call and kept for the program's run.
    static const CParamBlockBehavior_Car& GetDefaultDrivingBlock();
    // The linked "Behavior Param Block" (the shared default when the data
    // names none), or null before the link: a car with one drives itself on
    // the AI schedule.
    CParamBlockBehavior* GetDrivingParams() const;
    // The cars drive the shared default: the data names no driving block.
    bool DrivesTheSharedDefault() const;
    // The linked "Param Block Car Sounds", or null (a silent car that never honks).
    const CParamBlockCarSounds* GetSoundsParams() const;
    CParamBlockAICarDropoff* GetDropoffParams() const;

    void* mpCarParams = nullptr;      // "Param Block Car Name"; required
    void* mpDropoffParams = nullptr;  // "Param Block Car Dropoff Name": the cars' drop-off block
    void* mpDrivingParams = nullptr;  // "Behavior Param Block": the cars' default behaviour
    void* mpSoundsParams = nullptr;   // "Param Block Car Sounds"
    void* mpInitialBehavior = nullptr;      // "Initial Behavior"
    void* mpCombatBehavior = nullptr;       // "Combat Behavior"
    void* mpGorboCombatBehavior = nullptr;  // "Gorbo Combat Behavior"
    void* mpSaucerCombatBehavior = nullptr; // "Saucer Combat Behavior"

    static constexpr uint32_t kMaxWheels = 6;
    // The animated wheels: wheel i is the mesh transform tagged i + 1. None
    // when the data names none, the diameter is not above 0 or a tag is
    // missing or differs between the levels of detail.
    uint32_t GetWheelCount() const { return muWheelCount; }
    float GetWheelCircumference() const { return mfWheelDiameter; }
    int GetWheelTransformIndex(uint32_t wheel) const
    {
        return wheel < muWheelCount ? miWheelTransform[wheel] : -1;
    }

    int32_t miWheelCount = 0;     // "Number of Wheels"
    float mfWheelDiameter = 0.0f; // "Wheel Diameter"; its circumference once loaded

protected:
    // Fails (-1, logged) with more than six wheels; turns the diameter into
    // the circumference.
    uint32_t _onPostStuff() override;
    // The prop archetype's link, then fails (-1) without a car block; an
    // archetype without a driving block takes the shared default.
    uint32_t _onLink() override;
    // The car the car block's class calls for, wired; null when memory ran out.
    CGameOidProp* _makeProp() override;
    void _initProp(CGameOidAICar* car);

private:
    // The wheel transforms of the visual's levels of detail; false (count 0)
    // when a tag is missing or two levels disagree.
    bool _findWheelTransforms();

    uint32_t muWheelCount = 0;
    int32_t miWheelTransform[kMaxWheels] = {-1, -1, -1, -1, -1, -1};
};
