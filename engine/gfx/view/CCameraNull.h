#pragma once
// A camera that does not move: it keeps whatever camera data it was given.
#include "engine/gfx/view/CCamera.h"

class CCameraNull : public CCamera
{
public:
    ~CCameraNull() override = default;
    void Manage(float) override {}
};
