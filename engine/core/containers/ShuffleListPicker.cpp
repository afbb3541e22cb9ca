/*
 * Deals out the indices from a shuffled array and reshuffles it when the last entry has been
 * dealt. SetSize builds the array and sets the first pick, GetNext steps through it, and Reset
 * starts a new cycle early.
 */
#include "engine/core/containers/ShuffleListPicker.h"

#include "engine/core/math/Random.h"
#include "engine/core/memory/CoreMem.h"

namespace Qorv {

ShuffleListPicker::~ShuffleListPicker()
{
    CoreOsFree(mpOrder);
}

void ShuffleListPicker::Shuffle(unsigned int* order, unsigned int n)
{
    if (!order || n == 0)
        return;
    const unsigned int last = order[n - 1];
    for (unsigned int i = 0; i < n; ++i)
    {
        const unsigned int a = urand(n);
        const unsigned int b = urand(n);
        const unsigned int swap = order[a];
        order[a] = order[b];
        order[b] = swap;
    }
    // Keeps a cycle from opening with the index that closed the one before. For n = 4 with 2 last
    // before the swaps and 2 first after them, entries 0 and 2 change places.
    if (order[0] == last)
    {
        order[0] = order[n / 2];
        order[n / 2] = last;
    }
}

bool ShuffleListPicker::SetSize(unsigned int size)
{
    CoreOsFree(mpOrder);
    mpOrder = nullptr;
    muSize = 0;
    muPosition = 0;
    muCurrent = 0;
    if (size == 0)
        return true;
    mpOrder = static_cast<unsigned int*>(CoreOsMalloc(sizeof(unsigned int) * size));
    if (!mpOrder)
        return false;
    muSize = size;
    for (unsigned int i = 0; i < size; ++i)
        mpOrder[i] = i;
    Shuffle(mpOrder, size);
    muCurrent = mpOrder[0];
    return true;
}

unsigned int ShuffleListPicker::GetNext()
{
    if (!mpOrder)
        return 0;
    if (++muPosition >= muSize)
    {
        muPosition = 0;
        Shuffle(mpOrder, muSize);
    }
    muCurrent = mpOrder[muPosition];
    return muCurrent;
}

unsigned int ShuffleListPicker::Reset()
{
    muPosition = 0;
    if (!mpOrder)
        return muCurrent = 0;
    Shuffle(mpOrder, muSize);
    muCurrent = mpOrder[0];
    return muCurrent;
}

} // namespace Qorv
