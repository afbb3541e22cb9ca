#include "engine/gfx/render/Transform.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

#include <new>

namespace Qorv {

GrowableArraySegmented<Transform*> Transform::LoadingManager;

namespace {

bool IsIdentity(const Matrix4& m)
{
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
    if (n == 0)
        return nullptr;
    void* block = Memory::Malloc(sizeof(Transform) * static_cast<unsigned long>(n), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    Transform* transforms = static_cast<Transform*>(block);
    for (unsigned int i = 0; i < n; ++i)
    {
        new (&transforms[i]) Transform();
        transforms[i].muFlags |= kFlagArrayMember;
    }
    return transforms;
}

void Transform::DeleteArray(Transform* transforms, unsigned int n)
{
    if (!transforms)
        return;
    for (unsigned int i = 0; i < n; ++i)
        transforms[i].~Transform();
    Memory::Free(transforms);
}

Transform* Transform::Create()
{
    void* block = Memory::Malloc(sizeof(Transform), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    Transform* transform = new (block) Transform();
    transform->muRefCount = 1;
    return transform;
}

void Transform::RemoveRef()
{
    if (muRefCount > 0)
        --muRefCount;
    if (muRefCount == 0 && !(muFlags & kFlagArrayMember))
    {
        DestroyTree();
        SetParent(nullptr);
        this->~Transform();
        Memory::Free(this);
    }
}

void Transform::AddChild(Transform* child)
{
    child->mpNextSibling = nullptr;
    if (!mpFirstChild)
        mpFirstChild = child;
    else
    {
        Transform* last = mpFirstChild;
        while (last->mpNextSibling)
            last = last->mpNextSibling;
        last->mpNextSibling = child;
    }
    ++muChildCount;
    child->SetParent(this);
    child->AddRef();
}

void Transform::SetParent(Transform* parent)
{
    Transform* old = mpParent;
    if (parent)
        parent->AddRef();
    mpParent = parent;
    if (old)
        old->RemoveRef();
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
    for (;;)
    {
        if (Transform* parent = t->mpParent)
        {
            if (!((t->muFlags & kFlagIdentity) && (parent->muFlags & kFlagIdentity)))
            {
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
    Transform* child = mpFirstChild;
    while (child)
    {
        child->DestroyTree();
        Transform* next = child->mpNextSibling;
        child->SetParent(nullptr);
        child->mpNextSibling = nullptr;
        child->RemoveRef();
        child = next;
    }
    mpFirstChild = nullptr;
    muChildCount = 0;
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
    // A parent must have been read before this transform; this one may
    // already be listed, so its own position is refused too.
    Transform* parentTransform = nullptr;
    if (parent != 0)
    {
        const uint32_t listed = static_cast<uint32_t>(LoadingManager.GetCount());
        if (parent > listed || LoadingManager[int32_t(parent - 1)] == this)
        {
            Log::Error("Gfx", "transform names parent %u of the %u read so far", parent, listed);
            return false;
        }
        parentTransform = LoadingManager[int32_t(parent - 1)];
        for (Transform* up = parentTransform; up; up = up->mpParent)
            if (up == this)
            {
                Log::Error("Gfx", "transform names its own descendant %u as parent", parent);
                return false;
            }
    }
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

bool DepthFirstIterator::Next()
{
    Transform* next = ComputeNextNode(mpCurrent, mpPrevious);
    mpPrevious = mpCurrent;
    mpCurrent = next;
    return next != nullptr;
}

} // namespace Qorv
