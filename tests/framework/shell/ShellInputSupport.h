#pragma once
// The shell's controls on the manual input backend: remote 0 drives shell
// controller 0 through a table that gives its buttons the shell's button
// numbers, and its pointer moves to whole pixels of a 640 x 480 screen.
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "framework/shell/ShellControls.h"
#include "tests/engine/input/InputFixture.h"

namespace QorvTest {

extern bool gbButtonsSwapped;

class ShellInput : public InputFixture
{
public:
    // Remote inputs (A, B, up, down) and the shell buttons they feed; tests hold
    // them by the platform's button flags.
    static constexpr uint32_t kA = 6, kB = 7, kUp = 3, kDown = 2;

    void Start()
    {
        SetUp();
        static const Qorv::Controls::ButtonTranslation table[] = {
            {kA, 0, 1}, {kB, 1, 1}, {kUp, 10, 1}, {kDown, 11, 1}, {0, 0, 0}};
        Qorv::Controls::config_init(0, table);
        mpLive = &ConnectRemote(0);
        ShellControls::Init();
        ShellControls::Enable(true);
    }
    void Stop()
    {
        ShellControls::EnablePointer(0, false);
        ShellControls::Enable(false);
        ShellControls::SetCommandFunc(nullptr);
        gbButtonsSwapped = false;
        TearDown();
    }
    void Hold(uint32_t buttons) { mpLive->muButtons = buttons; }
    // Pixels of the pointer's 640 x 480 screen.
    void PointAt(int x, int y)
    {
        mpLive->mfPointer[0] = static_cast<float>(x) / 320.0f - 1.0f;
        mpLive->mfPointer[1] = static_cast<float>(y) / 240.0f - 1.0f;
    }
    // One frame of input: time passes and the devices are polled.
    void Frame()
    {
        Advance(1.0 / 30.0);
        Poll();
    }
    void TestBody() override {}

private:
    Qorv::PlatformInput::SRemoteSample* mpLive = nullptr;
};

} // namespace QorvTest
