#pragma once
// Asset handler of type "RENDEROBJECT". Records of the type are not read yet.

namespace Qorv {

class RenderObjectHandler {
public:
    static void Init(); // registers the handler
};

} // namespace Qorv
