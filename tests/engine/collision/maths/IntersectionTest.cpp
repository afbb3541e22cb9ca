/*
 * Checks the box overlap tests, with and without touching counted, and the test of a line against
 * a sphere. Boxes are given as centre and half extents, and the line as a start point and a
 * direction of any length.
 */
#include "engine/collision/maths/Intersection.h"
#include "engine/core/math/Vector3.h"

#include <gtest/gtest.h>

using Qorv::Vector3;

namespace {

TEST(IntersectionTest, BoxesOverlapInclusivelyOrExclusively)
{
    struct Case
    {
        Vector3 centreA, halfA, centreB, halfB;
        bool inclusive, exclusive;
    };
    // On each axis the centre distance is compared with the sum of the half extents. In the first
    // case that is 2 against 1 + 1: equal, so only the inclusive test accepts it.
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {1, 1, 1}, true, false},     // touching faces
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}, true, false},     // touching corners
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 2.5f}, {1, 1, 1}, false, false}, // apart on z only
        {{0, 0, 0}, {1, 1, 1}, {0.5f, 0, 0}, {0, 0, 0}, true, true},   // point strictly inside
        {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 0}, true, false},     // point on the face
        {{3, 3, 3}, {0, 0, 0}, {3, 3, 3}, {0, 0, 0}, true, false},     // two equal points
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.inclusive, Intersection::aabb_v_aabb(c.centreA, c.halfA, c.centreB, c.halfB));
        EXPECT_EQ(c.exclusive, Intersection::aabb_v_aabb_exclusive(c.centreA, c.halfA, c.centreB, c.halfB));
        // Swapping the boxes must not change the answer.
        EXPECT_EQ(c.inclusive, Intersection::aabb_v_aabb(c.centreB, c.halfB, c.centreA, c.halfA));
    }
}

TEST(IntersectionTest, TheLineTestCoversBothWaysAndMissesAGraze)
{
    EXPECT_TRUE(Intersection::ray_v_sphere(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 0.5f, 10), 1.0f));
    EXPECT_TRUE(Intersection::ray_v_sphere(Vector3(0, 0, 0), Vector3(0, 0, 5), Vector3(0, 0, -10), 1.0f)); // behind
    // The line passes at distance 1, exactly the radius, which counts as a miss.
    EXPECT_FALSE(Intersection::ray_v_sphere(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 10), 1.0f)); // graze
    EXPECT_FALSE(Intersection::ray_v_sphere(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 10), 1.0f));
    // No direction tests the line along +Z.
    EXPECT_TRUE(Intersection::ray_v_sphere(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 10), 1.0f));
    EXPECT_FALSE(Intersection::ray_v_sphere(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(10, 0, 0), 1.0f));
}

} // namespace
