#pragma once
// The game's views by number, each looking through a camera of the camera
// manager. The manager keeps the views; their creators delete them. A view's
// number is its slot and its context id.
class CCamera;
class CView;

class ViewManager
{
public:
    static void Init(unsigned int maxViews);
    static void ManageViews(float dt);
    static unsigned int GetMaxViews() { return suMaxViews; }

    static bool RegisterView(unsigned int index, CView* view); // false for an index out of range
    static void UnregisterView(unsigned int index);
    static CView* GetView(unsigned int index); // null when none or out of range
    // The n-th registered view in slot order, or null when there are fewer.
    static CView* GetNthView(unsigned int n);
    // Nothing for a view number that names no view.
    static void SetViewCamera(unsigned int view, unsigned int camera);
    // Every registered view drops the camera (it is being unregistered).
    static void OnCameraRemove(CCamera* camera);

private:
    static unsigned int suMaxViews;
    static CView** sapViews;
};
