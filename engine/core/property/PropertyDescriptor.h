#pragma once
// Describes a property for editors: its name, default and range or value
// list, filled from a short init string. Each type has its own descriptor;
// the factory keeps their creators beside the property creators.
#include <cstddef>
#include <cstdint>

#include "engine/core/property/InitMacro.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

class Property;
class SerialData;

class PropertyDescriptor
{
public:
    PropertyDescriptor() = default;
    virtual ~PropertyDescriptor() = default;
    PropertyDescriptor(const PropertyDescriptor&) = delete;
    PropertyDescriptor& operator=(const PropertyDescriptor&) = delete;

    static void* operator new(size_t size) noexcept; // null when the region is full
    static void operator delete(void* block);

    virtual uint32_t GetType() const = 0;
    // A copy with every field (tables and texts deep-copied); null when out of memory.
    virtual PropertyDescriptor* Clone() = 0;
    // A property named after this descriptor (the name points into it); a local-storage
    // property starts from the descriptor's default.
    virtual Property* CreateProperty(bool localStorage) = 0;
    virtual bool ProcessInitString(const char* text) = 0;
    // The serialised form: a u32 flag, then the type's fields. False when cut short or
    // damaged.
    virtual bool Read(SerialData* data);
    virtual bool Write(SerialData* data);

    // Keeps at most 31 characters.
    void SetName(const char* name);
    const char* GetName() const { return macName; }
    bool GetFlag() const { return mbFlag; }

protected:
    void _copyBaseTo(PropertyDescriptor* clone) const;

    // A property named after this descriptor: a TLocalStorage holding value when localStorage,
    // else a TProperty. Null when out of memory.
    template <class TProperty, class TLocalStorage, class TValue>
    TProperty* _newProperty(bool localStorage, const TValue& value)
    {
        TProperty* property = localStorage ? new TLocalStorage() : new TProperty();
        if (!property)
            return nullptr;
        property->SetName(GetName());
        if (localStorage)
            property->SetValue(nullptr, value);
        return property;
    }

    // Splits an init string into at most TMaxTokens tokens and returns apply(tokens, count), or
    // unsplit when the text is null, memory is short or the tokenizer refuses it. The tokens live
    // only during apply.
    template <int TMaxTokens, class TApply>
    static bool _applyInitString(const char* text, bool pipeSeparated, bool unsplit, TApply apply)
    {
        char* buffer = InitMacro_AllocateBuffer(text);
        char* tokens[TMaxTokens];
        int count = TMaxTokens;
        bool split = buffer && InitMacro_Tokenize(text, buffer, tokens, &count, pipeSeparated);
        bool result = split ? apply(tokens, count) : unsplit;
        InitMacro_FreeBuffer(buffer);
        return result;
    }

private:
    char macName[PropertyStream::kNameFieldSize] = {};
    bool mbFlag = true;
};

} // namespace Qorv
