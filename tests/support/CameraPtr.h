#pragma once
// A camera a test holds: its reference is dropped with the pointer.
#include "engine/gfx/view/Camera.h"

#include <memory>

namespace QorvTest {

struct CameraDeleter
{
    void operator()(Qorv::Camera* camera) const { camera->RemoveRef(); }
};
using CameraPtr = std::unique_ptr<Qorv::Camera, CameraDeleter>;

} // namespace QorvTest
