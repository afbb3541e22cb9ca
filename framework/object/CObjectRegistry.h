#pragma once
// Named objects by name: 1,024 chained buckets keyed by a pointer to each
// object's own name field (no copy), so an object keeps its name while it is
// registered. The first object registered under a name keeps it. One registry
// exists for the whole run (spCurrentManager). Main thread only.
#include <cstddef>
#include <cstdint>

class CNamedObject;

class CObjectRegistry
{
public:
    static constexpr uint32_t kBuckets = 1024;

    CObjectRegistry();
    ~CObjectRegistry(); // frees the entries, not the objects
    CObjectRegistry(const CObjectRegistry&) = delete;
    CObjectRegistry& operator=(const CObjectRegistry&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    // Adds the object under its current name unless the name is taken; null is ignored.
    // False when nothing was added.
    bool AddObject(CNamedObject* object);
    // Removes the entry of the object's name only when it maps to this very object.
    void RemoveObject(CNamedObject* object);
    // Exact, case-sensitive; null when absent.
    CNamedObject* GetObjectByName(const char* name) const;

    // Hash of a name: sum of c[i] * 5^i over signed characters, unsigned 32-bit.
    static uint32_t Hash(const char* name);
    static uint32_t BucketOf(const char* name) { return Hash(name) & (kBuckets - 1); }

    static CObjectRegistry* spCurrentManager;

private:
    struct SEntry;

    SEntry* mapBuckets[kBuckets];
};
