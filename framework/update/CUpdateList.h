#pragma once
// A fixed table of objects of one class with an enabled bit each, and a table
// of plain update functions: UpdateAllEnabledObs(dt, f) calls function f on
// every enabled object, in slot order. A lighter alternative to the update
// manager for one class of objects.
#include <cstdint>

class CUpdateList
{
public:
    using UpdateFunction = void (*)(float dt, void* object);

    CUpdateList() = default; // empty, owning
    // Owns an object table of slots entries (all null), all bits clear; copies the functions.
    CUpdateList(unsigned int slots, UpdateFunction* functions, unsigned int count);
    ~CUpdateList(); // DeInit
    CUpdateList(const CUpdateList&) = delete;
    CUpdateList& operator=(const CUpdateList&) = delete;

    // Uses the caller's object table, which it does not own. False (and the list empty)
    // when no memory was left.
    bool Init(void** objects, unsigned int slots, UpdateFunction* functions, unsigned int count);
    // Frees the function copy, the bits and an owned object table.
    void DeInit();

    // Slots at or past the slot count are ignored.
    void SetObject(unsigned int slot, void* object);
    void* GetObject(unsigned int slot) const;
    void EnableObject(unsigned int slot, bool enabled);
    bool IsObjectEnabled(unsigned int slot) const;
    // Enabled slots without an object are skipped; an unknown function number does nothing.
    void UpdateAllEnabledObs(float dt, unsigned int function);

    unsigned int GetSlotCount() const { return muSlots; }
    unsigned int GetFunctionCount() const { return muFunctions; }

private:
    bool _allocate(unsigned int slots, UpdateFunction* functions, unsigned int count, bool ownObjects);

    UpdateFunction* mpFunctions = nullptr;
    void** mpObjects = nullptr;
    uint32_t* mpEnabledBits = nullptr;
    unsigned int muSlots = 0;
    unsigned int muFunctions = 0;
    bool mbOwnsObjects = true;
};
