/*
 * Sends each CoreOs call through an atomic function pointer, or to the C library while that
 * pointer is null. CoreMem::Init fills all three pointers with functions that allocate from Memory
 * with CoreToken and free by address.
 */
#include "engine/core/memory/CoreMem.h"

#include "engine/core/memory/Memory.h"

#include <atomic>
#include <cstdlib>

namespace Qorv {

namespace {

std::atomic<CoreMallocHook> spfMalloc{nullptr};
std::atomic<CoreMallocFileLineHook> spfMallocFileLine{nullptr};
std::atomic<CoreFreeHook> spfFree{nullptr};

} // namespace

void CoreOsInstallMemCallbacks(CoreMallocHook allocate, CoreMallocFileLineHook allocateFileLine, CoreFreeHook free)
{
    // Three separate stores, so a thread allocating meanwhile can see a mix of old and new hooks;
    // install them before other threads allocate.
    spfMalloc = allocate;
    spfMallocFileLine = allocateFileLine;
    spfFree = free;
}

void* CoreOsMalloc(unsigned long size)
{
    // Loaded once, so that the test and the call use the same pointer even if another thread
    // installs hooks in between.
    CoreMallocHook hook = spfMalloc;
    return hook ? hook(size) : DefaultMalloc(size);
}

void* CoreOsMallocFileLine(unsigned long size, const char* file, int line)
{
    CoreMallocFileLineHook hook = spfMallocFileLine;
    return hook ? hook(size, file, line) : DefaultMallocFileLine(size, file, line);
}

void CoreOsFree(void* block)
{
    CoreFreeHook hook = spfFree;
    if (hook)
        hook(block);
    else
        DefaultFree(block);
}

void* DefaultMalloc(unsigned long size)
{
    return std::malloc(size);
}

void* DefaultMallocFileLine(unsigned long size, const char*, int)
{
    return std::malloc(size);
}

void DefaultFree(void* block)
{
    std::free(block);
}

void CoreMem::Init()
{
    CoreOsInstallMemCallbacks(MyCoreMalloc, MyCoreMallocFileLine, MyCoreFree);
}

void* CoreMem::MyCoreMalloc(unsigned long size)
{
    // Pointer alignment of the host rather than 4: the hooks' callers keep pointers in the memory.
    return Memory::Malloc(size, &Memory::CoreToken, alignof(void*));
}

void* CoreMem::MyCoreMallocFileLine(unsigned long size, const char*, int)
{
    return Memory::Malloc(size, &Memory::CoreToken, 16);
}

void CoreMem::MyCoreFree(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
