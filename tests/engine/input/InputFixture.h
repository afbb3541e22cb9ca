#pragma once
// A fresh input system on the manual backend with a manual clock: nothing is
// connected, the rumble thread is stopped and time moves only when a test
// advances it.
#include "engine/input/ConsoleController.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "engine/input/PointerDevice.h"
#include "engine/input/VibrationDevice.h"
#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

class InputFixture : public ::testing::Test
{
protected:
    static double& Clock()
    {
        static double sNow = 0.0;
        return sNow;
    }
    static double Now() { return Clock(); }

    void SetUp() override
    {
        // The game's start-up may have started the rumble thread; it would
        // read the manual clock while the test moves it.
        Qorv::Controls::StopVibrationService();
        Qorv::Controls::vibration_set_thread_enabled(false);
        Clock() = 10.0;
        Qorv::Controls::InputClock::SetSource(&Now);
        mSavedBackend = Qorv::PlatformInput::GetBackend();
        Qorv::PlatformInput::SelectBackend(Qorv::PlatformInput::kBackendManual);
        Qorv::Controls::console_controls_set_connection_callback(nullptr);
        Qorv::Controls::PointerDevice::SetDamping(0.0f, 1.0f, 99.9f, 99.9f, 0.0f);
        for (int n = 0; n < Qorv::Controls::kConfigurationCount; ++n)
            mapSavedTables[n] = Qorv::Controls::_getConfiguration(n)->Table();
        Qorv::Controls::Init(nullptr);
    }

    void TearDown() override
    {
        // Tests bind tables that live on their stack: none may outlive the
        // test, and the game's own tables (the system pad's) come back.
        for (int n = 0; n < Qorv::Controls::kConfigurationCount; ++n)
            Qorv::Controls::_getConfiguration(n)->SetTable(mapSavedTables[n]);
        Qorv::PlatformInput::SetMotorListener(nullptr);
        Qorv::Controls::console_controls_set_connection_callback(nullptr);
        Qorv::Controls::PointerDevice::SetDamping(0.0f, 1.0f, 99.9f, 99.9f, 0.0f);
        Qorv::Controls::InputClock::SetSource(nullptr);
        // The devices the test moved (a stick left pushed, a remote connected)
        // go back to the backend's start, or a later test's alien walks off.
        Qorv::PlatformInput::SelectBackend(mSavedBackend);
    }

    static void Advance(double seconds) { Clock() += seconds; }

    // Connects a remote, with its stick unit unless told otherwise.
    static Qorv::PlatformInput::SRemoteSample& ConnectRemote(int channel, bool stickUnit = true)
    {
        Qorv::PlatformInput::SetRemoteConnected(channel, true);
        Qorv::PlatformInput::SRemoteSample& live = Qorv::PlatformInput::Remote(channel).mLive;
        live.miDeviceType = stickUnit ? Qorv::PlatformInput::kDeviceStickUnit : Qorv::PlatformInput::kDevicePlainRemote;
        live.miPointerValid = 2;
        return live;
    }

    static Qorv::PlatformInput::SPadStatus& ConnectPad(int port)
    {
        Qorv::PlatformInput::Pad(port).mbConnected = true;
        return Qorv::PlatformInput::Pad(port).mLive;
    }

    static const Qorv::Controls::ConsoleController& Physical(int index)
    {
        return *Qorv::Controls::console_controls_request(index);
    }

    static void Poll() { Qorv::Controls::Update(); }

private:
    Qorv::PlatformInput::EBackend mSavedBackend = Qorv::PlatformInput::kBackendManual;
    const Qorv::Controls::ButtonTranslation* mapSavedTables[Qorv::Controls::kConfigurationCount] = {};
};
