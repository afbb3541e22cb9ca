/*
 * Holds the state of every remote and pad and hands it to the engine. A backend writes that state
 * through Remote, Pad and SetRemoteConnected; the engine calls BeginPoll once per poll, which lets
 * the selected backend act, and then reads with ReadRemote and ReadPads. SelectBackend starts
 * everything afresh, including the frame count that the backends are given. With the manual
 * backend BeginPoll changes no device, so the state is whatever the caller wrote.
 */
#include "platform/PlatformInput.h"

#include "platform/input/InputBackends.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace Qorv {
namespace PlatformInput {
namespace {

struct SRemoteChannel
{
    SRemoteDevice mDevice;
    // One fewer than the maximum, because ReadRemote puts the live sample in front of these.
    SRemoteSample mEarlier[kMaxRemoteSamples - 1]; // oldest first
    int miEarlierCount = 0;
    float mfTuning[4][2] = {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}};
};

SRemoteChannel sRemotes[kRemoteChannels];
SPadDevice sPads[kPadPorts];
std::atomic<bool> sMotorOn[kRemoteChannels];
std::atomic<void (*)(int, bool)> spMotorListener{nullptr};
std::mutex sCallbackLock; // the connect callback may be swapped while a device reports
void (*spConnectCallback)(int, int32_t) = nullptr;
EBackend seBackend = kBackendHost;
// Lets Init tell a deliberate choice from the default value of seBackend.
bool sbBackendSelected = false;
EHostDevice seHostDevice = kHostKeyboardMouse;
uint32_t suHostDeviceSerial = 0;
uint32_t suFrame = 0;

bool ValidChannel(int channel)
{
    return channel >= 0 && channel < kRemoteChannels;
}

// Writes the connected flag directly, so the connect callback does not run, and clears the motor
// flags without telling the listener.
void ResetDevices(bool remote0Connected)
{
    for (int i = 0; i < kRemoteChannels; ++i)
    {
        sRemotes[i] = SRemoteChannel();
        sMotorOn[i] = false;
    }
    for (SPadDevice& pad : sPads)
        pad = SPadDevice();
    if (remote0Connected)
    {
        sRemotes[0].mDevice.mbConnected = true;
        sRemotes[0].mDevice.mLive.miDeviceType = kDeviceStickUnit;
        sRemotes[0].mDevice.mLive.miPointerValid = 2;
    }
    suFrame = 0;
}

// Shortens a stick vector to the radius and keeps its direction. With radius 50, (100, 100) has
// length 141.4 and becomes (35, 35); the casts cut towards zero, so rounding cannot push it back
// out.
void ClampStick(int8_t& x, int8_t& y, int radius)
{
    const int squared = int(x) * x + int(y) * y;
    if (squared <= radius * radius)
        return;
    const float scale = float(radius) / std::sqrt(float(squared));
    x = int8_t(float(x) * scale);
    y = int8_t(float(y) * scale);
}

} // namespace

void Init()
{
    // A backend chosen before Init stays, and with it a script that is already loaded.
    if (!sbBackendSelected)
        SelectBackend(kBackendHost);
    for (SRemoteChannel& remote : sRemotes)
        remote.miEarlierCount = 0;
}

void BeginPoll()
{
    if (seBackend == kBackendScripted)
        ScriptApplyFrame(suFrame);
    else if (seBackend == kBackendHost)
        HostBeginPoll(suFrame);
    // Counted after the backend ran, so the first poll after SelectBackend is frame 0.
    ++suFrame;
}

// Fills samples newest first and returns how many were written. The queue is emptied even when max
// is too small: with A then B queued and max 2, the caller gets the live sample and B, and A is
// gone.
int ReadRemote(int channel, SRemoteSample* samples, int max)
{
    if (!ValidChannel(channel) || !samples || max <= 0)
        return 0;
    SRemoteChannel& remote = sRemotes[channel];
    if (!remote.mDevice.mbConnected)
    {
        remote.miEarlierCount = 0;
        return 0;
    }
    int count = 0;
    samples[count] = remote.mDevice.mLive;
    // Only the live sample takes the device's current error; queued ones keep what they were
    // stored with.
    samples[count++].miError = remote.mDevice.miError;
    for (int i = remote.miEarlierCount - 1; i >= 0 && count < max; --i)
        samples[count++] = remote.mEarlier[i];
    remote.miEarlierCount = 0;
    return count;
}

int ProbeRemote(int channel)
{
    if (!ValidChannel(channel) || !sRemotes[channel].mDevice.mbConnected)
        return kRemoteNoController;
    return sRemotes[channel].mDevice.miError;
}

bool GetRemoteInfoAsync(int channel, int32_t* battery, void (*handler)(int, int32_t))
{
    if (!ValidChannel(channel) || !sRemotes[channel].mDevice.mbConnected)
        return false;
    if (battery)
        *battery = sRemotes[channel].mDevice.miBattery;
    // The handler runs before this function returns, on the caller's thread.
    if (handler)
        handler(channel, kRemoteOk);
    return true;
}

void SetConnectCallback(void (*callback)(int, int32_t))
{
    std::lock_guard<std::mutex> lock(sCallbackLock);
    spConnectCallback = callback;
}

void DisconnectRemote(int channel)
{
    SetRemoteConnected(channel, false);
}

void SetRemoteTuning(int channel, const float pairs[4][2])
{
    if (!ValidChannel(channel) || !pairs)
        return;
    for (int i = 0; i < 4; ++i)
    {
        sRemotes[channel].mfTuning[i][0] = pairs[i][0];
        sRemotes[channel].mfTuning[i][1] = pairs[i][1];
    }
}

void ControlMotor(int channel, bool on)
{
    if (!ValidChannel(channel))
        return;
    sMotorOn[channel] = on;
    // Loaded once, so the pointer that was tested is the one called even if the listener is
    // swapped meanwhile.
    if (void (*listener)(int, bool) = spMotorListener.load())
        listener(channel, on);
    if (seBackend == kBackendHost)
        HostControlMotor(channel, on);
}

bool MotorIsOn(int channel)
{
    return ValidChannel(channel) && sMotorOn[channel];
}

void SetMotorListener(void (*listener)(int, bool))
{
    spMotorListener = listener;
}

void ReadPads(SPadStatus status[kPadPorts])
{
    for (int i = 0; i < kPadPorts; ++i)
    {
        status[i] = sPads[i].mLive;
        // Port state is copied even without a pad; the error field is what tells the reader that
        // nothing is connected.
        status[i].miError = sPads[i].mbConnected ? sPads[i].miError : int8_t(kPadNoController);
    }
}

void ClampPadCircles(SPadStatus status[kPadPorts])
{
    for (int i = 0; i < kPadPorts; ++i)
    {
        ClampStick(status[i].miStickX, status[i].miStickY, kPadStickRadius);
        ClampStick(status[i].miSubStickX, status[i].miSubStickY, kPadSubStickRadius);
    }
}

void ResetPads(uint32_t)
{
    // Host pads need no reset: a port reports again as soon as a device is there.
}

void RecalibratePads(uint32_t)
{
    // Host pads calibrate themselves.
}

// Drops all device state and restarts the frame count. Remote 0 starts connected except with the
// manual backend, where the caller connects devices itself.
void SelectBackend(EBackend backend)
{
    seBackend = backend;
    sbBackendSelected = true;
    ResetDevices(backend != kBackendManual);
    SetLastHostDevice(kHostKeyboardMouse);
    HostReset();
    // LoadText selects the scripted backend before it swaps its events in, so that path replaces
    // the old script itself.
    if (backend != kBackendScripted)
        ScriptReset();
}

EBackend GetBackend()
{
    return seBackend;
}

EHostDevice LastHostDevice()
{
    return seHostDevice;
}

void SetLastHostDevice(EHostDevice device)
{
    if (device == seHostDevice)
        return;
    seHostDevice = device;
    // Counts changes, not reports, so a reader can compare serials to notice a switch.
    ++suHostDeviceSerial;
}

uint32_t HostDeviceSerial()
{
    return suHostDeviceSerial;
}

uint32_t ScriptFrame()
{
    return suFrame;
}

SRemoteDevice& Remote(int channel)
{
    // An invalid channel yields channel 0, so the reference is valid but writes through it reach
    // that remote.
    return sRemotes[ValidChannel(channel) ? channel : 0].mDevice;
}

SPadDevice& Pad(int port)
{
    return sPads[(port >= 0 && port < kPadPorts) ? port : 0];
}

// Reports on each call, even when the state stays the same; a caller that wants changes only has
// to compare first.
void SetRemoteConnected(int channel, bool connected)
{
    if (!ValidChannel(channel))
        return;
    SRemoteChannel& remote = sRemotes[channel];
    remote.mDevice.mbConnected = connected;
    remote.miEarlierCount = 0;
    // Held during the call, so a callback replaced by SetConnectCallback is no longer running once
    // that returns. The callback itself must not call either function, as the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(sCallbackLock);
    if (spConnectCallback)
        spConnectCallback(channel, connected ? kRemoteOk : kRemoteNoController);
}

void AddRemoteSample(int channel)
{
    if (!ValidChannel(channel))
        return;
    SRemoteChannel& remote = sRemotes[channel];
    // When the queue is full the oldest sample makes room, which keeps the order oldest first.
    if (remote.miEarlierCount == kMaxRemoteSamples - 1)
    {
        for (int i = 1; i < remote.miEarlierCount; ++i)
            remote.mEarlier[i - 1] = remote.mEarlier[i];
        --remote.miEarlierCount;
    }
    remote.mEarlier[remote.miEarlierCount++] = remote.mDevice.mLive;
}

} // namespace PlatformInput
} // namespace Qorv
