/*
 * Checks a host's announcement in full before setting either field, so a refused one leaves the
 * struct as it was.
 */
#include "engine/net/LobbyAnnouncement.h"

#include <cstring>

namespace Qorv {

bool SLobbyAnnouncement::Read(const void* data, unsigned size, unsigned levelCount)
{
    if (!data || size != kSize)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const char* name = reinterpret_cast<const char*>(bytes + kNameOffset);
    if (bytes[kLevelOffset] >= levelCount || !std::memchr(name, 0, kNameSize))
        return false;
    muLevel = bytes[kLevelOffset];
    // Not a copy: data must outlive any use of the name.
    mpMissionName = name;
    return true;
}

} // namespace Qorv
