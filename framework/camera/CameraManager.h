#pragma once
// The game's cameras under numeric ids, in a fixed table of slots sized once.
// The manager keeps the cameras; their creators delete them. Each slot has a
// mask of the view contexts (bits 0 to 31) its camera is active in;
// ManageCameras runs every registered camera whose mask is not 0.
#include <cstdint>

class CCamera;

class CameraManager
{
public:
    static constexpr unsigned int kFreeSlot = 0xFFFFFFFF; // not a usable camera id

    static void Init(unsigned int count);
    // Manage(dt) on every active camera, in slot order.
    static void ManageCameras(float dt);
    static unsigned int GetMaxCameras() { return suNumCameras; }

    // Takes the first free slot; the id is not checked for duplicates. False,
    // and nothing registered, when every slot is in use.
    static bool RegisterCamera(unsigned int id, CCamera* camera);
    // Tells the views first, so none keeps looking through the camera. An
    // unknown id does nothing.
    static void UnregisterCamera(unsigned int id);
    // The camera of the first slot with the id, or null.
    static CCamera* GetCamera(unsigned int id);
    // The id the camera is registered under, or kFreeSlot.
    static unsigned int GetCameraId(const CCamera* camera);

    // The first context activates the camera and manages it once with dt 0.
    // An unregistered camera does nothing; a context of 32 or more sets no bit.
    static void SetActiveInContext(CCamera* camera, unsigned int context);
    // Losing the last context deactivates the camera.
    static void SetInactiveInContext(CCamera* camera, unsigned int context);
    static bool IsActiveInContext(const CCamera* camera, unsigned int context);

private:
    static int _slotOf(const CCamera* camera);
    static int _slotOfId(unsigned int id);

    static unsigned int suNumCameras;
    static CCamera** papCameraList;
    static uint32_t* pauIDList;
    static uint32_t* pauActiveContextsList;
};
