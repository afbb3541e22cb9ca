#pragma once
// Launch speed and elevation for a projectile fired from the origin under
// constant gravity to pass through a target at a horizontal distance and a
// height difference, within the shooter's limits. Turrets and the boss mech
// aim with it.

// Tries the minimum speed first (the flatter of the two elevations, raised to
// minAngle), then a fixed elevation of maxAngle but at most pi/4 with the speed
// it needs (never below minSpeed). True when the pair reaches the target within
// the limits; false when it is only the best try, maxSpeed at the fixed
// elevation. Both outputs are always written. gravity is a positive magnitude;
// a zero distance or gravity (or a negative one) has no solution and answers
// false with maxSpeed.
bool GetBestSpeedAndAngle(float& speed, float& angle, float distance, float height, float minAngle, float maxAngle,
                          float minSpeed, float maxSpeed, float gravity);
