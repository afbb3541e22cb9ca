#include "engine/gfx/AnimFile.h"

#include "engine/core/Status.h"
#include "engine/gfx/Animation.h"

namespace Qorv {

Animation* AnimFile::Read(SerialData& data, Status* status)
{
    Animation* animation = new Animation();
    if (animation && !animation->ReadImage(data)) {
        delete animation;
        animation = nullptr;
    }
    // An image without keyframes still loads: the animation then has no tracks.
    if (animation)
        animation->DecodeKeyframes();
    Status(animation ? Status::kSuccess : Status::kFailure, 0).CopyTo(status);
    return animation;
}

} // namespace Qorv
