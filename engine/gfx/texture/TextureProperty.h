#pragma once
// Type 256: a texture field (a Texture*, reference counted by the property).
// Data carries a u32 texture index, a 1-based position among the textures of
// the graphics file being read (0 for none); it is kept in the property, and
// the reader of the enclosing record resolves it with SetValue.
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyDescriptor.h"
#include "engine/core/property/PropertyTypeIds.h"

namespace Qorv {

class Texture;

class TextureProperty : public Property
{
public:
    static constexpr uint32_t kTypeId = kPropertyTypeTexture;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void*, const char*) override { return false; }
    bool ToString(const void*, char*, unsigned int) override { return false; }

    virtual void SetTextureIndex(void* object, uint32_t index);
    virtual uint32_t GetTextureIndex(const void* object) const;
    // References the new texture before releasing the old one.
    virtual void SetValue(void* object, Texture* texture);
    virtual Texture* GetValue(const void* object) const;

protected:
    uint32_t muTextureIndex = 0;
};

class TexturePropertyLocalStorage : public TextureProperty
{
public:
    ~TexturePropertyLocalStorage() override;
    Property* Clone() override;
    void SetValue(void* object, Texture* texture) override;
    Texture* GetValue(const void* object) const override;

private:
    Texture* mpTexture = nullptr;
};

class TexturePropertyDescriptor : public PropertyDescriptor
{
public:
    uint32_t GetType() const override { return TextureProperty::kTypeId; }
    PropertyDescriptor* Clone() override;
    Property* CreateProperty(bool localStorage) override;
    bool ProcessInitString(const char*) override { return false; }
    bool Read(SerialData* data) override;
    bool Write(SerialData* data) override;
    uint8_t GetOwnFlag() const { return muFlag; }

private:
    uint8_t muFlag = 1;
};

} // namespace Qorv
