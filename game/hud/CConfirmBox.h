#pragma once
// The one dialog of the running game: yes/no questions, messages, the end of
// a two-player mission, the out-of-storage notice and a code-entry page that
// unlocks an unlockable. A flash menu placed in the level: its pages are
// pages of its shell data and its texts shell variables. While open it pauses
// the simulation, blocks the pause toggle and maps the pointer to the whole
// frame buffer; it runs on the real clock as a renderable. Its answer goes to
// a C callback, a Lua callback, or both, once per opening. Main thread only.
#include "engine/shell/Variable.h"
#include "framework/visual/CRenderable.h"
#include "game/hud/CFlashMenu.h"

#include <cstdint>

namespace Qorv {
namespace Shell {
class Chunk;
}
} // namespace Qorv

class CConfirmBox : public CFlashMenu, public CRenderable
{
public:
    using ConfirmCallback = void (*)(void* context, bool accepted);

    enum EPage : int
    {
        PAGE_CONFIRM = 0,      // Lua callback when accepted; C callback
        PAGE_UNLOCK_ENTRY = 1, // no callback at all
        PAGE_MESSAGE = 2,      // Lua callback whatever the answer; C callback
        PAGE_MP_END = 3,
        PAGE_NOTICE = 4, // shown on the message page
        PAGE_OUT_OF_SLOTS = 5,
        kNumPages = 6,
    };
    enum EResult : int
    {
        RESULT_NONE = 0,
        RESULT_ACCEPTED = 1,
        RESULT_CANCELLED = 2,
    };

    static constexpr unsigned kNameSize = 32;        // page names and tags, with the terminator
    static constexpr unsigned kLuaCallbackSize = 64; // with the terminator
    static constexpr unsigned kCodeLength = 5;
    static constexpr unsigned kNumCodes = 22;
    // Player 0's actions on the code-entry page: up, down, left, right, confirm, back.
    static constexpr int kActionCodeUp = 64; // then down, left and right
    static constexpr int kActionCodeConfirm = 68;
    static constexpr int kActionCodeBack = 69;

    CConfirmBox();
    ~CConfirmBox() override;

    QORV_PLACEABLE_CLASS(CConfirmBox)
    QORV_CLASS_PROPERTY_LIST(CConfirmBox)

    static CConfirmBox* GetInstance() { return spInstance; }
    static bool HasInstance() { return spInstance != nullptr; }

    // The page the next opening shows and how closing reports.
    void SetPageKind(int kind) { miPageKind = kind; }
    int GetPageKind() const { return miPageKind; }
    int GetResult() const { return miResult; }
    // Owners accept from outside: the result, then SetActive(false).
    void SetResult(int result) { miResult = result; }
    void HandleAccept();
    void HandleCancel();

    // "dialog_text" from a tag, or as given.
    void SetConfirmStringTextTag(const char* tag);
    void SetConfirmStringText(const unsigned short* text);
    // "dialog_text": the mission's name, a line break, then the start-mission text.
    void SetConfirmMissionNameTag(const char* tag);
    // "message_text" from a tag.
    void SetMessageStringTextTag(const char* tag);
    // What "dialog_text" and "message_text" show, and the tags they were last taken from.
    const unsigned short* GetDialogText() const { return mDialogText.GetStringValue(); }
    const unsigned short* GetMessageText() const { return mMessageText.GetStringValue(); }
    const char* GetConfirmStringTextTag() const { return macDialogTag; }
    const char* GetMessageStringTextTag() const { return macMessageTag; }
    void SetConfirmCallback(ConfirmCallback callback, void* context);
    // Cut to 63 characters; null clears it.
    void SetConfirmLuaCallback(const char* name);
    const char* GetConfirmLuaCallback() const { return macLuaCallback; }
    void SetConfirmCallbackChunk(Qorv::Shell::Chunk* chunk) { mpCallbackChunk = chunk; }
    Qorv::Shell::Chunk* GetConfirmCallbackChunk() const { return mpCallbackChunk; }

    // Page names (cut to 31 characters), by page kind; empty outside 0-5.
    const char* GetPageName(int kind) const;
    void SetPageName(int kind, const char* name);
    const char16_t* GetEnteredCode() const { return maCode; }
    unsigned GetEnteredCount() const { return muCodeCount; }
    // The code entry runs here while the simulation stands.
    void WallClockUpdate(float dt) override;
    // One code-entry action of player 0 (64-69): a character, confirm or back.
    void HandleCodeAction(int action);

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;
    void _onActivate() override;
    void _onDeactivate() override;

private:
    void _codeEntryStep();
    void _addCodeCharacter(char16_t c);
    void _publishCode();
    void _confirmCode();
    void _playSound(void* reference, bool success);
    void _runLuaCallback();

    int miPageKind = PAGE_CONFIRM;
    int miResult = RESULT_NONE;
    char macPageNames[kNumPages][kNameSize] = {}; // the message page serves two kinds
    char macStartMissionTag[kNameSize] = {};
    char macMPEndTitleTag[kNameSize] = {};
    char macMPReplayTag[kNameSize] = {};
    char macMPReturnTag[kNameSize] = {};
    char macLuaCallback[kLuaCallbackSize] = {};
    char macDialogTag[kNameSize] = {};
    char macMessageTag[kNameSize] = {};
    ConfirmCallback mpCallback = nullptr;
    void* mpCallbackContext = nullptr;
    char16_t maCode[kCodeLength + 1] = {};
    uint16_t muCodeCount = 0;
    char16_t maCodeCharacters[4] = {};
    void* mpUnlockSuccessSound = nullptr; // instance properties
    void* mpUnlockFailedSound = nullptr;
    Qorv::Shell::Variable mUnlockInputText;
    Qorv::Shell::Variable mDialogText;
    Qorv::Shell::Variable mMessageText;
    Qorv::Shell::Variable mMPEndTitle;
    Qorv::Shell::Variable mMPEndLine1;
    Qorv::Shell::Variable mMPEndLine2;
    Qorv::Shell::Chunk* mpCallbackChunk = nullptr;
    int maSavedPointer[4] = {};
    bool mbPointerSaved = false;
    bool mbRegistered = false;
    bool mbPausePushed = false;
    bool mbToggleLocked = false;

    static CConfirmBox* spInstance;
};
