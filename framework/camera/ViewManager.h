#pragma once
// The game's views under numeric ids, in a fixed table of slots sized once.
// The manager keeps the views; their creators delete them. A view's slot is
// its context id, the number that ties cameras, hand-offs, distance fading and
// the renderer to it.
class CCamera;
class CView;

class ViewManager
{
public:
    static constexpr unsigned int kFreeSlot = 0xFFFFFFFF; // not a usable view id

    static void Init(unsigned int count);
    // Manage(dt) on every registered view, in slot order.
    static void ManageViews(float dt);
    static unsigned int GetMaxViews() { return suNumViews; }

    // Takes the first free slot, which becomes the view's context id. False,
    // and nothing registered, when every slot is in use.
    static bool RegisterView(unsigned int id, CView* view);
    // The view leaves its context first. An unknown id does nothing.
    static void UnregisterView(unsigned int id);
    // The view of the first slot with the id, or null.
    static CView* GetView(unsigned int id);
    // The n-th registered view in slot order, or null when there are fewer.
    static CView* GetNthView(unsigned int n);
    // Logs and does nothing for an id that names no view.
    static void SetViewCamera(unsigned int viewId, unsigned int cameraId);
    // Every registered view drops the camera (it is being unregistered).
    static void OnCameraRemove(CCamera* camera);

private:
    static int _slotOfId(unsigned int id);

    static unsigned int suNumViews;
    static CView** papViewList;
    static unsigned int* pauIDList;
};
