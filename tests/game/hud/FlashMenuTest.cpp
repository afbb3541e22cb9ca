// The in-game menu base: opening and closing once, what the shell object is
// given, the reticule block, the link of the shell-object reference, and the
// split menu's per-player copies and display ports.
#include "engine/core/containers/LinkedList.h"
#include "engine/core/math/Vector4.h"
#include "engine/shell/Chunk.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/render/RenderSys.h"
#include "framework/shell/CShellObject.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/update/CUpdateManager.h"
#include "game/hud/CFlashMenu.h"
#include "game/hud/CQEXHud.h"
#include "game/hud/CSplitFlashMenu.h"
#include "game/state/CPlayerManager.h"
#include "tests/framework/shell/ShellObjectTestFixture.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts its hooks; its copies are of its own class.
class CountingMenu : public CSplitFlashMenu
{
public:
    using CSplitFlashMenu::_onInit;
    using CSplitFlashMenu::_onLink;
    using CSplitFlashMenu::CSplitFlashMenu;
    // The instance reference as the loader leaves it before the link.
    void SetShellReference(void* object) { mpShellObjectRef = object; }

    int miActivations = 0;
    int miDeactivations = 0;

protected:
    void _onActivate() override { ++miActivations; }
    void _onDeactivate() override { ++miDeactivations; }
    CSplitFlashMenu* _newForClone(int player) const override { return new CountingMenu(player); }
};

class FlashMenuTest : public QorvTest::ShellObjectTest
{
protected:
    void SetUp() override
    {
        ShellObjectTest::SetUp();
        miSavedPlayers = CPlayerManager::smiNumLocalPlayers;
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        RenderSys::GetLogicalPixelScale(mfSavedScaleX, mfSavedScaleY);
        RenderSys::SetLogicalPixelScale(1.0f, 1.0f);
    }
    void TearDown() override
    {
        ShellObjectTest::TearDown();
        for (unsigned int id : mViewIds)
            ViewManager::UnregisterView(id);
        mViews.clear();
        RenderSys::SetLogicalPixelScale(mfSavedScaleX, mfSavedScaleY);
        CPlayerManager::smiNumLocalPlayers = miSavedPlayers;
    }
    // A managed shell object on page "Main" of a 640 x 480 chunk of its own.
    CShellObject* Shell() { return MakeShell(PagesChunk("Menu", {"Main"}), "Main"); }
    // A managed menu for controller 0 driving a fresh shell object, initialised.
    CountingMenu* Menu()
    {
        CShellObject* shell = Shell();
        if (!shell)
            return nullptr;
        auto* menu = new CountingMenu;
        CGameObject::ManageObject(menu);
        menu->SetShellObject(shell);
        return menu->_onInit() == 0 ? menu : nullptr;
    }
    void RegisterView(unsigned int id, const Qorv::Vector4& port)
    {
        mViews.push_back(std::make_unique<CView>());
        mViews.back()->SetViewport(port);
        ASSERT_TRUE(ViewManager::RegisterView(id, mViews.back().get()));
        mViewIds.push_back(id);
    }
    // The menus the managed list holds other than the one given.
    static std::vector<CountingMenu*> CopiesOf(const CountingMenu* original)
    {
        std::vector<CountingMenu*> copies;
        auto& managed = const_cast<CGameObject::ObjectList&>(*CGameObject::GetManagedList());
        for (Qorv::LinkedListIterator<CGameObject> it(managed); !it.IsDone(); it.Advance())
            if (auto* menu = static_cast<CFlashMenu*>(it.GetData()->GetAs(&CFlashMenu::s_ClassInfo)))
                if (menu != original)
                    copies.push_back(static_cast<CountingMenu*>(menu));
        return copies;
    }

    std::vector<std::unique_ptr<CView>> mViews;
    std::vector<unsigned int> mViewIds;
    int miSavedPlayers = 0;
    float mfSavedScaleX = 1.0f;
    float mfSavedScaleY = 1.0f;
};

} // namespace

// Opening an open menu and closing a closed one change nothing: one hook, one
// enable, one reticule block. Opening hands the shell object the controller,
// the view and the input delay, which it then counts down.
TEST_F(FlashMenuTest, OpeningAndClosingTwiceRunEachStepOnce)
{
    CQEXHud* hud = CQEXHud::Create(2);
    ASSERT_NE(nullptr, hud);
    CountingMenu* menu = Menu();
    ASSERT_NE(nullptr, menu);
    CShellObject* shell = menu->GetShellObject();
    menu->SetController(1);
    menu->SetViewID(~0u);

    for (int i = 0; i < 2; ++i)
    {
        menu->SetActive(true);
        EXPECT_TRUE(menu->IsActive());
        EXPECT_TRUE(menu->IsEnabled());
        EXPECT_TRUE(shell->IsEnabled());
        EXPECT_TRUE(menu->CUpdateObject::IsActive()) << "listed for its per-frame update";
        EXPECT_EQ(1, menu->miActivations);
        EXPECT_EQ(1u, hud->GetReticuleBlockCount(1)) << "blocked once, however often opened";
    }
    EXPECT_EQ(1, shell->GetControllerID());
    EXPECT_FLOAT_EQ(CFlashMenu::kDefaultIgnoreInputDelay, shell->GetInputDelay());
    shell->WallClockUpdate(0.25f); // the enabling frame reads no input and counts nothing
    shell->WallClockUpdate(0.25f);
    EXPECT_FLOAT_EQ(0.75f, shell->GetInputDelay()) << "the delay runs down with the frames";

    for (int i = 0; i < 2; ++i)
    {
        menu->SetActive(false);
        EXPECT_FALSE(menu->IsActive());
        EXPECT_FALSE(menu->IsEnabled());
        EXPECT_FALSE(shell->IsEnabled());
        EXPECT_FALSE(menu->CUpdateObject::IsActive());
        EXPECT_EQ(1, menu->miDeactivations);
        EXPECT_EQ(0u, hud->GetReticuleBlockCount(1));
    }
    CQEXHud::Shutdown();
}

// While enabling is locked the game object follows at the end of the frame,
// but the active bit changes at once, so a second request is still ignored.
TEST_F(FlashMenuTest, TheActiveBitChangesAtOnceWhileTheEnableIsDeferred)
{
    CountingMenu* menu = Menu();
    ASSERT_NE(nullptr, menu);
    CGameObject::LockEnableDisable(true);
    menu->SetActive(true);
    menu->SetActive(true);
    EXPECT_TRUE(menu->IsActive());
    EXPECT_FALSE(menu->IsEnabled());
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(menu->IsEnabled());
    EXPECT_TRUE(menu->GetShellObject()->IsEnabled());
    EXPECT_EQ(1, menu->miActivations);
    menu->SetActive(false);
}

// The shell-object reference must name a shell object; a menu without one
// opens and closes without touching anything.
TEST_F(FlashMenuTest, AReferenceThatNamesNoShellObjectFailsTheLink)
{
    CountingMenu* menu = Menu();
    ASSERT_NE(nullptr, menu);
    auto* other = new CountingMenu;
    CGameObject::ManageObject(other);
    other->SetShellReference(menu); // a placed object, but no shell object
    EXPECT_NE(0u, other->_onLink());
    other->SetShellReference(nullptr);
    EXPECT_NE(0u, other->_onLink()) << "none at all";
    EXPECT_EQ(nullptr, other->GetShellObject());
    other->SetActive(true);
    EXPECT_TRUE(other->IsEnabled());
    other->SetActive(false);

    CShellObject* shell = menu->GetShellObject();
    other->SetShellReference(shell);
    EXPECT_EQ(0u, other->_onLink());
    EXPECT_EQ(shell, other->GetShellObject());
    CGameObject::DestroyObject(shell);
    EXPECT_EQ(nullptr, other->GetShellObject()) << "a destroyed shell object is not reached";
    EXPECT_EQ(nullptr, menu->GetShellObject());
}

// A plain flash menu shows its shell object over the whole logical screen.
TEST_F(FlashMenuTest, TheDisplayPortIsTheWholeLogicalScreen)
{
    RenderSys::SetLogicalPixelScale(2.0f, 2.0f); // a 640 x 480 frame buffer is 320 x 240 logical
    CountingMenu* menu = Menu();
    ASSERT_NE(nullptr, menu);
    EXPECT_FLOAT_EQ(0.5f, menu->GetShellObject()->GetDisplayScale());
    EXPECT_FLOAT_EQ(0.0f, menu->GetShellObject()->GetDisplayX());
}

// One local player: no copy, the view id stays -1. Two: one copy for player 1
// on its own shell object and shell context, and the first menu's view id
// becomes its controller id. Each port is its view's; a controller without a
// view keeps the whole screen.
TEST_F(FlashMenuTest, ASplitMenuMakesOneCopyPerFurtherPlayerOnThatPlayersView)
{
    CPlayerManager::smiNumLocalPlayers = 1;
    CountingMenu* single = Menu();
    ASSERT_NE(nullptr, single);
    EXPECT_TRUE(CopiesOf(single).empty());
    EXPECT_EQ(~0u, single->GetViewID());
    CGameObject::PurgeAllManagedObjects();

    CPlayerManager::smiNumLocalPlayers = 2;
    RegisterView(1, Qorv::Vector4(320.0f, 0.0f, 320.0f, 480.0f));
    CountingMenu* menu = Menu();
    ASSERT_NE(nullptr, menu);
    menu->SetIgnoreInputDelay(0.5f);
    EXPECT_EQ(0u, menu->GetViewID());
    EXPECT_EQ(0, menu->GetShellObject()->GetChunk()->GetLocalContextID());
    EXPECT_FLOAT_EQ(1.0f, menu->GetShellObject()->GetDisplayScale()) << "no view 0: the whole screen";

    const std::vector<CountingMenu*> copies = CopiesOf(menu);
    ASSERT_EQ(1u, copies.size());
    CountingMenu* copy = copies[0];
    EXPECT_EQ(1, copy->GetController());
    EXPECT_EQ(1u, copy->GetViewID());
    CShellObject* copyShell = copy->GetShellObject();
    ASSERT_NE(nullptr, copyShell);
    EXPECT_NE(menu->GetShellObject(), copyShell);
    EXPECT_NE(menu->GetShellObject()->GetChunk(), copyShell->GetChunk());
    EXPECT_EQ(1, copyShell->GetChunk()->GetLocalContextID());
    EXPECT_FLOAT_EQ(0.5f, copyShell->GetDisplayScale()) << "a 320 x 480 view";
    EXPECT_FLOAT_EQ(320.0f, copyShell->GetDisplayX());
    EXPECT_FLOAT_EQ(120.0f, copyShell->GetDisplayY());

    copy->SetActive(true);
    EXPECT_EQ(1, copyShell->GetControllerID());
    EXPECT_EQ(0, menu->miActivations) << "copies open on their own";
    copy->SetActive(false);
}

// The copy takes the font and the input delay of its original.
TEST_F(FlashMenuTest, ACloneCarriesTheFontAndTheInputDelay)
{
    CountingMenu* menu = Menu();
    ASSERT_NE(nullptr, menu);
    menu->SetFontName("a_font_name_longer_than_thirty_one_characters");
    EXPECT_STREQ("a_font_name_longer_than_thirty_", menu->GetFontName()) << "cut to its field";
    menu->SetIgnoreInputDelay(0.25f);
    CSplitFlashMenu* copy = menu->_clone(1);
    ASSERT_NE(nullptr, copy);
    CGameObject::ManageObject(copy);
    EXPECT_STREQ(menu->GetFontName(), copy->GetFontName());
    EXPECT_FLOAT_EQ(0.25f, copy->GetIgnoreInputDelay());
    EXPECT_EQ(1, copy->GetController());
}
