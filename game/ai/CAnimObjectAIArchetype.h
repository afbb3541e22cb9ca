#pragma once
// The animation archetype of AI humans: which animation asset plays under each
// reference name the human's states ask for ("idle", "run", "Fire", ...), and
// the interactable types a human of this kind can use, each with its
// interaction animation ("Interact1" to "Interact10") and the transitions out
// ("InteractTransition1" to "InteractTransition5"). The animation properties
// are read into a class-wide scratch table and registered after loading; an
// archetype whose record omits one registers nothing under that name (the
// table is emptied once consumed). "Enable Rag Doll" is class-wide.
#include <cstdint>

#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Animation;
}

class CAnimObjectAIArchetype : public CAnimObjectArchetype
{
public:
    static constexpr unsigned int kAnimSlots = 68;
    static constexpr unsigned int kInteractionTypes = 10;
    static constexpr unsigned int kTransitionTypes = 5;
    static constexpr int kNoType = -1;

    CAnimObjectAIArchetype() : CAnimObjectAIArchetype(0) {}
    // Room for a derived archetype's own animations besides the human's.
    explicit CAnimObjectAIArchetype(unsigned int extraAnims);
    ~CAnimObjectAIArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectAIArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectAIArchetype)

    bool CanInteractWithType(int type) const;
    // "Interact1".."Interact10" for the first listed type equal to type; null when none.
    const char* GetAnimationNameForType(int type) const;
    // "InteractTransition1".."InteractTransition5" likewise; null when none.
    const char* GetTransitionAnimationNameForType(int type) const;
    bool IsRagDollEnabled() const { return mbRagDollEnabled; }

    // The scratch table the properties are read into, by slot.
    static Qorv::Animation* spAnims[kAnimSlots];
    static bool sbEnableRagDoll;
    // Empties the scratch table and the rag-doll flag.
    static void ResetScratch();
    // The property label, reference name and kind of a slot (null label: no property fills it).
    static const char* GetSlotLabel(unsigned int slot);
    static const char* GetSlotRefName(unsigned int slot);

    // Unlisted types are kNoType, so they match nothing.
    int32_t maiInteractableTypes[kInteractionTypes] = {kNoType, kNoType, kNoType, kNoType, kNoType,
                                                       kNoType, kNoType, kNoType, kNoType, kNoType};
    int32_t maiTransitionTypes[kTransitionTypes] = {kNoType, kNoType, kNoType, kNoType, kNoType};

protected:
    uint32_t _onPostStuff() override;

private:
    bool mbRagDollEnabled = false;
};
