#include "engine/gfx/texture/TextureProperty.h"

namespace Qorv {

Property* TextureProperty::Clone()
{
    TextureProperty* clone = new TextureProperty();
    if (clone)
        _copyBindingTo(clone);
    return clone;
}

} // namespace Qorv
