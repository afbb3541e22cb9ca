#pragma once
// Stand-in for the console's remote, stick-unit and pad libraries.
//
// The engine polls four remote channels and four pad ports through the calls
// below, exactly as it polled the console's libraries: a remote read returns up
// to 16 samples (newest first) with an error code and a device type; the pads
// are read as four status entries; connects and disconnects are reported to a
// callback; motors are switched on and off.
//
// What the devices report comes from one of three backends:
// - host: keyboard and mouse are remote 0 with its stick unit, SDL game
//   controllers are further remotes and pads (see PlatformInputSdl.h and the
//   mapping table in README.md);
// - scripted: a text file of timed inputs drives the same device state
//   (LoadScript; format in README.md, "Scripted input");
// - manual: nothing is connected until a caller sets the device state (tests).
//
// All calls run on the main thread except ControlMotor, which the rumble
// thread calls.
#include <cstdint>

namespace Qorv {
namespace PlatformInput {

constexpr int kRemoteChannels = 4;
constexpr int kPadPorts = 4;
constexpr int kMaxRemoteSamples = 16;
// Full deflection of the pad's sticks in raw units: the radii of their circles.
constexpr int kPadStickRadius = 56;
constexpr int kPadSubStickRadius = 44;

// Remote button bits (the stick unit's C and Z share the field).
enum : uint32_t
{
    kRemoteLeft = 0x0001,
    kRemoteRight = 0x0002,
    kRemoteDown = 0x0004,
    kRemoteUp = 0x0008,
    kRemotePlus = 0x0010,
    kRemote2 = 0x0100,
    kRemote1 = 0x0200,
    kRemoteB = 0x0400,
    kRemoteA = 0x0800,
    kRemoteMinus = 0x1000,
    kUnitZ = 0x2000,
    kUnitC = 0x4000,
    kRemoteHome = 0x8000,
};

// Pad button bits.
enum : uint32_t
{
    kPadLeft = 0x0001,
    kPadRight = 0x0002,
    kPadDown = 0x0004,
    kPadUp = 0x0008,
    kPadZ = 0x0010,
    kPadR = 0x0020,
    kPadL = 0x0040,
    kPadA = 0x0100,
    kPadB = 0x0200,
    kPadX = 0x0400,
    kPadY = 0x0800,
    kPadStart = 0x1000,
};

// Error codes of a remote read or probe.
enum : int32_t
{
    kRemoteOk = 0,
    kRemoteNoController = -1,
    kRemoteCommunicationError = -2,
    kRemoteTransferError = -3,
    kRemoteBusy = -4,
    kRemoteInvalid = -5,
    kRemoteCorrupted = -6,
    kRemoteNotReady = -7,
};

// Device types of a remote sample.
enum : int32_t
{
    kDevicePlainRemote = 0,
    kDeviceStickUnit = 1,
    kDeviceClassic = 2,
    kDeviceUnknown = 255,
};

// Error codes of a pad status entry.
enum : int8_t
{
    kPadOk = 0,
    kPadNoController = -1,
    kPadNotReady = -2,
    kPadTransferError = -3
};

// One remote sample, as the remote library delivers it.
struct SRemoteSample
{
    uint32_t muButtons = 0;
    float mfAccel[3] = {0.0f, 0.0f, 0.0f};     // remote acceleration, in g
    float mfPointer[2] = {0.0f, 0.0f};         // -1..1, -1 = left or top
    int32_t miPointerValid = 0;                // 2 or more: the pointer is valid
    float mfDistance = 0.0f;                   // to the sensor bar
    float mfHorizon[2] = {1.0f, 0.0f};         // horizon direction; roll = atan2(y, x)
    float mfStick[2] = {0.0f, 0.0f};           // stick unit, -1..1, up positive
    float mfUnitAccel[3] = {0.0f, 0.0f, 0.0f}; // stick unit acceleration, in g
    int32_t miDeviceType = kDevicePlainRemote;
    int32_t miError = kRemoteOk;
};

// One pad status entry. Sticks are raw pad units, up positive.
struct SPadStatus
{
    uint16_t muButtons = 0;
    int8_t miStickX = 0;
    int8_t miStickY = 0;
    int8_t miSubStickX = 0;
    int8_t miSubStickY = 0;
    int8_t miError = kPadNoController;
};

// --- Calls of the engine's polling code -----------------------------------

// Starts the libraries; keeps the device state of the selected backend.
void Init();
// Called once before each poll; the scripted backend applies the inputs of
// the next frame here.
void BeginPoll();
// Up to max samples of the channel, newest first. Returns the count; 0 when
// the channel has nothing to report (ProbeRemote then gives the reason).
int ReadRemote(int channel, SRemoteSample* samples, int max);
int ProbeRemote(int channel);
// Starts an information query. The handler runs when it completes (possibly
// before this returns). False when it cannot start.
bool GetRemoteInfoAsync(int channel, int32_t* battery, void (*handler)(int channel, int32_t result));
// result 0 = connected, otherwise disconnected. Null unregisters.
void SetConnectCallback(void (*callback)(int channel, int32_t result));
void DisconnectRemote(int channel);
// Sensor tuning pairs (play radius, sensitivity): position, horizon, distance,
// acceleration. The host devices have no sensors; the values are kept.
void SetRemoteTuning(int channel, const float pairs[4][2]);
// Safe from any thread.
void ControlMotor(int channel, bool on);

void ReadPads(SPadStatus status[kPadPorts]);
// Clamps both sticks of every entry to their circles (kPadStickRadius main, kPadSubStickRadius C).
void ClampPadCircles(SPadStatus status[kPadPorts]);
// Bit 31 = port 0.
void ResetPads(uint32_t mask);
// Bit 31 = port 0. Safe from any thread.
void RecalibratePads(uint32_t mask);

// --- Backend selection --------------------------------------------------

enum EBackend
{
    kBackendHost,
    kBackendScripted,
    kBackendManual
};

// Resets every device: host and scripted start with remote 0 connected with
// its stick unit, manual with nothing connected.
void SelectBackend(EBackend backend);
EBackend GetBackend();

// How a script loads (flags, or-ed):
enum : unsigned int
{
    kScriptStrict = 1, // its lines must come in frame order (a scene's input)
    kScriptHeld = 2,   // nothing applies until ScriptStartAtNextPoll
};
// Loads a script file and selects the scripted backend. False (and the
// backend unchanged) on a missing or malformed file; LastScriptError says why.
bool LoadScript(const char* path, unsigned int flags = 0);
// The same from text; name is used in messages and by ScriptName.
bool LoadScriptText(const char* text, const char* name, unsigned int flags = 0);
// The script's frame 0 becomes the next poll; a held script starts.
void ScriptStartAtNextPoll();
// The script's marks ("frame mark name" lines), in frame order: the name of
// mark index and its frame, counted as the script counts; null past the last.
unsigned int ScriptMarkCount();
const char* ScriptMark(unsigned int index, uint32_t& frame);
// The script's restarts of the game's random sources ("frame random restart
// seed"), in frame order: the frame of restart index, counted as the script
// counts, and its seed; false past the last.
unsigned int ScriptRandomRestartCount();
bool ScriptRandomRestart(unsigned int index, uint32_t& frame, uint32_t& seed);
// Name of the loaded script, or null.
const char* ScriptName();
const char* LastScriptError();
// Frame the next poll belongs to (0 = the poll during start-up).
uint32_t ScriptFrame();

// --- The player's device, for what the screen calls a button -------------

// Which host device the player last pressed something on: the keyboard and
// mouse, or a game controller. Scripted and manual runs stay on the keyboard
// unless a caller says otherwise.
enum EHostDevice
{
    kHostKeyboardMouse,
    kHostController,
};
EHostDevice LastHostDevice();
void SetLastHostDevice(EHostDevice device);
// Counts switches of the device; a text naming buttons is named afresh when it moves.
uint32_t HostDeviceSerial();
// The name the device gives the remote button (one kRemote* or kUnit* bit),
// as its keys or buttons are labelled: "SPACE", "LMB", "START". Null
// for a value that is no single button.
const char* HostButtonName(uint32_t button, EHostDevice device);

// --- Device state (written by the backends and by tests) ----------------

struct SRemoteDevice
{
    bool mbConnected = false;
    int32_t miError = kRemoteOk; // reported while connected
    int32_t miBattery = 4;       // 0-4
    SRemoteSample mLive;         // the newest sample
};

struct SPadDevice
{
    bool mbConnected = false;
    int8_t miError = kPadOk; // reported while connected
    SPadStatus mLive;
};

SRemoteDevice& Remote(int channel);
SPadDevice& Pad(int port);
// Connects or disconnects a remote and reports it to the connect callback.
void SetRemoteConnected(int channel, bool connected);
// Keeps the live state as an earlier sample of the coming poll; later changes
// form the newest sample.
void AddRemoteSample(int channel);
bool MotorIsOn(int channel);
// Observes every motor switch (tests); null removes it.
void SetMotorListener(void (*listener)(int channel, bool on));

} // namespace PlatformInput
} // namespace Qorv
