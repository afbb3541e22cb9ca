#pragma once
// A placed menu: shows one shell chunk fitted into a display port, feeds it
// wall-clock time and its controller's commands every frame, shows a pointer
// sprite and holds a priority request on its controller while enabled. A
// copy made by Clone owns a copy of the chunk, for a second player.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CRenderable.h"

#include <cstdint>

namespace Qorv {
class Sprite;
class SpriteBank;
struct Vector4;
namespace Shell {
class Chunk;
}
} // namespace Qorv

class CShellObject : public CNamedObject, public CRenderable
{
public:
    static constexpr unsigned kPageNameSize = 32; // characters with the terminator
    static constexpr unsigned kMaxPriorityLevel = 3;
    enum : uint8_t
    {
        kFlagPointerShown = 8,
        kFlagPointerSuppressed = 16,
        kFlagOwnsChunk = 32,
        kFlagRendered = 64,
        kFlagSkipInput = 128,
    };

    // Switches shell input on.
    CShellObject();
    ~CShellObject() override;

    QORV_PLACEABLE_CLASS(CShellObject)
    QORV_CLASS_PROPERTY_LIST(CShellObject)

    // Class-wide values the stream's objects share.
    static bool sbCancelDirectedTransitions;
    static char sacFontOverride[32];
    static bool sbSlowTimeInPal;

    void SetChunk(Qorv::Shell::Chunk* chunk) { mpChunk = chunk; }
    Qorv::Shell::Chunk* GetChunk() const { return mpChunk; }
    void SetStartingPage(const char* name);
    const char* GetStartingPage() const { return macStartingPage; }
    int GotoPage(const char* name, bool reset);
    void Reset();
    void SetControllerID(int id);
    int GetControllerID() const { return miControllerId; }
    void SetLocalContextID(int id);
    void SetViewID(int id) { miViewId = id; }
    void SetPriorityLevel(int level) { miPriorityLevel = level; }
    int GetPriorityLevel() const { return miPriorityLevel; }
    void SetPriorityUniversal(bool on) { mbUniversal = on; }
    void SetResetOnEnable(bool on) { mbResetOnEnable = on; }
    void SetInputDelay(float seconds) { mfInputDelay = seconds; }
    float GetInputDelay() const { return mfInputDelay; }
    void SetTimeScale(float scale) { mfTimeScale = scale; }
    float GetTimeScale() const { return mfTimeScale; }
    void SetPointerSpriteBank(Qorv::SpriteBank* bank) { mpPointerBank = bank; }
    Qorv::Sprite* GetPointerSprite() const { return mpPointerSprite; }

    // Fits the chunk's canvas uniformly into the rectangle, centred.
    void SetDisplayPort(float x, float y, float width, float height);
    float GetDisplayX() const { return mfDisplayX; }
    float GetDisplayY() const { return mfDisplayY; }
    float GetDisplayScale() const { return mfDisplayScale; }
    uint8_t GetShellFlags() const { return muFlags; }

    // A managed copy owning a copy of the chunk, initialised on its starting page; null on failure.
    CShellObject* Clone() const;

    void WallClockUpdate(float dt) override;
    void Render() override;
    void PreRenderUpdate(float) override {}

    // The chunk's "lua" keyword: the acting controller, then the script function.
    static void ScriptCallback(const char* function, int groupId);

    // Whether a system error screen holds the game; installed by the orchestrator.
    using ErrorPauseQuery = bool (*)();
    static void SetErrorPauseQuery(ErrorPauseQuery query) { spfErrorPaused = query; }

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    virtual void _setupPointer();

private:
    static ErrorPauseQuery spfErrorPaused;

    void _viewport(Qorv::Vector4& out) const;
    void _updateShellPointerStatus();
    void _showPointer();
    void _hidePointer();

    Qorv::Shell::Chunk* mpChunk = nullptr;
    const void* mpLoggedPage = nullptr; // the page the debug output last named
    Qorv::SpriteBank* mpFontBank = nullptr;
    char macStartingPage[kPageNameSize] = {};
    void* mpPointerBankObject = nullptr; // the placed sprite bank the property names
    Qorv::SpriteBank* mpPointerBank = nullptr;
    Qorv::Sprite* mpPointerSprite = nullptr;
    float mfDisplayX = 0.0f;
    float mfDisplayY = 0.0f;
    float mfDisplayScale = 1.0f;
    int miControllerId = 0;
    int miViewId = -1;
    int miPriorityLevel = 0; // 0-3; more fails the post step
    float mfInputDelay = 0.0f;
    float mfTimeScale = 1.0f;
    uint8_t muFlags = 0;
    bool mbResetOnEnable = false;
    bool mbDPadSuppression = true;
    bool mbLoopingDefault = true;
    bool mbUniversal = false;
};
