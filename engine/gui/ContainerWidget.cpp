/*
 * Keeps the children linked through their own list nodes and passes state and fade updates down to
 * them in insertion order. Derived layout containers add the placing of children and use
 * _placeBackground for their own backdrop.
 */
#include "engine/gui/ContainerWidget.h"

#include "engine/gui/SpriteResource.h"
#include "engine/gui/WidgetFactory.h"

namespace Qorv {

ContainerWidget::~ContainerWidget()
{
    // Each node is unlinked before its widget is destroyed, because the node belongs to the
    // widget.
    while (ListNode* node = mChildren.PopBack())
        Widget::Destroy(Widget::FromNode(node));
}

void ContainerWidget::UpdateState()
{
    Widget::UpdateState();
    for (ListNode* node = mChildren.GetHead(); node; node = node->GetNext())
        Widget::FromNode(node)->UpdateState();
}

void ContainerWidget::UpdateTransition(float fade)
{
    for (ListNode* node = mChildren.GetHead(); node; node = node->GetNext())
        Widget::FromNode(node)->UpdateTransition(fade);
}

Widget* ContainerWidget::CreateChild(WidgetTypeId type, const char* name)
{
    Widget* child = WidgetFactory::Instance().CreateWidget(type, name);
    if (child)
        mChildren.PushBack(&child->GetListNode());
    return child;
}

void ContainerWidget::DestroyChild(Widget* child)
{
    if (!child || !mChildren.IsInList(&child->GetListNode()))
        return;
    mChildren.Remove(&child->GetListNode());
    Widget::Destroy(child);
}

void ContainerWidget::_placeBackground(SpriteResource& background)
{
    if (!IsMapped())
    {
        background.Hide();
        return;
    }
    float x, y, width, height;
    GetPlacement(x, y, width, height);
    background.Show();
    background.SetPosition(x + GetXPad(), y + GetYPad());
    // A placement 200 wide with an X pad of 10 gives a background 180 wide, starting 10 in.
    background.SetWidth(width - 2.0f * GetXPad());
    background.SetHeight(height - 2.0f * GetYPad());
    if (_hasChanged(kChangeLayer))
        background.SetLayer(GetLayer());
    // An unmapped container returns before this, so its pending layer change survives until it is
    // shown.
    _clearChangeMask();
}

} // namespace Qorv
