/*
 * Loads an animation together with its optional event track and releases both again. The track
 * comes first in the record, so it must be read in full before AnimFile can find the animation
 * behind it. On failure the track is released and the asset stays null.
 */
#include "engine/gfx/anim/AnimHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialData.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/anim/AnimFile.h"
#include "engine/gfx/anim/Animation.h"
#include "platform/Log.h"

namespace Qorv {

void AnimHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

bool AnimHandler::HandleAssetFn(SerialData& data, unsigned int, void*& asset)
{
    asset = nullptr;
    uint32_t hasTrack = 0;
    if (!data.ReadU32(hasTrack))
        return false;
    AnimEventTrack* track = hasTrack ? AnimEventTrack::Create() : nullptr;
    if (hasTrack && !track)
        Log::Error("AnimHandler", "no memory for an event track");
    // A track that cannot be read leaves the stream out of step: fail the
    // record rather than read the animation from the wrong place.
    if (hasTrack && (!track || !track->Read(data)))
    {
        if (track)
            track->RemoveRef();
        return false;
    }
    Animation* animation = AnimFile::Read(data, nullptr);
    if (!animation)
    {
        if (track)
            track->RemoveRef();
        return false;
    }
    // The reference from Create is not dropped here; DestroyAssetFn drops it later through the
    // animation. Without a track this stores null.
    animation->SetEventTrack(track);
    asset = animation;
    return true;
}

void AnimHandler::DestroyAssetFn(void* asset)
{
    Animation* animation = static_cast<Animation*>(asset);
    // The track is detached before the animation is released, so an animation that others still
    // hold keeps no pointer to it.
    if (AnimEventTrack* track = animation->GetEventTrack())
    {
        track->RemoveRef();
        animation->SetEventTrack(nullptr);
    }
    animation->RemoveRef();
}

} // namespace Qorv
