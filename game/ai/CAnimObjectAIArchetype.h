#pragma once
// The archetype of an AI human's animated body. A least body: the kinds of
// interaction it can perform, which the search for a free interactable asks.
#include <cstdint>

class CAnimObjectAIArchetype
{
public:
    static constexpr unsigned int kMaxInteractionTypes = 8;

    // False when the list is full.
    bool AddInteractionType(int32_t type)
    {
        if (muTypeCount >= kMaxInteractionTypes)
            return false;
        maiTypes[muTypeCount++] = type;
        return true;
    }
    bool CanInteractWithType(int32_t type) const
    {
        for (unsigned int i = 0; i < muTypeCount; ++i)
        {
            if (maiTypes[i] == type)
                return true;
        }
        return false;
    }

private:
    int32_t maiTypes[kMaxInteractionTypes] = {};
    unsigned int muTypeCount = 0;
};
