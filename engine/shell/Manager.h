#pragma once
// The data-driven shell menus of the current level.

namespace Qorv {
namespace Shell {

class Manager
{
public:
    static void Init();
    static void SetDisplayScale(float x, float y);
    static void Render();
    static void Clear();
    static void Shutdown();
};

} // namespace Shell
} // namespace Qorv
