/*
 * Runs the windows frame by frame. Manage starts the In transition and parks a window in a queue
 * or the modal slot; Update later adds its resources to the renderer, settles the focus and
 * updates the windows from lowest to highest, the modal last. A window leaves at once through
 * Unmanage or when its Out transition ends, and both ways finish in CleanupTopLevel. A window has
 * a single list node, so it is unlinked from one list before it joins another. Init has to run
 * before windows are updated, because it creates the renderer they are added to.
 */
#include "engine/gui/ScreenManager.h"

#include "engine/gui/ResourceRenderer.h"
#include "engine/gui/TopLevelWidget.h"

#include <initializer_list>

namespace Qorv {

namespace {

// The cast holds only because nothing but top-level widgets is put into the manager's lists.
TopLevelWidget* topOf(const ListNode* node)
{
    return static_cast<TopLevelWidget*>(Widget::FromNode(node));
}

} // namespace

ScreenManager& ScreenManager::Instance()
{
    static ScreenManager sInstance;
    return sInstance;
}

void ScreenManager::Init()
{
    ScreenManager& self = Instance();
    if (self.mbInitialised)
        return;
    self.mpRenderer = new ResourceRenderer;
    self.mbInitialised = true;
}

void ScreenManager::Shutdown()
{
    ScreenManager& self = Instance();
    // Unmanage unlinks the head, which moves the loop on. This rests on every listed window having
    // its managed flag set, as Unmanage returns early without it.
    while (ListNode* node = self.mManaged.GetHead())
        self.Unmanage(topOf(node));
    while (ListNode* node = self.mBackQueue.GetHead())
        self.Unmanage(topOf(node));
    while (ListNode* node = self.mFrontQueue.GetHead())
        self.Unmanage(topOf(node));
    if (self.mpModal)
        self.Unmanage(self.mpModal);
    // Deleted after the windows are let go, since CleanupTopLevel still passes the renderer to
    // each of them.
    delete self.mpRenderer;
    self.mpRenderer = nullptr;
    self.mbInitialised = false;
    self.mpFocus = nullptr;
    self.muHighestLayerUsed = 0;
    self.miLastInput = kUserInputNone;
}

ScreenManager::~ScreenManager()
{
    delete mpRenderer;
}

void ScreenManager::SetConsoleController(unsigned int controller)
{
    muConsoleController = controller;
    mController.SetConsoleController(static_cast<int>(controller));
}

void ScreenManager::SetControllerConfig(const UserInputControllerConfig& config)
{
    mController.SetConfiguration(config.muValues[UserInputControllerConfig::kConfiguration]);
    mControllerConfig = config;
}

void ScreenManager::Manage(TopLevelWidget* top, ManagedListPosition position)
{
    if (!top || position > kPositionModal)
        return;
    if (top->IsManaged())
    {
        if (top->GetTransitionState() != TopLevelWidget::kTransitionOut)
            return;
        // Still hiding: out of whatever holds it, so that its node is never in two lists.
        _unlink(top);
        if (top == mpModal)
        {
            mpModal = nullptr;
            mbModalPending = false;
        }
    }
    top->StartTransition(TopLevelWidget::kTransitionIn);
    // A new window waits in a queue, so a Manage call made from inside a window's Update adds
    // nothing to the list being walked.
    switch (position)
    {
        case kPositionBack:
            mBackQueue.PushBack(&top->GetListNode());
            break;
        case kPositionFront:
            mFrontQueue.PushBack(&top->GetListNode());
            break;
        case kPositionModal:
            // One modal slot: the one there is let go rather than forgotten with its resources drawn.
            if (mpModal)
                Unmanage(mpModal);
            // Set after the Unmanage above, which clears both fields. Pending means that the
            // modal's resources are not in the renderer yet.
            mpModal = top;
            mbModalPending = true;
            break;
    }
    top->SetManaged(true);
}

void ScreenManager::Unmanage(TopLevelWidget* top)
{
    if (!top || !top->IsManaged())
        return;
    _unlink(top);
    // The owner may destroy it next: the modal slot must not keep it.
    if (top == mpModal)
    {
        mpModal = nullptr;
        mbModalPending = false;
    }
    CleanupTopLevel(top);
}

void ScreenManager::TransitionOut(TopLevelWidget* top)
{
    // This only starts the transition. The window stays managed until an update finds it in the
    // hidden state.
    if (top && top->IsManaged())
        top->StartTransition(TopLevelWidget::kTransitionOut);
}

void ScreenManager::Update(float dt)
{
    miLastInput = kUserInputNone;
    if (mManaged.IsEmpty())
    {
        if (mBackQueue.IsEmpty() && mFrontQueue.IsEmpty() && !mpModal)
            return;
        // The press that opened the first window must not count as new in it.
        if (!mpModal || mbModalPending)
            mController.Update();
    }
    mController.Update();
    const int input = _readInput();
    miLastInput = input;

    if (!mpModal)
    {
        _flushQueues();
    }
    else if (mbModalPending)
    {
        mpModal->AddResourcesToRenderer(mpRenderer);
        mbModalPending = false;
    }
    // The focus is settled before the windows are updated, because _updateManaged gives the input
    // to mpFocus alone.
    _updateFocus();
    _updateManaged(input, dt);

    if (!mpModal)
        return;
    // The modal's layer is known only once the managed windows have been placed and have raised
    // the highest layer: if they reach 7, the modal starts at 8.
    mpModal->SetLayer(static_cast<uint16_t>(muHighestLayerUsed + 1));
    mpModal->Update(static_cast<UserInput>(input), dt);
    if (mpModal->GetTransitionState() == TopLevelWidget::kTransitionHidden)
    {
        TopLevelWidget* modal = mpModal;
        mpModal = nullptr;
        mbModalPending = false;
        CleanupTopLevel(modal);
    }
}

void ScreenManager::Render()
{
    if (mpRenderer)
        mpRenderer->Render();
}

// Reduces the controller to one input a frame: the first match in the order below wins. Left and
// Accept pressed in the same frame give Left.
int ScreenManager::_readInput() const
{
    const uint32_t* words = mControllerConfig.muValues;
    auto pressed = [this](uint32_t button) {
        // A configured word beyond the controller's buttons never matches, which also keeps the
        // index in range.
        if (button >= uint32_t(Controls::Controller::kButtonCount))
            return false;
        // Only the change from zero to non-zero counts, so a held button gives one press and then
        // nothing until its release.
        const Controls::Controller::SButton& b = mController.Button(int(button));
        return b.miValue != 0 && b.miPrevious == 0;
    };
    auto released = [this](uint32_t button) {
        if (button >= uint32_t(Controls::Controller::kButtonCount))
            return false;
        const Controls::Controller::SButton& b = mController.Button(int(button));
        return b.miValue == 0 && b.miPrevious != 0;
    };
    using Words = UserInputControllerConfig;
    // Cancel goes first: a frame that has both backs out rather than accepts.
    if (pressed(words[Words::kCancel]))
        return kUserInputCancel;
    if (released(words[Words::kCancel]))
        return kUserInputCancelRelease;
    if (pressed(words[Words::kLeft]))
        return kUserInputLeft;
    if (pressed(words[Words::kRight]))
        return kUserInputRight;
    if (pressed(words[Words::kUp]))
        return kUserInputUp;
    if (pressed(words[Words::kDown]))
        return kUserInputDown;
    if (pressed(words[Words::kAccept]))
        return kUserInputAccept;
    if (released(words[Words::kAccept]))
        return kUserInputAcceptRelease;
    return kUserInputNone;
}

void ScreenManager::_flushQueues()
{
    // Popping frees the node before AddToManagedList links it again. Windows A then B in the back
    // queue end up with B on top; C then D in the front queue end up with D lowest, as each is
    // pushed to the front.
    while (ListNode* node = mBackQueue.PopFront())
        AddToManagedList(topOf(node), kPositionBack);
    while (ListNode* node = mFrontQueue.PopFront())
        AddToManagedList(topOf(node), kPositionFront);
}

void ScreenManager::_updateFocus()
{
    TopLevelWidget* focus = mpModal;
    if (!focus)
    {
        // Searches from the tail, the window drawn highest, down to the first one that may have
        // focus. If all refuse it, the focus becomes null.
        for (ListNode* node = mManaged.GetTail(); node && !focus; node = node->GetPrev())
            if (!(topOf(node)->GetFlags() & TopLevelWidget::kFlagNeverFocus))
                focus = topOf(node);
    }
    if (focus == mpFocus)
        return;
    if (mpFocus)
        mpFocus->FocusLost();
    if (focus)
        focus->FocusGained();
    mpFocus = focus;
}

void ScreenManager::_updateManaged(int input, float dt)
{
    // Starts again from zero each update; widgets raise it through RaiseHighestLayerUsed as they
    // are placed.
    muHighestLayerUsed = 0;
    uint16_t layer = 0;
    for (ListNode* node = mManaged.GetHead(); node;)
    {
        // Read in advance, because the node may be unlinked below when its window has finished
        // hiding.
        ListNode* next = node->GetNext();
        TopLevelWidget* top = topOf(node);
        top->SetLayer(layer);
        // A window still in transition gets no input even with the focus. It is updated all the
        // same, with kUserInputNone, so that its transition can go on.
        const bool takesInput = top == mpFocus && !(top->GetFlags() & TopLevelWidget::kFlagNoInput) &&
                                top->GetTransitionState() == TopLevelWidget::kTransitionShown;
        top->Update(takesInput ? static_cast<UserInput>(input) : kUserInputNone, dt);
        if (top->GetTransitionState() == TopLevelWidget::kTransitionHidden)
        {
            mManaged.Remove(node);
            CleanupTopLevel(top);
        }
        // The next window starts above everything placed so far: if the first reaches layer 5, the
        // second starts at 6.
        layer = static_cast<uint16_t>(muHighestLayerUsed + 1);
        node = next;
    }
}

void ScreenManager::AddToManagedList(TopLevelWidget* top, ManagedListPosition position)
{
    ListNode* node = &top->GetListNode();
    if (mManaged.IsInList(node))
        mManaged.Remove(node); // its resources stay in the renderer
    else
        top->AddResourcesToRenderer(mpRenderer);
    if (position == kPositionFront)
        mManaged.PushFront(node);
    else
        mManaged.PushBack(node);
}

void ScreenManager::CleanupTopLevel(TopLevelWidget* top)
{
    // FocusLost is not called on this path. Clearing the pointer keeps _updateFocus from later
    // calling a window that its owner may have destroyed.
    if (top == mpFocus)
        mpFocus = nullptr;
    top->RemoveResourcesFromRenderer(mpRenderer);
    top->SetManaged(false);
}

void ScreenManager::_unlink(TopLevelWidget* top)
{
    ListNode* node = &top->GetListNode();
    // A node is in one list at most, so the search stops at the first hit. A modal is in none of
    // them; the callers clear its slot themselves.
    for (InlineList* list : {&mManaged, &mBackQueue, &mFrontQueue})
    {
        if (list->IsInList(node))
        {
            list->Remove(node);
            return;
        }
    }
}

} // namespace Qorv
