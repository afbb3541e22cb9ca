#pragma once
// Maps every placed object's 64-bit unique id to the object while a level is
// loaded, linked and initialised. Exists between Init and Shutdown only; a
// lookup outside that window finds nothing.
//
// The instance-reference linker resolves its references through this
// registry: Init hands it the lookup, Shutdown shuts it down first. The linker
// installs itself with SetLinkerHooks.
#include <cstdint>

namespace Qorv {

namespace Memory {
class Token;
}

class UidRegistry
{
public:
    using Resolver = void* (*)(const uint64_t& id);
    using LinkerInitFn = void (*)(Resolver resolver);
    using LinkerShutdownFn = void (*)();

    // Creates the map on token and starts the linker with Lookup as its resolver. False when the
    // map cannot be allocated. A second Init without Shutdown starts from an empty map.
    static bool Init(Memory::Token* token);
    // Shuts the linker down, then frees the map.
    static void Shutdown();
    static bool IsInitialised();

    // An id registered again maps to the new object; null objects are entered too.
    static void Register(const uint64_t& id, void* object);
    // The object, or null when the id is not registered (or there is no registry).
    static void* Lookup(const uint64_t& id);
    // True when the id has an entry, a null one included.
    static bool IsRegistered(const uint64_t& id);

    static void SetLinkerHooks(LinkerInitFn init, LinkerShutdownFn shutdown);
};

} // namespace Qorv
