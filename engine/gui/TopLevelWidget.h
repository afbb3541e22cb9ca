#pragma once
// A window: it aligns itself to the screen, draws a nine-piece background
// (centre, four edges, four corners) in its drawn rectangle, holds one child
// that fills the space inside the border, and shows and hides through a
// timed transition that writes the drawn rectangle every frame. Whoever
// creates a top level owns it; the screen manager only refers to it while it
// is managed (destroying a managed one lets the manager go of it first).
#include "engine/gfx/device/Color.h"
#include "engine/gui/ContainerWidget.h"
#include "engine/gui/SpriteResource.h"

namespace Qorv {

class SpriteBank;

class TopLevelWidget : public ContainerWidget
{
public:
    enum : uint32_t
    {
        kFlagFullScreen = 0x1,
        kFlagIgnoreSafeArea = 0x2, // kept for the owner; the toolkit does not read it
        kFlagGrowToRequired = 0x4,
        kFlagNoInput = 0x8,
        kFlagNeverFocus = 0x10,
    };
    enum XAlignment : uint32_t
    {
        kAlignLeft = 0,
        kAlignCentreX = 1,
        kAlignRight = 2,
    };
    enum YAlignment : uint32_t
    {
        kAlignBottom = 0,
        kAlignCentreY = 1,
        kAlignTop = 2,
    };
    enum BackgroundSpriteId : uint32_t
    {
        kBackgroundCentre = 0,
        kBackgroundNorthWest = 1,
        kBackgroundNorth = 2,
        kBackgroundNorthEast = 3,
        kBackgroundEast = 4,
        kBackgroundSouthEast = 5,
        kBackgroundSouth = 6,
        kBackgroundSouthWest = 7,
        kBackgroundWest = 8,
        kBackgroundCount = 9,
    };
    enum TransitionState : int32_t
    {
        kTransitionNone = -1,
        kTransitionIn = 0,
        kTransitionOut = 1,
        kTransitionShown = 2,
        kTransitionHidden = 3,
    };
    // 0 pop; 1 fade; 2-13 slide, then expand, then the child fades in; 14-17
    // slide (from the right, left, bottom, top); 18-24 expand, then the child
    // fades in; anything else: no transition.
    enum TransitionType : int32_t
    {
        kTransitionPop = 0,
        kTransitionFade = 1,
        kTransitionSlideExpandFirst = 2,
        kTransitionSlideExpandLast = 13,
        kTransitionSlideRight = 14,
        kTransitionSlideLeft = 15,
        kTransitionSlideBottom = 16,
        kTransitionSlideTop = 17,
        kTransitionExpandTop = 18,
        kTransitionExpandVertical = 19,
        kTransitionExpandBottom = 20,
        kTransitionExpandRight = 21,
        kTransitionExpandHorizontal = 22,
        kTransitionExpandLeft = 23,
        kTransitionExpandBoth = 24,
        kTransitionTypeCount = 25,
    };

    using FocusFunction = void (*)(void* userData);
    // True consumes the input.
    using InputHook = bool (*)(UserInput input, void* userData);

    // The transition's clock and the drawn rectangle it computes.
    class TopLevelTransition
    {
    public:
        static constexpr unsigned kParamCount = 4;

        // Copies the phase end times (seconds from the start) the type uses;
        // null params read as zeros.
        void SetParams(TransitionType type, const float* params);
        void SetState(TransitionState state) { meState = state; }
        TransitionState GetState() const { return meState; }
        TransitionType GetType() const { return meType; }
        float GetDuration() const { return mfDuration; }
        float GetElapsed() const { return mfElapsed; }
        float GetParam(unsigned i) const { return i < kParamCount ? mafParams[i] : 0.0f; }
        // Advances the clock, writes the drawn rectangle and the background
        // alpha into the top level and returns the child's fade factor.
        float Update(TopLevelWidget* top, float dt);

    private:
        void _advanceClock(float dt);
        float UpdatePop(TopLevelWidget* top);
        float UpdateFade(TopLevelWidget* top);
        float UpdateSlide(TopLevelWidget* top);
        float UpdateExpand(TopLevelWidget* top);
        float UpdateSlideAndExpand(TopLevelWidget* top);

        TransitionState meState = kTransitionNone;
        TransitionType meType = kTransitionPop;
        float mafParams[kParamCount] = {};
        float mfDuration = 0.0f;
        float mfElapsed = 0.0f;
    };

    static constexpr const char* kDoesNotFitMessage = "TOP LEVEL WINDOW DOESN'T FIT!!!!";

    explicit TopLevelWidget(const char* name);
    ~TopLevelWidget() override; // unmanaged first when still managed
    static Widget* Create(const char* name);

    // widget interface
    bool IsOfType(WidgetTypeId type) const override
    {
        return type == kTypeAny || type == kTypeTopLevel || type == kTypeContainer;
    }
    // The input hook first; otherwise the focused widget's answer becomes the focus.
    Widget* HandleInput(UserInput input) override;
    // dt: the frame's seconds, for the transition.
    void UpdateTransition(float dt) override;
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void Map(bool mapped) override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;
    // The new child replaces the old one, which is destroyed.
    Widget* CreateChild(WidgetTypeId type, const char* name) override;
    void DestroyChild(Widget* child) override;
    Widget* GetChild() const { return Widget::FromNode(mChildren.GetHead()); }

    // the frame's drive (from the screen manager)
    void Update(UserInput input, float dt);
    // The main frame buffer's size in pixels.
    static void GetScreenSize(float& width, float& height);
    // Answers false when the fitted size is below the minimum.
    static bool FitRectangle(float& outX, float& outY, float& outWidth, float& outHeight, float x, float y, float width,
                             float height, float areaX, float areaY, float areaWidth, float areaHeight, float minWidth,
                             float minHeight);

    // look and placement
    void SetBackgroundSprite(BackgroundSpriteId id, const SpriteBank* bank, unsigned index);
    void SetBackgroundColor(BackgroundSpriteId id, const Color& color);
    const SpriteResource* GetBackground(BackgroundSpriteId id) const
    {
        return id < kBackgroundCount ? &maBackground[id] : nullptr;
    }
    void SetFlags(uint32_t flags) { muTopFlags |= flags; }
    void ClearFlags(uint32_t flags) { muTopFlags &= ~flags; }
    uint32_t GetFlags() const { return muTopFlags; }
    void SetXAlignment(XAlignment alignment) { meXAlignment = alignment; }
    void SetYAlignment(YAlignment alignment) { meYAlignment = alignment; }
    void SetOffset(float x, float y)
    {
        mfXOffset = x;
        mfYOffset = y;
    }
    void SetBorder(float width, float height)
    {
        mfBorderWidth = width;
        mfBorderHeight = height;
    }
    float GetBorderWidth() const { return mfBorderWidth; }
    float GetBorderHeight() const { return mfBorderHeight; }
    void SetLayer(uint16_t layer);
    void GetDrawnRect(float& x, float& y, float& width, float& height) const
    {
        x = mafDrawn[0];
        y = mafDrawn[1];
        width = mafDrawn[2];
        height = mafDrawn[3];
    }
    uint8_t GetBackgroundAlpha() const { return muBackgroundAlpha; }

    // transition
    void SetTransitionParams(TransitionType type, const float* params) { mTransition.SetParams(type, params); }
    // Sets the state only: the clock runs on (or back) from where it stands.
    void StartTransition(TransitionState state) { mTransition.SetState(state); }
    TransitionState GetTransitionState() const { return mTransition.GetState(); }
    TopLevelTransition& GetTransition() { return mTransition; }
    const TopLevelTransition& GetTransition() const { return mTransition; }

    // focus and input
    void SetFocusLostFunction(FocusFunction function, void* userData)
    {
        mpFocusLost = function;
        mpFocusLostData = userData;
    }
    void SetFocusGainedFunction(FocusFunction function, void* userData)
    {
        mpFocusGained = function;
        mpFocusGainedData = userData;
    }
    void SetInputHook(InputHook hook, void* userData)
    {
        mpInputHook = hook;
        mpInputHookData = userData;
    }
    void FocusLost();
    void FocusGained();
    // The descendant that receives input (null: input is ignored).
    void SetFocusedWidget(Widget* widget) { mpFocused = widget; }
    Widget* GetFocusedWidget() const { return mpFocused; }

    // the screen manager's mark
    bool IsManaged() const { return mbManaged; }
    void SetManaged(bool managed) { mbManaged = managed; }

private:
    // The requested rectangle moved to its alignment (any other value keeps
    // the placement's position) and, for a full-screen window, the screen.
    void _align(float& x, float& y, float& width, float& height, float screenWidth, float screenHeight) const;
    void _setDrawn(float x, float y, float width, float height, uint8_t alpha);
    void _placeBackground();

    FocusFunction mpFocusLost = nullptr;
    FocusFunction mpFocusGained = nullptr;
    void* mpFocusLostData = nullptr;
    void* mpFocusGainedData = nullptr;
    InputHook mpInputHook = nullptr;
    void* mpInputHookData = nullptr;
    uint32_t muTopFlags = 0;
    XAlignment meXAlignment = kAlignLeft;
    YAlignment meYAlignment = kAlignTop;
    float mfXOffset = 0.0f;
    float mfYOffset = 0.0f;
    bool mbManaged = false;
    TopLevelTransition mTransition;
    float mfBorderWidth = 0.0f;
    float mfBorderHeight = 0.0f;
    float mafDrawn[4] = {};      // x, y, width, height
    float mfSqueezePivot = 0.0f; // where its resources narrow to on a wide screen
    uint8_t muBackgroundAlpha = 0;
    Widget* mpFocused = nullptr;
    SpriteResource maBackground[kBackgroundCount];
};

} // namespace Qorv
