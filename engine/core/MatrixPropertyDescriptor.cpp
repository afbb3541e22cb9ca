/*
 * Answers for the matrix type with its id, descriptor copies and new properties.
 */
#include "engine/core/MatrixPropertyDescriptor.h"

#include "engine/core/Matrix4.h"
#include "engine/core/MatrixProperty.h"

namespace Qorv {

uint32_t MatrixPropertyDescriptor::GetType() const
{
    return MatrixProperty::kTypeId;
}

PropertyDescriptor* MatrixPropertyDescriptor::Clone()
{
    MatrixPropertyDescriptor* clone = new MatrixPropertyDescriptor();
    if (clone)
        _copyBaseTo(clone);
    return clone;
}

Property* MatrixPropertyDescriptor::CreateProperty(bool localStorage)
{
    // Both branches yield a MatrixProperty pointer, so the local-storage class must stay derived
    // from it. The result gets the descriptor's name but no field binding here.
    MatrixProperty* property = localStorage ? new MatrixPropertyLocalStorage() : new MatrixProperty();
    if (property)
        property->SetName(GetName());
    return property;
}

} // namespace Qorv
