#pragma once
// Least body of the manager of the projected shadows: how many casters, and
// how many of them in high detail, may draw; the shadow maps are rendered at
// each frame's Update, before the views. None are drawn yet.
class DynamicShadowManager
{
public:
    // Once at start-up.
    static void Initialize(int casters, int highDetail);
    static void Update();
    static int GetMaxShadows() { return siMaxShadows; }
    static int GetMaxHighDetailShadows() { return siMaxHighDetail; }

private:
    static int siMaxShadows;
    static int siMaxHighDetail;
};
