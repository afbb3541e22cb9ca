#pragma once
// One node of a tree of coordinate frames: a local matrix relative to the
// parent and a composed matrix relative to the tree's root (child local x
// parent composed). The identity flag lets untouched branches skip their
// products.
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/HierarchyLinks.h"

#include <cstdint>

namespace Qorv {

class Transform
{
public:
    static constexpr uint32_t kFlagArrayMember = 0x1;
    static constexpr uint32_t kFlagIdentity = 0x2;
    static constexpr uint32_t kFlagReserved = 0x4;

    enum ApplyMode : uint32_t
    {
        Replace = 0,
        ParentSpace = 1,
        LocalSpace = 2,
    };

    // The transforms read from the graphics file being read; records refer
    // to them 1-based.
    static GrowableArraySegmented<Transform*> LoadingManager;

    Transform();

    // n constructed transforms in one block, each an array member; null when
    // memory runs out.
    static Transform* CreateArray(unsigned int n);
    static void DeleteArray(Transform* transforms, unsigned int n);
    static Transform* Create(); // a single transform with one reference

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    void AddChild(Transform* child);
    void SetParent(Transform* parent);
    Transform* GetParent() const { return mpParent; }
    Transform* GetFirstChild() const { return mpFirstChild; }
    Transform* GetNextSibling() const { return mpNextSibling; }
    uint32_t GetNumChildren() const { return muChildCount; }
    uint32_t GetFlags() const { return muFlags; }
    // Writers that store into the local matrix directly clear these themselves.
    void ClearFlags(uint32_t flags) { muFlags &= ~flags; }

    void SetLocalMatrix(const Matrix4* matrix);
    Matrix4* GetLocalMatrix() { return &mLocal; }
    const Matrix4& GetComposedMatrix() const { return mComposed; }

    // The composed matrices of this transform and its subtree, parents first.
    void TreeUpdateComposedMatrix();
    void Translate(const Vector3& offset, ApplyMode mode);
    // Detaches and releases everything below this transform.
    void DestroyTree();

    // One transform record: the local matrix and a 1-based parent reference
    // into LoadingManager. False on a short record or a parent that was not
    // read before this transform (the tree is left untouched).
    bool Read(SerialData* stream, Status* status);

private:
    friend struct HierarchyLinks<Transform>;

    Matrix4 mLocal;
    Matrix4 mComposed;
    uint32_t muRefCount = 0;
    uint32_t muChildCount = 0;
    uint32_t muFlags = kFlagIdentity;
    Transform* mpFirstChild = nullptr;
    Transform* mpNextSibling = nullptr;
    Transform* mpParent = nullptr;
};

// Pre-order walk of one transform's subtree that never leaves it.
struct DepthFirstIterator
{
    explicit DepthFirstIterator(Transform* root) : mpCurrent(root), mpRoot(root) {}

    // The transform after current, or null at the end of the walk.
    Transform* ComputeNextNode(Transform* current, Transform* previous);
    // Steps current and previous; false at the end.
    bool Next();

    Transform* mpCurrent;
    Transform* mpPrevious = nullptr;
    Transform* mpRoot;
    int32_t miDepth = 0;
};

} // namespace Qorv
