/*
 * Implements what all descriptors share: storage from the property region, the fixed-size name and
 * the flag that leads the serialised form.
 */
#include "engine/core/property/PropertyDescriptor.h"

#include <cstring>

#include "engine/core/property/PropertyMemory.h"

namespace Qorv {

void* PropertyDescriptor::operator new(size_t size) noexcept
{
    return PropertyMemory::Allocate(size);
}

void PropertyDescriptor::operator delete(void* block)
{
    PropertyMemory::Free(block);
}

bool PropertyDescriptor::Read(SerialData* data)
{
    uint32_t flag = 0;
    if (!PropertyStream::ReadU32(data, flag))
        return false;
    // Any non-zero value counts as true and Write stores 1, so a 7 read here is written back as 1.
    // A short stream leaves the flag unchanged.
    mbFlag = flag != 0;
    return true;
}

bool PropertyDescriptor::Write(SerialData* data)
{
    return PropertyStream::WriteU32(data, mbFlag ? 1u : 0u);
}

void PropertyDescriptor::SetName(const char* name)
{
    // Longer names are cut. Properties made by _newProperty point at this buffer and hashed its
    // text then, so the name should be set before they are created.
    std::strncpy(macName, name ? name : "", sizeof(macName) - 1);
    macName[sizeof(macName) - 1] = '\0';
}

void PropertyDescriptor::_copyBaseTo(PropertyDescriptor* clone) const
{
    std::memcpy(clone->macName, macName, sizeof(macName));
    clone->mbFlag = mbFlag;
}

} // namespace Qorv
