#include "engine/shell/Variable.h"

namespace Qorv {
namespace Shell {

void Variable::Init()
{
}

} // namespace Shell
} // namespace Qorv
