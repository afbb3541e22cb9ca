#pragma once
#include "engine/core/math/Vector3.h"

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
    // The direction the level's shadow light shines in.
    static void SetLightDirection(const Qorv::Vector3& direction) { sLightDirection = direction; }
    static const Qorv::Vector3& GetLightDirection() { return sLightDirection; }

private:
    static int siMaxShadows;
    static int siMaxHighDetail;
    static Qorv::Vector3 sLightDirection;
};
