#pragma once
// Things a mission or a script can fire ("trigger_triggerobject"). A
// CTriggerObGroup fires every trigger object that the level attaches to it,
// in member order.
#include "framework/object/CGroup.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CTriggerObject_Base : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CTriggerObject_Base)
    virtual void Trigger() = 0;
};

// The base of the missions' own trigger objects.
class CTriggerObject : public CTriggerObject_Base
{
public:
    QORV_RUNTIME_CLASS(CTriggerObject)
};

class CTriggerObGroup : public CTriggerObject_Base, public CGroup
{
public:
    CTriggerObGroup() = default;
    QORV_PLACEABLE_CLASS(CTriggerObGroup)
    ~CTriggerObGroup() override;

    void Trigger() override;

protected:
    uint32_t _onLink() override;
};
