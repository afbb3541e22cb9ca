#pragma once
// The widget toolkit's base: windows built in code as trees of widgets. A
// top-level widget holds one child, containers hold and lay out children,
// leaves own drawable resources (sprites and texts) that they show, hide and
// place; nothing draws by itself: every resource goes into the screen
// manager's one shared renderer. Each frame the top level drives its tree in
// a fixed order: input, UpdateState, placement, Map, UpdateTransition,
// UpdateResources. A widget is in at most one list at a time (its parent's
// child list or one of the screen manager's lists) and keeps no parent
// pointer. Main thread only.
#include "engine/core/containers/ListNode.h"
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {

class ResourceRenderer;

// Input as the screen manager derives it from its controller, one per frame.
enum UserInput : int32_t
{
    kUserInputNone = -1,
    kUserInputAccept = 0,
    kUserInputAcceptRelease = 1,
    kUserInputCancel = 2,
    kUserInputCancelRelease = 3,
    kUserInputLeft = 4,
    kUserInputRight = 5,
    kUserInputUp = 6,
    kUserInputDown = 7,
};

class Widget
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    enum WidgetTypeId : uint32_t
    {
        kTypeAny = 0, // queries only: every widget is of it
        kTypeTopLevel = 1,
        kTypeContainer = 2, // abstract: no creator
        kTypePacking = 3,
        kTypePlacement = 4,
        kTypeGrid = 5,
        kTypeButton = 6,
        kTypeLabel = 7,
        kTypeTextLabel = 8,
        kTypeSlider = 9,
        kTypeCheckbox = 10,
        kTypeRenderArea = 11,
        kTypeLayer = 12,
        kTypeCount = 13,
    };
    // Derived from the flags by UpdateState; controls keep one resource set per state.
    enum WidgetState : uint32_t
    {
        kStateDisabled = 0,
        kStateDisabledSelected = 1,
        kStateNormal = 2,
        kStateSelected = 3,
        kStatePressed = 4,
        kStateCount = 5,
    };
    enum WidgetEvent : int32_t
    {
        kEventNone = -1,
        kEventPressed = 0,
        kEventActivated = 1,
        kEventCancelPressed = 2,
        kEventCancelReleased = 3,
        kEventSelected = 4,
        kEventDeselected = 5,
        kEventEnabled = 6,
        kEventDisabled = 7,
        kEventPressRefused = 8,
        kEventMapped = 9,
        kEventUnmapped = 10,
        kEventValueChanged = 11,
        kEventCount = 12,
    };
    enum WidgetLinkDirection : int32_t
    {
        kLinkNone = -1,
        kLinkLeft = 0,
        kLinkUp = 1,
        kLinkRight = 2,
        kLinkDown = 3,
        kLinkCount = 4,
    };
    enum : uint32_t
    {
        kFlagEnabled = 0x1,
        kFlagSelected = 0x2,
        kFlagPressed = 0x4,
    };
    // Change-mask bits: what changed since a state's resources were last placed.
    enum : uint16_t
    {
        kChangeX = 0x1,
        kChangeY = 0x2,
        kChangeWidth = 0x4,
        kChangeHeight = 0x8,
        kChangePlacementWidth = 0x10,
        kChangePlacementHeight = 0x20,
        kChangeXPad = 0x40,
        kChangeYPad = 0x80,
        kChangeLayer = 0x100,
    };
    static constexpr unsigned kNameSize = 32;

    // Handed to a callback. The select slot's record also says where the
    // selection came from (the other slots leave those at none).
    struct CallbackRecord
    {
        void* mpUserData = nullptr;
        WidgetLinkDirection meDirection = kLinkNone;
        Widget* mpFrom = nullptr;
    };
    using Callback = void (*)(Widget& widget, WidgetEvent event, const CallbackRecord& record);

    // Null name: the empty name; longer names keep their first 31 characters.
    Widget(WidgetTypeId type, const char* name);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // interface
    virtual bool IsOfType(WidgetTypeId type) const = 0;
    // The widget that holds the selection afterwards; null when it stays where it is.
    virtual Widget* HandleInput(UserInput input);
    virtual Widget* HandleDPadInput(UserInput input);
    virtual void HandleButtonInput(UserInput input);
    virtual void UpdateState();
    // The top level's transition factor, 0 to 1.
    virtual void UpdateTransition(float fade);
    // What the widget needs, pads included.
    virtual void GetRequiredSpace(float& width, float& height) = 0;
    virtual void UpdatePlacement(float x, float y, float width, float height, uint16_t layer);
    virtual void UpdateResources() = 0;
    virtual void Map(bool mapped);
    virtual void Enable(bool enabled);
    virtual void Select(bool selected, WidgetLinkDirection direction, Widget* from);
    // Every valid resource of every state / every resource.
    virtual void AddResourcesToRenderer(ResourceRenderer* renderer) = 0;
    virtual void RemoveResourcesFromRenderer(ResourceRenderer* renderer) = 0;

    // Deletes through the virtual destructor; null does nothing. A widget in a
    // container is destroyed through the container's DestroyChild instead.
    static void Destroy(Widget* widget);

    // sizing (each change marks every state's mask)
    void SetWidth(float width);
    void SetHeight(float height);
    void SetXPad(float pad);
    void SetYPad(float pad);
    float GetWidth() const { return mfWidth; }
    float GetHeight() const { return mfHeight; }
    float GetXPad() const { return mfXPad; }
    float GetYPad() const { return mfYPad; }
    void GetPlacement(float& x, float& y, float& width, float& height) const
    {
        x = mfPlacementX;
        y = mfPlacementY;
        width = mfPlacementWidth;
        height = mfPlacementHeight;
    }
    uint16_t GetLayer() const { return muLayer; }

    // state and events
    WidgetTypeId GetType() const { return meType; }
    const char* GetName() const { return macName; }
    uint32_t GetStateFlags() const { return muFlags; }
    bool IsEnabled() const { return (muFlags & kFlagEnabled) != 0; }
    bool IsSelected() const { return (muFlags & kFlagSelected) != 0; }
    bool IsPressed() const { return (muFlags & kFlagPressed) != 0; }
    WidgetState GetState() const { return meState; }
    WidgetState GetPreviousState() const { return mePreviousState; }
    bool IsMapped() const { return mbMapped; }
    uint16_t GetChangeMask(WidgetState state) const { return state < kStateCount ? mauChangeMasks[state] : 0; }
    void SetLink(WidgetLinkDirection direction, Widget* widget);
    Widget* GetLink(WidgetLinkDirection direction) const;
    // Null function clears the slot.
    void SetCallback(WidgetEvent event, Callback function, void* userData);
    const CallbackRecord* GetCallbackRecord(WidgetEvent event) const;
    void ExecCallback(WidgetEvent event);

    // list membership
    ListNode& GetListNode() { return mNode; }
    static Widget* FromNode(const ListNode* node) { return node ? static_cast<Widget*>(node->GetData()) : nullptr; }

protected:
    void _markChanged(uint16_t bits);
    void _clearChangeMask() { mauChangeMasks[meState] = 0; }
    bool _hasChanged(uint16_t bits) const { return (mauChangeMasks[meState] & bits) != 0; }
    // The placement step shared by the drawing kinds: the base step, the
    // screen manager's highest layer raised to topLayer, and the placement
    // grown to the required size (never shrunk).
    void _placeAndGrow(float x, float y, float width, float height, uint16_t layer, uint16_t topLayer);

    uint16_t muLayer = 0;

private:
    struct CallbackSlot
    {
        Callback mpFunction = nullptr;
        CallbackRecord mRecord;
    };

    ListNode mNode;
    WidgetTypeId meType;
    char macName[kNameSize] = {};
    uint32_t muFlags = kFlagEnabled;
    WidgetState meState = kStateNormal;
    WidgetState mePreviousState = kStateDisabled;
    bool mbMapped = true;
    uint16_t mauChangeMasks[kStateCount] = {};
    float mfPlacementX = 0.0f;
    float mfPlacementY = 0.0f;
    float mfPlacementWidth = 0.0f;
    float mfPlacementHeight = 0.0f;
    float mfXPad = 0.0f;
    float mfYPad = 0.0f;
    float mfWidth = 0.0f;
    float mfHeight = 0.0f;
    Widget* mapLinks[kLinkCount] = {};
    CallbackSlot maCallbacks[kEventCount];
};

} // namespace Qorv
