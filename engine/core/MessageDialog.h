#pragma once
// A system dialog drawn over the game. None is shown yet, so Show reports false.

namespace Qorv {

class MessageDialog {
public:
    static void Init(bool buttonsSwapped);
    static void Update(); // once per drawn frame
    static bool Show(const char* message);
};

} // namespace Qorv
