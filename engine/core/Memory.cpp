#include "engine/core/Memory.h"

#include <cstdlib>

namespace Qorv {
namespace Memory {

Token DefaultToken(kTransient, "Default", kCategoryScopeDefault, 0);
Token NewToken(kTransient, "new", kCategoryScopeDefault, 0);
Token ThreadStackToken(kTemporary, "ThreadStack", kCategoryNone, 0);

// Until the regions exist every allocation comes from the host heap.
void* Malloc(unsigned long size, Token*, uint32_t)
{
    return std::malloc(size ? size : 1);
}

void* Realloc(void* block, unsigned long size, Token*, uint32_t)
{
    return std::realloc(block, size ? size : 1);
}

void Free(void* block)
{
    std::free(block);
}

} // namespace Memory
} // namespace Qorv
