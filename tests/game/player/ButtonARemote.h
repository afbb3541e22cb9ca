#pragma once
// Remote 0 on the manual backend with its stick unit and the game's button
// A bound (or the buttons a test names), read on a clock the test moves: what
// the alien's tests press.
// Start() saves what it changes; Stop() puts it back.
#include <cstring>
#include <initializer_list>

#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "game/main/GameControls.h"
#include "game/player/ProtoControls.h"
#include "platform/PlatformInput.h"

namespace QorvTest {

class ButtonARemote
{
public:
    // An editor button of the game's map (32 "Zeth Jump/Jetpack", 37 "Zeth
    // Attack", ...) on a remote input (2 left, 3 up, 4 down, 7 A, 8 B).
    struct SBinding
    {
        int miEditorButton;
        int miValue;
    };

    // A jumps.
    void Start(double (*now)()) { Start(now, {{32, 7}}); }
    void Start(double (*now)(), std::initializer_list<SBinding> bindings)
    {
        namespace Input = Qorv::PlatformInput;
        Qorv::Controls::InputClock::SetSource(now);
        std::memcpy(mSavedTable, GameControls::sGameControls, sizeof mSavedTable);
        int values[GameControls::CButtonMap::kValues] = {};
        for (const SBinding& binding : bindings)
            values[binding.miEditorButton] = binding.miValue;
        GameControls::BuildButtonTranslationTable(GameControls::sGameControls, values,
                                                  GameControls::sEditorToPhysicalButtonMap,
                                                  GameControls::kEditorButtons, GameControls::sButtonTypes);
        mBackend = Input::GetBackend();
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Input::Remote(0).mLive = Input::SRemoteSample();
        Input::Remote(0).mLive.miDeviceType = Input::kDeviceStickUnit;
        DebugControls::Enable(false);
        ProtoControls::Enable();
        ProtoControls::SetDesignControls(true);
    }
    // Call after the remote's rest has been polled.
    void Stop()
    {
        namespace Input = Qorv::PlatformInput;
        Input::SetRemoteConnected(0, false);
        Input::SelectBackend(mBackend);
        Qorv::Controls::InputClock::SetSource(nullptr);
        std::memcpy(GameControls::sGameControls, mSavedTable, sizeof mSavedTable);
        ProtoControls::Enable();
    }

private:
    Qorv::Controls::ButtonTranslation mSavedTable[GameControls::kTableSize];
    Qorv::PlatformInput::EBackend mBackend = Qorv::PlatformInput::kBackendManual;
};

} // namespace QorvTest
