/*
 * Evaluates the records of a translation table against the live state of the physical controllers.
 * GetAnalogValueDirect asks _valueOf for each controller the source covers, applies the record's
 * lock and keeps the value of largest magnitude. LockAll sets the locks of all records together,
 * while reading clears them one by one, so the getter changes state and has to keep being called
 * for a lock to end. Until _allocateLocks has run, locking has no effect.
 */
#include "engine/input/ControlConfiguration.h"

#include "engine/core/memory/Memory.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controls.h"

#include <cmath>

namespace Qorv {
namespace Controls {
namespace {

constexpr int kLockWords = ControlConfiguration::kMaxRecords / 32;

// Smallest of the masked inputs (from 1) and largest of the others (from 0).
void ScanMask(const ConsoleController& controller, uint32_t mask, float& smallestMasked, float& largestMasked,
              float& largestUnmasked)
{
    // These starts stand when no input falls in a group: with an empty mask smallestMasked stays
    // 1. The largest values begin at 0, so negative axes do not show in them.
    smallestMasked = 1.0f;
    largestMasked = 0.0f;
    largestUnmasked = 0.0f;
    for (int input = 0; input < ConsoleController::kInputCount; ++input)
    {
        const float value = controller.AnalogValue(input);
        if (mask & (1u << input))
        {
            smallestMasked = value < smallestMasked ? value : smallestMasked;
            largestMasked = value > largestMasked ? value : largestMasked;
        }
        else if (value > largestUnmasked)
            largestUnmasked = value;
    }
}

} // namespace

// Digital records hold their lock until released, and Controller reports input changes only for
// buttons that have such a record.
bool IsDigitalType(uint8_t type)
{
    return type == kButtonDigital || type == kButtonAllOf || type == kButtonAnyOf || type == kButtonExactly ||
           type == kButtonInverted;
}

float RestValueOf(uint8_t type)
{
    return type == kButtonInverted ? 1.0f : 0.0f;
}

float ControlConfiguration::_valueOf(int physical, const ButtonTranslation& record) const
{
    const ConsoleController* controller = console_controls_request(physical);
    if (!controller)
        return 0.0f;
    // A plain input number for the single-input types; the mask types below use muInput itself as
    // bits.
    const int input = int(record.muInput);
    float smallest, largest, unmasked;
    switch (record.muType)
    {
        case kButtonDigital:
        case kButtonAxis:
        case kButtonMotion:
        case kButtonPointer:
            return controller->AnalogValue(input);
        case kButtonNegated:
            return -controller->AnalogValue(input);
        case kButtonPositiveHalf:
        {
            const float value = controller->AnalogValue(input);
            return value >= 0.0f ? value : 0.0f;
        }
        case kButtonNegativeHalf:
        {
            const float value = -controller->AnalogValue(input);
            return value >= 0.0f ? value : 0.0f;
        }
        case kButtonAllOf:
            ScanMask(*controller, record.muInput, smallest, largest, unmasked);
            return smallest;
        case kButtonAnyOf:
            ScanMask(*controller, record.muInput, smallest, largest, unmasked);
            return largest;
        case kButtonExactly:
        {
            ScanMask(*controller, record.muInput, smallest, largest, unmasked);
            // With the pad mask 0xC0 (L and A), holding both gives 1 - 0 = 1, and adding Z gives 1
            // - 1 = 0.
            const float value = smallest - unmasked;
            return value > 0.0f ? value : 0.0f;
        }
        case kButtonInverted:
            return 1.0f - controller->AnalogValue(input);
        default:
            return 0.0f;
    }
}

float ControlConfiguration::GetAnalogValueDirect(int source, int record)
{
    if (!mpTable || record < 0 || record >= kMaxRecords)
        return 0.0f;
    const ButtonTranslation& translation = mpTable[record];
    const bool digital = IsDigitalType(translation.muType);
    const float rest = RestValueOf(translation.muType);
    const int first = source == kUnionSource ? 0 : source;
    const int last = source == kUnionSource ? kPhysicalControllers - 1 : source;
    float result = 0.0f;
    int firstActive = -1;
    for (int physical = first; physical <= last; ++physical)
    {
        float value = _valueOf(physical, translation);
        if (mpLocks && IsLocked(record))
        {
            // Only buttons wait to be let go. An axis drops its lock at once, so
            // the lock cannot outlive it into a table that puts a button there.
            if (!digital || value == rest)
                mpLocks[record / 32] &= ~(1u << (record % 32));
            else
                value = rest;
        }
        // Tested after the lock, so a button whose value the lock replaced with 0 does not claim
        // the union source.
        if (source == kUnionSource && firstActive < 0 && value != 0.0f)
            firstActive = physical;
        // Strictly larger, so on equal magnitudes the lower index wins; 0.5 and -0.8 give -0.8.
        if (std::fabs(value) > std::fabs(result))
            result = value;
    }
    // With every controller at zero the union source stays where it was.
    if (firstActive >= 0)
        _setUnionControllerSource(firstActive);
    return result;
}

int ControlConfiguration::RecordCount() const
{
    int count = 0;
    // The bound stops the walk in a table without a terminator.
    while (mpTable && count < kMaxRecords && mpTable[count].muType != kButtonEnd)
        ++count;
    return count;
}

int ControlConfiguration::ButtonSpan() const
{
    int span = 1;
    const int count = RecordCount();
    // Button numbers need not be contiguous: a table using only button 9 still spans 10.
    for (int i = 0; i < count; ++i)
        if (int(mpTable[i].muVirtualButton) + 1 > span)
            span = mpTable[i].muVirtualButton + 1;
    return span > kMaxRecords ? kMaxRecords : span;
}

void ControlConfiguration::LockAll()
{
    if (!mpLocks)
        return;
    // The records of the table now: a lock past its end would wait, unread,
    // for a later table's button to be let go.
    const int count = RecordCount();
    for (int i = 0; i < kLockWords; ++i)
        mpLocks[i] = 0;
    // Record 37 is bit 5 of word 1.
    for (int record = 0; record < count; ++record)
        mpLocks[record / 32] |= 1u << (record % 32);
}

bool ControlConfiguration::IsLocked(int record) const
{
    return mpLocks && record >= 0 && record < kMaxRecords && (mpLocks[record / 32] & (1u << (record % 32))) != 0;
}

void ControlConfiguration::_allocateLocks()
{
    if (mpLocks)
        return;
    mpLocks = static_cast<uint32_t*>(Memory::Malloc(kLockWords * sizeof(uint32_t), _controlsToken(), 4));
    // A failed allocation leaves mpLocks null, which LockAll and IsLocked treat as nothing locked;
    // a later call tries again.
    if (mpLocks)
        for (int i = 0; i < kLockWords; ++i)
            mpLocks[i] = 0;
}

} // namespace Controls
} // namespace Qorv
