#pragma once
// The game's views, each looking through a camera.

class ViewManager {
public:
    static void Init(unsigned int maxViews);
    static void ManageViews(float dt);
    static unsigned int GetMaxViews() { return suMaxViews; }

    static unsigned int suMaxViews;
};
