#pragma once
// A shell for the in-game menus' rings: rings made with their frame
// variables and initialised, the values they publish, a registered view 0,
// and the local player count and screen aspect put back after each test.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/math/Vector4.h"
#include "engine/shell/Variable.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/render/RenderSys.h"
#include "game/state/CPlayerManager.h"
#include "tests/engine/shell/ShellTestFixture.h"

namespace QorvTest {

class RingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        miSavedPlayers = CPlayerManager::smiNumLocalPlayers;
        mfSavedAspect = RenderSys::GetScreenAspectRatio();
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
    }
    void TearDown() override
    {
        mRings.clear();
        if (mbViewRegistered)
            ViewManager::UnregisterView(0);
        CPlayerManager::smiNumLocalPlayers = miSavedPlayers;
        RenderSys::SetScreenAspectRatio(mfSavedAspect);
        ShellTest::TearDown();
    }
    // An initialised ring of the class with these frame variables.
    template <class Ring>
    Ring* Make(std::initializer_list<std::pair<const char*, const char*>> variables)
    {
        auto* ring = new Ring;
        mRings.emplace_back(ring);
        Qorv::Shell::VariableDictionary dict;
        for (const auto& [key, value] : variables)
            dict.Set(key, value);
        ring->SetSequenceVariables(dict);
        ring->Init();
        return ring;
    }
    static int Published(const char* name)
    {
        int value = -1;
        Qorv::Shell::Variable::GetIntegerValue(name, value);
        return value;
    }
    void RegisterView0(const Qorv::Vector4& port)
    {
        mView.SetViewport(port);
        ASSERT_TRUE(ViewManager::RegisterView(0, &mView));
        mbViewRegistered = true;
    }

    std::vector<std::unique_ptr<Qorv::Shell::Sequence>> mRings;
    CView mView;
    bool mbViewRegistered = false;
    int miSavedPlayers = 0;
    float mfSavedAspect = 0.0f;
};

} // namespace QorvTest
