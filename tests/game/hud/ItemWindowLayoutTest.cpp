// Each player's item window ("TextWindow_ItemAcquired", the second player's
// with a "2" after it) lies inside that player's own view in every layout of
// the demo's HUD streams (one and two players, wide and standard screens),
// above the reticule at the view's centre.
#include "tests/game/DemoLevelTest.h"

#include "engine/core/math/Vector4.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/TopLevelWidget.h"
#include "framework/hooks/SIniData.h"
#include "framework/render/RenderSys.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/CQEXHud.h"
#include "game/hud/QEXHudCommon.h"
#include "tests/framework/main/GameTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads the demo level once for each pairing of screen aspect and player count, shows every
// player's item window with a real text, runs the GUI for a while and compares the window's
// rectangle with that player's viewport. The cases share global state, the aspect ratio and the
// ini data, so NextCase undoes the previous load before another starts, and TearDown restores the
// aspect even when a fatal assertion ends the test early.
class ItemWindowLayout : public QorvTest::DemoLevelTest
{
protected:
    void TearDown() override
    {
        QorvTest::DemoLevelTest::TearDown();
        RenderSys::SetScreenAspectRatio(mfSavedAspect);
    }
    // The level of the last case goes, and the ini comes back, before the next loads.
    void NextCase()
    {
        if (!mbIniSaved)
            return;
        QorvTest::UnloadLevel();
        g_IniData = mSavedIni;
        mbIniSaved = false;
    }

    // Read when the fixture is constructed, before the test body changes the ratio.
    float mfSavedAspect = RenderSys::GetScreenAspectRatio();
};

TEST_F(ItemWindowLayout, EachPlayersItemWindowLiesInsideItsOwnView)
{
    const struct
    {
        float mfAspect;
        unsigned int muPlayers;
    } cases[] = {{RenderSys::kAspectRatioWide, 1},
                 {RenderSys::kAspectRatioWide, 2},
                 {RenderSys::kAspectRatioStandard, 1},
                 {RenderSys::kAspectRatioStandard, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mfAspect > 1.5f ? "wide, " : "standard, ") + std::to_string(c.muPlayers));
        NextCase();
        // Set before the load, so that the level and its HUD are created under this case's aspect.
        RenderSys::SetScreenAspectRatio(c.mfAspect);
        LoadLevel2(c.muPlayers);
        ASSERT_NE(nullptr, CQEXHud::Instance()) << mLog;
        // With one player the second entry stays null, so each loop below stops at muPlayers.
        CTextWindow* windows[2] = {};
        for (unsigned int player = 0; player < c.muPlayers; ++player)
        {
            windows[player] =
                QEXHudCommon::GetInstance<CTextWindow>(static_cast<int>(player), "TextWindow_ItemAcquired");
            ASSERT_NE(nullptr, windows[player]) << player;
            ASSERT_TRUE(windows[player]->SetTextFromStringTable("PICKUP_Coin"));
            windows[player]->Show(0.0f);
        }
        // Twenty steps of 1/30 s give the GUI about 0.67 s before placements are read.
        for (int frame = 0; frame < 20; ++frame)
            Qorv::ScreenManager::Instance().Update(1.0f / 30.0f);
        for (unsigned int player = 0; player < c.muPlayers; ++player)
        {
            SCOPED_TRACE(player);
            float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
            windows[player]->GetTopLevel()->GetPlacement(x, y, width, height);
            // A window with no size could pass the edge checks below without proving anything.
            ASSERT_GT(width, 100.0f) << "placed with its text";
            // x and y are the view's left and top, z and w its width and height.
            const Qorv::Vector4& view = CQEXHud::Instance()->GetViewport(static_cast<int>(player));
            EXPECT_GE(x, view.x);
            EXPECT_LE(x + width, view.x + view.z) << "across the view's right edge";
            EXPECT_GE(y, view.y);
            EXPECT_LE(y + height, view.y + view.w) << "across the view's bottom edge";
            EXPECT_NEAR(view.x + view.z / 2.0f, x + width / 2.0f, 4.0f) << "centred across its view";
            // In a view 480 high starting at 0, the window's bottom must lie above 232.
            EXPECT_LT(y + height, view.y + view.w / 2.0f - 8.0f) << "above the reticule at the view's centre";
        }
        for (unsigned int player = 0; player < c.muPlayers; ++player)
            windows[player]->FastHide();
    }
}

} // namespace
