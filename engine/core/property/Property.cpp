#include "engine/core/property/Property.h"

#include "engine/core/property/PropertyMemory.h"

namespace Qorv {

void* Property::operator new(size_t size) noexcept
{
    return PropertyMemory::Allocate(size);
}

void Property::operator delete(void* block)
{
    PropertyMemory::Free(block);
}

Property::Property()
    : mListNode(this), mpName(""), muLocation(0), muNameHash(PropertyStream::NameHash("")), muAddressMode(0)
{}

Property::~Property() = default;

void Property::SetOffset(unsigned int offset)
{
    muLocation = offset;
}

void Property::SetAddress(void* address)
{
    muLocation = reinterpret_cast<uintptr_t>(address);
    muAddressMode = 1;
}

void* Property::_fieldAddress(void* object) const
{
    if (muAddressMode)
        return GetAddress();
    return static_cast<char*>(object) + muLocation;
}

const void* Property::_fieldAddress(const void* object) const
{
    if (muAddressMode)
        return GetAddress();
    return static_cast<const char*>(object) + muLocation;
}

void Property::_copyBindingTo(Property* clone) const
{
    clone->mpName = mpName;
    clone->muNameHash = muNameHash;
    clone->muLocation = muLocation;
    clone->muAddressMode = muAddressMode;
}

} // namespace Qorv
