#pragma once
// One entry of a script menu: laid out from the top, focused and activated by
// the menu's controller. The entry's list node belongs to the menu's list.
#include "engine/core/containers/ListNode.h"

class MenuEntry
{
public:
    MenuEntry() : mNode(this) {}
    virtual ~MenuEntry() = default;
    MenuEntry(const MenuEntry&) = delete;
    MenuEntry& operator=(const MenuEntry&) = delete;

    virtual float GetHeight() const = 0;
    virtual void SetY(float y) = 0;
    virtual void GainFocus() = 0;
    virtual void LoseFocus() = 0;
    virtual void Activate() = 0;

    Qorv::ListNode& GetNode() { return mNode; }

private:
    Qorv::ListNode mNode;
};
