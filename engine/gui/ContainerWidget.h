#pragma once
// A widget that holds children in insertion order and owns them: children
// are made through the widget factory and destroyed with the container.
#include "engine/core/containers/InlineList.h"
#include "engine/gui/Widget.h"

namespace Qorv {

class SpriteResource;

class ContainerWidget : public Widget
{
public:
    ContainerWidget(WidgetTypeId type, const char* name) : Widget(type, name) {}
    ~ContainerWidget() override; // destroys the children, last first

    void UpdateState() override;
    void UpdateTransition(float fade) override;

    // The new child, appended; null (nothing changed) when the kind has no creator.
    virtual Widget* CreateChild(WidgetTypeId type, const char* name);
    // Only a child of this container is removed and destroyed.
    virtual void DestroyChild(Widget* child);

    const InlineList& GetChildren() const { return mChildren; }
    uint32_t GetChildCount() const { return mChildren.GetCount(); }

protected:
    // A layout container's background fills its placement inside the pads;
    // hidden while unmapped.
    void _placeBackground(SpriteResource& background);

    InlineList mChildren;
};

} // namespace Qorv
