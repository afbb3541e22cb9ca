#pragma once
// Named shell variables shared by menus and game code.

namespace Qorv {
namespace Shell {

class Variable {
public:
    static void Init();
};

} // namespace Shell
} // namespace Qorv
