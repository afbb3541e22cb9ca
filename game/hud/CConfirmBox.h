#pragma once
// The confirmation and message box of the game's menus. A least body: none
// exists unless one is made (the front end's shell data will make it); it
// keeps what it is asked to show and calls its confirm call-back when answered.
class CConfirmBox
{
public:
    using ConfirmCallback = void (*)(void* context, bool confirmed);

    enum EKind : int
    {
        kConfirmPage = 0,
        kUnlockEntry = 1,
        kMessagePage = 2,
        kTwoPlayerEnd = 3,
        kPlainMessage = 4,
        kOutOfSlots = 5,
    };

    static bool HasInstance() { return spInstance != nullptr; }
    static CConfirmBox* GetInstance() { return spInstance; }
    static CConfirmBox* CreateInstance();
    static void DestroyInstance();

    void SetKind(int kind) { miKind = kind; }
    int GetKind() const { return miKind; }
    void SetMessageStringTextTag(const char* tag);
    // The confirm page's text tag and the script text run when it is accepted.
    void SetConfirmStringTextTag(const char* tag);
    const char* GetConfirmStringTextTag() const { return macConfirmTag; }
    static constexpr unsigned int kLuaCallbackSize = 64;
    void SetConfirmLuaCallback(const char* text);
    const char* GetConfirmLuaCallback() const { return macLuaCallback; }
    const char* GetMessageStringTextTag() const { return macMessageTag; }
    void SetController(int controller) { miController = controller; }
    int GetController() const { return miController; }
    void SetActive(bool active) { mbActive = active; }
    bool IsActive() const { return mbActive; }
    void SetConfirmCallback(ConfirmCallback callback, void* context);
    // The text of the confirm page (UCS-2, cut to kTextSize - 1 characters).
    static constexpr unsigned int kTextSize = 256;
    void SetConfirmText(const char16_t* text);
    const char16_t* GetConfirmText() const { return macConfirmText; }
    // The shell chunk current while the call-back runs; null for none.
    void SetCallbackChunk(void* chunk) { mpCallbackChunk = chunk; }
    void* GetCallbackChunk() const { return mpCallbackChunk; }
    // The player's answer: the box closes and the call-back runs.
    void Answer(bool confirmed);
    // The script's own answers: accepted (the script callback runs), or cancelled.
    void HandleOk() { Answer(true); }
    void HandleCancel() { Answer(false); }
    // The last answer: 1 accepted, 0 cancelled, -1 none since it opened.
    int GetResult() const { return miResult; }
    void Open();

private:
    CConfirmBox() = default;

    int miKind = kConfirmPage;
    char macMessageTag[32] = {};
    char macConfirmTag[32] = {};
    char macLuaCallback[kLuaCallbackSize] = {};
    int miResult = -1;
    int miController = 0;
    bool mbActive = false;
    ConfirmCallback mpCallback = nullptr;
    char16_t macConfirmText[kTextSize] = {};
    void* mpCallbackChunk = nullptr;
    void* mpContext = nullptr;
    static CConfirmBox* spInstance;
};
