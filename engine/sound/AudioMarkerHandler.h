#pragma once
// Asset handler of type "AUDIOMARKERDATA". Records of the type are not read yet.

class AudioMarkerHandler {
public:
    static void Init(); // registers the handler
};
