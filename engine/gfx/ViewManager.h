#pragma once
// The game's views by number, each looking through a camera of the camera
// manager. The manager keeps the views; their creators delete them.
class CView;

class ViewManager {
public:
    static void Init(unsigned int maxViews);
    static void ManageViews(float dt);
    static unsigned int GetMaxViews() { return suMaxViews; }

    static bool RegisterView(unsigned int index, CView* view); // false for an index out of range
    static void UnregisterView(unsigned int index);
    static CView* GetView(unsigned int index); // null when none or out of range
    static void SetViewCamera(unsigned int view, unsigned int camera);

private:
    static unsigned int suMaxViews;
    static CView** sapViews;
};
