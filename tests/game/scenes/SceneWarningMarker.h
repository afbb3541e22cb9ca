#pragma once
// The world's missile-warning marker, "WarningMarker", a cloud of sparks of
// (255, 40, 230): strong red and blue, little green. Nothing else in the demo
// is of that colour. It lies on the ground where a shell will land, so in a
// view looking along the ground it stays below the horizon.
#include "tests/game/ProgramRun.h"

#include <cstdint>

namespace QorvTest {

inline bool IsWarningMagenta(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 170 && b >= 150 && r - g >= 90 && b - g >= 70;
}

inline unsigned int WarningMagentaIn(const SShot& shot, const SViewRect& area)
{
    return shot.Count(area, IsWarningMagenta);
}

// The view's upper half: the sky and the far walls, over the horizon of a view
// that looks along the ground.
inline SViewRect UpperHalf(const SViewRect& view)
{
    return view.Percent(0, 0, 100, 50);
}

} // namespace QorvTest
