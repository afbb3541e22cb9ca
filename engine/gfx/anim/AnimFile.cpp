#include "engine/gfx/anim/AnimFile.h"

#include "engine/gfx/anim/Animation.h"

namespace Qorv {

Animation* AnimFile::Read(SerialData& data, Status* status)
{
    Animation* animation = static_cast<Animation*>(GfxBlobResource::ReadNew(new Animation(), data, status));
    // An image without keyframes still loads: the animation then has no tracks.
    if (animation)
        animation->DecodeKeyframes();
    return animation;
}

} // namespace Qorv
