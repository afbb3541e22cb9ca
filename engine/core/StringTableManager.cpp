/*
 * Init takes a token and a root directory but uses neither.
 */
#include "engine/core/StringTableManager.h"

namespace Qorv {

void StringTableManager::Init(Memory::Token*, const char*)
{
}

} // namespace Qorv
