#pragma once
// The front end's two-player lobby: the table of the ten multiplayer levels
// and how the lobby pages draw their lists. The lobby pages' script functions
// call its steps, which host or browse and join through the network game.
// Placed in the front end's stream; the last one made is the one answered
// until it is destroyed. Main thread only.
#include "engine/gfx/device/Color.h"
#include "engine/shell/ShellData.h"
#include "engine/shell/Variable.h"
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
struct SLobbyAnnouncement;
namespace Shell {
class Chunk;
}
} // namespace Qorv

class CShellLobby : public CGameObject
{
public:
    static constexpr int kNumLevels = 10;
    static constexpr unsigned kTextSize = 32; // level table texts, with the terminator

    struct SLevel
    {
        char macStreamName[kTextSize];
        char macLevelTag[kTextSize];
        char macMission[kTextSize];
    };
    struct SListSettings
    {
        float mfLeftMargin = 0.0f;
        float mfTopMargin = 0.0f;
        float mfSpacing = 0.0f;
        int32_t miFontSize = 0;
        uint16_t FontSize() const { return miFontSize > 0 ? static_cast<uint16_t>(miFontSize) : 0; }
    };

    CShellLobby();
    ~CShellLobby() override;

    QORV_PLACEABLE_CLASS(CShellLobby)
    QORV_CLASS_PROPERTY_LIST(CShellLobby)

    static CShellLobby* GetInstance() { return spInstance; }

    // The chunk of the lobby pages: the one current when the lobby was made
    // or last took a step.
    Qorv::Shell::Chunk* GetChunk() const { return mpChunk; }
    void SetChunk(Qorv::Shell::Chunk* chunk) { mpChunk = chunk; }

    // The lobby pages' steps.
    void OnExitLobby() {}
    // Hosts the level "level_select" names, announcing it.
    void OnServerChooseLevel();
    void AvailableGamesPageEnter();
    // Joins the selected game when its announcement is whole; else refused and logged.
    void OnClientChooseJoin();

    // Announced games whose data is whole; the others are never shown.
    int GetShownGameCount() const;
    // The network game index of shown entry i; -1 outside.
    int GetShownGame(int entry) const;
    // The game's announcement when it is whole.
    bool ReadGame(int game, Qorv::SLobbyAnnouncement& announcement) const;

    // A list's composed draw info moved to its line i, in pixels.
    static Qorv::Shell::DrawInfo ListLineDrawInfo(Qorv::Shell::DrawInfo list, const SListSettings& settings, int i);

    void SetSelectedGame(int game) { miSelectedGame = game; }
    int GetSelectedGame() const { return miSelectedGame; }
    int GetLevelCount() const { return miLevelCount; }
    const SLevel& GetLevel(int i) const { return maLevels[i]; }
    void SetLevel(int i, const char* stream, const char* tag, const char* mission);
    const SListSettings& GetJoinedListSettings() const { return mJoinedList; }
    const SListSettings& GetGamesListSettings() const { return mGamesList; }
    const Qorv::Color& GetUnhighlightedColor() const { return mUnhighlighted; }
    const Qorv::Color& GetHighlightedColor() const { return mHighlighted; }

protected:
    uint32_t _onInit() override;

private:
    SLevel maLevels[kNumLevels] = {};
    int miLevelCount = kNumLevels;
    SListSettings mJoinedList;
    SListSettings mGamesList;
    Qorv::Color mUnhighlighted{255, 255, 255, 255};
    Qorv::Color mHighlighted{255, 255, 255, 255};
    int miSelectedGame = -1;
    Qorv::Shell::Variable mLevelSelect;
    Qorv::Shell::Chunk* mpChunk = nullptr;

    static CShellLobby* spInstance;
};
