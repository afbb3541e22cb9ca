/*
 * Maps the option accessors onto named integer shell variables. Writes go through handle(), which
 * builds and registers an option's handle on first use, while reads look the variable up by name.
 * Init joins or creates the variables, and the rumble and camera setters also pass the new value
 * to the system that acts on it. After Release the handles stay constructed but unbound, and the
 * next write registers them again.
 */
#include "game/main/CQexGameOptions.h"

#include "engine/core/system/CallTrace.h"
#include "engine/shell/Variable.h"
#include "game/state/QexIni.h"
#include "game/state/ProtoControls.h"

#include <cstring>
#include <new>

namespace {

// The options are global shell variables that menus bind to and saves
// store; a global value lives while a handle holds it, so the options keep
// one handle each for the whole run (never destroyed: the variables may go
// first at exit).
constexpr const char* kOptionNames[] = {CQexGameOptions::kMusicVolume,       CQexGameOptions::kSFXVolume,
                                        CQexGameOptions::kSpeechVolume,      CQexGameOptions::kMovieVolume,
                                        CQexGameOptions::kCameraMode,        CQexGameOptions::kRumble,
                                        CQexGameOptions::kShellDisallowDebug};
constexpr int kOptionCount = sizeof(kOptionNames) / sizeof(kOptionNames[0]);

alignas(Qorv::Shell::Variable) unsigned char saStorage[kOptionCount][sizeof(Qorv::Shell::Variable)];
Qorv::Shell::Variable* sapHandles[kOptionCount] = {};

Qorv::Shell::Variable& handle(const char* name)
{
    int index = 0;
    while (index < kOptionCount && std::strcmp(kOptionNames[index], name) != 0)
        ++index;
    if (index == kOptionCount)
    {
        // Not an option: an unbound handle, which reads 0 and ignores writes.
        alignas(Qorv::Shell::Variable) static unsigned char saNone[sizeof(Qorv::Shell::Variable)];
        static Qorv::Shell::Variable* spNone = new (saNone) Qorv::Shell::Variable();
        return *spNone;
    }
    // Placement new into static storage builds the handle once and needs no heap; no destructor is
    // ever run on it.
    if (!sapHandles[index])
        sapHandles[index] = new (saStorage[index]) Qorv::Shell::Variable();
    // Also true after Release(), which unregisters the handle but leaves the object in place.
    if (!sapHandles[index]->IsBound())
        sapHandles[index]->Register(kOptionNames[index], -1);
    return *sapHandles[index];
}

// Every access to the shell variables goes through these three.
int getValue(const char* name)
{
    int value = 0;
    Qorv::Shell::Variable::GetIntegerValue(name, value);
    return value;
}

void setValue(const char* name, int value)
{
    handle(name).SetIntegerValue(value);
}

// Joins a variable that exists, or makes it with the value.
void join(const char* name, int valueWhenNew)
{
    int value = 0;
    // Ask before handle() registers the name: afterwards a new variable could no longer be told
    // from one that was already there, and a stored volume might be overwritten.
    const bool existed = Qorv::Shell::Variable::GetIntegerValue(name, value) != 0;
    Qorv::Shell::Variable& option = handle(name);
    if (!existed)
        option.SetIntegerValue(valueWhenNew);
}

bool storableMode(int mode)
{
    return mode >= 0 && mode <= 2;
}

} // namespace

void CQexGameOptions::Init()
{
    Qorv::CallTrace::Record("CQexGameOptions::Init");
    join(kMusicVolume, 0);
    join(kSFXVolume, 0);
    join(kSpeechVolume, 0);
    join(kMovieVolume, 0);
    // Unlike the volumes, these three are overwritten on each Init: the camera, the controls and
    // the ini data hold the true state, and the variables only mirror it. A camera mode of 5, for
    // example, is stored as 0.
    const int mode = CCameraAvatar::GetCameraControlMode();
    setValue(kCameraMode, storableMode(mode) ? mode : 0);
    setValue(kRumble, ProtoControls::IsVibrationEnabled() ? 1 : 0);
    setValue(kShellDisallowDebug, g_QexIniData.mbShellAllowDebug ? 0 : 1);
}

void CQexGameOptions::Release()
{
    // Options never touched still have a null entry. The pointers are kept, so handle() reuses the
    // same objects later.
    for (Qorv::Shell::Variable* option : sapHandles)
        if (option)
            option->Unregister();
}

int CQexGameOptions::GetMusicVolume()
{
    return getValue(kMusicVolume);
}

void CQexGameOptions::SetMusicVolume(int volume)
{
    setValue(kMusicVolume, volume);
}

int CQexGameOptions::GetSFXVolume()
{
    return getValue(kSFXVolume);
}

void CQexGameOptions::SetSFXVolume(int volume)
{
    setValue(kSFXVolume, volume);
}

int CQexGameOptions::GetSpeechVolume()
{
    return getValue(kSpeechVolume);
}

void CQexGameOptions::SetSpeechVolume(int volume)
{
    setValue(kSpeechVolume, volume);
}

int CQexGameOptions::GetMovieVolume()
{
    return getValue(kMovieVolume);
}

void CQexGameOptions::SetMovieVolume(int volume)
{
    setValue(kMovieVolume, volume);
}

int CQexGameOptions::GetRumbleSetting()
{
    return getValue(kRumble);
}

void CQexGameOptions::SetRumbleSetting(int setting)
{
    setValue(kRumble, setting);
    ProtoControls::EnableVibration(setting > 0);
}

CCameraAvatar::ECameraControlMode CQexGameOptions::GetCameraControlMode()
{
    return static_cast<CCameraAvatar::ECameraControlMode>(getValue(kCameraMode));
}

void CQexGameOptions::SetCameraControlMode(CCameraAvatar::ECameraControlMode mode)
{
    setValue(kCameraMode, storableMode(mode) ? mode : 0);
    CCameraAvatar::SetCameraControlMode(mode);
}
