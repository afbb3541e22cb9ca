#pragma once
// Picks indices 0..size-1 of a list in some order: the current index is the
// pick, GetNext moves on and returns the new current index.
#include "engine/core/memory/Memory.h"

namespace Qorv {

class MathListPicker
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    MathListPicker() = default;
    virtual ~MathListPicker() = default;
    MathListPicker(const MathListPicker&) = delete;
    MathListPicker& operator=(const MathListPicker&) = delete;

    virtual bool SetSize(unsigned int size);
    virtual unsigned int GetNext() { return muCurrent; }
    virtual unsigned int Reset();

    unsigned int GetSize() const { return muSize; }
    unsigned int GetCurrent() const { return muCurrent; }
    void SetCurrent(unsigned int index) { muCurrent = index; }

protected:
    unsigned int muSize = 0;
    unsigned int muCurrent = 0;
};

} // namespace Qorv
