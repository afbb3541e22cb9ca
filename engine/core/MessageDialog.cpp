#include "engine/core/MessageDialog.h"

namespace Qorv {

void MessageDialog::Init(bool)
{
}

void MessageDialog::Update()
{
}

bool MessageDialog::Show(const char*)
{
    return false;
}

} // namespace Qorv
