/*
 * Storage for the pickups' two physics layers, both 0 until set.
 */
#include "framework/CBasePickup.h"

unsigned int CBasePickup::suPlayerDetectPhysicsLayer = 0;
unsigned int CBasePickup::suDynamicPhysicsLayer = 0;
