/*
 * Reports success without doing anything; the product id is ignored.
 */
#include "engine/net/NetLibrary.h"

namespace Qorv {

bool lib_net_init(const char*)
{
    return lib_net_platform_init();
}

bool lib_net_platform_init()
{
    return true;
}

} // namespace Qorv
