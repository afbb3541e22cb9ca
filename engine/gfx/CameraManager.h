#pragma once
// The game's cameras by number. The manager keeps the cameras; their creators
// delete them.
class CCamera;

class CameraManager {
public:
    static void Init(unsigned int maxCameras);
    static void ManageCameras(float dt);
    static unsigned int GetMaxCameras() { return suMaxCameras; }

    static bool RegisterCamera(unsigned int index, CCamera* camera); // false for an index out of range
    static void UnregisterCamera(unsigned int index);
    static CCamera* GetCamera(unsigned int index); // null when none or out of range

private:
    static unsigned int suMaxCameras;
    static CCamera** sapCameras;
};
