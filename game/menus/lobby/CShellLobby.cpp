/*
 * Holds the level table and list settings that the property list describes, and turns the lobby
 * pages' steps into NetGame calls. A host goes from the level_select variable through the table to
 * the stream, the server and the announcement. A guest browses, has its choice stored by
 * SetSelectedGame and then joins. Peers' announcements are read through ReadGame alone, so the
 * count, the list and the join accept the same games.
 */
#include "game/menus/lobby/CShellLobby.h"

#include <cstddef>
#include <cstdio>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/net/LobbyAnnouncement.h"
#include "engine/shell/ShellState.h"
#include "framework/net/NetGame.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "game/state/QexIni.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CShellLobby, CGameObject)
QORV_REGISTER_PROPERTY_LIST(CShellLobby)

CShellLobby* CShellLobby::spInstance = nullptr;

namespace {

constexpr unsigned kLobbyMaxPlayers = 4;
constexpr unsigned kLobbyMinPlayers = 2;

// A null text is copied as an empty one; a longer text is cut to size - 1 characters and still
// terminated.
void copyLobbyText(char* destination, size_t size, const char* text)
{
    std::snprintf(destination, size, "%s", text ? text : "");
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Describes the level texts by computed offsets, three for each level, then the list settings and
// colours from a fixed table.
void CShellLobby::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // Properties keep their names by pointer: the labels live as long as the list.
    static char sLabels[kNumLevels][3][48];
    // Runs in step with kFields: suffix k names the field at offset k, so change the two together.
    static const char* const kSuffixes[3] = {"Stream Name", "Level Tag", "Mission"};
    static const size_t kFields[3] = {offsetof(SLevel, macStreamName), offsetof(SLevel, macLevelTag),
                                      offsetof(SLevel, macMission)};
    for (int level = 0; level < kNumLevels; ++level)
        for (int k = 0; k < 3; ++k)
        {
            // The longest label, "Multiplayer Level 9 Stream Name", has 31 characters and fits the
            // 48.
            std::snprintf(sLabels[level][k], sizeof sLabels[level][k], "Multiplayer Level %d %s", level, kSuffixes[k]);
            // An SLevel is three arrays of 32 characters, 96 bytes, so the tag of level 2 lies 2 *
            // 96 + 32 = 224 bytes into maLevels.
            const size_t at = offsetof(CShellLobby, maLevels) + level * sizeof(SLevel) + kFields[k];
            if (Property* p = l.AddNewProperty(kPropertyTypeString, sLabels[level][k], at))
                static_cast<StringProperty*>(p)->SetCapacity(kTextSize);
        }
    using B = CShellLobby;
    const size_t joined = offsetof(B, mJoinedList), games = offsetof(B, mGamesList);
    const PropertyList::SField fields[] = {
        {kPropertyTypeFloat, "Joined Players List - Left Margin", joined + offsetof(SListSettings, mfLeftMargin)},
        {kPropertyTypeFloat, "Joined Players List - Top Margin", joined + offsetof(SListSettings, mfTopMargin)},
        {kPropertyTypeFloat, "Joined Players List - Spacing", joined + offsetof(SListSettings, mfSpacing)},
        {kPropertyTypeInt, "Joined Players List - Font Size", joined + offsetof(SListSettings, miFontSize)},
        {kPropertyTypeFloat, "Available Games List - Left Margin", games + offsetof(SListSettings, mfLeftMargin)},
        {kPropertyTypeFloat, "Available Games List - Top Margin", games + offsetof(SListSettings, mfTopMargin)},
        {kPropertyTypeFloat, "Available Games List - Spcing", games + offsetof(SListSettings, mfSpacing)},
        {kPropertyTypeInt, "Available Games List - Font Size", games + offsetof(SListSettings, miFontSize)},
        {kPropertyTypeColor, "Unhighlighted Selection Color", offsetof(B, mUnhighlighted)},
        {kPropertyTypeColor, "Highlighted Selection Color", offsetof(B, mHighlighted)},
    };
    l.AddNewProperties(fields);
    if (!l.AllAdded())
        Log::Warning("CShellLobby", "a property type is not registered or a name repeats; not all properties are read");
}
#pragma GCC diagnostic pop

CShellLobby::CShellLobby()
{
    spInstance = this;
    mpChunk = Qorv::Shell::ShellState::GetCurrentChunk();
}

CShellLobby::~CShellLobby()
{
    // An older lobby destroyed after a newer one was made must leave the newer one's pointer in
    // place.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CShellLobby::_onInit()
{
    mLevelSelect.Register("level_select", -1);
    // Starts the choice at the first level, an index OnServerChooseLevel accepts.
    mLevelSelect.SetIntegerValue(0);
    return CGameObject::_onInit();
}

Qorv::Shell::DrawInfo CShellLobby::ListLineDrawInfo(Qorv::Shell::DrawInfo list, const SListSettings& settings, int i)
{
    float sx = 1.0f, sy = 1.0f;
    RenderSys::GetLogicalPixelScale(sx, sy);
    list.mfX += settings.mfLeftMargin * sx;
    list.mfY += (settings.mfTopMargin + static_cast<float>(i) * settings.mfSpacing) * sy;
    return list;
}

void CShellLobby::SetLevel(int i, const char* stream, const char* tag, const char* mission)
{
    // An index outside the table is ignored without a message.
    if (i < 0 || i >= kNumLevels)
        return;
    copyLobbyText(maLevels[i].macStreamName, kTextSize, stream);
    copyLobbyText(maLevels[i].macLevelTag, kTextSize, tag);
    copyLobbyText(maLevels[i].macMission, kTextSize, mission);
}

void CShellLobby::OnServerChooseLevel()
{
    // With no current chunk the one already held is kept.
    if (Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk())
        mpChunk = chunk;
    // The number comes from a shell variable, so it is checked before it indexes the table; a bad
    // one starts no server.
    const int index = mLevelSelect.GetIntegerValue();
    if (index < 0 || index >= miLevelCount)
    {
        Qorv::Log::Warning("CShellLobby", "level_select %d is not a level of the table (0-%d)", index,
                           miLevelCount - 1);
        return;
    }
    const SLevel& level = maLevels[index];
    copyLobbyText(g_szStartMissionName, sizeof g_szStartMissionName, level.macMission);
    NetGame::SetLevelStream(level.macStreamName);
    NetGame::StartServer(kLobbyMaxPlayers, kLobbyMinPlayers);
    // Zeroed first, so the bytes that the level and the name do not fill go out as 0. The level
    // takes one byte, which is enough for indices 0 to 9.
    uint8_t announcement[Qorv::SLobbyAnnouncement::kSize] = {};
    announcement[Qorv::SLobbyAnnouncement::kLevelOffset] = static_cast<uint8_t>(index);
    copyLobbyText(reinterpret_cast<char*>(announcement + Qorv::SLobbyAnnouncement::kNameOffset),
                  Qorv::SLobbyAnnouncement::kNameSize, level.macMission);
    NetGame::SetExtraInfo(announcement, sizeof announcement);
}

void CShellLobby::AvailableGamesPageEnter()
{
    if (Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk())
        mpChunk = chunk;
    NetGame::StartBrowsing();
}

// Gives false for a negative index, for a game without extra info and for data that Read refuses.
// The level count goes along as the limit for the announced level.
bool CShellLobby::ReadGame(int game, Qorv::SLobbyAnnouncement& announcement) const
{
    const void* info = nullptr;
    unsigned size = 0;
    if (game < 0 || !NetGame::GetExtraInfo(game, &info, &size))
        return false;
    return announcement.Read(info, size, static_cast<unsigned>(miLevelCount));
}

// Reads each announcement again at every call, so the count follows the network's list; an index
// from an earlier call may no longer fit.
int CShellLobby::GetShownGameCount() const
{
    int shown = 0;
    Qorv::SLobbyAnnouncement announcement;
    const int games = static_cast<int>(NetGame::GetGamesCount());
    for (int game = 0; game < games; ++game)
        shown += ReadGame(game, announcement) ? 1 : 0;
    return shown;
}

int CShellLobby::GetShownGame(int entry) const
{
    if (entry < 0)
        return -1;
    Qorv::SLobbyAnnouncement announcement;
    const int games = static_cast<int>(NetGame::GetGamesCount());
    // The entry is counted down only on games that ReadGame accepts, so the order of the two tests
    // matters. If game 0 is unreadable and games 1 and 2 are whole, entry 1 passes game 1 and
    // returns 2.
    for (int game = 0; game < games; ++game)
        if (ReadGame(game, announcement) && entry-- == 0)
            return game;
    return -1;
}

void CShellLobby::OnClientChooseJoin()
{
    if (Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk())
        mpChunk = chunk;
    if (miSelectedGame < 0)
        return;
    Qorv::SLobbyAnnouncement announcement;
    // The index was stored when the list lost the focus, so the announcement is read again in case
    // the game has changed or gone since.
    if (!ReadGame(miSelectedGame, announcement))
    {
        // A peer's data indexes the level table: only a whole announcement is joined.
        Qorv::Log::Warning("CShellLobby",
                           "game %d announces no whole level (65 bytes, level below %d, "
                           "ended name); not joined",
                           miSelectedGame, miLevelCount);
        return;
    }
    // The stream name is taken from this machine's own table; only the level number and the
    // mission name come from the peer.
    NetGame::SetLevelStream(maLevels[announcement.muLevel].macStreamName);
    // An empty name leaves the start mission as it was.
    if (announcement.mpMissionName[0])
        copyLobbyText(g_szStartMissionName, sizeof g_szStartMissionName, announcement.mpMissionName);
    NetGame::RequestJoin(miSelectedGame);
}
