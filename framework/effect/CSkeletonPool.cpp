/*
 * Prepares one skeleton model for dissolving, makes a fixed set of meshes from it and lends them
 * out by a flag per slot. _onPostStuff() switches the model's materials to the disintegrate shader
 * and then creates the meshes. After that GetSkeleton() lends a free one, SetDisintegrationValue()
 * drives its burn and ReleaseSkeleton() frees its slot. The static operations that need the pool
 * find it through spInstance, which the constructor sets and the destructor clears.
 */
#include "framework/effect/CSkeletonPool.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/shader/DisintegrateShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CMesh.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CSkeletonPool, CGameObject)
QORV_REGISTER_PROPERTY_LIST(CSkeletonPool)

Qorv::RenderObject* CSkeletonPool::spSkeletonObj = nullptr;
Qorv::Raster* CSkeletonPool::spDisintegrationRaster = nullptr;
CSkeletonPool* CSkeletonPool::spInstance = nullptr;

namespace {

// One id looks up the shader, creates its data and is checked before shader data is cast, so the
// three always agree.
constexpr uint32_t kDisintegrateId = Qorv::DisintegrateShaderData::kId;

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSkeletonPool::InitPropertyList()
{
    using Qorv::FloatProperty;
    // The two assets are bound to static addresses, while the timers below are bound by their
    // offset in the object, so each pool has its own durations.
    sPropertyList.AddNewAssetPropertyAt("Skeleton Mesh", &spSkeletonObj, "RENDEROB");
    sPropertyList.AddNewAssetPropertyAt("Disintegration Texture", &spDisintegrationRaster, "TEXTUREREF");
    // The names stand in the order of ETimer, because the index also picks the array element:
    // \"Disintegrate Timer: Stand\" is entry 2 and lands 2 * sizeof(float) past the start of
    // mafTimers.
    static const char* const kTimerNames[kNumTimers] = {"Disintegrate Timer: Burn 1", "Disintegrate Timer: Burn 2",
                                                        "Disintegrate Timer: Stand", "Disintegrate Timer: Collapse"};
    for (unsigned int i = 0; i < kNumTimers; ++i)
        sPropertyList.AddNewProperty(FloatProperty::kTypeId, kTimerNames[i],
                                     offsetof(CSkeletonPool, mafTimers) + i * sizeof(float));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CSkeletonPool", "a property type is not registered or a name repeats; not all "
                                            "properties are read");
}
#pragma GCC diagnostic pop

CSkeletonPool::CSkeletonPool()
{
    if (spInstance)
        Qorv::Log::Warning("CSkeletonPool", "a second pool replaces the first");
    spInstance = this;
}

CSkeletonPool::~CSkeletonPool()
{
    // Lent skeletons are destroyed as well, so a borrower must not use its pointer once the pool
    // is gone.
    for (CMesh*& skeleton : mapSkeletons)
    {
        CVisual::DestroyObject(skeleton);
        skeleton = nullptr;
    }
    if (mpPatternTexture)
        mpPatternTexture->RemoveRef();
    // A pool that was replaced must not clear the pointer of its successor: if B took over from A,
    // destroying A leaves B in place.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CSkeletonPool::_onPostStuff()
{
    const uint32_t result = CGameObject::_onPostStuff();
    if (result != 0)
        return result;
    mpPatternTexture = Qorv::Texture::Create();
    if (mpPatternTexture)
        mpPatternTexture->SetRaster(spDisintegrationRaster);
    if (!spSkeletonObj)
    {
        // Success all the same: the pool stays loaded and still answers for its timers, while
        // GetSkeleton() finds only null slots.
        Qorv::Log::Warning("CSkeletonPool", "no \"Skeleton Mesh\": no skeletons to lend");
        return 0;
    }
    // The materials are changed before the meshes are made, so Create() below receives a model
    // that already uses the disintegrate shader.
    Qorv::SurfaceShader* shader = Qorv::ShaderFactory::GetSurfaceShader(kDisintegrateId);
    for (unsigned int i = 0; i < spSkeletonObj->GetNumMeshInstances(); ++i)
    {
        Qorv::MeshInstance* instance = spSkeletonObj->GetMeshInstance(i);
        Qorv::ShaderData* data = Qorv::ShaderFactory::CreateShaderData(kDisintegrateId);
        if (!instance || !data || !shader)
        {
            // This instance keeps the material it had. Data that was created but not attached has
            // to be released here.
            if (data)
                data->RemoveRef();
            continue;
        }
        auto& dissolve = static_cast<Qorv::DisintegrateShaderData&>(*data);
        // The base texture is taken over from the old shader data, which must be read before
        // SetShaderData() replaces it.
        if (Qorv::ShaderData* present = instance->GetShaderData())
            dissolve.SetBaseTexture(present->GetBaseTexture());
        dissolve.SetAlphaTexture(mpPatternTexture);
        dissolve.SetAlphaRefVal(1);
        dissolve.SetLightPos(Qorv::Vector3(1.0f, 0.0f, 0.0f));
        instance->SetShader(shader);
        instance->SetShaderData(data);
        // Gives up the reference held since CreateShaderData(), as the skipping branch above does.
        data->RemoveRef();
    }
    Qorv::RenderObject* objects[1] = {spSkeletonObj};
    for (CMesh*& skeleton : mapSkeletons)
    {
        skeleton = new CMesh();
        if (skeleton && !skeleton->Create(CMesh::kLODSchemeFixed, objects, 1))
        {
            // A mesh that can't be created leaves a null slot, which GetSkeleton() passes over, so
            // the pool may lend fewer than kNumSkeletons.
            delete skeleton;
            skeleton = nullptr;
        }
    }
    return 0;
}

CMesh* CSkeletonPool::GetSkeleton(CMesh* body)
{
    CSkeletonPool* pool = spInstance;
    if (!pool || !body)
        return nullptr;
    for (unsigned int i = 0; i < kNumSkeletons; ++i)
    {
        CMesh* skeleton = pool->mapSkeletons[i];
        if (!skeleton || pool->mabInUse[i])
            continue;
        // The slot stays taken until ReleaseSkeleton() is called. With all 16 lent and none
        // returned, the next request gets null.
        pool->mabInUse[i] = true;
        Qorv::Vector3 position;
        Qorv::Quat rotation;
        body->GetProvidedPos(position);
        body->GetProvidedRot(rotation);
        skeleton->SetPos(position);
        skeleton->SetRot(rotation);
        skeleton->SetTransformHierarchy(0, body->GetTransformHierarchy(0));
        // Undoes the previous loan's burn: the threshold stays in the shader data and would
        // otherwise still apply when the skeleton is lent again.
        SetDisintegrationValue(skeleton, 1);
        return skeleton;
    }
    return nullptr;
}

void CSkeletonPool::ReleaseSkeleton(CMesh* skeleton)
{
    CSkeletonPool* pool = spInstance;
    if (!pool || !skeleton)
        return;
    // Only the flag changes; the mesh keeps its place and pose until it is lent again.
    for (unsigned int i = 0; i < kNumSkeletons; ++i)
        if (pool->mapSkeletons[i] == skeleton)
            pool->mabInUse[i] = false;
}

void CSkeletonPool::SetDisintegrationValue(CMesh* mesh, unsigned char value)
{
    Qorv::GfxObject* gfx = mesh ? mesh->GetGfxObject() : nullptr;
    Qorv::RenderObject* object = gfx ? gfx->GetActiveObject() : nullptr;
    if (!object)
        return;
    for (unsigned int i = 0; i < object->GetNumMeshInstances(); ++i)
    {
        Qorv::MeshInstance* instance = object->GetMeshInstance(i);
        Qorv::ShaderData* data = instance ? instance->GetShaderData() : nullptr;
        // Instances with other shader data are left alone, which also makes the cast valid for a
        // mesh that is not from the pool.
        if (data && data->GetId() == kDisintegrateId)
            static_cast<Qorv::DisintegrateShaderData&>(*data).SetAlphaRefVal(value);
    }
}

float CSkeletonPool::GetDisintegrateTimer(unsigned int timer)
{
    return spInstance && timer < kNumTimers ? spInstance->mafTimers[timer] : 0.0f;
}
