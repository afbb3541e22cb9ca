/*
 * Keeps a table from widget kind to creator function, filled by registration; a later registration
 * for the same kind replaces the earlier one.
 */
#include "engine/gui/WidgetFactory.h"

namespace Qorv {

WidgetFactory& WidgetFactory::Instance()
{
    static WidgetFactory sInstance;
    return sInstance;
}

void WidgetFactory::RegisterCreator(Widget::WidgetTypeId type, Creator creator)
{
    if (type < Widget::kTypeCount)
        mapCreators[type] = creator;
}

Widget* WidgetFactory::CreateWidget(Widget::WidgetTypeId type, const char* name) const
{
    return HasCreator(type) ? mapCreators[type](name) : nullptr;
}

} // namespace Qorv
