#include "engine/gui/GuiLibraries.h"

void lib_gui_init()
{}
