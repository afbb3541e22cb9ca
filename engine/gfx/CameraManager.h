#pragma once
// The game's cameras, by number.

class CameraManager {
public:
    static void Init(unsigned int maxCameras);
    static void ManageCameras(float dt);
    static unsigned int GetMaxCameras() { return suMaxCameras; }

    static unsigned int suMaxCameras;
};
