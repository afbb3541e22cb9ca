#pragma once
// A container that puts each placed child at a fixed offset from its own
// origin, at the child's own required size. An optional background fills the
// placement at the widget's layer; the children draw one layer up, and a
// layer widget among them raises the layer of those after it. Its required
// size is the requested one: the children are not measured.
#include "engine/gfx/device/Color.h"
#include "engine/gui/ContainerWidget.h"
#include "engine/gui/SpriteResource.h"

namespace Qorv {

class SpriteBank;

class PlacementWidget : public ContainerWidget
{
public:
    struct SPlaceRecord
    {
        QORV_TOKEN_NEW(&Memory::DefaultToken)

        Widget* mpChild = nullptr;
        float mfX = 0.0f; // from the widget's placement origin
        float mfY = 0.0f;
        ListNode mNode;
    };

    explicit PlacementWidget(const char* name) : ContainerWidget(kTypePlacement, name) {}
    ~PlacementWidget() override; // frees the records
    static Widget* Create(const char* name);

    // widget interface
    bool IsOfType(WidgetTypeId type) const override
    {
        return type == kTypeAny || type == kTypeContainer || type == kTypePlacement;
    }
    Widget* HandleInput(UserInput) override { return this; }
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void Map(bool mapped) override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;
    void DestroyChild(Widget* child) override;
    virtual void UpdateWidgets();

    // placing
    // A new child placed at (x, y); null when the kind has no creator.
    Widget* CreatePlacedChild(WidgetTypeId type, const char* name, float x, float y);
    // Places (or moves) a child of this container; false for any other widget.
    bool Place(Widget* child, float x, float y);
    const SPlaceRecord* FindRecord(const Widget* child) const;
    void RemoveAll();

    void SetBackgroundSprite(const SpriteBank* bank, unsigned index) { mBackground.SetSprite(bank, index); }
    void SetBackgroundColor(const Color& color) { mBackground.SetColor(color); }
    const SpriteResource& GetBackground() const { return mBackground; }

private:
    SPlaceRecord* _find(const Widget* child) const;

    InlineList mRecords;
    SpriteResource mBackground;
};

} // namespace Qorv
