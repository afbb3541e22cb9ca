#pragma once
// A named, placed object that shows one visual made from a visual archetype,
// placed, rotated and scaled by the level. It follows its own enable state
// and answers type queries for the class of its visual too.
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"

class CVisual;
class CVisualArchetype;

class CVisualObject : public CPlacedLocatable
{
public:
    CVisualObject() = default;
    explicit CVisualObject(CVisual* visual) : mpVisual(visual) {} // takes ownership
    ~CVisualObject() override;
    void* GetAs(const void* classInfo) override;

    CVisual* GetVisual() const { return mpVisual; }

    void GetProvidedPos(Qorv::Vector3& pos) const override;
    void GetProvidedRot(Qorv::Quat& rot) const override;
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;

    QORV_PLACEABLE_FACTORY(CVisualObject)

    // "Archetype Ref" of the object being linked.
    static CVisualArchetype* spArchetypeRef;
    QORV_CLASS_PROPERTY_LIST(CVisualObject)

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;
    uint32_t _onLink() override;

private:
    CVisual* mpVisual = nullptr;
};
