#pragma once
// The archetype of AI cars. A least body: it makes the car its car block's
// class asks for (a tank for a tank block, an armed car for an armed car's
// block, a plain car otherwise) and hands the block to armed cars and tanks.
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockAICar;
class CParamBlockBehavior;
class CParamBlockBehavior_Car;
class CParamBlockCarSounds;

class CCarArchetype : public CObjectArchetype
{
public:
    CCarArchetype() = default;
    QORV_PLACEABLE_CLASS(CCarArchetype)
    QORV_CLASS_PROPERTY_LIST(CCarArchetype)
    ~CCarArchetype() override;

    // The linked "Param Block Car Name", or null.
    const CParamBlockAICar* GetCarParams() const;
    // The driving block, with its defaults, of cars whose archetype names
    // none; made at the first call and kept for the program's run.
    static const CParamBlockBehavior_Car& GetDefaultDrivingBlock();
    // The linked "Behavior Param Block", or null: only a car whose archetype
    // names one drives itself on the AI schedule.
    CParamBlockBehavior* GetDrivingParams() const;
    // The linked "Param Block Car Sounds", or null (a silent car that never honks).
    const CParamBlockCarSounds* GetSoundsParams() const;

    void* mpCarParams = nullptr;
    void* mpDropoffParams = nullptr; // "Param Block Car Dropoff Name": the cars' drop-off block
    void* mpDrivingParams = nullptr; // "Behavior Param Block": the cars' default behaviour
    void* mpSoundsParams = nullptr;  // "Param Block Car Sounds"

protected:
    CGameObject* _makeObject() override;
};
