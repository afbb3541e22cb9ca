#pragma once
// The context prompts of the running game, a placed object of the HUD
// stream: one left prompt (what the player can do with a vehicle here), one
// right prompt (how to leave a special state) and the skip prompt of
// cutscenes and reports. Each prompt is a text and a button-glyph text from
// the string table. The skip prompt is counted: overlapping requests keep it
// up until the last release. The constructor makes it the instance and the
// destructor clears it. Main thread only.
#include <cstdint>

#include "framework/hud/CHudRef.h"
#include "framework/hud/CHudText.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/windows/CTextWindow.h"

class CHudPromptManager : public CNamedObject
{
public:
    enum EPromptType : int
    {
        kPromptUFOEntry = 0,
        kPromptUFOLanding = 1,
        kPromptUFOEntryExitSkip = 2,
        kPromptUFODisabled = 3,
        kPromptUFOCantEnter = 4,
        kPromptGorboEntry = 5,
        kPromptGorboDisabled = 6,
        kPromptGorboCantEnter = 7,
        kPromptSummonAvatar = 8,
        kNumPrompts = 9, // none shown
    };
    enum ERightPromptType : int
    {
        kRightPromptLeaveBodySnatch = 0,
        kRightPromptExitGorbo = 1,
        kRightPromptBrainBattle = 2,
        kNumRightPrompts = 3, // none shown
    };
    static constexpr unsigned int kNameSize = 33;       // 32 characters
    static constexpr unsigned int kSkipTextLength = 64; // characters of the skip prompt's text
    static constexpr unsigned int kMaxSkipRequests = 0x7fff;

    CHudPromptManager();
    ~CHudPromptManager() override;

    QORV_PLACEABLE_CLASS(CHudPromptManager)
    QORV_CLASS_PROPERTY_LIST(CHudPromptManager)

    static CHudPromptManager* Instance() { return spHudPromptManager; }
    static bool HasInstance() { return spHudPromptManager != nullptr; }

    // Nothing without both left texts or when t already shows.
    void DisplayPrompt(EPromptType type);
    // Only the prompt that shows is hidden.
    void HidePrompt(EPromptType type);
    void DisplayRightPrompt(ERightPromptType type);
    void HideRightPrompt(ERightPromptType type);
    // One request more; the window shows with the first.
    void DisplaySkipPrompt();
    // One request less; the window hides with the last. Without requests nothing changes.
    void HideSkipPrompt();

    EPromptType GetCurrentPrompt() const { return meCurrentPrompt; }
    ERightPromptType GetCurrentRightPrompt() const { return meCurrentRightPrompt; }
    unsigned int GetSkipRequestCount() const { return muSkipState >> 1; }
    bool IsSkipPromptShown() const { return (muSkipState & 1u) != 0; }
    // The skip window's text as last built (UTF-16, terminated).
    const unsigned short* GetSkipText() const { return mawSkipText; }

protected:
    uint32_t _onInit() override;

private:
    void _display(CHudText* text, CHudText* icon, const char* textTag, const char* iconTag);

    // Read.
    char macLeftPromptName[kNameSize] = {};
    char macLeftIconName[kNameSize] = {};
    char macRightPromptName[kNameSize] = {};
    char macRightIconName[kNameSize] = {};
    char macSkipWindowName[kNameSize] = {};
    char macLeftTags[kNumPrompts][kNameSize] = {};
    char macLeftIconTags[kNumPrompts][kNameSize] = {};
    char macRightTags[kNumRightPrompts][kNameSize] = {};
    char macRightIconTags[kNumRightPrompts][kNameSize] = {};
    char macSkipTag[kNameSize] = {};
    char macSkipIconTag[kNameSize] = {};

    // By handle: a text or window destroyed first reads as absent.
    CHudRef<CHudText> mLeftPrompt;
    CHudRef<CHudText> mLeftIcon;
    CHudRef<CHudText> mRightPrompt;
    CHudRef<CHudText> mRightIcon;
    CHudRef<CTextWindow> mSkipWindow;
    EPromptType meCurrentPrompt = kNumPrompts;
    ERightPromptType meCurrentRightPrompt = kNumRightPrompts;
    uint16_t muSkipState = 0; // request count in the upper 15 bits, shown in bit 0
    unsigned short mawSkipText[kSkipTextLength + 1] = {};

    static CHudPromptManager* spHudPromptManager;
};
