/*
 * Registers two graphics property types with the property factory, handing it callbacks that build
 * and delete each type's properties and descriptors. Init runs the registration once per process,
 * guarded by a file-level flag, and then writes a success status on every call. The factory
 * reaches the helpers only through the function pointers passed there.
 */
#include "engine/gfx/device/GfxProperties.h"

#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gfx/texture/TextureProperty.h"

namespace Qorv {

namespace {

bool sbRegistered = false;

Property* _createTexture(bool localStorage)
{
    // The flag picks the concrete class here, so callers hold either variant through the same base
    // pointer.
    if (localStorage)
        return new TexturePropertyLocalStorage();
    return new TextureProperty();
}

Property* _createColor(bool localStorage)
{
    if (localStorage)
        return new ColorPropertyLocalStorage();
    return new ColorProperty();
}

void _destroy(Property* property)
{
    // Pairs with the plain new in both create callbacks, which is why texture and colour can share
    // it.
    delete property;
}

PropertyDescriptor* _createTextureDescriptor()
{
    return new TexturePropertyDescriptor();
}

PropertyDescriptor* _createColorDescriptor()
{
    return new ColorPropertyDescriptor();
}

void _destroyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

} // namespace

void GfxProperties::Init(Status* status)
{
    if (!sbRegistered)
    {
        // Set before the two calls and not cleared anywhere in this code, so registration is never
        // repeated.
        sbRegistered = true;
        // Both encode 4 bytes.
        PropertyFactory::RegisterPropertyType(TextureProperty::kTypeId, "QORV_PROPTYPE_TEXTURE", _createTexture,
                                              _destroy, _createTextureDescriptor, _destroyDescriptor,
                                              PropertyStream::SkipFixed<4>);
        PropertyFactory::RegisterPropertyType(ColorProperty::kTypeId, "QORV_PROPTYPE_COLOR", _createColor, _destroy,
                                              _createColorDescriptor, _destroyDescriptor, PropertyStream::SkipFixed<4>);
    }
    Status(Status::kSuccess, 0).CopyTo(status);
}

} // namespace Qorv
