#pragma once
// Bounding spheres that follow the transforms of a hierarchy: a volume's local
// sphere is in its transform's frame, its composed sphere in model space and
// enclosing its children's. A bounding hierarchy holds the volumes of one
// render object in one array (element 0 is the root).
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/io/SerialData.h"
#include "engine/gfx/render/HierarchyLinks.h"
#include "engine/gfx/render/Sphere.h"

#include <cstdint>

namespace Qorv {

class TransformHierarchy;

class BoundingVolume
{
public:
    static constexpr uint8_t kFlagArrayMember = 0x1;

    static GrowableArraySegmented<BoundingVolume*> LoadingManager;

    BoundingVolume() = default;

    static BoundingVolume* Create(); // one reference; null when memory runs out
    static BoundingVolume* CreateArray(unsigned int n);
    static void DeleteArray(BoundingVolume* volumes, unsigned int n);

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint16_t GetRefCount() const { return muRefCount; }

    void AddChild(BoundingVolume* child);
    void SetParent(BoundingVolume* parent);
    BoundingVolume* GetParent() const { return mpParent; }
    BoundingVolume* GetFirstChild() const { return mpFirstChild; }
    BoundingVolume* GetNextSibling() const { return mpNextSibling; }
    uint16_t GetNumChildren() const { return muChildCount; }
    void DestroyTree();

    void SetTransformIndex(unsigned int index) { muTransformIndex = static_cast<uint16_t>(index); }
    unsigned int GetTransformIndex() const { return muTransformIndex; }
    void SetLocalSphere(const Sphere& sphere) { mLocal = sphere; }
    const Sphere& GetLocalSphere() const { return mLocal; }
    void SetValidLocalSphere(bool valid) { muValid = valid ? 1 : 0; }
    bool HasValidLocalSphere() const { return muValid != 0; }
    const Sphere& GetComposedSphere() const { return mComposed; }

    // The composed sphere from the transform's composed matrix (its scale is
    // not applied to the radius) merged with the children's composed spheres.
    // A transform index outside the hierarchy leaves the local part out.
    void Update(TransformHierarchy* hierarchy);

    // One volume record (9 bytes, or 25 with a local sphere). False on a short
    // record or a parent not read before this volume.
    bool Read(SerialData* stream, Status* status);

private:
    friend struct HierarchyLinks<BoundingVolume>;

    Sphere mLocal;
    Sphere mComposed;
    BoundingVolume* mpFirstChild = nullptr;
    BoundingVolume* mpNextSibling = nullptr;
    BoundingVolume* mpParent = nullptr;
    uint16_t muRefCount = 0;
    uint16_t muChildCount = 0;
    uint16_t muTransformIndex = 0;
    uint8_t muFlags = 0;
    uint8_t muValid = 0;
};

class BoundingHierarchy
{
public:
    static BoundingHierarchy* Create(); // one reference, no volumes
    static BoundingHierarchy* Clone(BoundingHierarchy* source);

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    bool Allocate(unsigned int n); // false when memory runs out
    void Free();
    unsigned int GetNumBoundingVolumes() const { return muCount; }
    BoundingVolume* GetBoundingVolume(unsigned int index) const
    {
        return index < muCount ? &mpVolumes[index] : nullptr;
    }
    int GetBoundingVolumeIndex(const BoundingVolume* volume) const;
    void SetTransformHierarchy(TransformHierarchy* hierarchy);
    TransformHierarchy* GetTransformHierarchy() const { return mpHierarchy; }
    // Every volume from the last to the first, so children precede parents.
    void UpdateAll();

    // The volume count and the volume records. False on a short record or a
    // bad parent reference.
    bool Read(SerialData* stream, Status* status);

private:
    BoundingHierarchy() = default;
    ~BoundingHierarchy() = default;

    uint32_t muRefCount = 1;
    uint32_t muCount = 0;
    BoundingVolume* mpVolumes = nullptr;
    TransformHierarchy* mpHierarchy = nullptr;
};

} // namespace Qorv
