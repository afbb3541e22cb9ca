/*
 * Keeps a linked list of named data blocks, threaded through the registrant objects themselves so
 * that registering allocates nothing. Constructing a registrant adds it and destroying it takes it
 * out; the block is held by pointer and must outlive its registrant.
 */
#include "engine/core/io/InjectedBlockRegistrar.h"

#include <cstring>

namespace Qorv {

namespace {

InjectedBlockRegistrant* spHead = nullptr;

uint32_t _bigEndian32(const uint8_t* bytes)
{
    // Widening before the shift keeps a top byte of 0x80 or more from overflowing int. Bytes 0, 0,
    // 1, 44 give 256 + 44 = 300.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

} // namespace

uint32_t InjectedBlock::GetCapacity() const
{
    return _bigEndian32(capacity);
}

uint32_t InjectedBlock::GetSize() const
{
    return _bigEndian32(size);
}

InjectedBlockRegistrant::InjectedBlockRegistrant(const InjectedBlock* block) : mpBlock(block)
{
    InjectedBlockRegistrar::_add(this);
}

InjectedBlockRegistrant::~InjectedBlockRegistrant()
{
    InjectedBlockRegistrar::_remove(this);
}

InjectedBlockRegistrant* InjectedBlockRegistrar::GetRegistrationList()
{
    return spHead;
}

const InjectedBlock* InjectedBlockRegistrar::Find(const char* name)
{
    for (InjectedBlockRegistrant* r = spHead; r; r = r->mpNext)
    {
        // The newest registrant is tested first, so it wins when names repeat.
        if (std::strncmp(r->mpBlock->name, name, sizeof r->mpBlock->name) == 0)
            return r->mpBlock;
    }
    return nullptr;
}

void InjectedBlockRegistrar::_add(InjectedBlockRegistrant* registrant)
{
    registrant->mpNext = spHead;
    spHead = registrant;
}

void InjectedBlockRegistrar::_remove(InjectedBlockRegistrant* registrant)
{
    // link addresses the pointer to change, so removing the head needs no special case.
    for (InjectedBlockRegistrant** link = &spHead; *link; link = &(*link)->mpNext)
    {
        if (*link == registrant)
        {
            *link = registrant->mpNext;
            return;
        }
    }
}

} // namespace Qorv
