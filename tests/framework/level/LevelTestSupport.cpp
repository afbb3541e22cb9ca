/*
 * Stands in for the game's level-stream reader with entries from a map. The constructor installs
 * three static callbacks that reach the object through spCurrent, and the destructor puts the
 * default loader back, so only one instance may live at a time.
 */
#include "tests/framework/level/LevelTestSupport.h"

#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "tests/framework/main/GameTestSupport.h"

namespace QorvTest {

FakeStreamLoader* FakeStreamLoader::spCurrent = nullptr;

FakeStreamLoader::FakeStreamLoader()
{
    spCurrent = this;
    ::Game::SetStreamLoader({&_load, &_reload, &_clear});
}

FakeStreamLoader::~FakeStreamLoader()
{
    ::Game::SetStreamLoader(::Game::kDefaultStreamLoader);
    spCurrent = nullptr;
}

bool FakeStreamLoader::_run(const std::string& name)
{
    auto found = mLevels.find(name);
    if (found == mLevels.end())
        return false;
    const SFakeLevel& level = found->second;
    // The game mode is set before mOnLoad runs, and both happen even when mbLoads is false, so a
    // failed load can leave objects behind.
    if (level.mbMakesGameMode)
        GameState::SetGameMode(new RecordingGameMode());
    if (level.mOnLoad)
        level.mOnLoad();
    return level.mbLoads;
}

bool FakeStreamLoader::_load(const char* path, bool store, bool)
{
    spCurrent->mReads.push_back(path);
    if (store)
        spCurrent->mStored = path;
    return spCurrent->_run(path);
}

bool FakeStreamLoader::_reload()
{
    spCurrent->mReads.push_back("reload");
    return spCurrent->_run(spCurrent->mStored) && spCurrent->mbReloadLoads;
}

void FakeStreamLoader::_clear()
{
    spCurrent->mStored.clear();
}

} // namespace QorvTest
