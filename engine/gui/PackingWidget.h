#pragma once
// A cavity packer: each packed child takes a parcel off one side of the space
// that is left (left, right, bottom or top, in packing order), may share the
// spare space with the other expanding children of its axis, and is sized
// (fill) and aligned inside its parcel. An optional background draws under
// the children at the widget's own layer; the children draw one layer up,
// and a layer widget among them raises the layer of those after it.
#include "engine/gfx/device/Color.h"
#include "engine/gui/ContainerWidget.h"
#include "engine/gui/SpriteResource.h"

namespace Qorv {

class SpriteBank;

class PackingWidget : public ContainerWidget
{
public:
    enum PackSide : uint32_t
    {
        kSideLeft = 0,
        kSideRight = 1,
        kSideBottom = 2, // y grows downwards: the larger y
        kSideTop = 3,
    };
    enum PackFill : uint32_t
    {
        kFillNone = 0,
        kFillHorizontal = 1,
        kFillVertical = 2,
        kFillBoth = 3,
    };
    enum PackXAlign : uint32_t
    {
        kXAlignLeft = 0,
        kXAlignCentre = 1,
        kXAlignRight = 2,
    };
    enum PackYAlign : uint32_t
    {
        kYAlignBottom = 0,
        kYAlignCentre = 1,
        kYAlignTop = 2,
    };

    // Where one packed child goes; owned by the widget.
    struct SPackRecord
    {
        QORV_TOKEN_NEW(&Memory::DefaultToken)

        ListNode mNode;
        Widget* mpChild = nullptr;
        PackSide meSide = kSideLeft;
        PackFill meFill = kFillNone;
        bool mbExpand = false;
        PackXAlign meXAlign = kXAlignLeft;
        PackYAlign meYAlign = kYAlignBottom;
        float mfWidth = 0.0f; // the child's required size, then the size it is given
        float mfHeight = 0.0f;
        float mfParcelX = 0.0f;
        float mfParcelY = 0.0f;
        float mfParcelWidth = 0.0f;
        float mfParcelHeight = 0.0f;
    };

    explicit PackingWidget(const char* name) : ContainerWidget(kTypePacking, name) {}
    ~PackingWidget() override; // frees the records; the container destroys the children
    static Widget* Create(const char* name);

    // widget interface
    bool IsOfType(WidgetTypeId type) const override
    {
        return type == kTypeAny || type == kTypeContainer || type == kTypePacking;
    }
    // Input stops here: the top level keeps its focused widget.
    Widget* HandleInput(UserInput) override { return this; }
    void UpdateTransition(float fade) override;
    void UpdateState() override;
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void Map(bool mapped) override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;
    void DestroyChild(Widget* child) override;

    // packing
    // A new child packed after the others; null (nothing packed) when the kind has no creator.
    Widget* CreatePackedChild(WidgetTypeId type, const char* name, PackSide side, PackFill fill, bool expand,
                              PackXAlign xAlign, PackYAlign yAlign);
    // Unmaps the child and forgets its parcel; it stays a child of the container.
    void Unpack(Widget* child);
    // Frees every record without unmapping.
    void UnpackAll();
    // Left and right children add up across, bottom and top ones down; each
    // of the others only needs to fit beside the ones before it.
    float GetMaxDimension(bool horizontal) const;
    // Cuts the parcels out of the cavity (x, y, width, height), pads already taken off.
    void AllocateParcels(float x, float y, float width, float height);
    // Sizes, aligns and places each packed child in its parcel.
    void UpdateWidgets();
    const SPackRecord* FindRecord(const Widget* child) const;
    uint16_t GetHorizontalExpanders() const { return muHorizontalExpanders; }
    uint16_t GetVerticalExpanders() const { return muVerticalExpanders; }

    // background
    void SetBackgroundSprite(const SpriteBank* bank, unsigned index) { mBackground.SetSprite(bank, index); }
    void SetBackgroundColor(const Color& color) { mBackground.SetColor(color); }
    const SpriteResource& GetBackground() const { return mBackground; }

private:
    SPackRecord* _find(const Widget* child) const;
    void _countExpander(const SPackRecord& record, int step);

    uint16_t muHorizontalExpanders = 0;
    uint16_t muVerticalExpanders = 0;
    InlineList mRecords;
    SpriteResource mBackground;
    ResourceRenderer* mpRenderer = nullptr; // where children packed later go at once
};

} // namespace Qorv
