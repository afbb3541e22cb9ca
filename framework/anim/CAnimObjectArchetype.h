#pragma once
// The mesh archetype of animated meshes: twelve state-animation slots and two
// sub-animation slots read from the level, plus any number that a derived
// archetype adds in code. Entries are numbered in the order they are added.
#include <cstdint>
#include <memory>

#include "framework/object/PlaceableClass.h"
#include "framework/visual/CMeshArchetype.h"

namespace Qorv {
class Animation;
}

class CAdditiveAnimList;

class CAnimObjectArchetype : public CMeshArchetype
{
public:
    static constexpr unsigned int kStateSlots = 12;
    static constexpr unsigned int kSubSlots = 2;
    static constexpr unsigned int kSlots = kStateSlots + kSubSlots;
    static constexpr unsigned int kNameSize = 64;

    CAnimObjectArchetype() : CAnimObjectArchetype(0) {}
    explicit CAnimObjectArchetype(unsigned int extra); // room for extra entries added in code
    ~CAnimObjectArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectArchetype)

    // A new anim object; null when it fails to initialise.
    CVisual* MakeVisual() const override;

    // Nothing when the name or the animation is null; a full list keeps no name.
    void AddReferenceAnim(const char* name, Qorv::Animation* animation, int kind);
    // The entry of that name (the first, matched exactly) plays the
    // animation from now on; a new entry when there is none. Figures made
    // before keep what they were made with.
    void SetReferenceAnim(const char* name, Qorv::Animation* animation, int kind);
    // The same for an external entry (the data may be null).
    void AddReferenceAnimExternal(const char* name, void* data, int kind);
    // The empty string out of range or for an entry without a name.
    const char* GetRefName(int index) const;
    bool IsStateAnim(int index) const;
    int GetCapacity() const { return miCapacity; }
    const CAdditiveAnimList* GetList() const { return mpList.get(); }
    const int* GetKinds() const { return mpKinds; }
    unsigned int GetCount() const;

    // The slots of the archetype being loaded: "Refname 0"/"Anim 0" to
    // "Refname 11"/"Anim 11", then "Sub Refname 0"/"Sub Anim 0" and 1.
    struct SSlot
    {
        char macName[kNameSize];
        Qorv::Animation* mpAnim;
    };
    static SSlot saSlots[kSlots];
    QORV_CLASS_PROPERTY_LIST(CAnimObjectArchetype)

    // Flags the archetypes set on the figures they name (0x10: an AI actor's figure).
    uint32_t muFlags = 0;

protected:
    uint32_t _onPostStuff() override;

private:
    void _storeEntry(unsigned int index, const char* name, int kind);

    int miCapacity;
    std::unique_ptr<CAdditiveAnimList> mpList;
    int* mpKinds = nullptr;
    char** mppNames = nullptr;
};
