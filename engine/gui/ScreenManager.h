#pragma once
// The widget toolkit's screens: the singleton that holds the shown top-level
// widgets in drawing order (first lowest), queues newly shown ones until the
// next update, gives them their layers, picks the one with the input focus,
// turns its controller's buttons into one UserInput a frame, drops the ones
// whose hide transition finished, and draws them all through the toolkit's
// one resource renderer. A modal top level draws above the rest and takes the
// input while the queues wait. The lists are intrusive: windows come and go
// without allocating. Main thread only: Update from the frame update, Render
// at the end of the frame.
#include "engine/core/containers/InlineList.h"
#include "engine/input/Controller.h"

#include <cstdint>

namespace Qorv {

class ResourceRenderer;
class TopLevelWidget;

// How the screens read their controller: the configuration, then the
// controller buttons for Accept, Cancel, Left, Right, Up and Down.
struct UserInputControllerConfig
{
    enum : unsigned
    {
        kConfiguration = 0,
        kAccept = 1,
        kCancel = 2,
        kLeft = 3,
        kRight = 4,
        kUp = 5,
        kDown = 6,
        kWordCount = 7,
    };
    uint32_t muValues[kWordCount];
};

class ScreenManager
{
public:
    enum ManagedListPosition : uint32_t
    {
        kPositionBack = 0,  // drawn above the others
        kPositionFront = 1, // drawn beneath the others
        kPositionModal = 2,
    };

    // Created on first use: empty lists, no modal, no focus, no renderer.
    static ScreenManager& Instance();
    // Once (later calls do nothing): creates the resource renderer.
    static void Init();
    // Lets every top level go and destroys the renderer; Init may run again.
    static void Shutdown();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // the controller
    void SetConsoleController(unsigned int controller);
    // Selects the configuration (word 0) and keeps all seven words.
    void SetControllerConfig(const UserInputControllerConfig& config);
    unsigned int GetConsoleController() const { return muConsoleController; }
    const UserInputControllerConfig& GetControllerConfig() const { return mControllerConfig; }
    const Controls::Controller& GetController() const { return mController; }

    // the windows
    // Shows a top level through its In transition from the next update on;
    // ignored while it is managed and not hiding. A second modal lets the first go.
    void Manage(TopLevelWidget* top, ManagedListPosition position);
    // At once, without a transition, from whichever list or slot holds it.
    void Unmanage(TopLevelWidget* top);
    // Hides through its Out transition; it is dropped once hidden.
    void TransitionOut(TopLevelWidget* top);

    // the frame
    // dt: seconds since the last update.
    void Update(float dt);
    void Render();

    // Raised by every widget placed during an update to the highest layer it draws on.
    void RaiseHighestLayerUsed(uint16_t layer)
    {
        if (layer > muHighestLayerUsed)
            muHighestLayerUsed = layer;
    }
    uint16_t GetHighestLayerUsed() const { return muHighestLayerUsed; }

    // state, for the owner and tests
    bool IsInitialised() const { return mbInitialised; }
    ResourceRenderer* GetRenderer() const { return mpRenderer; }
    const InlineList& GetManagedList() const { return mManaged; }
    const InlineList& GetQueue(ManagedListPosition position) const
    {
        return position == kPositionFront ? mFrontQueue : mBackQueue;
    }
    TopLevelWidget* GetModal() const { return mpModal; }
    bool IsModalPending() const { return mbModalPending; }
    TopLevelWidget* GetFocus() const { return mpFocus; }
    // The input the last update derived (-1 none).
    int GetLastInput() const { return miLastInput; }

private:
    ScreenManager() = default;

    void AddToManagedList(TopLevelWidget* top, ManagedListPosition position);
    void CleanupTopLevel(TopLevelWidget* top);
    // Takes a top level out of the queue or list that holds it, if any.
    void _unlink(TopLevelWidget* top);
    int _readInput() const;
    void _flushQueues();
    void _updateFocus();
    void _updateManaged(int input, float dt);

    bool mbInitialised = false;
    InlineList mManaged;
    InlineList mBackQueue;
    InlineList mFrontQueue;
    TopLevelWidget* mpModal = nullptr;
    bool mbModalPending = false;
    ResourceRenderer* mpRenderer = nullptr;
    Controls::Controller mController;
    UserInputControllerConfig mControllerConfig = {};
    uint16_t muHighestLayerUsed = 0;
    TopLevelWidget* mpFocus = nullptr;
    unsigned int muConsoleController = 0;
    int miLastInput = -1;
};

} // namespace Qorv
