#pragma once
// Start-up of the 2D drawing library and of the widget toolkit.
void lib_2d_init();
void lib_gui_init();
