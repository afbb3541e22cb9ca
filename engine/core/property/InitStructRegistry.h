#pragma once
// Keeps a copy of an object's initial data from its post-stuff step to its
// initialisation, keyed by the pair (owner, structure). Exists between Init
// and Shutdown; blocks come from the "InitStruct" token.

namespace Qorv {

class InitStructRegistry
{
public:
    // False when the map cannot be allocated. A second Init without Shutdown starts empty.
    static bool Init();
    // Frees every copied block and the map.
    static void Shutdown();
    static bool IsInitialised();

    // Copies size bytes of structure under (owner, structure), replacing (and freeing) an
    // earlier copy of the same key. False when there is no registry or no memory.
    static bool Register(void* owner, void* structure, unsigned int size);
    // Copies the saved bytes back over structure. False, and nothing changes, when there is no
    // registry, no copy under the key, or the copy is smaller than size.
    static bool RestoreStruct(void* owner, void* structure, unsigned int size);
};

} // namespace Qorv
