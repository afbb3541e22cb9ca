/*
 * Reads pads and remotes once per console_controls_update, converts them to the 16-bit inputs of
 * static ConsoleController records and hands those records out by physical index. PollPads and
 * PollRemote take a status from the platform's error code and write new inputs only when data
 * arrived without error. Connect events and battery queries finish through callbacks, which touch
 * only atomic flags that a later poll picks up. console_controls_init has to run first, since it
 * gives each record its type and channel.
 */
#include "engine/input/ConsoleControls.h"

#include "engine/input/ConsoleController.h"
#include "engine/input/Controls.h"
#include "engine/input/InputStopWatch.h"
#include "engine/input/VibrationDevice.h"
#include "platform/PlatformInput.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Qorv {
namespace Controls {
namespace {

using PlatformInput::SPadStatus;
using PlatformInput::SRemoteSample;

// One battery query per remote. The library is given the address of miBattery, so the record must
// outlive the query, and the poll reads miBattery only while mbActive is false.
struct SInfoQuery
{
    int32_t miBattery = 4; // 0-4, from the last completed query
    std::atomic<bool> mbActive{false};
    InputStopWatch mTimer;
};

constexpr int kRemotes = PlatformInput::kRemoteChannels;
constexpr int kPads = PlatformInput::kPadPorts;
static_assert(kFirstPad == kRemotes && kFirstPad + kPads == kPhysicalControllers, "remotes, then pads");

// A pressed button or a stick at full deflection.
constexpr int16_t kFullScale = 127;
// Accelerations (g), the pointer distance and the roll (radians) in 1/4096 units.
constexpr float kMotionScale = 4096.0f;

// A record's position here is its channel: SetControllerType derives it from the address, so the
// records must stay in these arrays.
ConsoleController sRemoteControllerArray[kRemotes];
ConsoleController sPadControllerArray[kPads];
SRemoteSample sSamples[PlatformInput::kMaxRemoteSamples];
SPadStatus sPadStatus[PlatformInput::kPadPorts];
SInfoQuery sQueries[kRemotes];
void (*spConnectionCallback)(int, bool) = nullptr;
std::atomic<uint32_t> suConnecting{0};
std::atomic<uint32_t> suDisconnecting{0};

// Truncates towards zero and saturates at the 16-bit range.
int16_t ToInput(float value)
{
    // NaN is the one value unequal to itself. It and out-of-range values are caught here because
    // converting them to int16_t is not well defined; 9 g, or 36864 units, becomes 32767.
    if (!(value == value))
        return 0;
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return int16_t(value);
}

int16_t Button(uint32_t buttons, uint32_t bit)
{
    return (buttons & bit) ? kFullScale : 0;
}

void OnInfoDone(int channel, int32_t)
{
    // The result is ignored: a failed query also has to clear the flag, or no further query would
    // start for this channel.
    if (channel >= 0 && channel < kRemotes)
        sQueries[channel].mbActive = false;
}

void StartInfoQuery(int channel)
{
    SInfoQuery& query = sQueries[channel];
    // Set before the call: OnInfoDone could run before it returns, and setting the flag afterwards
    // would then leave it true for good.
    query.mbActive = true;
    if (!PlatformInput::GetRemoteInfoAsync(channel, &query.miBattery, OnInfoDone))
    {
        query.mbActive = false;
        query.miBattery = 4;
    }
}

// Runs in the remote library's context: it only sets bits.
void OnRemoteConnect(int channel, int32_t result)
{
    // Also keeps the shift below within the mask's width. Any result but kRemoteOk counts as a
    // disconnect.
    if (channel < 0 || channel >= kRemotes)
        return;
    (result == PlatformInput::kRemoteOk ? suConnecting : suDisconnecting).fetch_or(1u << channel);
}

void ReadPadInputs(ConsoleController& pad, const SPadStatus& status)
{
    static const uint32_t kBits[12] = {
        PlatformInput::kPadLeft, PlatformInput::kPadRight, PlatformInput::kPadDown, PlatformInput::kPadUp,
        PlatformInput::kPadZ,    PlatformInput::kPadR,     PlatformInput::kPadL,    PlatformInput::kPadA,
        PlatformInput::kPadB,    PlatformInput::kPadX,     PlatformInput::kPadY,    PlatformInput::kPadStart,
    };
    for (int i = 0; i < 12; ++i)
        pad._setInput(i, Button(status.muButtons, kBits[i]));
    const float stick = float(PlatformInput::kPadStickRadius);
    const float subStick = float(PlatformInput::kPadSubStickRadius);
    // Deflection relative to the radius: half the radius gives 63.5, stored as 63. The y axes are
    // negated against the platform's sign.
    pad._setInput(12, ToInput(float(status.miStickX) * float(kFullScale) / stick));
    pad._setInput(13, ToInput(float(status.miStickY) * -float(kFullScale) / stick));
    pad._setInput(14, ToInput(float(status.miSubStickX) * float(kFullScale) / subStick));
    pad._setInput(15, ToInput(float(status.miSubStickY) * -float(kFullScale) / subStick));
}

void PollPads()
{
    PlatformInput::ReadPads(sPadStatus);
    PlatformInput::ClampPadCircles(sPadStatus);
    uint32_t resetMask = 0;
    for (int port = 0; port < kPads; ++port)
    {
        ConsoleController& pad = sPadControllerArray[port];
        switch (sPadStatus[port].miError)
        {
            case PlatformInput::kPadOk:
                pad._setStatus(kStatusFresh);
                ReadPadInputs(pad, sPadStatus[port]);
                break;
            case PlatformInput::kPadNoController:
                pad._setStatus(kStatusDisconnected);
                // Port 0 is the top bit, so port 2 adds 0x20000000; all ports found empty are
                // reset in one call after the loop.
                resetMask |= 0x80000000u >> port;
                break;
            case PlatformInput::kPadTransferError:
                // ReadPadInputs is skipped, so the inputs of the last good read stand.
                pad._setStatus(kStatusHeld);
                break;
            default:
                pad._setStatus(kStatusError);
                break;
        }
    }
    if (resetMask)
        PlatformInput::ResetPads(resetMask);
}

// count must be at least 1, as the pointer mean divides by it. Only the pointer uses every sample,
// which smooths it; the rest comes from sample 0, the newest.
void ReadRemoteInputs(ConsoleController& remote, int count)
{
    static const uint32_t kBits[11] = {
        PlatformInput::kRemoteLeft,  PlatformInput::kRemoteRight, PlatformInput::kRemoteDown, PlatformInput::kRemoteUp,
        PlatformInput::kRemote1,     PlatformInput::kRemote2,     PlatformInput::kRemoteA,    PlatformInput::kRemoteB,
        PlatformInput::kRemoteMinus, PlatformInput::kRemoteHome,  PlatformInput::kRemotePlus,
    };
    const SRemoteSample& newest = sSamples[0];
    for (int i = 0; i < 11; ++i)
        remote._setInput(i, Button(newest.muButtons, kBits[i]));
    for (int axis = 0; axis < 3; ++axis)
        remote._setInput(11 + axis, ToInput(newest.mfAccel[axis] * kMotionScale));
    float sum[2] = {0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
        for (int axis = 0; axis < 2; ++axis)
            sum[axis] += sSamples[i].mfPointer[axis];
    for (int axis = 0; axis < 2; ++axis)
    {
        const float mean = sum[axis] / float(count);
        // Pointer samples 0.2 and 0.4 give the mean 0.3, stored as 9830.
        remote._setInput(14 + axis, ToInput((mean < -1.0f ? -1.0f : (mean > 1.0f ? 1.0f : mean)) * 32767.0f));
    }
    remote._setInput(16, ToInput(newest.mfDistance * kMotionScale));
    const float roll = float(std::atan2(double(newest.mfHorizon[1]), double(newest.mfHorizon[0])));
    remote._setInput(17, ToInput(roll * kMotionScale));
    remote._setPointerValidity(newest.miPointerValid);
}

void ReadStickUnitInputs(ConsoleController& remote)
{
    const SRemoteSample& newest = sSamples[0];
    remote._setInput(18, Button(newest.muButtons, PlatformInput::kUnitC));
    remote._setInput(19, Button(newest.muButtons, PlatformInput::kUnitZ));
    remote._setInput(20, ToInput(newest.mfStick[0] * float(kFullScale)));
    remote._setInput(21, ToInput(-newest.mfStick[1] * float(kFullScale)));
    for (int axis = 0; axis < 3; ++axis)
        remote._setInput(22 + axis, ToInput(newest.mfUnitAccel[axis] * kMotionScale));
}

// Without this a stick unit pulled out while tilted would leave its last deflection in the record.
void ClearStickUnitInputs(ConsoleController& remote)
{
    for (int input = 18; input <= 24; ++input)
        remote._setInput(input, 0);
}

int RemoteStatusOf(int32_t error)
{
    switch (error)
    {
        case PlatformInput::kRemoteOk:
            return kStatusFresh;
        case PlatformInput::kRemoteNoController:
            return kStatusDisconnected;
        // These errors count as held, so PollRemote keeps the last inputs instead of dropping
        // pressed buttons for a frame.
        case PlatformInput::kRemoteCommunicationError:
        case PlatformInput::kRemoteTransferError:
        case PlatformInput::kRemoteBusy:
        case PlatformInput::kRemoteNotReady:
            return kStatusHeld;
        default:
            return kStatusError;
    }
}

void ReportConnections()
{
    if (!spConnectionCallback)
        return;
    // exchange takes and clears the bits in one step, so an event arriving meanwhile stays for the
    // next poll.
    const uint32_t connecting = suConnecting.exchange(0);
    const uint32_t disconnecting = suDisconnecting.exchange(0);
    for (int channel = 0; channel < kRemotes; ++channel)
    {
        const uint32_t bit = 1u << channel;
        // Equal bits mean no event or both, and neither is reported. Bit 2 set only in connecting
        // calls back with (2, true).
        if ((connecting & bit) != (disconnecting & bit))
            spConnectionCallback(channel, (connecting & bit) != 0);
    }
}

void PollRemote(int channel)
{
    ConsoleController& remote = sRemoteControllerArray[channel];
    const int count = PlatformInput::ReadRemote(channel, sSamples, PlatformInput::kMaxRemoteSamples);
    int32_t error;
    // With no samples the probe supplies the status alone, and the inputs stay unless that status
    // clears them below.
    if (count <= 0)
        error = PlatformInput::ProbeRemote(channel);
    else
    {
        error = sSamples[0].miError;
        if (error == PlatformInput::kRemoteOk)
        {
            const int32_t device = sSamples[0].miDeviceType;
            // A device type in neither branch leaves the inputs as they were.
            if (device == PlatformInput::kDeviceStickUnit)
            {
                ReadRemoteInputs(remote, count);
                ReadStickUnitInputs(remote);
            }
            else if (device == 0 || device == 2 || device == 251 || device == 252 || device == 255)
            {
                ReadRemoteInputs(remote, count);
                ClearStickUnitInputs(remote);
            }
        }
    }
    const int status = RemoteStatusOf(error);
    if (status == kStatusDisconnected || status == kStatusError)
        remote.ClearValues();
    remote._setStatus(status);

    SInfoQuery& query = sQueries[channel];
    if (status == kStatusFresh && !query.mbActive && query.mTimer.GetSeconds() > 1.0f)
    {
        // Publishes the answer of the previous query, then asks again, so the level lags by one
        // round: an answer of 3 gives (3 + 1) / 5 = 0.8.
        remote._setBatteryLevel(float(query.miBattery + 1) / 5.0f);
        StartInfoQuery(channel);
        query.mTimer.Clear();
    }
}

} // namespace

void console_controls_init(const InitData*)
{
    PlatformInput::Init();
    for (int port = 0; port < kPads; ++port)
    {
        sPadControllerArray[port].SetControllerType(kControllerTypePad);
        sPadControllerArray[port].ClearValues();
        sPadStatus[port].miError = PlatformInput::kPadNotReady;
    }
    // Order matters: the type gives a remote the channel that ClearVib needs to stop its motor,
    // and ClearVib runs before the vibration service starts.
    for (ConsoleController& remote : sRemoteControllerArray)
    {
        remote.SetControllerType(kControllerTypeRemote);
        remote.ClearValues();
        remote.ClearVib();
    }
    console_controls_set_params(SParamsConsoleControllers());
    StartVibrationService();
    for (int channel = 0; channel < kRemotes; ++channel)
    {
        StartInfoQuery(channel);
        sQueries[channel].mTimer.Stop();
        sQueries[channel].mTimer.Clear();
        sQueries[channel].mTimer.Start();
    }
}

void console_controls_update()
{
    PlatformInput::BeginPoll();
    PollPads();
    // Runs before the remotes are polled, so the callback still sees their records from the
    // previous update.
    ReportConnections();
    for (int channel = 0; channel < kRemotes; ++channel)
        PollRemote(channel);
}

ConsoleController* console_controls_request(int index)
{
    if (index >= 0 && index < kRemotes)
        return &sRemoteControllerArray[index];
    if (index >= kFirstPad && index < kFirstPad + kPads)
        return &sPadControllerArray[index - kFirstPad];
    return nullptr;
}

void console_controls_set_params(const SParamsConsoleControllers& params)
{
    const float pairs[4][2] = {
        {params.mfPosition[0], params.mfPosition[1]},
        {params.mfHorizon[0], params.mfHorizon[1]},
        {params.mfDistance[0], params.mfDistance[1]},
        {params.mfAcceleration[0], params.mfAcceleration[1]},
    };
    for (int channel = 0; channel < kRemotes; ++channel)
        PlatformInput::SetRemoteTuning(channel, pairs);
}

void console_controls_set_connection_callback(void (*callback)(int, bool))
{
    // Events gathered for an earlier callback are dropped, so the new one hears only of later
    // changes.
    spConnectionCallback = callback;
    suConnecting = 0;
    suDisconnecting = 0;
    PlatformInput::SetConnectCallback(callback ? OnRemoteConnect : nullptr);
}

ConsoleController* _consoleControllerArray(int type)
{
    if (type == kControllerTypeRemote)
        return sRemoteControllerArray;
    if (type == kControllerTypePad)
        return sPadControllerArray;
    return nullptr;
}

} // namespace Controls
} // namespace Qorv
