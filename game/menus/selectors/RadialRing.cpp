/*
 * Walks a ring's frames and binds their multi-state buttons to one player's context.
 */
#include "game/menus/selectors/RadialRing.h"

#include "engine/shell/Interactive.h"
#include "engine/shell/Objects.h"

namespace RadialRing {

void BindEntryButtons(const Qorv::Shell::FrameArray* frames, int contextId)
{
    if (!frames)
        return;
    // Frame numbers run from 1 to the count, object indexes from 0; a null frame is skipped.
    for (unsigned f = 1; f <= frames->GetFrameCount(); ++f)
    {
        const Qorv::Shell::Frame* frame = frames->GetFrame(static_cast<int>(f));
        for (unsigned i = 0; frame && i < frame->GetObjectCount(); ++i)
            if (auto* button = dynamic_cast<Qorv::Shell::CMultiStateButton*>(frame->GetObjectByIndex(i)))
                button->BindStateInContext(contextId);
    }
}

} // namespace RadialRing
