#include "engine/gui/ContainerWidget.h"

#include "engine/gui/WidgetFactory.h"

namespace Qorv {

ContainerWidget::~ContainerWidget()
{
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

} // namespace Qorv
