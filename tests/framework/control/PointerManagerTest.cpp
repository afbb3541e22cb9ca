/*
 * Checks which sprite PointerManager shows for a pointer when several slots are filled, and that
 * its renderer holds just the sprites being shown. The manager's state is static, so each test
 * calls Init at both ends; the closing call drops pointers to sprites that live on the test's
 * stack.
 */
#include "framework/control/PointerManager.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRenderer.h"

#include <gtest/gtest.h>

using Qorv::Sprite;

TEST(PointerManagerTest, HighestOccupiedSlotIsDrawn)
{
    PointerManager::Init();
    Sprite low, high, other;
    PointerManager::RegisterPointerSprite(&low, 0, 1);
    PointerManager::RegisterPointerSprite(&high, 0, 3);
    EXPECT_EQ(PointerManager::GetCurrentSprite(0), &high);
    EXPECT_TRUE(PointerManager::GetRenderer()->HasSprite(&high));
    EXPECT_FALSE(PointerManager::GetRenderer()->HasSprite(&low));

    PointerManager::UnregisterPointerSprite(&other, 0, 3); // not in the slot
    EXPECT_EQ(PointerManager::GetCurrentSprite(0), &high);

    PointerManager::UnregisterPointerSprite(&high, 0, 3);
    // With slot 3 empty, the sprite waiting in slot 1 takes over and replaces it in the renderer,
    // so the count stays at one.
    EXPECT_EQ(PointerManager::GetCurrentSprite(0), &low);
    EXPECT_EQ(PointerManager::GetRenderer()->GetObjectCount(), 1u);

    PointerManager::RegisterPointerSprite(&other, 5, 0);
    EXPECT_EQ(PointerManager::GetRenderer()->GetObjectCount(), 2u);
    PointerManager::UnregisterPointerSprite(&low, 0, 1);
    EXPECT_EQ(PointerManager::GetCurrentSprite(0), nullptr);
    EXPECT_STREQ(PointerManager::GetRenderer()->GetName(), "PointerManager");
    PointerManager::Init(); // the sprites above end with this test
}

TEST(PointerManagerTest, RequestsOutsideTheTablesAreIgnored)
{
    PointerManager::Init();
    Sprite sprite;
    PointerManager::RegisterPointerSprite(nullptr, 0, 0);
    // Pointer indices 8 and -1 and slot 4 lie outside the tables, and none of these requests may
    // reach the renderer.
    PointerManager::RegisterPointerSprite(&sprite, 8, 0);
    PointerManager::RegisterPointerSprite(&sprite, -1, 0);
    PointerManager::RegisterPointerSprite(&sprite, 0, 4);
    EXPECT_EQ(PointerManager::GetRenderer()->GetObjectCount(), 0u);
    EXPECT_EQ(PointerManager::GetCurrentSprite(8), nullptr);
    PointerManager::Render();
    PointerManager::Init(); // the sprites above end with this test
}
