#pragma once
// The game's cameras by number. The manager keeps the cameras; their creators
// delete them. Each camera has a mask of the view contexts (bits 0 to 31) it is
// active in; ManageCameras runs every registered camera whose mask is not 0.
// A camera number is its slot: numbers at or beyond the count name nothing.
#include <cstdint>

class CCamera;

class CameraManager
{
public:
    static void Init(unsigned int maxCameras);
    // Manage(dt) on every active camera, in slot order.
    static void ManageCameras(float dt);
    static unsigned int GetMaxCameras() { return suMaxCameras; }

    // False for an index out of range. A camera already in the slot is dropped by the views first.
    static bool RegisterCamera(unsigned int index, CCamera* camera);
    // Tells the views first, so none keeps looking through the camera.
    static void UnregisterCamera(unsigned int index);
    static CCamera* GetCamera(unsigned int index); // null when none or out of range

    // The first context activates the camera and manages it once with dt 0.
    // An unregistered camera, or a context of 32 or more, sets no bit.
    static void SetActiveInContext(CCamera* camera, unsigned int context);
    // Losing the last context deactivates the camera.
    static void SetInactiveInContext(CCamera* camera, unsigned int context);
    static bool IsActiveInContext(const CCamera* camera, unsigned int context);

private:
    static int _slotOf(const CCamera* camera);

    static unsigned int suMaxCameras;
    static CCamera** sapCameras;
    static uint32_t* sauContexts;
};
