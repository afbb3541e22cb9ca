#pragma once
// The mission report of two-player levels. A co-operative success reads as
// the plain report's with the mission's two-player line under the title. A
// competitive end shows the tie text in the result window when both players
// tied, else each player their win or lose text in their own window (state
// 5), which each dismisses with their own skip action once the input delay has
// run out. Dismissing the report offers the same mission again (the confirm
// box's two-player end): yes restarts it, no returns to the front end. Both
// player windows are required: the report fails its link without them. Main
// thread only.
#include <cstdint>

#include "game/state/CMissionReport.h"

class CTextWindow;

class CMPMissionReport : public CMissionReport
{
public:
    CMPMissionReport() = default;
    // Takes its windows down.
    ~CMPMissionReport() override;

    QORV_PLACEABLE_CLASS(CMPMissionReport)
    QORV_CLASS_PROPERTY_LIST(CMPMissionReport)

    CMPMissionReport* AsMPMissionReport() override { return this; }

    // The mission's two-player lines (string-table tags, at most 31 characters kept).
    void SetMPSuccessTextTagName(const char* tag);
    void SetMPFailedTextTagName(const char* tag);
    const char* GetMPSuccessTag() const { return macMPSuccessTag; }
    const char* GetMPFailedTag() const { return macMPFailedTag; }
    const char* GetTieTag() const { return macTieTag; }

    // A co-operative success.
    void ReportMissionSuccess() override;
    // A failure takes the two-player failure line when the mission gave no reason.
    void ReportMissionFailed() override;
    // The end of a competitive mission, by the referee's stored outcomes.
    void ReportMPCompMissionComplete();
    // The same with the outcomes given (1 won, 0 tie, -1 lost): both 0 is a
    // tie; otherwise only -1 reads the lose text.
    void ReportMPCompMissionComplete(int player1Outcome, int player2Outcome);

    // In states 3 to 5 offers the mission again when the confirm box exists.
    void SetDone() override;
    bool IsShown() const override;
    // State 5: each player's skip closes that player's window.
    void WallClockUpdate(float dt) override;

    // The player's result window (0 or 1); null when it has gone.
    CTextWindow* GetPlayerWindow(int player) const;
    bool IsPlayerWindowShown(int player) const;
    // The confirm box's answer (context: the report's handle).
    static void ConfirmAnswered(void* report, bool yes);

protected:
    // Fails without both player windows.
    uint32_t _onLink() override;

private:
    void _showTie();
    void _showWinLose(int player1Outcome, int player2Outcome);
    static void _centreInView(CTextWindow* window, int player);
    void _hidePlayerWindow(int player);

    void* mapPlayerWindowRef[2] = {};  // "Player 1 TextWindow Object", "Player 2 ...", until link
    uint32_t mauPlayerWindow[2] = {};  // handles after link
    char macTieTag[kTagSize] = "MP_COMP_TIE_01"; // "Tie Game Title Tag"
    char macMPSuccessTag[kTagSize] = {};
    char macMPFailedTag[kTagSize] = {};
    bool mabPlayerWindowShown[2] = {};
};
