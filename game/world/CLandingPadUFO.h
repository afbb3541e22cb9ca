#pragma once
// The saucer's landing pads live with the other pads.
#include "game/world/CLandingPad.h"
