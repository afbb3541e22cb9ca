#pragma once
// The widget toolkit's screens.

namespace Qorv {

class ScreenManager {
public:
    static ScreenManager& Instance();
    static void Init();
    void Update(float runTime);
    void Render();
};

} // namespace Qorv
