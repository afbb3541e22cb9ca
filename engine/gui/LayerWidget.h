#pragma once
// A marker among a layout container's children: it draws nothing and takes
// no space; the children after it draw its layer step higher.
#include "engine/gui/Widget.h"

namespace Qorv {

class LayerWidget : public Widget
{
public:
    explicit LayerWidget(const char* name) : Widget(kTypeLayer, name) {}
    static Widget* Create(const char* name);

    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeLayer; }
    void GetRequiredSpace(float& width, float& height) override
    {
        width = 0.0f;
        height = 0.0f;
    }
    void UpdateResources() override {}
    void AddResourcesToRenderer(ResourceRenderer*) override {}
    void RemoveResourcesFromRenderer(ResourceRenderer*) override {}

    void SetLayerStep(uint16_t step) { muLayerStep = step; }
    uint16_t GetLayerStep() const { return muLayerStep; }

private:
    uint16_t muLayerStep = 1;
};

} // namespace Qorv
