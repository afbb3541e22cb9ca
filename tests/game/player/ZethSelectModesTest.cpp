// The alien's select modes: the weapon selector opened by holding select and
// closed by letting go, the saucer-entry menu's choices and the menus they
// open, and a two-player game's cutscene or mission report closing whatever
// menu is open.
#include <memory>
#include <string>
#include <vector>

#include "framework/camera/CCamera.h"
#include "game/state/QexIni.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/menus/selectors/CShellZethWeaponSelector.h"
#include "game/state/CMissionReport.h"
#include "game/hud/CResearchMenu.h"
#include "game/hud/CStarmap.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/zeth/CZethUFOEntryMenu.h"
#include "game/player/zeth/CZethWeaponSelector.h"
#include "tests/game/player/PlayingCutscene.h"
#include "tests/game/player/ZethMenuTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// A report whose window is up.
class CShownReport : public CMissionReport
{
public:
    bool IsShown() const override { return true; }
};

// The alien with its select steps in reach.
class SelectZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_beginResearch;
    using CGameOidZeth::_beginStarmap;
    using CGameOidZeth::_beginWeaponSelect;
    using CGameOidZeth::_changeWeapon;
    using CGameOidZeth::_checkForWeaponChange;
    using CGameOidZeth::_clearZethSelectMode;
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    void Leave()
    {
        mpPlayer = nullptr;
        muAvatarFlags &= static_cast<uint8_t>(~kAvatarFlagActive);
    }
    // The saucer-entry menu opens as the pad's entry check opens it.
    void OpenUfoEntryMenu(CZethUFOEntryMenu& menu)
    {
        menu.SetActive(true);
        mFlagsB.mbSaucerMenuOpen = true;
        miSelectMode = kSelectUfoEntry;
        if (CLocalPlayer* player = GetLocalPlayer())
            player->BeginWeaponSelect();
    }
};

// The player's own alien is a plain one: the selector opens on its weapon.
struct SelectOwnZethAccess : CGameOidZeth
{
    using CGameOidZeth::meCurrentWeapon;
};

class ZethSelectModesTest : public QorvTest::ZethMenuTest
{
protected:
    void SetUp() override
    {
        ZethMenuTest::SetUp();
        if (HasFatalFailure())
            return;
        miSavedPlayers = CPlayerManager::smiNumPlayers;
        mbSavedDisableStarmap = g_QexIniData.mbDisableStarmap;
        mpStarmap = std::make_unique<CStarmap>();
        mpResearch = std::make_unique<CResearchMenu>();
        mpSelector = new CZethWeaponSelector();
        CGameObject::ManageObject(mpSelector);
        mpZeth.reset(new SelectZeth());
        ASSERT_EQ(0u, mpZeth->Init());
        mpZeth->Drive(mpPlayer);
    }
    void TearDown() override
    {
        if (mpOwnZeth)
            mpOwnZeth->*(&SelectOwnZethAccess::meCurrentWeapon) = CGameOidZeth::kWeaponNone;
        if (mpZeth)
        {
            mpZeth->_clearZethSelectMode();
            mpZeth->Leave();
        }
        mpZeth.reset();
        CGameObject::DestroyObject(mpSelector);
        mpStarmap.reset();
        mpResearch.reset();
        g_QexIniData.mbDisableStarmap = mbSavedDisableStarmap;
        CPlayerManager::smiNumPlayers = miSavedPlayers;
        ZethMenuTest::TearDown();
    }
    // One frame of the alien's control flow with that input: the weapon-change
    // check outside weapon selection, the select step inside it.
    void Frame(uint32_t buttons)
    {
        Input(buttons);
        if (mpZeth->GetSelectMode() == CGameOidZeth::kSelectNone)
            mpZeth->_checkForWeaponChange();
        else
            mpZeth->WeaponSelectUpdate(kMenuTick);
    }
    // The weapon in hand of the test's alien and of the player's own.
    void HoldWeapon(CGameOidZeth::EWeaponType type)
    {
        mpZeth->_changeWeapon(type);
        mpOwnZeth->*(&SelectOwnZethAccess::meCurrentWeapon) = type;
    }
    CCameraAvatar* AvatarCamera() const
    {
        CCamera* camera = mpPlayer->GetCamera(CLocalPlayer::kCameraZeth);
        return camera ? static_cast<CCameraAvatar*>(camera->GetAs(&CCameraAvatar::s_ClassInfo)) : nullptr;
    }

    CZethWeaponSelector* mpSelector = nullptr;
    std::unique_ptr<SelectZeth> mpZeth;
    std::unique_ptr<CStarmap> mpStarmap;
    std::unique_ptr<CResearchMenu> mpResearch;
    int miSavedPlayers = 0;
    bool mbSavedDisableStarmap = false;
};

// A tap of select shorter than 0.3 s opens nothing; a hold opens the
// selector on the weapon in hand, and letting go there changes nothing.
TEST_F(ZethSelectModesTest, ATapOpensNothingAndClosingOnTheWeaponInHandChangesNothing)
{
    HoldWeapon(CGameOidZeth::kWeaponDisintegrator);
    for (int i = 0; i < 8; ++i) // 0.27 s
        Frame(kMenuSelect);
    Frame(0);
    EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode());
    EXPECT_FALSE(mpSelector->IsActive());

    for (int i = 0; i < 12 && mpZeth->GetSelectMode() == CGameOidZeth::kSelectNone; ++i)
        Frame(kMenuSelect);
    ASSERT_EQ(CGameOidZeth::kSelectWeapon, mpZeth->GetSelectMode());
    EXPECT_TRUE(mpSelector->IsActive());
    EXPECT_TRUE(mpZeth->IsWeaponSelectorActive());
    EXPECT_EQ(CGameOidZeth::kWeaponDisintegrator, mpSelector->GetSelectedWeapon()) << "opens on the weapon in hand";
    EXPECT_EQ(muPausesBefore + 1, GameState::GetSimPauseRequestCount()) << "one player: the game waits";
    Frame(kMenuSelect);
    EXPECT_EQ(CGameOidZeth::kSelectWeapon, mpZeth->GetSelectMode()) << "still held";
    EXPECT_TRUE(mpZeth->GetFlagsB().mbWeaponChangePending);

    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    Qorv::CallTrace::Enable(true);
    Frame(0);
    EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode());
    EXPECT_FALSE(mpSelector->IsActive());
    EXPECT_FALSE(mpZeth->IsWeaponSelectorActive());
    EXPECT_EQ(CGameOidZeth::kWeaponDisintegrator, mpZeth->GetCurrentWeaponIndex());
    EXPECT_EQ(1, TraceCount("CShellSharedSoundParams::PlayShellSound", CShellSharedSoundParams::kWeaponMenuExit));
    EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount());
    EXPECT_EQ(std::vector<std::string>{"ZethWeaponSelector: player 0 chose disintegrator"},
              log.Texts(Qorv::Log::kDebug));
}

// Letting go on another weapon changes to it and says which.
TEST_F(ZethSelectModesTest, LettingGoChangesToTheChosenWeapon)
{
    HoldWeapon(CGameOidZeth::kWeaponDisintegrator);
    mpZeth->_beginWeaponSelect();
    ASSERT_TRUE(mpSelector->IsActive());
    mpSelector->SetSelectedWeapon(CGameOidZeth::kWeaponIonMine); // two steps right on the ring
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    Frame(0);
    EXPECT_EQ(CGameOidZeth::kWeaponIonMine, mpZeth->GetCurrentWeaponIndex());
    EXPECT_EQ(std::vector<std::string>{"ZethWeaponSelector: player 0 chose ionmine"}, log.Texts(Qorv::Log::kDebug));
}

// The alien's ring shows the selector's weapon and offers the weapons the
// player's alien may use: from the disintegrator RIGHT twice is the ion mine,
// each step a cursor sound; a third wraps past the refused ones. Letting go
// takes the ion mine.
TEST_F(ZethSelectModesTest, TheRingStepsTheSelectorOverTheAllowedWeapons)
{
    for (unsigned int upgradeable :
         {CInventoryManager::kUpgradeableDisintegrator, CInventoryManager::kUpgradeableDeepProbe,
          CInventoryManager::kUpgradeableIonDetonator})
        CInventoryManager::Instance()->SetUpgradeableUnlockState(upgradeable, true, false);
    // A new game unlocks the zapper; this ring leaves it out.
    CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeableZapper, false, false);
    HoldWeapon(CGameOidZeth::kWeaponDisintegrator);
    mpZeth->_beginWeaponSelect();
    CShellZethWeaponSelector ring;
    Qorv::Shell::VariableDictionary dict;
    dict.Set("numweapons", "7");
    ring.SetSequenceVariables(dict);
    ring.Init();
    EXPECT_EQ(2, ring.GetCurrentIndex());

    Qorv::CallTrace::Enable(true);
    const int expected[] = {3, 4, 2};
    for (int index : expected)
    {
        ring.ExecuteCommand("RIGHT", 0, nullptr);
        ring.Update(0.0f);
        EXPECT_EQ(index, ring.GetCurrentIndex());
        EXPECT_EQ(index - 1, mpSelector->GetSelectedWeapon());
    }
    EXPECT_EQ(3, TraceCount("CShellSharedSoundParams::PlayShellSound", CShellSharedSoundParams::kWeaponMenuCursorOver));
    ring.ExecuteCommand("LEFT", 0, nullptr);
    EXPECT_EQ(CGameOidZeth::kWeaponIonMine, mpSelector->GetSelectedWeapon());

    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    Frame(0);
    EXPECT_EQ(CGameOidZeth::kWeaponIonMine, mpZeth->GetCurrentWeaponIndex());
    EXPECT_EQ(std::vector<std::string>{"ZethWeaponSelector: player 0 chose ionmine"}, log.Texts(Qorv::Log::kDebug));
}

// In a two-player game the game runs on under a menu: a cutscene or a shown
// mission report closes the open menu and ends the selection; the weapon
// selector also frees the camera it locked. With one player the menu stays.
TEST_F(ZethSelectModesTest, ACutsceneOrTheMissionReportClosesTheMenuInATwoPlayerGame)
{
    CZethUFOEntryMenu entryMenu;
    CCameraAvatar* camera = AvatarCamera();
    ASSERT_NE(nullptr, camera);
    auto open = [&](int mode) {
        if (mode == CGameOidZeth::kSelectWeapon)
            mpZeth->_beginWeaponSelect();
        else
            mpZeth->OpenUfoEntryMenu(entryMenu);
    };
    auto isOpen = [&](int mode) {
        return mode == CGameOidZeth::kSelectWeapon ? mpSelector->IsActive() : entryMenu.IsActive();
    };
    for (int i = 0; i < 12; ++i) // select stays held throughout
        Input(kMenuSelect);
    for (const bool cutscene : {true, false})
        for (const int mode : {CGameOidZeth::kSelectWeapon, CGameOidZeth::kSelectUfoEntry})
        {
            std::unique_ptr<QorvTest::PlayingCutscene> playing;
            std::unique_ptr<CMissionReport> report;
            if (cutscene)
                playing = std::make_unique<QorvTest::PlayingCutscene>();
            else
            {
                report = std::make_unique<CShownReport>();
            }
            CPlayerManager::smiNumPlayers = 1;
            open(mode);
            Input(kMenuSelect);
            mpZeth->WeaponSelectUpdate(kMenuTick);
            EXPECT_EQ(mode, mpZeth->GetSelectMode()) << "one player, mode " << mode << ", cutscene " << cutscene;
            mpZeth->_clearZethSelectMode();

            CPlayerManager::smiNumPlayers = 2;
            open(mode);
            if (mode == CGameOidZeth::kSelectWeapon)
            {
                EXPECT_TRUE(camera->GetCameraLock()) << "two players: the camera is held still";
            }
            Input(kMenuSelect);
            mpZeth->WeaponSelectUpdate(kMenuTick);
            EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode())
                << "mode " << mode << ", cutscene " << cutscene;
            EXPECT_FALSE(isOpen(mode)) << "mode " << mode << ", cutscene " << cutscene;
            EXPECT_FALSE(camera->GetCameraLock()) << "mode " << mode << ", cutscene " << cutscene;
            EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount());
        }
    // Without either the two-player menu stays.
    open(CGameOidZeth::kSelectWeapon);
    Input(kMenuSelect);
    mpZeth->WeaponSelectUpdate(kMenuTick);
    EXPECT_EQ(CGameOidZeth::kSelectWeapon, mpZeth->GetSelectMode());
    CMissionReport hidden;
    mpZeth->WeaponSelectUpdate(kMenuTick);
    EXPECT_EQ(CGameOidZeth::kSelectWeapon, mpZeth->GetSelectMode()) << "a report that is not shown";
}

// Clearing closes the navigation computer and the research menu too.
TEST_F(ZethSelectModesTest, ClearingClosesTheNavigationComputerAndResearch)
{
    mpZeth->_beginStarmap();
    ASSERT_TRUE(CStarmap::GetInstance()->IsActive());
    mpZeth->_clearZethSelectMode();
    EXPECT_FALSE(CStarmap::GetInstance()->IsActive());
    mpZeth->_beginResearch();
    ASSERT_TRUE(CResearchMenu::GetInstance()->IsActive());
    mpZeth->_clearZethSelectMode();
    EXPECT_FALSE(CResearchMenu::GetInstance()->IsActive());
    EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode());
    EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount());
}

// The saucer-entry menu's choice: each entry first closes the menu, then
// enters the saucer, opens the navigation computer or research, or summons a
// vehicle; 0, 3 and anything past 6 only close it, as does the navigation
// computer when the level's ini disables it. The opened menus end when their screens are done.
TEST_F(ZethSelectModesTest, TheSaucerEntryChoiceOpensItsMenuOrCallsItsAction)
{
    CZethUFOEntryMenu entryMenu;
    struct SCase
    {
        int index;
        bool disableStarmap;
        const char* trace; // the action's trace, or null
        int mode;          // the select mode after the choice
    };
    const SCase cases[] = {
        {1, false, "CGameOidZeth::_startSwitchToUFO", CGameOidZeth::kSelectNone},
        {2, false, "CStarmap::SetActive", CGameOidZeth::kSelectStarmap},
        {2, true, nullptr, CGameOidZeth::kSelectNone},
        {4, false, "CResearchMenu::SetActive", CGameOidZeth::kSelectResearch},
        {5, false, "CGameOidZeth::_summonUFO", CGameOidZeth::kSelectNone},
        {6, false, "CGameOidZeth::_summonGorbo", CGameOidZeth::kSelectNone},
        {0, false, nullptr, CGameOidZeth::kSelectNone},
        {-1, false, nullptr, CGameOidZeth::kSelectNone},
        {3, false, nullptr, CGameOidZeth::kSelectNone},
        {7, false, nullptr, CGameOidZeth::kSelectNone},
    };
    for (const SCase& c : cases)
    {
        g_QexIniData.mbDisableStarmap = c.disableStarmap;
        mpZeth->OpenUfoEntryMenu(entryMenu);
        Frame(0);
        ASSERT_EQ(CGameOidZeth::kSelectUfoEntry, mpZeth->GetSelectMode()) << "nothing chosen yet";
        entryMenu.SetCurrentIndex(c.index);
        entryMenu.SetChosen(true);
        Qorv::CallTrace::Enable(true);
        Frame(0);
        EXPECT_FALSE(entryMenu.IsActive()) << "index " << c.index;
        EXPECT_FALSE(mpZeth->GetFlagsB().mbSaucerMenuOpen) << "index " << c.index;
        EXPECT_EQ(c.mode, mpZeth->GetSelectMode()) << "index " << c.index;
        const int actions = TraceCount("CGameOidZeth::_startSwitchToUFO") + TraceCount("CStarmap::SetActive", 1) +
                            TraceCount("CResearchMenu::SetActive", 1) + TraceCount("CGameOidZeth::_summonUFO") +
                            TraceCount("CGameOidZeth::_summonGorbo");
        EXPECT_EQ(c.trace ? 1 : 0, actions) << "index " << c.index;
        if (c.trace)
        {
            EXPECT_GE(TraceCount(c.trace), 1) << "index " << c.index;
        }
        Qorv::CallTrace::Enable(false);
        if (c.mode != CGameOidZeth::kSelectNone)
        {
            Frame(0);
            EXPECT_EQ(c.mode, mpZeth->GetSelectMode()) << "open until its screen is done: index " << c.index;
            CStarmap::GetInstance()->SetDone(true);
            CResearchMenu::GetInstance()->SetDone(true);
            Frame(0);
            EXPECT_EQ(CGameOidZeth::kSelectNone, mpZeth->GetSelectMode()) << "index " << c.index;
            EXPECT_FALSE(CStarmap::GetInstance()->IsActive());
            EXPECT_FALSE(CResearchMenu::GetInstance()->IsActive());
        }
        EXPECT_EQ(muPausesBefore, GameState::GetSimPauseRequestCount()) << "index " << c.index;
    }
}

} // namespace
