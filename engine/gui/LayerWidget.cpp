/*
 * Supplies the creator that lib_gui_init registers for layer widgets.
 */
#include "engine/gui/LayerWidget.h"

namespace Qorv {

Widget* LayerWidget::Create(const char* name)
{
    return new LayerWidget(name);
}

} // namespace Qorv
