/*
 * Lays out children through a second list of records, each tying a child to a column and row. The
 * base class owns the children; the records only point at them, and a child without a record is
 * neither placed, mapped nor drawn by the grid. Placement is stored first, then UpdateWidgets
 * derives every cell from it, and UpdateResources later draws from the result. The renderer is
 * remembered between adding and removing resources, so children attached in that time join it at
 * once.
 */
#include "engine/gui/GridWidget.h"

#include "engine/gui/LayoutSupport.h"
#include "engine/gui/ScreenManager.h"

namespace Qorv {

namespace {

// Valid only for nodes of mRecords, whose data Attach points at the record; the nodes in mChildren
// belong to the widgets.
GridWidget::SGridRecord* gridRecordOf(const ListNode* node)
{
    return static_cast<GridWidget::SGridRecord*>(node->GetData());
}

// A child smaller than its cell is centred in it; a larger one starts at its corner.
float centredIn(float cell, float size)
{
    // A cell of 60 and a child of 40 give an offset of 10; a child of 80 gives 0 rather than a
    // negative offset.
    return size < cell ? (cell - size) * 0.5f : 0.0f;
}

} // namespace

GridWidget::~GridWidget()
{
    // Only the records go here; the base destructor runs afterwards and destroys the children.
    while (ListNode* node = mRecords.PopBack())
        delete gridRecordOf(node);
}

Widget* GridWidget::Create(const char* name)
{
    return new GridWidget(name);
}

GridWidget::SGridRecord* GridWidget::_find(const Widget* child) const
{
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        if (gridRecordOf(node)->mpChild == child)
            return gridRecordOf(node);
    return nullptr;
}

const GridWidget::SGridRecord* GridWidget::FindRecord(const Widget* child) const
{
    return child ? _find(child) : nullptr;
}

void GridWidget::SetDimensions(uint16_t columns, uint16_t rows)
{
    muColumns = columns;
    muRows = rows;
}

Widget* GridWidget::CreateGriddedChild(WidgetTypeId type, const char* name, uint16_t column, uint16_t row)
{
    // The child must be in the container's list before Attach, which refuses any other widget.
    Widget* child = CreateChild(type, name);
    if (child)
        Attach(child, column, row);
    return child;
}

bool GridWidget::Attach(Widget* child, uint16_t column, uint16_t row)
{
    if (!child || !mChildren.IsInList(&child->GetListNode()))
        return false;
    SGridRecord* record = _find(child);
    if (!record)
    {
        record = new SGridRecord;
        record->mNode.SetData(record);
        record->mpChild = child;
        mRecords.PushBack(&record->mNode);
        if (mpRenderer)
            child->AddResourcesToRenderer(mpRenderer);
    }
    // Moving a child only rewrites its cell. Its position and mapping follow when UpdateWidgets
    // and Map next run.
    record->muColumn = column;
    record->muRow = row;
    return true;
}

void GridWidget::DestroyChild(Widget* child)
{
    if (SGridRecord* record = child ? _find(child) : nullptr)
    {
        mRecords.Remove(&record->mNode);
        delete record;
        if (IsMapped() && mpRenderer)
            child->RemoveResourcesFromRenderer(mpRenderer);
    }
    // The record is gone by now, so no record is left pointing at the destroyed widget. Null and
    // unattached children also reach this call, which does its own membership check.
    ContainerWidget::DestroyChild(child);
}

bool GridWidget::GetCell(uint16_t column, uint16_t row, float& x, float& y, float& width, float& height) const
{
    // This test also guards the divisions below: with 0 columns or rows every index fails it. On
    // false the outputs are left untouched.
    if (column >= muColumns || row >= muRows)
        return false;
    float px, py, pw, ph;
    GetPlacement(px, py, pw, ph);
    // A placement 200 wide with pad 10 and 3 columns gives cells of 60, so column 2 starts at px +
    // 10 + 120.
    width = (pw - 2.0f * GetXPad()) / muColumns;
    height = (ph - 2.0f * GetYPad()) / muRows;
    x = px + GetXPad() + column * width;
    y = py + GetYPad() + row * height;
    return true;
}

void GridWidget::GetRequiredSpace(float& width, float& height)
{
    // The grid asks for its own set size plus the pads; the children are not measured.
    width = GetWidth() + 2.0f * GetXPad();
    height = GetHeight() + 2.0f * GetYPad();
}

void GridWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    // The placement and layer must be stored before UpdateWidgets, which reads both back.
    Widget::UpdatePlacement(x, y, width, height, layer);
    ScreenManager::Instance().RaiseHighestLayerUsed(layer);
    UpdateWidgets();
}

void GridWidget::UpdateWidgets()
{
    uint16_t layer = static_cast<uint16_t>(GetLayer() + 1);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
    {
        const SGridRecord& r = *gridRecordOf(node);
        // The layer is carried from record to record, and this step comes before the cell test, so
        // a child outside the grid takes part in it too.
        layer = NextChildLayer(r.mpChild, layer);
        float cellX, cellY, cellWidth, cellHeight;
        if (!GetCell(r.muColumn, r.muRow, cellX, cellY, cellWidth, cellHeight))
            continue;
        float width = 0.0f, height = 0.0f;
        r.mpChild->GetRequiredSpace(width, height);
        r.mpChild->UpdatePlacement(cellX + centredIn(cellWidth, width), cellY + centredIn(cellHeight, height), width,
                                   height, layer);
    }
}

void GridWidget::UpdateResources()
{
    _placeBackground(mBackground);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        gridRecordOf(node)->mpChild->UpdateResources();
}

void GridWidget::Map(bool mapped)
{
    // The grid is mapped before its children and unmapped after them.
    if (mapped)
        Widget::Map(true);
    // A child without a cell is never laid out: it stays hidden.
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        gridRecordOf(node)->mpChild->Map(mapped && _inGrid(*gridRecordOf(node)));
    if (!mapped)
        Widget::Map(false);
}

void GridWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    if (mBackground.IsValid())
        mBackground.AddToRenderer(renderer);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        gridRecordOf(node)->mpChild->AddResourcesToRenderer(renderer);
    // Remembered for Attach, which adds a newly attached child's resources to this renderer.
    mpRenderer = renderer;
}

void GridWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    mBackground.RemoveFromRenderer(renderer);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        gridRecordOf(node)->mpChild->RemoveResourcesFromRenderer(renderer);
    mpRenderer = nullptr;
}

} // namespace Qorv
