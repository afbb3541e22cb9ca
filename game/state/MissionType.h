#pragma once
// The kinds of mission, as the mission manager, the saves and the scripts
// count them: story, side and multiplayer missions are numbered per kind.
#include <cstdint>

namespace Mission {
enum EType : uint32_t
{
    kTypeNone = 0,
    kTypeStory = 1,
    kTypeSide = 2,
    kTypeMP = 3,
};
}
