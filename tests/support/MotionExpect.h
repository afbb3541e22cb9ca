#pragma once
// What the tests of moving things share: the 30 Hz step they advance by, and
// vectors compared within a tolerance.
#include <gtest/gtest.h>

#include "engine/core/math/Vector3.h"

namespace QorvTest {

constexpr float kTick30Hz = 1.0f / 30.0f;

inline void ExpectNearVector(const Qorv::Vector3& expected, const Qorv::Vector3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace QorvTest
