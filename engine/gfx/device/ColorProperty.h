#pragma once
// Type 257: an RGBA colour field, 4 bytes red, green, blue, alpha; the same
// four bytes in data. Text form "r g b a".
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyDescriptor.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/Color.h"

namespace Qorv {

class ColorProperty : public Property
{
public:
    static constexpr uint32_t kTypeId = kPropertyTypeColor;

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    // Exactly four numbers, each cut to 8 bits; else false and the value stays.
    bool FromString(void* object, const char* text) override;
    // False below 6 bytes; the text is cut to size - 2 characters.
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, const Color& value);
    virtual const Color* GetValue(const void* object) const;
};

class ColorPropertyLocalStorage : public ColorProperty
{
public:
    Property* Clone() override;
    void SetValue(void* object, const Color& value) override;
    const Color* GetValue(const void* object) const override;

private:
    Color mValue = Color(0, 0, 0, 255);
};

class ColorPropertyDescriptor : public PropertyDescriptor
{
public:
    uint32_t GetType() const override { return ColorProperty::kTypeId; }
    PropertyDescriptor* Clone() override;
    Property* CreateProperty(bool localStorage) override;
    // "RGBA" or "COLOR" and four numbers; an empty text sets (0, 0, 0, 0).
    bool ProcessInitString(const char* text) override;
    bool Read(SerialData* data) override;
    bool Write(SerialData* data) override;
    const Color* GetDefaultValue() const { return &mDefault; }

private:
    Color mDefault = Color(0, 0, 0, 255);
};

} // namespace Qorv
