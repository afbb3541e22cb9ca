#pragma once
// Asset handler of type "TEXTUREREFERENCE". Records of the type are not read yet.

namespace Qorv {

class TextureReferenceHandler {
public:
    static void Init(); // registers the handler
};

} // namespace Qorv
