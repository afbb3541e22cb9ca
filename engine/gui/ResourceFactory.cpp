/*
 * Maps each drawable resource kind to a function that makes one, through a table indexed by kind;
 * registering a kind again replaces its creator.
 */
#include "engine/gui/ResourceFactory.h"

namespace Qorv {

ResourceFactory& ResourceFactory::Instance()
{
    static ResourceFactory sInstance;
    return sInstance;
}

void ResourceFactory::RegisterCreator(DrawableResource::DrawableResourceTypeId type, Creator creator)
{
    if (type < DrawableResource::kTypeCount)
        mapCreators[type] = creator;
}

DrawableResource* ResourceFactory::CreateResource(DrawableResource::DrawableResourceTypeId type) const
{
    return HasCreator(type) ? mapCreators[type]() : nullptr;
}

} // namespace Qorv
