#pragma once
// Lets the engine's own allocators tell the address sanitizer which bytes of
// their arenas are handed out, so that use after free and writes past the
// requested size are reported as they are for host memory. Without the
// sanitizer these calls compile to nothing.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QORV_HOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QORV_HOST_ASAN 1
#endif
#endif

#if defined(QORV_HOST_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace Qorv {
namespace Platform {

#if defined(QORV_HOST_ASAN)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Whether the byte is marked as not to be touched (always false without the sanitizer).
inline bool IsMemoryPoisoned(const void* address)
{
#if defined(QORV_HOST_ASAN)
    return __asan_address_is_poisoned(address) != 0;
#else
    (void)address;
    return false;
#endif
}

inline void PoisonMemory(const void* address, size_t size)
{
#if defined(QORV_HOST_ASAN)
    __asan_poison_memory_region(address, size);
#else
    (void)address;
    (void)size;
#endif
}

inline void UnpoisonMemory(const void* address, size_t size)
{
#if defined(QORV_HOST_ASAN)
    __asan_unpoison_memory_region(address, size);
#else
    (void)address;
    (void)size;
#endif
}

// Has the leak checker scan the range for pointers at exit, as it scans the
// host heap: the engine's regions are mapped, not allocated, so host blocks
// held only by objects in them (a phantom out of the world, say) would
// otherwise be reported as lost while their owner is still alive.
inline void RegisterLeakRoot(const void* address, size_t size)
{
#if defined(QORV_HOST_ASAN)
    __lsan_register_root_region(address, size);
#else
    (void)address;
    (void)size;
#endif
}

} // namespace Platform
} // namespace Qorv
