#pragma once
// A HUD image with up to 16 states, each showing its own bank definition.
#include "framework/hud/CHudSprite.h"
#include "framework/object/PlaceableClass.h"

class CHudMultiSwitch : public CHudSprite
{
public:
    static constexpr unsigned kMaxStates = 16;

    CHudMultiSwitch();

    QORV_PLACEABLE_CLASS(CHudMultiSwitch)

    // 0-based; a state of 16 or more is refused (logged) and changes nothing.
    void SetState(unsigned state);
    unsigned GetState() const { return static_cast<unsigned>(miState); }
    void SetStateIndex(unsigned state, int index)
    {
        if (state < kMaxStates)
            maiIndices[state] = index;
    }

    QORV_CLASS_PROPERTY_LIST(CHudMultiSwitch)

protected:
    void _onEnable() override;

private:
    [[maybe_unused]] int miStateCount = 0; // "Number of States", set through the property list
    int maiIndices[kMaxStates];            // "Sprite Index 1st State" ...
    int miState = 0;                       // "Starting State", then the current state
};
