#pragma once
// What the shell's rings share: entries counted from 1, stepped past the
// refused ones, each entry's published look (1 plain, 2 current, 3 not
// allowed), and the buttons in the ring's own frames that show those looks.
#include "engine/shell/Variable.h"

namespace Qorv {
namespace Shell {
class FrameArray;
}
} // namespace Qorv

namespace RadialRing {

enum ELook : int
{
    kLookPlain = 1,
    kLookCurrent = 2,
    kLookNotAllowed = 3,
};

// The next allowed entry from start that way (-1 or +1), wrapping; start
// when no other entry is allowed.
template <class Allowed>
int Step(int start, int count, int direction, Allowed allowed)
{
    int i = start;
    for (int n = 0; n < count; ++n)
    {
        i += direction;
        if (i < 1)
            i = count;
        else if (i > count)
            i = 1;
        if (allowed(i))
            return i;
    }
    return start;
}

// Publishes entries 1..count into looks[0..count-1].
template <class Allowed>
void PublishLooks(Qorv::Shell::Variable* looks, int count, int current, Allowed allowed)
{
    for (int i = 1; i <= count; ++i)
    {
        const int look = !allowed(i) ? kLookNotAllowed : (i == current ? kLookCurrent : kLookPlain);
        looks[i - 1].SetIntegerValue(look);
    }
}

// The multi-state buttons of the ring's frames show the looks the ring
// publishes in its player's context; they are bound there too, or a second
// player's ring would light the first context's entries (or none).
void BindEntryButtons(const Qorv::Shell::FrameArray* frames, int contextId);

} // namespace RadialRing
