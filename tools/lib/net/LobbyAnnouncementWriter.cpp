/*
 * Starts from a zeroed record of fixed size, so whatever the level and name do not cover stays
 * zero.
 */
#include "tools/lib/net/LobbyAnnouncementWriter.h"

#include <algorithm>

#include "engine/net/LobbyAnnouncement.h"

namespace Qorv {
namespace Tools {

std::vector<uint8_t> WriteLobbyAnnouncement(uint8_t level, const std::string& missionName)
{
    std::vector<uint8_t> bytes(SLobbyAnnouncement::kSize, 0);
    bytes[SLobbyAnnouncement::kLevelOffset] = level;
    // A 70-character name is copied as 63, leaving the last byte NUL.
    const size_t length = std::min<size_t>(missionName.size(), SLobbyAnnouncement::kNameSize - 1);
    std::copy_n(missionName.begin(), length, bytes.begin() + SLobbyAnnouncement::kNameOffset);
    return bytes;
}

} // namespace Tools
} // namespace Qorv
