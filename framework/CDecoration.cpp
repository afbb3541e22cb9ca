/*
 * Storage for the collision layer shared by decorations, 0 until set.
 */
#include "framework/CDecoration.h"

unsigned int CDecoration::suCollisionLayer = 0;
