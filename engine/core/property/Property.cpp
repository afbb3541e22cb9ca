/*
 * Holds the part of a typed binding that does not depend on the value's type: where the field
 * lies, which values it admits and what happens to a refused one. Binding comes first, through
 * SetOffset or SetAddress, then optionally SetRange or SetValues. The checks _inRange and
 * _allFinite pass a bad value to Refuse, which logs it and carries out the part of the refusal
 * policy that needs no knowledge of the type. Storing values is left to the typed subclasses.
 */
#include "engine/core/property/Property.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/property/PropertyMemory.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "platform/Log.h"

namespace Qorv {

// Being noexcept, a null from Allocate makes the whole new expression yield null without running
// the constructor, so callers test the result instead of catching an exception.
void* Property::operator new(size_t size) noexcept
{
    return PropertyMemory::Allocate(size);
}

void Property::operator delete(void* block)
{
    PropertyMemory::Free(block);
}

Property::Property()
    : mListNode(this), mpName(""), muLocation(0), muNameHash(PropertyStream::NameHash("", 0)), muAddressMode(0)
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
    // Runs after location and mode are set, so that an override reading the field through
    // _fieldAddress reaches the newly bound record. The record must therefore already hold its
    // defaults when it is bound.
    _noteBoundDefault();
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

// The list node is left out, so the clone is in no list. Name and value table are shared pointers
// and must outlive the clone too. The mode is copied directly, not through SetAddress, so
// _noteBoundDefault does not run for the clone.
void Property::_copyBindingTo(Property* clone) const
{
    clone->mpName = mpName;
    clone->muNameHash = muNameHash;
    clone->muNameLength = muNameLength;
    clone->muLocation = muLocation;
    clone->muAddressMode = muAddressMode;
    clone->muHasRange = muHasRange;
    clone->muRefusal = muRefusal;
    clone->mfMin = mfMin;
    clone->mfMax = mfMax;
    clone->mpValues = mpValues;
    clone->muValueCount = muValueCount;
}

void Property::SetRange(double min, double max, ERefusal refusal)
{
    mfMin = min;
    mfMax = max;
    muHasRange = 1;
    muRefusal = refusal;
}

void Property::SetValues(const PropertyValues& values, ERefusal refusal)
{
    // Returns before the refusal is touched, so undeclared values leave earlier settings as they
    // were.
    if (!values.Declared())
        return;
    if (values.mpList)
    {
        mpValues = values.mpList;
        muValueCount = values.muCount;
        muRefusal = refusal;
        return;
    }
    // Consecutive values become a plain range with both ends included: Count(4) is stored as 0 to
    // 3.
    SetRange(values.miFirst, values.miLast, refusal);
}

void Property::Refuse(const char* value, const char* why) const
{
    const bool fail = muRefusal == kFailObject;
    char first[24] = "default kept";
    // Only words the warning. Nothing here writes the first value into the field.
    if (muRefusal == kUseFirst)
        std::snprintf(first, sizeof first, "%d used", FirstValue());
    Log::Warning("Property", "\"%s\" property \"%s\": %s %s; %s", PropertyObjectFactory::GetCurrentContext().macName,
                 mpName, value, why, fail ? "object refused" : first);
    // A class-wide record may still hold the previous object's value, so its default is put back.
    // In offset mode the field is left untouched.
    if ((muRefusal == kKeepDefault || muRefusal == kTakeOthers) && muAddressMode)
        _restoreBoundDefault();
    if (fail)
        PropertyObjectFactory::RefuseCurrentObject();
}

bool Property::_inRange(double value, const char* text) const
{
    // A list takes precedence over a range when both were set. Every int32 is exact as a double,
    // so comparing with == is reliable here.
    if (muValueCount)
    {
        for (unsigned int i = 0; i < muValueCount; ++i)
        {
            if (value == mpValues[i])
                return true;
        }
        char why[96] = "is not one of";
        size_t used = std::strlen(why);
        // With 1, 2 and 4 listed, the text becomes "is not one of 1, 2, 4". snprintf returns the
        // length it wanted to write, so used can pass the buffer size; the loop condition then
        // stops before the subtraction could wrap.
        for (unsigned int i = 0; i < muValueCount && used < sizeof why; ++i)
        {
            int wrote = std::snprintf(why + used, sizeof why - used, "%s %d", i ? "," : "", mpValues[i]);
            used += wrote > 0 ? static_cast<size_t>(wrote) : 0;
        }
        Refuse(text, why);
        return false;
    }
    // NaN fails both comparisons, so a declared range refuses it, while a property without a range
    // lets it through here.
    if (!muHasRange || (value >= mfMin && value <= mfMax))
        return true;
    char why[64];
    std::snprintf(why, sizeof why, "is outside %.9g to %.9g", mfMin, mfMax);
    Refuse(text, why);
    return false;
}

bool Property::_allFinite(const float* values, unsigned int count) const
{
    for (unsigned int i = 0; i < count; ++i)
    {
        if (std::isfinite(values[i]))
            continue;
        char text[32];
        std::snprintf(text, sizeof text, count == 1 ? "%g" : "component %g", static_cast<double>(values[i]));
        Refuse(text, "is not finite");
        // Stops at the first bad component, so a whole vector or matrix gives one warning.
        return false;
    }
    return true;
}

} // namespace Qorv
