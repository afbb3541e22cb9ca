/*
 * Fills the two factories that build widgets and drawable resources from a type id. Each
 * registration pairs an id with the static Create function of one class, so code that needs a
 * widget can name its kind alone, as PackingWidget::CreatePackedChild does. A kind has to be
 * registered before the first child of that kind is asked for.
 */
#include "engine/gui/GuiLibraries.h"

#include "engine/gui/ButtonWidget.h"
#include "engine/gui/CheckboxWidget.h"
#include "engine/gui/GridWidget.h"
#include "engine/gui/GuiTextResource.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/LayerWidget.h"
#include "engine/gui/PackingWidget.h"
#include "engine/gui/PlacementWidget.h"
#include "engine/gui/RenderAreaWidget.h"
#include "engine/gui/ResourceFactory.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/SliderWidget.h"
#include "engine/gui/SpriteResource.h"
#include "engine/gui/TextLabelWidget.h"
#include "engine/gui/TopLevelWidget.h"
#include "engine/gui/WidgetFactory.h"

void lib_gui_init()
{
    using namespace Qorv;
    // Called for its side effect: the manager comes into being here, so the result is dropped.
    ScreenManager::Instance();
    // The container kind is abstract and "any" is for queries: neither has a creator.
    WidgetFactory& widgets = WidgetFactory::Instance();
    widgets.RegisterCreator(Widget::kTypeTopLevel, &TopLevelWidget::Create);
    widgets.RegisterCreator(Widget::kTypePacking, &PackingWidget::Create);
    widgets.RegisterCreator(Widget::kTypeButton, &ButtonWidget::Create);
    widgets.RegisterCreator(Widget::kTypeLabel, &LabelWidget::Create);
    widgets.RegisterCreator(Widget::kTypeTextLabel, &TextLabelWidget::Create);
    widgets.RegisterCreator(Widget::kTypeGrid, &GridWidget::Create);
    widgets.RegisterCreator(Widget::kTypePlacement, &PlacementWidget::Create);
    widgets.RegisterCreator(Widget::kTypeSlider, &SliderWidget::Create);
    widgets.RegisterCreator(Widget::kTypeCheckbox, &CheckboxWidget::Create);
    widgets.RegisterCreator(Widget::kTypeRenderArea, &RenderAreaWidget::Create);
    widgets.RegisterCreator(Widget::kTypeLayer, &LayerWidget::Create);
    ResourceFactory& resources = ResourceFactory::Instance();
    // Resource creators take no argument, while widget creators such as LabelWidget::Create take
    // the widget's name.
    resources.RegisterCreator(DrawableResource::kTypeSprite, &SpriteResource::Create);
    resources.RegisterCreator(DrawableResource::kTypeText, &GuiTextResource::Create);
}
