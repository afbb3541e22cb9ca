#pragma once
// A test that restarts the controls (Controls::Init) in a process where the
// game has set them up puts the game's state aside and gives it back after:
// the configurations' tables, the union source, the rumble devices and each
// pointer device. The pointers matter most: Init forgets their screen
// rectangles, and a later player's view would map a centred pointer to the
// screen's corner.
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controls.h"
#include "engine/input/PointerDevice.h"
#include "engine/input/VibrationDevice.h"

namespace QorvTest {

class ControlsSetAside
{
public:
    ControlsSetAside()
    {
        namespace C = Qorv::Controls;
        for (int n = 0; n < C::kConfigurationCount; ++n)
            mapTables[n] = C::_getConfiguration(n)->Table();
        miLastDefined = C::_lastDefinedConfig();
        miUnionSource = C::get_union_controller_source();
        for (int i = 0; i < kDevices; ++i)
        {
            maPointers[i] = *C::PointerDevice::GetDevice(deviceIndex(i));
            maRumbles[i] = *C::vibration_get_device(deviceIndex(i));
        }
    }
    ~ControlsSetAside()
    {
        namespace C = Qorv::Controls;
        // config_init in order counts the defined configurations as the game's start did.
        for (int n = 0; n < C::kConfigurationCount; ++n)
        {
            if (n < miLastDefined)
                C::config_init(n, mapTables[n]);
            else
                C::_getConfiguration(n)->SetTable(mapTables[n]);
        }
        C::_setUnionControllerSource(miUnionSource);
        for (int i = 0; i < kDevices; ++i)
        {
            *C::PointerDevice::GetDevice(deviceIndex(i)) = maPointers[i];
            *C::vibration_get_device(deviceIndex(i)) = maRumbles[i];
        }
    }
    ControlsSetAside(const ControlsSetAside&) = delete;
    ControlsSetAside& operator=(const ControlsSetAside&) = delete;

private:
    // The physical devices and the dummy (any other index).
    static constexpr int kDevices = Qorv::Controls::kPhysicalControllers + 1;
    static int deviceIndex(int i) { return i < Qorv::Controls::kPhysicalControllers ? i : -1; }

    const Qorv::Controls::ButtonTranslation* mapTables[Qorv::Controls::kConfigurationCount] = {};
    int miLastDefined = 0;
    int miUnionSource = 0;
    Qorv::Controls::PointerDevice maPointers[kDevices];
    Qorv::Controls::VibrationDevice maRumbles[kDevices];
};

} // namespace QorvTest
