#pragma once
// Start-up of the 2D drawing library and of the widget toolkit.
#include "engine/2d/Lib2D.h"

// Once, after the 2D library is up: creates the screen manager and registers
// the widget and resource creators.
void lib_gui_init();
