#pragma once
// Polling of the physical controllers: four remote channels (physical
// indices 0-3) and four pad ports (4-7). Once per frame the pads and then the
// remotes are read into their ConsoleController records; remote connects and
// disconnects go to an optional callback, and each connected remote's battery
// level is refreshed at most once a second.
namespace Qorv {
namespace Controls {

class ConsoleController;
struct InitData;

// Sensor tuning of the remotes: a play radius and a sensitivity each.
struct SParamsConsoleControllers
{
    float mfPosition[2] = {0.0f, 1.0f};
    float mfHorizon[2] = {0.0f, 1.0f};
    float mfDistance[2] = {0.0f, 1.0f};
    float mfAcceleration[2] = {0.0f, 1.0f};
};

void console_controls_init(const InitData* data);
void console_controls_update();
// The record of physical index 0-7; null for any other index.
ConsoleController* console_controls_request(int index);
void console_controls_set_params(const SParamsConsoleControllers& params);
// Called from the poll with (channel, connected); a channel that connected and
// disconnected since the previous poll produces no call. Null removes it.
void console_controls_set_connection_callback(void (*callback)(int channel, bool connected));

// The four records of one type, in channel order (internal).
ConsoleController* _consoleControllerArray(int type);

} // namespace Controls
} // namespace Qorv
