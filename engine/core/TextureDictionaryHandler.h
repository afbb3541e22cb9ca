#pragma once
// Asset handler of type "TEXTUREDICTIONARY". Records of the type are not read yet.

namespace Qorv {

class TextureDictionaryHandler {
public:
    static void Init(); // registers the handler
};

} // namespace Qorv
