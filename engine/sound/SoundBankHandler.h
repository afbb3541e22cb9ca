#pragma once
// Asset handler of type "SOUNDBANK". Records of the type are not read yet.

class SoundBankHandler {
public:
    static void Init(); // registers the handler
};
