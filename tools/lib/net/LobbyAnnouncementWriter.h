#pragma once
// Writes the lobby's announced game data: the level index byte, then the
// mission name in its 64-byte field, cut to 63 characters and NUL-padded.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

std::vector<uint8_t> WriteLobbyAnnouncement(uint8_t level, const std::string& missionName);

} // namespace Tools
} // namespace Qorv
