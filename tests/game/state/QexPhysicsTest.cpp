// The game's layer table in the shared pair filter.
#include <gtest/gtest.h>

#include "game/state/QexPhysics.h"
#include "platform/physics/GroupFilter.h"

namespace {

// Fills a pair filter from the game's layer table and checks chosen pairs of layers against the
// answers expected of it.
TEST(QexPhysicsTest, TheLayerTableDecidesWhichLayersMeet)
{
    Qorv::PhysicsKit::GroupFilter filter;
    QexPhysics::ApplyCollisionLayers(filter);
    struct Case
    {
        uint32_t a, b;
        bool meet;
    };
    const Case cases[] = {
        {7, 1, true},    {7, 2, false},  {1, 11, true},  {1, 4, false},  {11, 11, true}, {21, 22, true},
        {21, 21, false}, {22, 3, false}, {15, 8, true},  {15, 1, false}, {27, 12, true}, {12, 1, false},
        {0, 22, true},   {31, 21, true}, {31, 31, true}, {0, 0, true},   {30, 16, true}, {29, 29, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.meet, filter.IsLayerPairEnabled(c.a, c.b)) << c.a << " and " << c.b;
        // Each pair is asked in both orders, so an entry set for one order alone fails here.
        EXPECT_EQ(c.meet, filter.IsLayerPairEnabled(c.b, c.a)) << c.b << " and " << c.a;
    }
    // The mask of 7 is 2, bit 1 alone, as 7 meets 1 but not 2 above.
    EXPECT_EQ(2u, QexPhysics::GetCollisionLayerMaskFromLayerIndex(7));
    EXPECT_EQ(0u, QexPhysics::GetCollisionLayerMaskFromLayerIndex(31));
}

} // namespace
