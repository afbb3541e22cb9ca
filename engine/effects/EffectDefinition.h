#pragma once
// A named effect recipe: a list of components, one slot of the effects
// container. The definition holds one reference on each of its components.
#include <cstdint>

namespace Qorv {

class EffectComponent;

class EffectDefinition
{
public:
    static constexpr unsigned int kNameLength = 64; // 63 significant characters

    EffectDefinition() = default;
    EffectDefinition(const EffectDefinition&) = delete;
    EffectDefinition& operator=(const EffectDefinition&) = delete;

    // No components, empty name; the slot is kept.
    void clear();
    // Drops the components and the name and frees the slot (-1).
    void release();

    // Replaces the components by `count` empty entries; false when no array
    // could be had (the definition is then empty).
    bool SetComponentCount(unsigned int count);
    // Takes a reference on the component; index past the count is ignored.
    void SetComponent(unsigned int index, EffectComponent* component);
    EffectComponent* GetComponent(unsigned int index) const;
    unsigned int GetComponentCount() const { return muComponentCount; }

    // Cut to 63 characters, always terminated.
    void SetName(const char* name);
    const char* GetName() const { return macName; }
    int GetSlot() const { return miSlot; }

private:
    friend class EffectsContainer;

    void _dropComponents();

    EffectComponent** mapComponents = nullptr;
    char macName[kNameLength] = {};
    uint32_t muComponentCount = 0;
    int32_t miSlot = -1;
};

} // namespace Qorv
