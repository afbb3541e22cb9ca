#pragma once
// A control configuration: a caller-owned table of translations from the
// inputs of a physical controller to virtual buttons, and 128 lock bits (one
// per table record) shared by every Controller that uses it.
#include <cstdint>

namespace Qorv {
namespace Controls {

// How one record turns the physical state into a value v in -1..1.
enum EQorvButtonType : uint8_t
{
    kButtonEnd = 0,          // ends the table
    kButtonDigital = 1,      // the input (a button)
    kButtonAxis = 2,         // the input (a stick)
    kButtonMotion = 3,       // the input (a motion value)
    kButtonNegated = 4,      // minus the input
    kButtonPointer = 5,      // the input (the pointer)
    kButtonPositiveHalf = 6, // the input where it is at least 0
    kButtonNegativeHalf = 7, // minus the input where that is at least 0
    kButtonAllOf = 8,        // the smallest masked input: all held
    kButtonAnyOf = 9,        // the largest masked input: any held
    kButtonExactly = 10,     // the masked inputs held and nothing else
    kButtonInverted = 11,    // 1 minus the input; reads 1 at rest
};

// One record of a table. input is an input number 0-24, or for types 8-10 a
// mask over the inputs (bit i = input i).
struct ButtonTranslation
{
    uint32_t muInput;
    uint16_t muVirtualButton; // 0-127
    uint8_t muType;           // EQorvButtonType
};

class ControlConfiguration
{
public:
    static constexpr int kMaxRecords = 128;

    // Value v of one record (its position in the table) for a physical index
    // 0-7, or 8 for the union of all eight; the union source follows the
    // first controller that gives a non-zero value.
    float GetAnalogValueDirect(int source, int record);

    const ButtonTranslation* Table() const { return mpTable; }
    void SetTable(const ButtonTranslation* table) { mpTable = table; }
    // Records before the terminator (at most kMaxRecords).
    int RecordCount() const;
    // One more than the largest virtual button of the table; 1 when empty.
    int ButtonSpan() const;
    void LockAll();
    bool IsLocked(int record) const;

    // Allocates the lock mask (once, from the controls' memory).
    void _allocateLocks();

private:
    float _valueOf(int physical, const ButtonTranslation& record) const;

    const ButtonTranslation* mpTable = nullptr;
    uint32_t* mpLocks = nullptr; // kMaxRecords bits
};

bool IsDigitalType(uint8_t type);
float RestValueOf(uint8_t type);

} // namespace Controls
} // namespace Qorv
