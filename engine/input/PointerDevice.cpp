/*
 * Keeps a damped pointer for each physical controller and moves it towards the raw pointer of its
 * remote. Pushes and pops only change a count; the next Update compares it with the state and
 * switches the pointer on or off. Enabling jumps to the raw position, and from then on each step
 * covers part of the remaining distance at the speed SpeedAt gives. The damping settings are
 * shared by all devices, while position, screen rectangle and requests belong to each one.
 */
#include "engine/input/PointerDevice.h"

#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"

#include <cmath>

namespace Qorv {
namespace Controls {
namespace {

PointerDevice sPointerDevices[kPhysicalControllers];
PointerDevice sDummy;

float sfDampRadiusInner = 0.0f;
float sfDampRadiusOuter = 1.0f;
float sfDampVelPointerInner = 99.9f;
float sfDampVelPointerOuter = 99.9f;
float sfDampDeadZone = 0.0f;

float SpeedAt(float dist, float dt)
{
    // Inside the inner radius the speed falls off with the square of the distance beyond the dead
    // zone. With inner radius 0.2, dead zone 0.05, distance 0.1 and dt 0.02 it is (0.05 / 0.02) *
    // (0.05 / 0.2) = 0.625. An inner radius of 0 is never divided by, since _damp returns before
    // asking about a distance of 0.
    if (dist <= sfDampRadiusInner)
    {
        float d = dist - sfDampDeadZone;
        d = d < 0.0f ? 0.0f : d;
        return (d / dt) * (d / sfDampRadiusInner);
    }
    if (dist >= sfDampRadiusOuter)
        return sfDampVelPointerOuter;
    // Linear between the radii: with radii 0.2 and 0.6 and speeds 1 and 3, a distance of 0.4 gives
    // 2. The clamps expect the inner speed not to exceed the outer one; otherwise the outer speed
    // results throughout.
    float v = sfDampVelPointerInner + (dist - sfDampRadiusInner) / (sfDampRadiusOuter - sfDampRadiusInner) *
                                          (sfDampVelPointerOuter - sfDampVelPointerInner);
    v = v < sfDampVelPointerInner ? sfDampVelPointerInner : v;
    return v > sfDampVelPointerOuter ? sfDampVelPointerOuter : v;
}

} // namespace

void PointerDevice::Initialize()
{
    const double now = InputClock::Now();
    for (int i = 0; i < kPhysicalControllers; ++i)
    {
        // Replacing the whole object also drops its enable requests and screen rectangle.
        sPointerDevices[i] = PointerDevice();
        sPointerDevices[i].Assign(i);
        sPointerDevices[i].mdStepTime = now;
    }
    sDummy = PointerDevice();
    // The dummy is not assigned, so its index stays -1 and _enable finds no controller for it.
    sDummy.meState = kCannotPoint;
}

PointerDevice* PointerDevice::GetDevice(int index)
{
    // The union is resolved at the time of the call. Keep the returned pointer for the matching
    // pop, as the union source may have changed by then.
    if (index == kUnionSource)
        index = get_union_controller_source();
    if (index >= 0 && index < kPhysicalControllers)
        return &sPointerDevices[index];
    return &sDummy;
}

void PointerDevice::SetDamping(float radiusInner, float radiusOuter, float velInner, float velOuter, float deadZone)
{
    sfDampRadiusInner = radiusInner;
    sfDampRadiusOuter = radiusOuter;
    sfDampVelPointerInner = velInner;
    sfDampVelPointerOuter = velOuter;
    sfDampDeadZone = deadZone;
}

void PointerDevice::Assign(int index)
{
    miIndex = index;
    _enable(false);
}

void PointerDevice::PushEnableRequest()
{
    ++miRequests;
}

void PointerDevice::PopEnableRequest()
{
    if (miRequests > 0)
        --miRequests;
}

void PointerDevice::SetScreenParameters(int left, int top, int width, int height)
{
    miLeft = left;
    miTop = top;
    mfWidth = float(width);
    mfHeight = float(height);
}

void PointerDevice::GetScreenParameters(int* left, int* top, int* width, int* height) const
{
    if (left)
        *left = miLeft;
    if (top)
        *top = miTop;
    if (width)
        *width = int(mfWidth);
    if (height)
        *height = int(mfHeight);
}

void PointerDevice::GetNormalizedPosition(float* x, float* y) const
{
    if (x)
        *x = mfX;
    if (y)
        *y = mfY;
}

void PointerDevice::GetPosition(int* x, int* y) const
{
    const bool sized = mfWidth > 0.0f && mfHeight > 0.0f;
    if (x)
        *x = sized ? miLeft + int(0.5f + (0.5f + 0.5f * mfX) * mfWidth) : 0;
    if (y)
        *y = sized ? miTop + int(0.5f + (0.5f + 0.5f * mfY) * mfHeight) : 0;
}

bool PointerDevice::ValuesAreValid() const
{
    if (meState != kEnabled)
        return false;
    const ConsoleController* controller = console_controls_request(miIndex);
    return controller && controller->PointerValidity() >= 2;
}

void PointerDevice::Update()
{
    // Damping comes first, so a pointer enabled below starts at the raw position and takes its
    // first damped step in a later call.
    _damp();
    // A device in kCannotPoint tries again on each call while requests are out, so a remote that
    // connects later goes live without a new push.
    if (miRequests > 0 && meState != kEnabled)
        _enable(true);
    else if (miRequests == 0 && meState != kDisabled)
        _enable(false);
}

void PointerDevice::_enable(bool on)
{
    const ConsoleController* controller = miIndex >= 0 ? console_controls_request(miIndex) : nullptr;
    if (on && controller && controller->IsConnected() && controller->Type() == kControllerTypeRemote)
    {
        meState = kEnabled;
        controller->GetPointer(&mfX, &mfY);
        return;
    }
    meState = on ? kCannotPoint : kDisabled;
}

void PointerDevice::_damp()
{
    const double now = InputClock::Now();
    // Frames closer together than 1/60 s leave the point where it is. A frame
    // exactly one 60 Hz retrace after the last step (as a headless run's
    // virtual clock gives) is not closer, whatever the rounding makes of it.
    constexpr float kRetrace = 1.0f / 60.0f;
    constexpr float kMinStep = kRetrace - 1.0e-5f;
    // A clock that went back (another clock source took over) starts the
    // steps afresh, one retrace on, rather than freezing the point until it
    // catches up or for the frame it went back in.
    if (now < mdStepTime)
        mdStepTime = now - kRetrace;
    const float dt = float(now - mdStepTime);
    // The step time stays put on this return, so short frames add up: at 120 Hz about every second
    // call takes a step.
    if (meState != kEnabled || !(dt >= kMinStep))
        return;
    mdStepTime = now;
    const ConsoleController* controller = console_controls_request(miIndex);
    if (!controller)
        return;
    float rawX, rawY;
    controller->GetPointer(&rawX, &rawY);
    const float deltaX = rawX - mfX;
    const float deltaY = rawY - mfY;
    const float dist = std::sqrt(deltaX * deltaX + deltaY * deltaY);
    if (dist <= 0.0f)
        return;
    float fraction = SpeedAt(dist, dt) * dt / dist;
    // The upper limit prevents overshoot. At the default speed of 99.9 a step of 1/60 s reaches
    // about 1.67, so a gap of 0.5 closes at once.
    fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    mfX += fraction * deltaX;
    mfY += fraction * deltaY;
}

} // namespace Controls
} // namespace Qorv
