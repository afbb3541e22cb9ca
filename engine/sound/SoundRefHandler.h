#pragma once
// Asset handler of type "SOUNDREF". Records of the type are not read yet.

class SoundRefHandler {
public:
    static void Init(); // registers the handler
};
