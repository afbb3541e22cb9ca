#pragma once
// The input system. Physical controllers (ConsoleControls) are turned into
// virtual buttons by Controller objects through one of 16 control
// configurations; the same namespace owns the vibration and pointer devices.
//
// Physical indices: 0-3 remotes, 4-7 pads, 8 the union of all eight, -2 none.
//
// Once at start-up Init; once per frame Update, before any Controller is
// updated. Everything here runs on the main thread.
#include <cstdint>

namespace Qorv {
namespace Memory {
class Token;
}
namespace Controls {

class ControlConfiguration;
struct ButtonTranslation;

// Carries nothing that is read.
struct InitData
{};

constexpr int kConfigurationCount = 16;
constexpr int kPhysicalControllers = 8;
constexpr int kFirstPad = 4; // the physical index of pad port 0
constexpr int kUnionSource = 8;
constexpr int kNoSource = -2;

void Init(const InitData* data);
void Update();
// Stores a table in slot n (null leaves it empty); filling the next slot in
// order counts it as defined. The table must outlive its use.
void config_init(int n, const ButtonTranslation* table);
// Bit i set for each physical index 0-7 that is connected.
unsigned get_console_controllers();
// The physical index that last gave input through a union-bound controller.
int get_union_controller_source();

// --- Internal to the input system ---
// Null for a slot outside 0-15.
ControlConfiguration* _getConfiguration(int n);
int _lastDefinedConfig();
void _setUnionControllerSource(int source);
// The controls' permanent memory.
Memory::Token* _controlsToken();

} // namespace Controls
} // namespace Qorv
