#pragma once
// The extra data a host announces with its game: the index of the level in
// the lobby's level table (one byte), then the start mission's name in 64
// bytes, NUL-terminated. It comes from a peer, so a reader takes it only
// whole: exactly 65 bytes, an index below the table's size and a name that
// ends within its field.
#include <cstdint>

namespace Qorv {

struct SLobbyAnnouncement
{
    static constexpr unsigned kSize = 65;
    static constexpr unsigned kLevelOffset = 0;
    static constexpr unsigned kNameOffset = 1;
    static constexpr unsigned kNameSize = 64; // with the terminator

    unsigned muLevel = 0;
    const char* mpMissionName = nullptr; // inside the read bytes

    // False, and nothing kept, for any announcement that is not whole.
    bool Read(const void* data, unsigned size, unsigned levelCount);
};

} // namespace Qorv
