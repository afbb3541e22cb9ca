/*
 * Recognises swings from accelerometer readings, one per Update(), and works out the angle of
 * each. Init() has to come first, since without a buffer nothing is recorded. Update() opens a
 * swing through Begin() when z passes the threshold, stores samples while it lasts and closes it
 * through End() when z falls back. End() hands a long enough swing to Evaluate(), which repairs
 * clipped stretches and derives the angle. The swing flag, state and sample count carry a swing
 * from one update to the next.
 */
#include "game/state/GestureDevice.h"

#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"

#include <cmath>
#include <cstdlib>

GestureDevice::~GestureDevice()
{
    delete[] mpSamples;
}

void GestureDevice::Init(int consoleController, int capacity)
{
    miConsoleController = consoleController;
    if (capacity < 0)
        capacity = 0;
    // A changed capacity replaces the buffer and drops its contents. Negative capacities count as
    // 0, which leaves no buffer, and AddSample() then returns false.
    if (capacity != miCapacity || !mpSamples)
    {
        delete[] mpSamples;
        mpSamples = capacity > 0 ? new Sample[static_cast<size_t>(capacity)] : nullptr;
        miCapacity = mpSamples ? capacity : 0;
    }
    miCount = 0;
    mbSwinging = false;
    meState = kAny;
}

void GestureDevice::Update()
{
    const float now = mWatch.GetSeconds();
    const float dt = now - mfPreviousTime;
    mfPreviousTime = now;

    // A pad has no accelerometer: it reads as a remote held still.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    const Qorv::Controls::ConsoleController* remote =
        miConsoleController >= 0 ? Qorv::Controls::console_controls_request(miConsoleController) : nullptr;
    if (remote && remote->Type() == Qorv::Controls::kControllerTypeRemote)
    {
        y = remote->AnalogValue(12);
        x = remote->AnalogValue(11);
        z = remote->AnalogValue(13);
    }

    // Clears the last result before End() can set a new one further down, so an evaluated swing is
    // reported until the next update only.
    if (!mbSwinging)
        meState = kAny;
    if (z > kSwingStartThreshold)
    {
        // Disabling blocks new swings only; one under way goes on recording until z drops. Begin()
        // does nothing during a swing, so calling it on each update is harmless.
        if (mbEnabled)
            Begin();
    }
    else if (mbSwinging)
    {
        // The reading that ends the swing is not stored, because the flag is already cleared when
        // the recording test below runs.
        End();
    }
    // Once the buffer is full, later readings are dropped and the last stored one counts as the
    // swing's end.
    if (mbSwinging && miCount < miCapacity)
    {
        mpSamples[miCount++] = Sample{x, y, dt};
        if (miCount >= 2)
            meState = kSwingInProgress;
    }
}

void GestureDevice::Begin()
{
    if (mbSwinging)
        return;
    mbSwinging = true;
    miCount = 0;
    mWatch.Clear();
    mWatch.Start();
    // The first sample's dt counts from the swing's start, not from a frame
    // long before it.
    mfPreviousTime = 0.0f;
}

void GestureDevice::End()
{
    if (!mbSwinging)
        return;
    mbSwinging = false;
    mWatch.Stop();
    // A shorter swing is not evaluated, and mfSwingAngle keeps the value of an earlier one.
    if (miCount >= kShortestEvaluatedSwing)
        Evaluate();
}

bool GestureDevice::Detected(GestureId id) const
{
    if (meState == kAny)
        return false;
    // As a question, kAny matches every state except kAny itself, which stands for no gesture.
    return id == kAny || id == meState;
}

void GestureDevice::Evaluate()
{
    CorrectClippedSamples();
    Qorv::Vector2 v;
    ComputeSwingVector(&v);
    meState = kSwingEvaluated;
    // In radians from -pi to pi. A first sample of (0, 0) and a last of (0, 2) give the vector (0,
    // 2) and an angle of about 1.57.
    mfSwingAngle = std::atan2(v.y, v.x);
}

void GestureDevice::ComputeSwingVector(Qorv::Vector2* out) const
{
    if (!out)
        return;
    if (miCount <= 0)
    {
        out->x = 0.0f;
        out->y = 0.0f;
        return;
    }
    out->x = mpSamples[miCount - 1].x - mpSamples[0].x;
    out->y = mpSamples[miCount - 1].y - mpSamples[0].y;
}

namespace {

// One saturated axis is enough to mark the sample, and a repaired run then has both axes rebuilt.
bool clipped(const GestureDevice::Sample& s)
{
    return std::fabs(s.x) >= GestureDevice::kClipBound || std::fabs(s.y) >= GestureDevice::kClipBound;
}

struct Point
{
    float x;
    float y;
};

Point at(const GestureDevice::Sample& s)
{
    return Point{s.x, s.y};
}

// p + k * (a - b)
Point along(Point p, float k, const GestureDevice::Sample& a, const GestureDevice::Sample& b)
{
    return Point{p.x + k * (a.x - b.x), p.y + k * (a.y - b.y)};
}

} // namespace

void GestureDevice::CorrectClippedSamples()
{
    const int n = miCount;
    Sample* samples = mpSamples;
    int i = 0;
    while (i < n)
    {
        if (!clipped(samples[i]))
        {
            ++i;
            continue;
        }
        const int s = i;
        int e = s;
        while (e + 1 < n && clipped(samples[e + 1]))
            ++e;
        i = e + 1;
        const int length = e - s + 1;
        // Shorter runs stay as read. The limit also keeps length - 1, the divisor of t below,
        // above zero.
        if (length < kShortestRepairedRun)
            continue;
        // A run of at least 3 inside a buffer of at least 3: the neighbours
        // named below exist in every case.
        const float k = kTangentFactor * static_cast<float>(length);
        Point p0;
        Point c0;
        // From index 2 on, two samples before the run give the slope into it. At 1 there is only
        // one, so the curve starts on the run's own first sample; at 0 the slope comes from inside
        // the run.
        if (s == 0)
        {
            p0 = at(samples[0]);
            c0 = along(p0, k, samples[1], samples[0]);
        }
        else if (s == 1)
        {
            p0 = at(samples[1]);
            c0 = along(p0, k, samples[1], samples[0]);
        }
        else
        {
            p0 = at(samples[s - 1]);
            c0 = along(p0, k, samples[s - 1], samples[s - 2]);
        }
        Point p3;
        Point c1;
        // Mirrors the start for the samples after the run. The differences are earlier minus later
        // there, so the control point reaches back into the run.
        if (e < n - 2)
        {
            p3 = at(samples[e + 1]);
            c1 = along(p3, k, samples[e + 1], samples[e + 2]);
        }
        else if (e == n - 2)
        {
            p3 = at(samples[e]);
            c1 = along(p3, k, samples[e], samples[e + 1]);
        }
        else
        {
            p3 = at(samples[n - 1]);
            c1 = along(p3, k, samples[n - 2], samples[n - 1]);
        }
        // A cubic Bezier curve replaces the run in place, with its four points copied out
        // beforehand. In a run of 5 the middle sample has t = 0.5 and weights 0.125, 0.375, 0.375
        // and 0.125.
        for (int j = s; j <= e; ++j)
        {
            const float t = static_cast<float>(j - s) / static_cast<float>(length - 1);
            const float u = 1.0f - t;
            const float b0 = u * u * u;
            const float b1 = 3.0f * u * u * t;
            const float b2 = 3.0f * u * t * t;
            const float b3 = t * t * t;
            samples[j].x = b0 * p0.x + b1 * c0.x + b2 * c1.x + b3 * p3.x;
            samples[j].y = b0 * p0.y + b1 * c0.y + b2 * c1.y + b3 * p3.y;
        }
    }
}

// Leaves the swing flag and state alone, so after filling the buffer this way Evaluate() has to be
// called directly.
bool GestureDevice::AddSample(const Sample& sample)
{
    if (miCount >= miCapacity)
        return false;
    mpSamples[miCount++] = sample;
    return true;
}
