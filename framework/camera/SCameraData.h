#pragma once
// One record of camera data: what a gameplay camera computes each tick and
// what a view hands to its render camera.
#include "engine/core/math/Vector3.h"

struct SCameraData
{
    Qorv::Vector3 mPosition{0.0f, 1.0f, 10.0f}; // eye point, world space
    Qorv::Vector3 mLookAt{0.0f, 0.0f, 0.0f};    // point looked at, world space
    Qorv::Vector3 mUp{0.0f, 1.0f, 0.0f};
    float mfFieldOfView = 1.3962634f; // horizontal, radians (80 degrees)
    float mfNear = 1.0f;
    float mfFar = 5000.0f;
};
