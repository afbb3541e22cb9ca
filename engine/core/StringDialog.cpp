/*
 * Show returns false at once; Init and Update do nothing.
 */
#include "engine/core/StringDialog.h"

namespace Qorv {

void StringDialog::Init(bool)
{
}

void StringDialog::Update()
{
}

bool StringDialog::Show(const char*)
{
    return false;
}

} // namespace Qorv
