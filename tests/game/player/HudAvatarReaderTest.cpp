// The HUD's reader of the avatars also carries a script's always-show request
// from a minimap to the AI human it names.
#include "tests/framework/main/GameTestSupport.h"

#include "framework/object/CPlacedLocatable.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/player/CHudAvatarReader.h"

#include <gtest/gtest.h>

namespace {

// Installs the player room's reader for one test and puts the previous one back.
class HudReaderAlwaysShowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        mpPrevious = CQEXHud::GetReader();
        CQEXHud::SetReader(CHudAvatarReader::Instance());
    }
    void TearDown() override { CQEXHud::SetReader(mpPrevious); }

    IHudReader* mpPrevious = nullptr;
};

TEST_F(HudReaderAlwaysShowTest, TheMinimapMarksAnAIHumanWithOrWithoutItsEnemyBlip)
{
    CMinimap map;
    CGameOidAIHuman human;
    EXPECT_FALSE(human.IsMinimapAlwaysShown());
    map.SetAlwaysShow(&human, true);
    EXPECT_TRUE(human.IsMinimapAlwaysShown()) << "no blip of it is needed";
    map.SetAlwaysShow(&human, false);
    EXPECT_FALSE(human.IsMinimapAlwaysShown());

    // Other objects and no object are let be.
    CPlacedLocatable post;
    map.SetAlwaysShow(&post, true);
    map.SetAlwaysShow(nullptr, true);
    EXPECT_FALSE(human.IsMinimapAlwaysShown());
}

} // namespace
