/*
 * Keeps one record for each placed child, pairing the child with an offset, and walks those
 * records for layout, showing and renderer membership. Place fills the list, so a child that was
 * created but not placed is left out of these walks. A layout pass enters through UpdatePlacement,
 * which sets the background and then hands each child its rectangle in UpdateWidgets. The records
 * belong to this class while the children stay with the base container, so a record has to go
 * before its child does.
 */
#include "engine/gui/PlacementWidget.h"

#include "engine/gui/LayoutSupport.h"
#include "engine/gui/ScreenManager.h"

namespace Qorv {

namespace {

PlacementWidget::SPlaceRecord* placeRecordOf(const ListNode* node)
{
    return static_cast<PlacementWidget::SPlaceRecord*>(node->GetData());
}

} // namespace

PlacementWidget::~PlacementWidget()
{
    RemoveAll();
}

Widget* PlacementWidget::Create(const char* name)
{
    return new PlacementWidget(name);
}

PlacementWidget::SPlaceRecord* PlacementWidget::_find(const Widget* child) const
{
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        if (placeRecordOf(node)->mpChild == child)
            return placeRecordOf(node);
    return nullptr;
}

const PlacementWidget::SPlaceRecord* PlacementWidget::FindRecord(const Widget* child) const
{
    return child ? _find(child) : nullptr;
}

Widget* PlacementWidget::CreatePlacedChild(WidgetTypeId type, const char* name, float x, float y)
{
    Widget* child = CreateChild(type, name);
    if (child)
        Place(child, x, y);
    return child;
}

bool PlacementWidget::Place(Widget* child, float x, float y)
{
    if (!child || !mChildren.IsInList(&child->GetListNode()))
        return false;
    SPlaceRecord* record = _find(child);
    // Placing the same child again reuses its record: Place(c, 10, 20) followed by Place(c, 30,
    // 20) leaves one record at (30, 20). Its spot in the list, and so its turn in the layer order,
    // does not change.
    if (!record)
    {
        record = new SPlaceRecord;
        // The node points back to the record that contains it; placeRecordOf depends on this.
        record->mNode.SetData(record);
        record->mpChild = child;
        mRecords.PushBack(&record->mNode);
    }
    record->mfX = x;
    record->mfY = y;
    return true;
}

void PlacementWidget::RemoveAll()
{
    // The node lives inside the record, so it is popped off the list before the record is deleted.
    while (ListNode* node = mRecords.PopBack())
        delete placeRecordOf(node);
}

void PlacementWidget::DestroyChild(Widget* child)
{
    if (SPlaceRecord* record = child ? _find(child) : nullptr)
    {
        // Unlinked before the delete and before the base destroys the child; otherwise a later
        // walk would reach freed memory.
        mRecords.Remove(&record->mNode);
        delete record;
    }
    ContainerWidget::DestroyChild(child);
}

void PlacementWidget::GetRequiredSpace(float& width, float& height)
{
    width = GetWidth();
    height = GetHeight();
}

void PlacementWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    Widget::UpdatePlacement(x, y, width, height, layer);
    ScreenManager::Instance().RaiseHighestLayerUsed(layer);
    mBackground.SetPosition(x, y);
    mBackground.SetWidth(width);
    mBackground.SetHeight(height);
    if (_hasChanged(kChangeLayer))
    {
        mBackground.SetLayer(layer);
        _clearChangeMask();
    }
    UpdateWidgets();
}

void PlacementWidget::UpdateWidgets()
{
    float x, y, width, height;
    GetPlacement(x, y, width, height);
    // The children start one layer above the background: on layer 4 they start at 5. The value
    // carries over from child to child, so a raise by NextChildLayer also holds for those after
    // it.
    uint16_t layer = static_cast<uint16_t>(GetLayer() + 1);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
    {
        const SPlaceRecord& r = *placeRecordOf(node);
        layer = NextChildLayer(r.mpChild, layer);
        float childWidth = 0.0f, childHeight = 0.0f;
        r.mpChild->GetRequiredSpace(childWidth, childHeight);
        r.mpChild->UpdatePlacement(x + r.mfX, y + r.mfY, childWidth, childHeight, layer);
    }
}

void PlacementWidget::UpdateResources()
{
    if (IsMapped())
        mBackground.Show();
    else
        mBackground.Hide();
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        placeRecordOf(node)->mpChild->UpdateResources();
}

void PlacementWidget::Map(bool mapped)
{
    // The widget is mapped before its children and unmapped after them, so during the switch no
    // child is mapped inside an unmapped parent by this call.
    if (mapped)
        Widget::Map(true);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        placeRecordOf(node)->mpChild->Map(mapped);
    if (!mapped)
        Widget::Map(false);
}

void PlacementWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    mBackground.AddToRenderer(renderer); // an invalid sprite stays out
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        placeRecordOf(node)->mpChild->AddResourcesToRenderer(renderer);
}

void PlacementWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    mBackground.RemoveFromRenderer(renderer);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        placeRecordOf(node)->mpChild->RemoveResourcesFromRenderer(renderer);
}

} // namespace Qorv
