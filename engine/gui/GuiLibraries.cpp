#include "engine/gui/GuiLibraries.h"

void lib_2d_init()
{}

void lib_gui_init()
{}
