/*
 * Init is an empty function in the global namespace.
 */
#include "engine/core/TextResource.h"

void TextResource::Init()
{
}
