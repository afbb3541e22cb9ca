#pragma once
// A camera that does not move.
#include "engine/gfx/CCamera.h"

class CCameraNull : public CCamera {
public:
    ~CCameraNull() override = default;
};
