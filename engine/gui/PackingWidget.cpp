/*
 * Lays out children by cutting parcels from a shrinking rectangle, in packing order. Sizes are
 * gathered from the children first; UpdatePlacement then has AllocateParcels write a parcel into
 * each record, and UpdateWidgets turns the parcels into child placements. The walks here follow
 * the records and not the container's child list, so an unpacked child is left out of them. The
 * expander counts and the remembered renderer must stay in step with the records as children come
 * and go.
 */
#include "engine/gui/PackingWidget.h"

#include "engine/gui/LayoutSupport.h"
#include "engine/gui/ScreenManager.h"

namespace Qorv {

namespace {

PackingWidget::SPackRecord* packRecordOf(const ListNode* node)
{
    // Valid just for nodes of mRecords, whose data CreatePackedChild points back at the record
    // holding the node.
    return static_cast<PackingWidget::SPackRecord*>(node->GetData());
}

void setParcel(PackingWidget::SPackRecord& record, float x, float y, float width, float height)
{
    record.mfParcelX = x;
    record.mfParcelY = y;
    record.mfParcelWidth = width;
    record.mfParcelHeight = height;
}

bool isAcross(PackingWidget::PackSide side)
{
    // Left and right parcels use up width, the other two use up height.
    return side == PackingWidget::kSideLeft || side == PackingWidget::kSideRight;
}

} // namespace

PackingWidget::~PackingWidget()
{
    UnpackAll();
}

Widget* PackingWidget::Create(const char* name)
{
    return new PackingWidget(name);
}

PackingWidget::SPackRecord* PackingWidget::_find(const Widget* child) const
{
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        if (packRecordOf(node)->mpChild == child)
            return packRecordOf(node);
    return nullptr;
}

const PackingWidget::SPackRecord* PackingWidget::FindRecord(const Widget* child) const
{
    return child ? _find(child) : nullptr;
}

void PackingWidget::_countExpander(const SPackRecord& record, int step)
{
    if (!record.mbExpand)
        return;
    // AllocateParcels divides the spare space by these counts, so each expanding record must be
    // counted once when packed and once, with -1, when unpacked.
    uint16_t& count = isAcross(record.meSide) ? muHorizontalExpanders : muVerticalExpanders;
    count = static_cast<uint16_t>(count + step);
}

Widget* PackingWidget::CreatePackedChild(WidgetTypeId type, const char* name, PackSide side, PackFill fill, bool expand,
                                         PackXAlign xAlign, PackYAlign yAlign)
{
    Widget* child = CreateChild(type, name);
    if (!child)
        return nullptr;
    SPackRecord* record = new SPackRecord;
    record->mNode.SetData(record);
    record->mpChild = child;
    record->meSide = side;
    record->meFill = fill;
    record->mbExpand = expand;
    record->meXAlign = xAlign;
    record->meYAlign = yAlign;
    _countExpander(*record, 1);
    // A child packed after the widget joined a renderer would miss AddResourcesToRenderer's walk,
    // so it joins here.
    if (mpRenderer)
        child->AddResourcesToRenderer(mpRenderer);
    mRecords.PushBack(&record->mNode);
    return child;
}

void PackingWidget::Unpack(Widget* child)
{
    SPackRecord* record = child ? _find(child) : nullptr;
    if (!record)
        return;
    // Reads the record's side and expand flag, so it has to come before the delete.
    _countExpander(*record, -1);
    child->Map(false);
    mRecords.Remove(&record->mNode);
    delete record;
    if (mpRenderer)
        child->RemoveResourcesFromRenderer(mpRenderer);
}

void PackingWidget::UnpackAll()
{
    // The node sits inside its record, so it is taken off the list before the record is freed.
    while (ListNode* node = mRecords.PopBack())
        delete packRecordOf(node);
    muHorizontalExpanders = muVerticalExpanders = 0;
}

void PackingWidget::DestroyChild(Widget* child)
{
    // The record goes first; otherwise the list would keep a pointer to a destroyed child.
    Unpack(child);
    ContainerWidget::DestroyChild(child);
}

float PackingWidget::GetMaxDimension(bool horizontal) const
{
    float run = 0.0f, max = 0.0f;
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
    {
        const SPackRecord& record = *packRecordOf(node);
        float width = 0.0f, height = 0.0f;
        record.mpChild->GetRequiredSpace(width, height);
        const float d = horizontal ? width : height;
        // Across, with children left 50, top 120 and left 30 wide: the run goes 50, 170, back to
        // 50, then 80, and the maximum is 170.
        run += d;
        if (run >= max)
            max = run;
        // A child packed on the other axis only needs to fit beside the ones before it.
        if (isAcross(record.meSide) != horizontal)
            run -= d;
    }
    return max;
}

void PackingWidget::GetRequiredSpace(float& width, float& height)
{
    const float across = GetMaxDimension(true);
    const float down = GetMaxDimension(false);
    // The widget's own size is a minimum: content of 170 in a width of 200 with pads of 5 asks for
    // 210.
    width = (across > GetWidth() ? across : GetWidth()) + 2.0f * GetXPad();
    height = (down > GetHeight() ? down : GetHeight()) + 2.0f * GetYPad();
}

void PackingWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    Widget::UpdatePlacement(x, y, width, height, layer);
    ScreenManager::Instance().RaiseHighestLayerUsed(layer);
    // UpdateWidgets reads the parcels and required sizes written here, so this order is fixed.
    AllocateParcels(x + GetXPad(), y + GetYPad(), width - 2.0f * GetXPad(), height - 2.0f * GetYPad());
    UpdateWidgets();
}

void PackingWidget::AllocateParcels(float cx, float cy, float cw, float ch)
{
    // The cavity has the pads taken off already while the required size
    // includes them: the expanders share 2 x pad less than the free space.
    float requiredWidth = 0.0f, requiredHeight = 0.0f;
    GetRequiredSpace(requiredWidth, requiredHeight);
    // Children of 100 and 50, both expanding, with pads of 5 in a placement of 300: (290 - 160) /
    // 2 = 65 each. The share turns negative when the cavity is too small, and expanders then
    // shrink.
    const float extraWidth = muHorizontalExpanders ? (cw - requiredWidth) / muHorizontalExpanders : 0.0f;
    const float extraHeight = muVerticalExpanders ? (ch - requiredHeight) / muVerticalExpanders : 0.0f;
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
    {
        SPackRecord& r = *packRecordOf(node);
        r.mpChild->GetRequiredSpace(r.mfWidth, r.mfHeight);
        // Both sums are made, but the switch uses only the one along the child's packing axis.
        const float width = r.mbExpand ? r.mfWidth + extraWidth : r.mfWidth;
        const float height = r.mbExpand ? r.mfHeight + extraHeight : r.mfHeight;
        // From x 0 and width 300, a left child of 100 leaves x 100 and width 200; a right child of
        // 50 then gets x 250 and leaves width 150.
        switch (r.meSide)
        {
            case kSideLeft:
                setParcel(r, cx, cy, width, ch);
                cx += width;
                cw -= width;
                break;
            case kSideRight:
                setParcel(r, cx + cw - width, cy, width, ch);
                cw -= width;
                break;
            case kSideBottom:
                setParcel(r, cx, cy + ch - height, cw, height);
                ch -= height;
                break;
            case kSideTop:
                setParcel(r, cx, cy, cw, height);
                cy += height;
                ch -= height;
                break;
        }
    }
}

void PackingWidget::UpdateWidgets()
{
    // Starts one above the widget's own layer, which the background uses.
    uint16_t layer = static_cast<uint16_t>(GetLayer() + 1);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
    {
        SPackRecord& r = *packRecordOf(node);
        // Filling makes the size equal to the parcel's, so the alignment below has no effect on
        // that axis.
        if (r.meFill == kFillHorizontal || r.meFill == kFillBoth)
            r.mfWidth = r.mfParcelWidth;
        if (r.meFill == kFillVertical || r.meFill == kFillBoth)
            r.mfHeight = r.mfParcelHeight;
        float xOffset = 0.0f, yOffset = 0.0f;
        // A child larger than its parcel keeps offset 0 and sticks out on the right. Width 40 in a
        // parcel of 100 moves by 30 when centred and by 60 when right aligned.
        if (r.mfWidth < r.mfParcelWidth)
        {
            if (r.meXAlign == kXAlignCentre)
                xOffset = r.mfParcelWidth * 0.5f - r.mfWidth * 0.5f;
            else if (r.meXAlign == kXAlignRight)
                xOffset = r.mfParcelWidth - r.mfWidth;
        }
        if (r.mfHeight < r.mfParcelHeight)
        {
            if (r.meYAlign == kYAlignBottom)
                yOffset = r.mfParcelHeight - r.mfHeight;
            else if (r.meYAlign == kYAlignCentre)
                yOffset = r.mfParcelHeight * 0.5f - r.mfHeight * 0.5f;
        }
        // The raised layer carries over to later children: at layer 5, a step of 2 puts the marker
        // and those after it at 7.
        layer = NextChildLayer(r.mpChild, layer);
        r.mpChild->UpdatePlacement(r.mfParcelX + xOffset, r.mfParcelY + yOffset, r.mfWidth, r.mfHeight, layer);
    }
}

void PackingWidget::UpdateResources()
{
    _placeBackground(mBackground);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        packRecordOf(node)->mpChild->UpdateResources();
}

void PackingWidget::UpdateTransition(float fade)
{
    // The background is no child, so the container's own transition doesn't reach it.
    mBackground.SetFadeAlpha(FadeOf(fade));
    ContainerWidget::UpdateTransition(fade);
}

void PackingWidget::UpdateState()
{
    Widget::UpdateState();
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        packRecordOf(node)->mpChild->UpdateState();
}

void PackingWidget::Map(bool mapped)
{
    // The widget is mapped before its children and unmapped after them, so this call never maps a
    // child ahead of its parent.
    if (mapped)
        Widget::Map(true);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        packRecordOf(node)->mpChild->Map(mapped);
    if (!mapped)
        Widget::Map(false);
}

void PackingWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    if (mBackground.IsValid())
        mBackground.AddToRenderer(renderer);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        packRecordOf(node)->mpChild->AddResourcesToRenderer(renderer);
    // Kept so that CreatePackedChild and Unpack can add or remove a single child later.
    mpRenderer = renderer;
}

void PackingWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    mBackground.RemoveFromRenderer(renderer);
    for (ListNode* node = mRecords.GetHead(); node; node = node->GetNext())
        packRecordOf(node)->mpChild->RemoveResourcesFromRenderer(renderer);
    // From here on, newly packed children wait for the next AddResourcesToRenderer.
    mpRenderer = nullptr;
}

} // namespace Qorv
