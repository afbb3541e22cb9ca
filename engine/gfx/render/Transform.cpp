/*
 * Keeps a tree of local matrices and derives the composed ones from them. A changed local matrix
 * does not show in the composed matrices until TreeUpdateComposedMatrix runs on the node or an
 * ancestor. Creation, linking and release go through HierarchyLinks, while the identity flag
 * decides which products the update skips. DepthFirstIterator gives callers the same pre-order
 * walk one step at a time.
 */
#include "engine/gfx/render/Transform.h"

#include "engine/core/math/MatrixMath.h"

namespace Qorv {

GrowableArraySegmented<Transform*> Transform::LoadingManager;

using TransformLinks = HierarchyLinks<Transform>;

namespace {

bool IsIdentity(const Matrix4& m)
{
    // The comparison is exact: a matrix off by a rounding error counts as not identity.
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != Matrix4::IDENTITY.m[i])
            return false;
    return true;
}

} // namespace

Transform::Transform() : mLocal(Matrix4::IDENTITY), mComposed(Matrix4::IDENTITY)
{}

Transform* Transform::CreateArray(unsigned int n)
{
    return TransformLinks::CreateArray(n);
}

void Transform::DeleteArray(Transform* transforms, unsigned int n)
{
    TransformLinks::DeleteArray(transforms, n);
}

Transform* Transform::Create()
{
    return TransformLinks::Create();
}

void Transform::RemoveRef()
{
    TransformLinks::RemoveRef(this);
}

void Transform::AddChild(Transform* child)
{
    TransformLinks::AddChild(this, child);
}

void Transform::SetParent(Transform* parent)
{
    TransformLinks::SetParent(this, parent);
}

void Transform::SetLocalMatrix(const Matrix4* matrix)
{
    mLocal = *matrix;
    if (IsIdentity(mLocal))
        muFlags |= kFlagIdentity;
    else
        muFlags &= ~kFlagIdentity;
}

void Transform::TreeUpdateComposedMatrix()
{
    // The walk of DepthFirstIterator, inlined: this transform, then its
    // subtree in pre-order, never its siblings.
    Transform* t = this;
    // Started below the root, the walk uses the parent's composed matrix as it stands, so that one
    // must be current.
    for (;;)
    {
        if (Transform* parent = t->mpParent)
        {
            if (!((t->muFlags & kFlagIdentity) && (parent->muFlags & kFlagIdentity)))
            {
                // With the flag cleared, this node's children, visited later, multiply too, even
                // where their own local matrix is identity.
                t->muFlags &= ~kFlagIdentity;
                MatrixMult(t->mComposed, t->mLocal, parent->mComposed);
            }
        }
        else if (!(t->muFlags & kFlagIdentity))
            t->mComposed = t->mLocal;

        if (t->mpFirstChild)
        {
            t = t->mpFirstChild;
            continue;
        }
        while (t != this && !t->mpNextSibling)
            t = t->mpParent;
        if (t == this)
            return;
        t = t->mpNextSibling;
    }
}

void Transform::Translate(const Vector3& offset, ApplyMode mode)
{
    Matrix4 t = Matrix4::IDENTITY;
    t.m[12] = offset.x;
    t.m[13] = offset.y;
    t.m[14] = offset.z;
    // With a local matrix that scales by 2, an offset of 1 moves the node by 1 in ParentSpace,
    // applied after the matrix, and by 2 in LocalSpace, applied before it. Replace drops rotation
    // and scale.
    switch (mode)
    {
        case Replace:
            mLocal = t;
            break;
        case ParentSpace:
            MatrixMult(mLocal, mLocal, t);
            break;
        case LocalSpace:
            MatrixMult(mLocal, t, mLocal);
            break;
    }
    muFlags &= ~kFlagIdentity;
}

void Transform::DestroyTree()
{
    TransformLinks::DestroyTree(this);
}

bool Transform::Read(SerialData* stream, Status*)
{
    Matrix4 local;
    for (float& value : local.m)
        if (!stream->ReadF32(value))
            return false;
    uint32_t parent = 0;
    if (!stream->ReadU32(parent))
        return false;
    Transform* parentTransform = nullptr;
    if (!TransformLinks::FindReadParent(this, parent, "transform", parentTransform))
        return false;
    mLocal = local;
    if (!IsIdentity(mLocal))
        muFlags &= ~kFlagIdentity;
    if (parentTransform)
        parentTransform->AddChild(this);
    return true;
}

Transform* DepthFirstIterator::ComputeNextNode(Transform* current, Transform* previous)
{
    if (!current)
    {
        ++miDepth;
        return nullptr;
    }
    // Coming up from a child means the children are done, so the walk must not descend into them
    // again.
    bool climbing = previous && previous->GetParent() == current;
    for (;;)
    {
        if (!climbing)
        {
            if (current->GetFirstChild())
            {
                ++miDepth;
                return current->GetFirstChild();
            }
        }
        if (current == mpRoot)
            return nullptr;
        if (current->GetNextSibling())
            return current->GetNextSibling();
        --miDepth;
        previous = current;
        current = current->GetParent();
        climbing = true;
    }
}

// mpCurrent starts at the root, so the first call already steps past it and callers handle the
// root beforehand. For root A with children B and C, and D under B, the calls yield B, D, C at
// depths 1, 2, 1.
bool DepthFirstIterator::Next()
{
    Transform* next = ComputeNextNode(mpCurrent, mpPrevious);
    mpPrevious = mpCurrent;
    mpCurrent = next;
    return next != nullptr;
}

} // namespace Qorv
