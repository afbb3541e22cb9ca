#pragma once
// Picks every index once per cycle in a shuffled order; a new cycle never
// begins with the index that ended the previous one (size 2 and above).
#include "engine/core/containers/MathListPicker.h"

namespace Qorv {

class ShuffleListPicker : public MathListPicker
{
public:
    ~ShuffleListPicker() override;

    // False (size 0) when the order array cannot be allocated.
    bool SetSize(unsigned int size) override;
    unsigned int GetNext() override;
    unsigned int Reset() override;

    // Shuffles n entries in place: n random swaps, then the first entry is
    // exchanged with entry n/2 when it equals the entry that was last.
    static void Shuffle(unsigned int* order, unsigned int n);

private:
    unsigned int* mpOrder = nullptr;
    unsigned int muPosition = 0;
};

} // namespace Qorv
