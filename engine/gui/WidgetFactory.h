#pragma once
// One creator per widget kind, registered at start-up by lib_gui_init;
// containers make their children through it.
#include "engine/gui/Widget.h"

namespace Qorv {

class WidgetFactory
{
public:
    using Creator = Widget* (*)(const char* name);

    // Created on first use, every entry empty.
    static WidgetFactory& Instance();

    // A kind outside the table is ignored; null clears the entry.
    void RegisterCreator(Widget::WidgetTypeId type, Creator creator);
    // Null when the kind has no creator (or allocation fails). The caller owns the widget.
    Widget* CreateWidget(Widget::WidgetTypeId type, const char* name) const;
    bool HasCreator(Widget::WidgetTypeId type) const { return GetCreator(type) != nullptr; }
    Creator GetCreator(Widget::WidgetTypeId type) const
    {
        return type < Widget::kTypeCount ? mapCreators[type] : nullptr;
    }

private:
    WidgetFactory() = default;

    Creator mapCreators[Widget::kTypeCount] = {};
};

} // namespace Qorv
