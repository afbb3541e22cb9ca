/*
 * Looks up a compiled-in block by name and serves its bytes in place through the inherited memory
 * stream, with writes refused.
 */
#include "engine/core/io/InjectedSerialData.h"

#include "engine/core/io/InjectedBlockRegistrar.h"
#include "engine/core/system/Status.h"
#include "platform/Log.h"

namespace Qorv {

bool InjectedSerialData::Open(const char* name, Status* status)
{
    const InjectedBlock* block = name ? InjectedBlockRegistrar::Find(name) : nullptr;
    if (block && !block->filled)
        return false;
    if (!block)
        Log::Warning("InjectedSerialData", "no block named '%s'; opening it empty", name ? name : "(null)");
    unsigned int size = 0;
    // The smaller figure keeps reads inside the data space: size 100 with capacity 64 opens 64
    // bytes.
    if (block)
        size = block->GetSize() < block->GetCapacity() ? block->GetSize() : block->GetCapacity();
    Status local;
    // The local status supplies the return value, so the caller's status is never read.
    MemSerialData::Open(block ? const_cast<uint8_t*>(block->GetData()) : nullptr, size, &local);
    local.CopyTo(status);
    return local.Succeeded();
}

unsigned int InjectedSerialData::_write(const void*, unsigned int, unsigned int, Status* status)
{
    Status(Status::kFailure, kDetailWrongMode).CopyTo(status);
    return 0;
}

} // namespace Qorv
