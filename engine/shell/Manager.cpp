#include "engine/shell/Manager.h"

namespace Qorv {
namespace Shell {

void Manager::Init()
{}

void Manager::SetDisplayScale(float, float)
{}

void Manager::Render()
{}

void Manager::Clear()
{}

void Manager::Shutdown()
{}

} // namespace Shell
} // namespace Qorv
