#pragma once
// Remote 0 on the manual backend with its stick unit and the game's button
// A bound, read on a clock the test moves: what the alien's tests press.
// Start() saves what it changes; Stop() puts it back.
#include <cstring>

#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "game/main/GameControls.h"
#include "game/player/ProtoControls.h"
#include "platform/PlatformInput.h"

namespace QorvTest {

class ButtonARemote
{
public:
    void Start(double (*now)())
    {
        namespace Input = Qorv::PlatformInput;
        Qorv::Controls::InputClock::SetSource(now);
        std::memcpy(mSavedTable, GameControls::sGameControls, sizeof mSavedTable);
        int values[GameControls::CButtonMap::kValues] = {};
        values[32] = 7; // A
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
