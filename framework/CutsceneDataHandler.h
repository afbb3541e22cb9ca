#pragma once
// Asset handler of type "CUTSCENEDATA". Records of the type are not read yet.

class CutsceneDataHandler {
public:
    static void Init(); // registers the handler
};
