/*
 * Owns the sixteen control configuration slots and the union source, and drives the polling of the
 * input devices. Init sets up the slots and devices and takes a first poll. Update then polls the
 * hardware before it steps the pointer and vibration devices, so both work on this frame's input.
 * The rest of the input system reaches the slots and the union source through the underscore
 * functions.
 */
#include "engine/input/Controls.h"

#include "engine/core/memory/Memory.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/PointerDevice.h"
#include "engine/input/VibrationDevice.h"

namespace Qorv {
namespace Controls {
namespace {

Memory::Token sMemoryToken(Memory::kPermanent, "lib_controls", Memory::kCategoryNone, 0);
ControlConfiguration sControlConfigArray[kConfigurationCount];
int sLastDefinedConfig = 0;
int sUnionSource = 0;

} // namespace

void Init(const InitData* data)
{
    console_controls_init(data);
    for (ControlConfiguration& configuration : sControlConfigArray)
    {
        configuration._allocateLocks();
        configuration.SetTable(nullptr);
    }
    sLastDefinedConfig = 0;
    vibration_init();
    PointerDevice::Initialize();
    console_controls_update();
    sUnionSource = 0;
}

void Update()
{
    console_controls_update();
    for (int physical = 0; physical < kPhysicalControllers; ++physical)
    {
        PointerDevice::GetDevice(physical)->Update();
        vibration_get_device(physical)->Update();
    }
}

void config_init(int n, const ButtonTranslation* table)
{
    if (n < 0 || n >= kConfigurationCount)
        return;
    sControlConfigArray[n].SetTable(table);
    // Only the slot equal to the count raises it: filling 0, 1 and 3 leaves it at 2, and refilling
    // slot 0 changes nothing. A null table counts as well.
    if (n == sLastDefinedConfig)
        ++sLastDefinedConfig;
}

unsigned get_console_controllers()
{
    // With physical indices 0 and 4 connected the result is 0x11.
    unsigned mask = 0;
    for (int physical = 0; physical < kPhysicalControllers; ++physical)
        if (console_controls_request(physical)->IsConnected())
            mask |= 1u << physical;
    return mask;
}

int get_union_controller_source()
{
    return sUnionSource;
}

ControlConfiguration* _getConfiguration(int n)
{
    return (n >= 0 && n < kConfigurationCount) ? &sControlConfigArray[n] : nullptr;
}

int _lastDefinedConfig()
{
    return sLastDefinedConfig;
}

void _setUnionControllerSource(int source)
{
    sUnionSource = source;
}

Memory::Token* _controlsToken()
{
    return &sMemoryToken;
}

} // namespace Controls
} // namespace Qorv
