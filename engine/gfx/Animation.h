#pragma once
// Least body of an animation: the opaque image of its file, and the slot for
// the event track that the stream loader attaches.
#include "engine/gfx/GfxBlobResource.h"

namespace Qorv {

class AnimEventTrack;

class Animation : public GfxBlobResource
{
public:
    // The track is not owned here: whoever attaches it releases it.
    void SetEventTrack(AnimEventTrack* track) { mpEventTrack = track; }
    AnimEventTrack* GetEventTrack() const { return mpEventTrack; }

private:
    AnimEventTrack* mpEventTrack = nullptr;
};

} // namespace Qorv
