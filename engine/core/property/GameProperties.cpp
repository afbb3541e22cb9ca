/*
 * Registers the asset and instance reference types with PropertyFactory and supplies the functions
 * that create and destroy their properties and descriptors. Init passes those functions to the
 * factory, then installs the hooks of InstancePropertyLinker. The functions keep no state, and
 * each created object belongs to the caller until the matching destroy function takes it.
 */
#include "engine/core/property/GameProperties.h"

#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/AssetPropertyDescriptor.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/InstancePropertyDescriptor.h"
#include "engine/core/property/types/InstancePropertyLinker.h"

namespace Qorv {

// Keeps no record of having run: a second call would repeat both registrations and the hook
// installation, so call it once.
void GameProperties::Init()
{
    PropertyFactory::RegisterPropertyType(
        Game::AssetProperty::kTypeId, "QORV_PROPTYPE_ASSET", Game::CreateAssetProperty, Game::DestroyAssetProperty,
        Game::CreateAssetPropertyDescriptor, Game::DestroyAssetPropertyDescriptor, PropertyStream::SkipFixed<8>);
    PropertyFactory::RegisterPropertyType(Game::InstanceProperty::kTypeId, "QORV_PROPTYPE_INSTANCE",
                                          Game::CreateInstanceProperty, Game::DestroyInstanceProperty,
                                          Game::CreateInstancePropertyDescriptor,
                                          Game::DestroyInstancePropertyDescriptor, PropertyStream::SkipFixed<8>);
    // Comes last, so both registration calls have been made before a hook can run.
    InstancePropertyLinker::InstallRegistryHooks();
}

namespace Game {

Property* CreateAssetProperty(bool localStorage)
{
    if (localStorage)
        return new AssetPropertyLocalStorage();
    return new AssetProperty();
}

void DestroyAssetProperty(Property* property)
{
    // Handles both asset classes through the base pointer, which relies on a virtual destructor;
    // null does nothing.
    delete property;
}

PropertyDescriptor* CreateAssetPropertyDescriptor()
{
    return new AssetPropertyDescriptor();
}

void DestroyAssetPropertyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

Property* CreateInstanceProperty(bool localStorage)
{
    if (localStorage)
        return new InstancePropertyLocalStorage();
    return new InstanceProperty();
}

void DestroyInstanceProperty(Property* property)
{
    // Takes either class that CreateInstanceProperty returns.
    delete property;
}

PropertyDescriptor* CreateInstancePropertyDescriptor()
{
    return new InstancePropertyDescriptor();
}

void DestroyInstancePropertyDescriptor(PropertyDescriptor* descriptor)
{
    delete descriptor;
}

} // namespace Game
} // namespace Qorv
