#pragma once
// One creator per drawable resource kind, registered by lib_gui_init.
#include "engine/gui/DrawableResource.h"

namespace Qorv {

class ResourceFactory
{
public:
    using Creator = DrawableResource* (*)();

    // Created on first use, both entries empty.
    static ResourceFactory& Instance();

    // A kind outside the table is ignored.
    void RegisterCreator(DrawableResource::DrawableResourceTypeId type, Creator creator);
    // Null without a creator; the caller owns the resource (DrawableResource::Destroy).
    DrawableResource* CreateResource(DrawableResource::DrawableResourceTypeId type) const;
    bool HasCreator(DrawableResource::DrawableResourceTypeId type) const
    {
        return type < DrawableResource::kTypeCount && mapCreators[type];
    }

private:
    ResourceFactory() = default;

    Creator mapCreators[DrawableResource::kTypeCount] = {};
};

} // namespace Qorv
