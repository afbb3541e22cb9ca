#pragma once
// The widget toolkit's screens.

#include <cstdint>

namespace Qorv {

// How the screens read their controller: seven values in this field order.
struct UserInputControllerConfig
{
    uint32_t muValues[7];
};

class ScreenManager
{
public:
    static ScreenManager& Instance();
    static void Init();
    void Update(float runTime);
    void Render();

    void SetConsoleController(unsigned int controller) { muConsoleController = controller; }
    void SetControllerConfig(const UserInputControllerConfig& config) { mControllerConfig = config; }
    unsigned int GetConsoleController() const { return muConsoleController; }
    const UserInputControllerConfig& GetControllerConfig() const { return mControllerConfig; }

private:
    unsigned int muConsoleController = 0;
    UserInputControllerConfig mControllerConfig = {};
};

} // namespace Qorv
