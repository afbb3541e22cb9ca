#pragma once
// A container that splits its placement (less the pads) into an even grid of
// columns x rows and puts each attached child in its cell, centred at its own
// required size (a child larger than its cell starts at the cell's corner).
// A grid without columns or rows has no cells: its children are not laid
// out and are kept unmapped, as is a child attached outside the grid. An
// optional background draws at the widget's layer, the children one up.
#include "engine/gfx/device/Color.h"
#include "engine/gui/ContainerWidget.h"
#include "engine/gui/SpriteResource.h"

namespace Qorv {

class SpriteBank;

class GridWidget : public ContainerWidget
{
public:
    struct SGridRecord
    {
        QORV_TOKEN_NEW(&Memory::DefaultToken)

        Widget* mpChild = nullptr;
        uint16_t muColumn = 0;
        uint16_t muRow = 0;
        ListNode mNode;
    };

    explicit GridWidget(const char* name) : ContainerWidget(kTypeGrid, name) {}
    ~GridWidget() override; // frees the records
    static Widget* Create(const char* name);

    // widget interface
    bool IsOfType(WidgetTypeId type) const override
    {
        return type == kTypeAny || type == kTypeContainer || type == kTypeGrid;
    }
    Widget* HandleInput(UserInput) override { return this; }
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void Map(bool mapped) override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;
    void DestroyChild(Widget* child) override;
    void UpdateWidgets();

    // the grid
    void SetDimensions(uint16_t columns, uint16_t rows);
    uint16_t GetColumns() const { return muColumns; }
    uint16_t GetRows() const { return muRows; }
    // A new child in cell (column, row); null when the kind has no creator.
    Widget* CreateGriddedChild(WidgetTypeId type, const char* name, uint16_t column, uint16_t row);
    // Attaches (or moves) a child of this container; false for any other widget.
    bool Attach(Widget* child, uint16_t column, uint16_t row);
    const SGridRecord* FindRecord(const Widget* child) const;
    // The cell's rectangle; false when the grid has no such cell.
    bool GetCell(uint16_t column, uint16_t row, float& x, float& y, float& width, float& height) const;

    void SetBackgroundSprite(const SpriteBank* bank, unsigned index) { mBackground.SetSprite(bank, index); }
    void SetBackgroundColor(const Color& color) { mBackground.SetColor(color); }
    const SpriteResource& GetBackground() const { return mBackground; }

private:
    SGridRecord* _find(const Widget* child) const;
    bool _inGrid(const SGridRecord& record) const { return record.muColumn < muColumns && record.muRow < muRows; }

    InlineList mRecords;
    uint16_t muColumns = 0;
    uint16_t muRows = 0;
    SpriteResource mBackground;
    ResourceRenderer* mpRenderer = nullptr; // where children attached later go at once
};

} // namespace Qorv
