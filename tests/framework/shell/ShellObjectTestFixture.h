#pragma once
// A shell under test for game objects that drive pages: the global object
// lists, an object registry and an update manager of the test's own, chunks
// of named blank pages, and shell objects started on one of them. Every
// managed object is purged at the end.
#include "engine/core/containers/LinkedList.h"
#include "engine/shell/Chunk.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/shell/CShellObject.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/update/CUpdateManager.h"
#include "tests/engine/shell/ShellTestFixture.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace QorvTest {

class ShellObjectTest : public ShellTest
{
protected:
    // The shell object's start-up steps, callable from the test.
    class TestShellObject : public CShellObject
    {
    public:
        using CShellObject::_onInit;
        using CShellObject::_onPostStuff;
    };

    void SetUp() override
    {
        ShellTest::SetUp();
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        if (!CObjectRegistry::spCurrentManager)
            CObjectRegistry::spCurrentManager = new CObjectRegistry();
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = new CUpdateManager();
    }
    void TearDown() override
    {
        CGameObject::LockEnableDisable(false);
        CGameObject::PurgeAllManagedObjects();
        mChunks.clear();
        CShellPriorityManager::Reset();
        delete mpUpdates;
        mpUpdates = nullptr;
        CUpdateManager::spCurrent = mpSavedUpdates;
        ShellTest::TearDown();
    }
    // A chunk of blank pages with the given names, kept until the test ends;
    // null when it does not read.
    Qorv::Shell::Chunk* PagesChunk(const char* bankName, std::initializer_list<const char*> pages)
    {
        Qorv::Tools::ShellData::SChunk source;
        source.bankName = bankName;
        source.frameArrays = {{0, {Qorv::Tools::ShellData::SFrame{}}}};
        for (const char* page : pages)
            source.pages.push_back({1, page, {}, {0, 0}, {0, 0}});
        mChunks.push_back(Load(source));
        return mChunks.back().get();
    }
    // A managed shell object showing the chunk from the page, started; null
    // when the chunk is null or a start-up step fails.
    static TestShellObject* MakeShell(Qorv::Shell::Chunk* chunk, const char* startingPage)
    {
        if (!chunk)
            return nullptr;
        auto* shell = new TestShellObject;
        shell->SetChunk(chunk);
        shell->SetStartingPage(startingPage);
        CGameObject::ManageObject(shell);
        return shell->_onPostStuff() == 0 && shell->_onInit() == 0 ? shell : nullptr;
    }

private:
    std::vector<std::unique_ptr<Qorv::Shell::Chunk>> mChunks;
    CUpdateManager* mpUpdates = nullptr;
    CUpdateManager* mpSavedUpdates = nullptr;
};

} // namespace QorvTest
