#pragma once
// The animation sources an animation tree is built from, in order: animations
// (kind -1) and external entries (kind -3, such as a rag-doll state, whose
// data may be null). Owns its entries, not the animations (they are assets).
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {
class Animation;
}

class CAdditiveAnimList
{
public:
    enum : int32_t
    {
        kKindAnimation = -1,
        kKindExternal = -3,
    };
    struct SEntry
    {
        int32_t miKind;
        void* mpData;
    };

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    explicit CAdditiveAnimList(unsigned int capacity);
    ~CAdditiveAnimList();
    CAdditiveAnimList(const CAdditiveAnimList&) = delete;
    CAdditiveAnimList& operator=(const CAdditiveAnimList&) = delete;

    // The new entry's index; the capacity when the list is full (or memory ran out).
    unsigned int AddAnim(Qorv::Animation* animation);
    unsigned int AddExternal(void* data);
    // The animation entry at index plays another animation; false out of range or for an external entry.
    bool SetAnim(unsigned int index, Qorv::Animation* animation);

    unsigned int GetCapacity() const { return muCapacity; }
    unsigned int GetCount() const { return muCount; }
    const SEntry* GetEntry(unsigned int index) const { return index < muCount ? mppEntries[index] : nullptr; }

private:
    unsigned int _add(int32_t kind, void* data);

    unsigned int muCapacity;
    unsigned int muCount = 0;
    SEntry** mppEntries = nullptr;
};
