/*
 * Gives one logical controller its virtual buttons by running the chosen configuration's table
 * over a source, either one physical index or the union of all. Update measures the frame time and
 * calls _evaluate, which moves the current values to previous, reads the records and stamps change
 * and edge times from the same stop watch. Until a configuration is selected the status is
 * kStatusNone and no button is read.
 */
#include "engine/input/Controller.h"

#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controls.h"
#include "engine/input/PointerDevice.h"
#include "engine/input/VibrationDevice.h"

#include <cstdlib>

namespace Qorv {
namespace Controls {

Controller::Controller() = default;

bool Controller::SetConsoleController(int source)
{
    mWatch.Clear();
    mWatch.Start();
    if (source != miSource && miSource >= 0 && miSource < kPhysicalControllers)
        vibration_get_device(miSource)->Clear();
    miSource = source;
    if (miConfiguration < 0 && _lastDefinedConfig() != 0)
        SetConfiguration(0);
    if (miConfiguration >= 0)
    {
        // The first pass reads the new source and the second copies those values to previous, so a
        // button already held there does not show as a fresh change.
        _evaluate();
        _evaluate();
    }
    // The union counts as usable whatever is plugged in.
    if (source == kUnionSource)
        return true;
    const ConsoleController* physical = console_controls_request(source);
    return physical && miConfiguration >= 0 && physical->IsConnected();
}

void Controller::SetConfiguration(unsigned n)
{
    ControlConfiguration* configuration = _getConfiguration(int(n));
    if (!configuration)
        return; // callers select only slots 0-15
    miConfiguration = int(n);
    for (SButton& button : mButtons)
        button.mbDigital = false;
    const ButtonTranslation* table = configuration->Table();
    const int count = configuration->RecordCount();
    // One digital record is enough to mark a button, even if an axis record shares it; _evaluate
    // reports input changes only for marked buttons.
    for (int i = 0; i < count; ++i)
        if (IsDigitalType(table[i].muType) && table[i].muVirtualButton < kButtonCount)
            mButtons[table[i].muVirtualButton].mbDigital = true;
    mWatch.Start();
}

int Controller::Update()
{
    const float now = mWatch.GetSeconds();
    mfDt = now - mfLastUpdateTime;
    mfLastUpdateTime = now;
    // Updating before a configuration is chosen would read no table at all.
    if (miConfiguration >= 0)
        _evaluate();
    return Status();
}

int Controller::Status() const
{
    return ActualStatus();
}

int Controller::ActualStatus() const
{
    if (miConfiguration < 0)
        return kStatusNone;
    if (miSource == kUnionSource)
        return get_console_controllers() != 0 ? kStatusFresh : kStatusNone;
    const ConsoleController* physical = console_controls_request(miSource);
    return physical ? physical->Status() : kStatusNone;
}

void Controller::ResetButtonStates()
{
    ControlConfiguration* configuration = _getConfiguration(miConfiguration);
    if (!configuration)
        return;
    // Locking before the read makes held buttons of a fresh source drop to rest at once. Update
    // also moves the time mark, so the next mfDt counts from here.
    configuration->LockAll();
    Update();
}

VibrationDevice* Controller::Vib() const
{
    return vibration_get_device(miSource);
}

PointerDevice* Controller::Pointer() const
{
    return PointerDevice::GetDevice(miSource);
}

void Controller::_evaluate()
{
    mbInputChanged = false;
    const int status = ActualStatus();
    ControlConfiguration* configuration = _getConfiguration(miConfiguration);
    if (!configuration)
        return;
    const int span = configuration->ButtonSpan();
    for (int i = 0; i < span; ++i)
        mButtons[i].miPrevious = mButtons[i].miValue;

    if (miSource >= 0 && miSource <= kUnionSource)
    {
        if (status == kStatusFresh)
        {
            // Cleared first so that records compete from zero: 40 and -90 on one button leave -90.
            for (int i = 0; i < span; ++i)
                mButtons[i].miValue = 0;
            const ButtonTranslation* table = configuration->Table();
            const int count = configuration->RecordCount();
            for (int record = 0; record < count; ++record)
            {
                const int target = table[record].muVirtualButton;
                const int value = int(configuration->GetAnalogValueDirect(miSource, record) * 127.0f);
                // The strictly larger magnitude wins; the earlier record keeps a tie.
                if (target < kButtonCount && std::abs(value) > std::abs(mButtons[target].miValue))
                    mButtons[target].miValue = value;
            }
        }
        else if (status != kStatusHeld)
        {
            // Held data skips both branches and keeps its values; any other status releases
            // everything, which shows as an edge for buttons that were down.
            for (int i = 0; i < span; ++i)
                mButtons[i].miValue = 0;
        }
    }

    const float now = mWatch.GetSeconds();
    for (int i = 0; i < span; ++i)
    {
        SButton& button = mButtons[i];
        if (button.miValue == button.miPrevious)
            continue;
        if (button.mbDigital)
        {
            mbInputChanged = true;
            mfActivityTime = now;
        }
        button.mfChangeTime = now;
        // A zero or negative product means a press, a release or a sign change: 0 to 127 is an
        // edge, 50 to 80 only a change.
        if (button.miValue * button.miPrevious <= 0)
            button.mfEdgeTime = now;
    }
}

} // namespace Controls
} // namespace Qorv
