#pragma once
// Where props come from. A prop archetype placed in level data names the
// tuning block, the visual and the designer type of the props it makes; a
// group stands for several prop archetypes and hands them out in shuffled
// passes, so whoever names it gets each member's prop in turn.
#include <cstdint>

#include "engine/core/containers/ShuffleListPicker.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}
class CGameOidProp;
class CParamBlockProp;
class CPropArchetype;
class CVisualArchetype;

class CBasePropArchetype : public CObjectArchetype
{
public:
    QORV_RUNTIME_CLASS(CBasePropArchetype)
    // The archetype the next prop is built from.
    virtual CPropArchetype* GetNextArchetype() = 0;
    // Whether its props are AI cars.
    virtual bool IsCarArchetype() const { return false; }

    // What the heat manager counts its props as among the vehicles.
    enum EVehicleKind
    {
        kNotAVehicle,
        kCivilianVehicle,
        kEnemyVehicle,
        kTurretVehicle,
    };
    virtual EVehicleKind GetVehicleKind() const { return kNotAVehicle; }
    // The archetypes of the people its props let out (a car's drop-off
    // block's set seats), whose caps hold a new prop back; the count written.
    static constexpr int kMaxDropoffArchetypes = 4;
    virtual int GetDropoffArchetypes(CBasePropArchetype* (&)[kMaxDropoffArchetypes]) const { return 0; }
};

class CPropArchetype : public CBasePropArchetype
{
public:
    static constexpr int32_t kDesignerTypeCount = 13;

    QORV_PLACEABLE_CLASS(CPropArchetype)
    QORV_CLASS_PROPERTY_LIST(CPropArchetype)
    ~CPropArchetype() override;

    CPropArchetype* GetNextArchetype() override { return this; }
    // The designer type's name; "Type_None" for a value outside the table.
    const char* GetType() const;
    static const char* GetTypeName(int32_t type);
    CGameObject* MakeObjectForGroup() { return _makeObject(); }

    CParamBlockProp* mpParamBlock = nullptr;          // "Param Block Prop Name"
    CVisualArchetype* mpVisualArchetype = nullptr;    // "Anim Object Archetype Name"
    CVisualArchetype* mpDestroyedArchetype = nullptr; // "Destroyed Anim Object Archetype"
    int32_t miDesignerType = 0;                       // "Designer Type"

protected:
    uint32_t _onLink() override; // fails without a block or a visual
    CGameObject* _makeObject() override;
    // The prop class the block's kind calls for, set up; null when memory ran out.
    virtual CGameOidProp* _makeProp();
    void _initProp(CGameOidProp* prop);
};

class CPropArchetypeGroup : public CBasePropArchetype
{
public:
    QORV_PLACEABLE_CLASS(CPropArchetypeGroup)
    ~CPropArchetypeGroup() override;

    CPropArchetype* GetNextArchetype() override;
    void ChooseNewArchetype();
    uint32_t GetMemberCount() const { return muCount; }
    CPropArchetype* GetMember(uint32_t index) const { return index < muCount ? mpMembers[index] : nullptr; }
    CPropArchetype* GetLastUsed() const { return mpLastUsed; }

protected:
    // Collects the attached prop archetypes; fails when none is attached.
    uint32_t _onLink() override;
    CGameObject* _makeObject() override;

private:
    CPropArchetype** mpMembers = nullptr;
    uint32_t muCount = 0;
    CPropArchetype* mpLastUsed = nullptr;
    Qorv::ShuffleListPicker mPicker;
};
