#pragma once
// Remote 0 on the manual backend with its stick unit and the game's button
// A bound (to the jump, unless Start names another action, or the buttons a
// test names), read on a clock the test moves: what the alien's tests press.
// Bind() puts further actions on other buttons. Start() saves what it
// changes; Stop() puts it back.
#include <cstring>
#include <initializer_list>

#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "game/state/GameControls.h"
#include "game/state/ProtoControls.h"
#include "platform/PlatformInput.h"

namespace QorvTest {

class ButtonARemote
{
public:
    // Button map values: the jump's entry and the editor's numbers of remote buttons.
    static constexpr int kJumpEntry = 32;
    static constexpr int kButtonA = 7;
    static constexpr int kButtonB = 8;
    static constexpr int kButtonMinus = 9;
    static constexpr int kButtonPlus = 11;

    // An editor button of the game's map (32 "Zeth Jump/Jetpack", 37 "Zeth
    // Attack", ...) on a remote input (2 left, 3 up, 4 down, 7 A, 8 B).
    struct SBinding
    {
        int miEditorButton;
        int miValue;
    };

    void Start(double (*now)(), int entryOnA = kJumpEntry) { Start(now, {{entryOnA, kButtonA}}); }
    void Start(double (*now)(), std::initializer_list<SBinding> bindings)
    {
        namespace Input = Qorv::PlatformInput;
        Qorv::Controls::InputClock::SetSource(now);
        std::memcpy(mSavedTable, GameControls::sGameControls, sizeof mSavedTable);
        std::memset(maValues, 0, sizeof maValues);
        for (const SBinding& binding : bindings)
            maValues[binding.miEditorButton] = binding.miValue;
        rebuild();
        mBackend = Input::GetBackend();
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Input::Remote(0).mLive = Input::SRemoteSample();
        Input::Remote(0).mLive.miDeviceType = Input::kDeviceStickUnit;
        DebugControls::Enable(false);
        ProtoControls::Enable();
        ProtoControls::SetDesignControls(true);
    }
    // The button map's entry (a game action's value index) on the editor's button.
    void Bind(int entry, int button)
    {
        maValues[entry] = button;
        rebuild();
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
    void rebuild()
    {
        GameControls::BuildButtonTranslationTable(GameControls::sGameControls, maValues,
                                                  GameControls::sEditorToPhysicalButtonMap,
                                                  GameControls::kEditorButtons, GameControls::sButtonTypes);
    }

    Qorv::Controls::ButtonTranslation mSavedTable[GameControls::kTableSize];
    int maValues[GameControls::CButtonMap::kValues] = {};
    Qorv::PlatformInput::EBackend mBackend = Qorv::PlatformInput::kBackendManual;
};

} // namespace QorvTest
