#pragma once
// Shared fixture of the object-model tests: the global object lists, the node
// pool of untyped lists and a registry exist; every test ends with all placed
// and managed objects purged, no lock left set and the shared random generators
// as it found them.
#include "engine/core/math/Random.h"
#include "framework/object/CGameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Qorv {
class PropertyList;
} // namespace Qorv

namespace QorvTest {

// The hooks of a TestObject append "<name>:<hook>" here.
std::vector<std::string>& HookLog();

// A game object whose hooks log themselves, return configurable results and run
// optional actions (to make requests from inside a hook).
class TestObject : public CGameObject
{
public:
    explicit TestObject(const char* name = "t") : mName(name) {}
    ~TestObject() override;

    const char* GetDebugName() const override { return mName.c_str(); }
    void DeInit() override;
    // Sets the user-enable condition without enabling, as the "Start Enabled" property does.
    void SetStartEnabled() { _setFlags(kFlagUserEnable); }

    uint32_t muPostStuffResult = 0;
    uint32_t muLinkResult = 0;
    uint32_t muInitResult = 0;
    std::function<void()> mOnEnable;
    std::function<void()> mOnDisable;
    std::function<void()> mOnDeInit;
    std::function<void()> mOnDestroy;
    bool* mpDestroyed = nullptr; // set true by the destructor

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    uint32_t _onLink() override;

private:
    void _log(const char* hook) const;

    std::string mName;
};

// Makes a placed object the way the loader does (create, post-stuff).
TestObject* MakePlaced(const char* name);

// Names of the objects of a list, in order.
std::vector<std::string> Names(const CGameObject::ObjectList* list);

// The property list registered under a class name, or null.
Qorv::PropertyList* RegisteredPropertyList(const char* className);

// Sets an object's properties from their texts, as the level loader reads them;
// a class without a list, a name its list lacks or a text it refuses fails the test.
void SetPropertyTexts(const char* className, void* object, const std::map<std::string, std::string>& values);

class ObjectModelTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    // Game code draws from the shared generators; each test leaves them as it found them.
    Qorv::Random mSavedLclRandom{0};
    Qorv::Random mSavedNetRandom{0};
};

} // namespace QorvTest
