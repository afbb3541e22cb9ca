#pragma once
// A level-stream reader for tests: levels are named entries whose loading runs
// a test function (making a game mode and objects) and reports a chosen result,
// so level changes run without a disc. Installed for the lifetime of the object.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QorvTest {

struct SFakeLevel
{
    bool mbLoads = true;         // what the reader reports
    bool mbMakesGameMode = true; // a RecordingGameMode becomes the game mode
    std::function<void()> mOnLoad;
};

class FakeStreamLoader
{
public:
    FakeStreamLoader();
    ~FakeStreamLoader();
    FakeStreamLoader(const FakeStreamLoader&) = delete;
    FakeStreamLoader& operator=(const FakeStreamLoader&) = delete;

    std::map<std::string, SFakeLevel> mLevels; // by stream path; others are missing
    std::vector<std::string> mReads;           // paths read, and "reload" for instance reloads
    bool mbReloadLoads = true;

private:
    static bool _load(const char* path, bool store, bool progress);
    static bool _reload();
    static void _clear();
    bool _run(const std::string& name);

    std::string mStored; // the level whose instances a reload re-creates
    static FakeStreamLoader* spCurrent;
};

} // namespace QorvTest
