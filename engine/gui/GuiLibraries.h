#pragma once
// Start-up of the 2D drawing library and of the widget toolkit.
#include "engine/2d/Lib2D.h"

void lib_gui_init();
