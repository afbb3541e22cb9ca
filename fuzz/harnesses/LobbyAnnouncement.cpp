// Feeds arbitrary bytes to the lobby's reader of a host's announced game, as
// a guest reads them from the games list, and takes an accepted one the way
// a join does: its level indexes the lobby's level table and its name is
// copied into the start mission's name.
#include "engine/net/LobbyAnnouncement.h"
#include "fuzz/Harnesses.h"
#include "game/menus/lobby/CShellLobby.h"
#include "game/state/QexIni.h"
#include "tools/lib/net/LobbyAnnouncementWriter.h"

#include <cstdio>
#include <cstring>

namespace QorvFuzz {

bool LobbyAnnouncement(const uint8_t* data, size_t size)
{
    if (size > 0xFFFF)
        return false;
    Qorv::SLobbyAnnouncement announcement;
    if (!announcement.Read(data, static_cast<unsigned>(size), CShellLobby::kNumLevels))
        return false;
    static CShellLobby::SLevel sLevels[CShellLobby::kNumLevels];
    char mission[sizeof g_szStartMissionName];
    std::snprintf(mission, sizeof mission, "%s%s", sLevels[announcement.muLevel].macStreamName,
                  announcement.mpMissionName);
    return std::strlen(mission) < sizeof mission;
}

std::vector<SSeed> LobbyAnnouncementSeeds()
{
    return {{"capture.bin", Qorv::Tools::WriteLobbyAnnouncement(3, "MP_Capture")},
            {"last_level.bin", Qorv::Tools::WriteLobbyAnnouncement(9, "")},
            {"long_name.bin", Qorv::Tools::WriteLobbyAnnouncement(0, std::string(63, 'M'))}};
}

} // namespace QorvFuzz
