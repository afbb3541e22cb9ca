#pragma once
// The damped on-screen pointer of a remote. Users switch it on by pushing
// enable requests and off by popping them, so independent users need not know
// of each other; the pointer is live while at least one request is out. The
// damping moves the shown point towards the raw one at a speed that grows
// with the distance: still hands do not jitter, large moves stay quick.
//
// Eight devices (physical indices 0-7) and a dummy that belongs to no
// controller. Main thread only.
namespace Qorv {
namespace Controls {

class PointerDevice
{
public:
    enum EState : int
    {
        kCannotPoint = 1, // enabling was asked for but the controller cannot point
        kDisabled = 2,
        kEnabled = 3,
    };

    // From Controls::Init: device i to physical index i, all disabled.
    static void Initialize();
    // 0-7: that device; 8: the device of the union source; else the dummy.
    static PointerDevice* GetDevice(int index);
    static void SetDamping(float radiusInner, float radiusOuter, float velInner, float velOuter, float deadZone);

    void Assign(int index);
    void PushEnableRequest();
    // Never below 0.
    void PopEnableRequest();
    void SetScreenParameters(int left, int top, int width, int height);
    void GetScreenParameters(int* left, int* top, int* width, int* height) const;
    // Damped position, -1..1 (-1 = left or top).
    void GetNormalizedPosition(float* x, float* y) const;
    // Pixels inside the screen rectangle; 0, 0 without one.
    void GetPosition(int* x, int* y) const;
    // Enabled and the remote sees the screen.
    bool ValuesAreValid() const;
    // The damping step, then the enable handling (once per frame).
    void Update();

    int GetState() const { return meState; }
    int GetEnableRequestCount() const { return miRequests; }

private:
    void _enable(bool on);
    void _damp();

    double mdStepTime = 0.0;
    int miLeft = 0;
    int miTop = 0;
    float mfWidth = 0.0f;
    float mfHeight = 0.0f;
    float mfX = 0.0f;
    float mfY = 0.0f;
    int miIndex = -1;
    EState meState = kCannotPoint;
    int miRequests = 0;
};

} // namespace Controls
} // namespace Qorv
