/*
 * Init runs no statements, so calling it repeatedly changes nothing.
 */
#include "engine/core/TextureDictionaryHandler.h"

namespace Qorv {

void TextureDictionaryHandler::Init()
{
}

} // namespace Qorv
