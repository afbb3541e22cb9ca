#pragma once
// What the layout containers share: the layer their next child draws at.
#include "engine/gui/LayerWidget.h"

namespace Qorv {

// A layer widget raises the layer of itself and every child after it.
inline uint16_t NextChildLayer(Widget* child, uint16_t layer)
{
    if (child->IsOfType(Widget::kTypeLayer))
        return static_cast<uint16_t>(layer + static_cast<LayerWidget*>(child)->GetLayerStep());
    return layer;
}

// The fade a transition factor gives: trunc(255 x factor).
inline uint8_t FadeOf(float factor)
{
    if (!(factor > 0.0f))
        return 0;
    return factor >= 1.0f ? 255 : static_cast<uint8_t>(255.0f * factor);
}

} // namespace Qorv
