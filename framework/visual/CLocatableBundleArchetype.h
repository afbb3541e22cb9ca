#pragma once
// The recipe of a locatable bundle: up to 20 parts, each an archetype placed at
// an offset and yaw in the bundle's frame, fired together after a delay.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CLocatableBundleArchetype : public CObjectArchetype
{
public:
    static constexpr unsigned int kMaxParts = 20;

    struct SPart
    {
        Qorv::Vector3 mOffset;
        Qorv::Quat mRotation;
        CNamedObject* mpArchetype;  // an object or visual archetype: filled by the instance linker, checked at link
        uint32_t muArchetypeHandle; // what firing uses: the archetype may go first
    };

    // Yaws of the parts (radians): read with the archetype's properties, turned
    // into the parts' rotations by its _onPostStuff.
    static float sfaPartYaw[kMaxParts];

    CLocatableBundleArchetype();
    ~CLocatableBundleArchetype() override;

    QORV_PLACEABLE_CLASS(CLocatableBundleArchetype)

    // Out-of-range parts are ignored / give null.
    void SetPart(unsigned int index, const Qorv::Vector3& offset, CNamedObject* archetype);
    const SPart* GetPart(unsigned int index) const { return index < kMaxParts ? &maParts[index] : nullptr; }
    // The part's archetype while it exists; null for an empty or out-of-range part.
    CObjectArchetype* GetPartArchetype(unsigned int index) const;
    // The part's archetype of either kind (object or visual) while it exists; null otherwise.
    CNamedObject* GetPartMaker(unsigned int index) const;
    // A new locatable from the part's archetype; null for an empty part or when none was made.
    CLocatable* MakePartLocatable(unsigned int index) const;
    void SetDelay(float seconds) { mfDelay = seconds; }
    float GetDelay() const { return mfDelay; }

    // Fills the "CLocatableBundleArchetype" list; run once at start-up by the registrar.
    QORV_CLASS_PROPERTY_LIST(CLocatableBundleArchetype)

protected:
    uint32_t _onPostStuff() override;
    // Drops part references to objects that are no archetypes; fails (-1) when no part
    // is left with an archetype.
    uint32_t _onLink() override;
    CGameObject* _makeObject() override;

private:
    SPart maParts[kMaxParts];
    float mfDelay = 0.0f;
};
