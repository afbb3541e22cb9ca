#pragma once
// A placed object that, at level start, makes one effect from an effect
// archetype and keeps it fixed to another placed object (to a bone of its
// mesh when it has one) through a force-attach motion controller. The effect
// shows and hides with the object's own enabling and goes with it.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CEffect;
class CEffectArchetype;
class CMesh;

class CAttachedEffect : public CNamedObject, public CLocatable
{
public:
    QORV_PLACEABLE_CLASS(CAttachedEffect)
    ~CAttachedEffect() override;

    QORV_CLASS_PROPERTY_LIST(CAttachedEffect)
    // "Archetype Ref": resolved by the linker just before each object's own link reads it.
    static CGameObject* spArchetypeRef;

    void GetProvidedPos(Qorv::Vector3& pos) const override;
    void GetProvidedRot(Qorv::Quat& rot) const override;

    CEffect* GetEffect() const { return mpEffect; }
    // The attach object as a mesh: null when it is none or was destroyed.
    CMesh* GetMesh() const;

    int32_t miNodeTag = -1;                // "Attach Object Node Tag": bone of the mesh
    CGameObject* mpAttachObject = nullptr; // "Attach Object": the linker clears it when the object goes
    Qorv::Vector3 mOffset;                 // "Offset"
    Qorv::Vector3 mLocalOffset;            // "Local Offset"
    Qorv::Vector3 mLocalAngleOffset;       // "Local Angle Offset": Euler angles

protected:
    // -1 without an attach object or without an effect archetype; else makes the effect.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    void _handleAttachment();

    CEffect* mpEffect = nullptr; // owned
};
