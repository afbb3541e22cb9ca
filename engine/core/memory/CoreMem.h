#pragma once
// The engine's replaceable allocation hooks. The property system, the file
// serial data and a few game classes allocate through CoreOsMalloc and
// CoreOsFree; until CoreMem::Init installs the engine's hooks (and for any hook
// installed as null) they use the C library.
namespace Qorv {

using CoreMallocHook = void* (*)(unsigned long size);
using CoreMallocFileLineHook = void* (*)(unsigned long size, const char* file, int line);
using CoreFreeHook = void (*)(void* block);

// Installs the three hooks; a null hook restores the C library's default.
void CoreOsInstallMemCallbacks(CoreMallocHook allocate, CoreMallocFileLineHook allocateFileLine, CoreFreeHook free);

// Calls through the installed hooks.
void* CoreOsMalloc(unsigned long size);
void* CoreOsMallocFileLine(unsigned long size, const char* file, int line);
void CoreOsFree(void* block);

// The C library defaults.
void* DefaultMalloc(unsigned long size);
void* DefaultMallocFileLine(unsigned long size, const char* file, int line);
void DefaultFree(void* block);

class CoreMem
{
public:
    // Installs the engine's hooks: allocations from the "Core" token.
    static void Init();

    static void* MyCoreMalloc(unsigned long size);                                     // pointer alignment
    static void* MyCoreMallocFileLine(unsigned long size, const char* file, int line); // alignment 16
    static void MyCoreFree(void* block);
};

} // namespace Qorv
