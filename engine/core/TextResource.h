#pragma once
// Asset handler of type "TEXT". Records of the type are not read yet.

class TextResource {
public:
    static void Init(); // registers the handler
};
