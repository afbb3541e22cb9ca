#pragma once
// An event flag: one word written by one thread and polled by another. It is
// not a wait object; a reader sees a change within one of its own loop periods.
#include "engine/core/memory/Memory.h"

#include <atomic>
#include <cstdint>

namespace Qorv {

class KernelEvent
{
public:
    QORV_TOKEN_NEW(&Memory::NewToken)

    // Allocates and constructs a cleared event; null when the allocation
    // fails. Free it with delete.
    static KernelEvent* Create(Memory::Token* token);

    KernelEvent() = default;
    KernelEvent(const KernelEvent&) = delete;
    KernelEvent& operator=(const KernelEvent&) = delete;

    void Set() { muState = 1; }
    void Reset() { muState = 0; }
    // With 0, whether the flag is set. With a time-out (ms) and the flag clear,
    // sleeps the whole time-out once and then tests the flag again.
    bool IsSet(unsigned int timeoutMilliseconds) const;

private:
    std::atomic<uint32_t> muState{0};
};

} // namespace Qorv
