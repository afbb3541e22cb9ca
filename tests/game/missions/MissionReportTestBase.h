#pragma once
// What the mission report tests share: level records over the HUD's test
// set-up with a fresh screen manager and sprite banks, the game's button table
// over the manual input backend with the first `remotes` remotes connected,
// and an input clock the tests move by hand.
#include <cstring>
#include <string>

#include "engine/gui/ScreenManager.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "framework/state/GameState.h"
#include "framework/visual/ViewFadeManager.h"
#include "framework/windows/CSpriteBank.h"
#include "framework/windows/CTextWindow.h"
#include "game/state/GameControls.h"
#include "game/state/CMissionReport.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"

#include <gtest/gtest.h>

namespace QorvTest {

class MissionReportTestBase : public HudTest
{
protected:
    explicit MissionReportTestBase(int remotes) : miRemotes(remotes) {}

    void SetUp() override
    {
        HudTest::SetUp();
        ASSERT_TRUE(StartObjectRecords());
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        std::memset(CTextWindow::sacTextTag, 0, sizeof CTextWindow::sacTextTag);
        // The bank records read here name no assets: none of an earlier record's may carry over.
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        muPausesBefore = GameState::GetSimPauseRequestCount();
        Qorv::Controls::InputClock::SetSource(&InputNow);
        std::memcpy(mSavedTable, GameControls::sGameControls, sizeof mSavedTable);
        int values[GameControls::CButtonMap::kValues] = {};
        GameControls::BuildButtonTranslationTable(GameControls::sGameControls, values,
                                                  GameControls::sEditorToPhysicalButtonMap,
                                                  GameControls::kEditorButtons, GameControls::sButtonTypes);
        mBackend = Qorv::PlatformInput::GetBackend();
        Qorv::PlatformInput::SelectBackend(Qorv::PlatformInput::kBackendManual);
        for (int remote = 0; remote < miRemotes; ++remote)
        {
            Qorv::PlatformInput::SetRemoteConnected(remote, true);
            Qorv::PlatformInput::Remote(remote).mLive = Qorv::PlatformInput::SRemoteSample();
        }
        Press(0, 0);
    }
    void TearDown() override
    {
        for (int remote = 0; remote < miRemotes; ++remote)
            Qorv::PlatformInput::Remote(remote).mLive = Qorv::PlatformInput::SRemoteSample();
        Press(0, 0);
        for (int remote = 0; remote < miRemotes; ++remote)
            Qorv::PlatformInput::SetRemoteConnected(remote, false);
        Qorv::PlatformInput::SelectBackend(mBackend);
        Qorv::Controls::InputClock::SetSource(nullptr);
        std::memcpy(GameControls::sGameControls, mSavedTable, sizeof mSavedTable);
        Purge();
        ViewFadeManager::Flush();
        EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount()) << "every push popped";
        EXPECT_FALSE(CMissionReport::HasInstance());
        Qorv::ScreenManager::Shutdown();
        Qorv::ScreenManager::Init();
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        HudTest::TearDown();
        StopObjectRecords();
    }

    // Remote `player` holds these buttons, the others none, for one input frame.
    void Press(int player, uint32_t buttons)
    {
        sfInputNow += 1.0 / 60.0;
        for (int remote = 0; remote < miRemotes; ++remote)
            Qorv::PlatformInput::Remote(remote).mLive.muButtons = remote == player ? buttons : 0;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // Every placed and managed object goes, as at a level flush.
    static void Purge()
    {
        CGameObject::LockDestructList(true);
        CGameObject::PurgeAllManagedObjects();
        CGameObject::LockDestructList(false);
    }
    unsigned int Held() const { return GameState::GetSimPauseRequestCount() - muPausesBefore; }
    static std::string Ascii(const unsigned short* text)
    {
        std::string out;
        for (; text && *text; ++text)
            out.push_back(static_cast<char>(*text));
        return out;
    }

    uint32_t muPausesBefore = 0;

private:
    static double InputNow() { return sfInputNow; }
    static inline double sfInputNow = 900.0;

    const int miRemotes;
    Qorv::Controls::ButtonTranslation mSavedTable[GameControls::kTableSize];
    Qorv::PlatformInput::EBackend mBackend = Qorv::PlatformInput::kBackendManual;
};

} // namespace QorvTest
