#pragma once
// One loaded shell menu: its texture dictionary, image bank, frame arrays
// and pages, and at run time the shown page, the transitions between pages,
// the focused sequence, the history for "back" and the command dispatch. A
// page change asked for while a page is shown is queued and applied by
// FlushQueue, which the chunk manager calls after the frame's shell updates.
#include "engine/shell/Objects.h"

#include <cstdint>

namespace Qorv {

class SerialData;

namespace Shell {

class Chunk
{
public:
    QORV_TOKEN_NEW(ShellToken())

    static constexpr unsigned kHistorySize = 16;
    enum EQueuedMode : int
    {
        kQueueNone = -1,
        kQueueForward = 0,
        kQueueReset = 1,
        kQueueBack = 2
    };
    using BackCallback = void (*)(const char* fromPage, const char* toPage, void* context);
    using ScriptCallback = void (*)(const char* function, int groupId);

    Chunk(); // registers with the chunk manager
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // The whole payload; 0 on the first failure (the chunk then holds what it read).
    int Read(SerialData& data);

    int Init(const char* page) { return ResetToPage(page); }
    int ResetToPage(const char* page);
    // 0 when no page has that name; with a current page the change is queued.
    int GotoPage(const char* page, bool reset);
    void FlushQueue();
    void Update(float dt);
    void Render(float x, float y, float scaleX, float scaleY);
    bool IsInteractive() const { return !mpActiveEnter && !mpActiveExit; }
    void SetCurrentFocus(Sequence* sequence);
    // 1 when the command was handled or swallowed.
    int ExecuteCommand(const char* name, int argc, const char* const* argv);

    void SetGroupID(int id);
    int GetGroupID() const { return miGroupId; }
    void SetLocalContextID(int id);
    int GetLocalContextID() const { return miLocalContextId; }
    void SetPriorityLevel(uint16_t level);
    void OnEnable();
    void OnDisable();
    void SetAnimationLoopingDefault(bool loop);
    void SetCancelDirectedTransitions(bool on) { muCancelDirected = on; }
    bool GetCancelDirectedTransitions() const { return muCancelDirected != 0; }
    void SetBackCallback(BackCallback callback, void* context);
    void SetScriptCallback(ScriptCallback callback) { mpfScript = callback; }
    // A copy registered with the chunk manager, sharing the texture dictionary
    // and textures; null on failure. No runtime state is copied.
    Chunk* Clone() const;

    ImageBank& GetImageBank() { return mImages; }
    FrameArrayBank& GetFrameArrayBank() { return mFrameArrays; }
    PageBank& GetPageBank() { return mPages; }
    uint32_t GetCanvasWidth() const { return muCanvasWidth; }
    uint32_t GetCanvasHeight() const { return muCanvasHeight; }
    uint32_t GetTextureDictionary() const { return muDictionary; }
    Page* GetCurrentPage() const { return mpCurrentPage; }
    const char* GetCurrentPageName() const { return mpCurrentPage ? mpCurrentPage->GetName() : nullptr; }
    Page* GetQueuedPage() const { return mpQueuedPage; }
    EQueuedMode GetQueuedMode() const { return meQueuedMode; }
    Sequence* GetFocus() const { return mpFocus; }
    unsigned GetHistoryDepth() const { return muHistoryDepth; }
    AnimationState* GetActiveEnter() const { return mpActiveEnter; }
    AnimationState* GetActiveExit() const { return mpActiveExit; }
    bool AreFocusEventsOn() const { return muFocusEventsOn != 0; }

private:
    void _gotoPage(Page* page, bool forward);
    void _queue(Page* page, EQueuedMode mode);
    void _dropFocus();
    int _keyword(const char* name, int argc, const char* const* argv);

    struct SHistory
    {
        Page* mpPage;
        Sequence* mpFocus;
    };

    uint8_t muWasInteractive = 0;
    uint8_t muInUpdate = 0;
    uint8_t muCancelDirected = 0;
    uint8_t muFocusEventsOn = 1;
    ImageBank mImages;
    FrameArrayBank mFrameArrays;
    PageBank mPages;
    unsigned muHistoryDepth = 0;
    SHistory maHistory[kHistorySize] = {};
    Page* mpCurrentPage = nullptr;
    Sequence* mpFocus = nullptr;
    Sequence* mpPendingFocus = nullptr;
    uint32_t muDictionary = 0;
    BackCallback mpfBack;
    void* mpBackContext = nullptr;
    ScriptCallback mpfScript = nullptr;
    AnimationState* mpActiveEnter = nullptr;
    AnimationState* mpActiveExit = nullptr;
    Page* mpQueuedPage = nullptr;
    EQueuedMode meQueuedMode = kQueueNone;
    uint32_t muCanvasWidth = 0;
    uint32_t muCanvasHeight = 0;
    int miGroupId = 0;
    int miLocalContextId = -1;
};

// Every chunk, so that queued page changes are applied once a frame.
class ChunkManager
{
public:
    static constexpr unsigned kMaxChunks = 24;
    static void RegisterChunk(Chunk* chunk);
    static void UnregisterChunk(Chunk* chunk);
    static void ProcessQueuedTransitions();
    static unsigned GetCount();
    static bool Has(const Chunk* chunk);
};

} // namespace Shell
} // namespace Qorv
