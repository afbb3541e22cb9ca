/*
 * Init has no body to run and keeps no state.
 */
#include "engine/core/TextureReferenceHandler.h"

namespace Qorv {

void TextureReferenceHandler::Init()
{
}

} // namespace Qorv
