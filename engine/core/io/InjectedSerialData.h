#pragma once
// A read-only memory stream over a data block compiled into the program.
#include "engine/core/io/MemSerialData.h"

namespace Qorv {

class InjectedSerialData : public MemSerialData
{
public:
    // Opens the first block of that name. A block that is not filled fails
    // (the status is left alone); a name no block carries opens an empty
    // stream and succeeds (logged). Returns whether the status code is 1.
    bool Open(const char* name, Status* status);

    // The program's data is read-only.
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
};

} // namespace Qorv
