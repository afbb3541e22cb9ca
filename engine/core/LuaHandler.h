#pragma once
// Asset handler of type "LUA". Records of the type are not read yet.

namespace Qorv {

class LuaHandler {
public:
    static void Init(); // registers the handler
};

} // namespace Qorv
