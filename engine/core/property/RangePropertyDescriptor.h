/*
 * Holds the limits and default of a float or int property and moves them between an init string,
 * the binary stream and a newly created property. ProcessInitString has the text split and hands
 * the words to _apply, which picks the fields to set. Read and Write handle the base part first
 * and then the three numbers, through static helpers that choose the float or integer call from
 * ValueType.
 */
#pragma once
// Descriptor of a number type (float, int): minimum, maximum and default, set
// by DEFAULT(v) or RANGE(min, default, max). Any other first word is accepted
// and changes nothing.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/core/property/PropertyDescriptor.h"
#include "engine/core/property/PropertyLocalStorage.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"

namespace Qorv {

// TProperty must supply ValueType and kTypeId; any ValueType other than float goes through atoi
// and the signed 32-bit stream calls.
template <class TProperty>
class RangePropertyDescriptor : public PropertyDescriptor
{
public:
    using ValueType = typename TProperty::ValueType;
    static constexpr int kMaxTokens = 8;

    uint32_t GetType() const override { return TProperty::kTypeId; }

    PropertyDescriptor* Clone() override
    {
        RangePropertyDescriptor* clone = new RangePropertyDescriptor();
        if (clone)
        {
            _copyBaseTo(clone);
            clone->mMinimum = mMinimum;
            clone->mMaximum = mMaximum;
            clone->mDefault = mDefault;
        }
        return clone;
    }

    Property* CreateProperty(bool localStorage) override
    {
        return _newProperty<TProperty, PropertyLocalStorage<TProperty>>(localStorage, mDefault);
    }

    bool ProcessInitString(const char* text) override
    {
        return _applyInitString<kMaxTokens>(text, false, true,
                                            [this](char** tokens, int count) { return _apply(tokens, count); });
    }

    bool Read(SerialData* data) override
    {
        // The stream order is minimum, maximum, default, while RANGE has the default in the
        // middle; Write must keep the same order as this.
        return PropertyDescriptor::Read(data) && _read(data, mMinimum) && _read(data, mMaximum) &&
               _read(data, mDefault);
    }

    bool Write(SerialData* data) override
    {
        return PropertyDescriptor::Write(data) && _write(data, mMinimum) && _write(data, mMaximum) &&
               _write(data, mDefault);
    }

    ValueType GetMinimum() const { return mMinimum; }
    ValueType GetMaximum() const { return mMaximum; }
    ValueType GetDefaultValue() const { return mDefault; }

private:
    static constexpr bool kIsFloat = std::is_same<ValueType, float>::value;

    bool _apply(char** tokens, int count)
    {
        if (std::strcmp(tokens[0], "DEFAULT") == 0)
        {
            // The count includes the keyword, and a wrong count returns before any field changes.
            if (count != 2)
                return false;
            mDefault = _parse(tokens[1]);
            return true;
        }
        if (std::strcmp(tokens[0], "RANGE") == 0)
        {
            if (count != 4)
                return false;
            // RANGE(0, 5, 10) arrives as four words and sets minimum 0, default 5 and maximum 10.
            mMinimum = _parse(tokens[1]);
            mDefault = _parse(tokens[2]);
            mMaximum = _parse(tokens[3]);
        }
        return true;
    }

    // Text that does not start with a number gives 0; the integer form stops at the first
    // non-digit, so "2.7" gives 2.
    static ValueType _parse(const char* text)
    {
        if constexpr (kIsFloat)
            return static_cast<float>(std::atof(text));
        else
            return std::atoi(text);
    }
    static bool _read(SerialData* data, ValueType& value)
    {
        // This has to be if constexpr: with a plain if, the float form would not compile, because
        // ReadS32 cannot bind its int32_t& to a float.
        if constexpr (kIsFloat)
            return PropertyStream::ReadFloat(data, value);
        else
            return PropertyStream::ReadS32(data, value);
    }
    static bool _write(SerialData* data, ValueType value)
    {
        if constexpr (kIsFloat)
            return PropertyStream::WriteFloat(data, value);
        else
            return PropertyStream::WriteS32(data, value);
    }

    ValueType mMinimum = 0;
    ValueType mMaximum = 0;
    ValueType mDefault = 0;
};

using FloatPropertyDescriptor = RangePropertyDescriptor<FloatProperty>;
using IntPropertyDescriptor = RangePropertyDescriptor<IntProperty>;

} // namespace Qorv
