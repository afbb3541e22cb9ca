/*
 * Builds, places and draws a modelled object. Init takes the settings of an archetype and has
 * Create clone its render objects, one per level of detail, around a common skeleton. For each
 * view PostCull picks the level, which the bone, bounds and shadow code then reads as the active
 * object, and Render finds the lights, blends by alpha and fade, and draws. Most methods accept a
 * mesh without a graphics object and then do nothing or return a null, false or -1 result.
 */
#include "framework/visual/CMesh.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/view/Camera.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CLightingStrategy.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/FadeSystem.h"

QORV_DEFINE_RUNTIME_CLASS(CMesh)
QORV_DEFINE_GETAS(CMesh, CVisual)

namespace {

// A rigid instance hangs on a single transform, so its own index decides. A skinned one matches
// when any bone in its table is the transform; without a table it matches none.
bool InstanceUsesTransform(const Qorv::MeshInstance& instance, int transform)
{
    const Qorv::Mesh* mesh = instance.GetMesh();
    if (!mesh || !(mesh->GetFlags() & Qorv::Mesh::kFlagSkinned))
        return static_cast<int>(instance.GetTransformIndex()) == transform;
    const uint32_t* bones = mesh->GetBoneTransformIndices();
    for (uint32_t i = 0; i < mesh->GetBoneCount(); ++i)
        if (bones && static_cast<int>(bones[i]) == transform)
            return true;
    return false;
}

} // namespace

CMesh::CMesh()
{
    // The inherited fade pointers are aimed at this mesh's own states, and the parameters are
    // those for no archetype until Init replaces them.
    mpFadeStates = maFadeStates;
    mpFadeParams = &FadeSystem::GetParams(nullptr);
}

CMesh::~CMesh() = default;

uint32_t CMesh::Init(const CMeshArchetype& archetype)
{
    // Set before Create, which reads the render flags through it. The pointer is kept, so the
    // archetype must outlive the mesh.
    mpArchetype = &archetype;
    mpFadeParams = &archetype.GetFadeParams();
    FadeSystem::InitVisual(this);
    // The scale shows in the matrix only once the rotation rows are next rebuilt, by SetRot,
    // SetPosRot or SetVisualScale.
    mVisualScale = archetype.mScale;
    unsigned int count = archetype.muLodCount;
    // Keeps the loop below inside the local array, whatever count the archetype gives.
    if (count > CMeshArchetype::kMaxLods)
        count = CMeshArchetype::kMaxLods;
    Qorv::RenderObject* objects[CMeshArchetype::kMaxLods];
    for (unsigned int i = 0; i < count; ++i)
        objects[i] = archetype.mapLodAssets[i];
    if (!Create(archetype.meLODScheme, objects, count))
        return static_cast<uint32_t>(-1);
    // Without a render world the default of 2 stays.
    if (CRenderWorld::spCurrent)
        muMaxPointLights = static_cast<uint8_t>(CRenderWorld::spCurrent->miMaxPointLights);
    // One level with a specular shader marks the whole mesh, whichever level is drawn.
    for (const std::unique_ptr<Qorv::RenderObject>& object : mpGfxObject->mapLods)
        if (object && object->ShadersUseSpecular())
            muMeshFlags |= kMeshSpecular;
    mpGfxObject->SetFlags(archetype.muGfxFlags);
    return 0;
}

std::unique_ptr<Qorv::GfxObject> CMesh::_exchangeGfxObject(std::unique_ptr<Qorv::GfxObject> object)
{
    // After the swap the parameter holds the former object, which goes back to the caller with its
    // ownership.
    mpGfxObject.swap(object);
    return object;
}

bool CMesh::Create(ELODScheme scheme, Qorv::RenderObject** objects, unsigned int count)
{
    Qorv::GfxObject* gfx = new Qorv::GfxObject();
    if (!gfx)
        return false;
    // Destroys any graphics object made earlier, so pointers got from GetGfxObject before this
    // call are no longer valid.
    mpGfxObject.reset(gfx);
    gfx->SetMatrix(&mMatrix);
    meLODScheme = scheme;
    if (count > Qorv::GfxObject::kMaxLods)
        count = Qorv::GfxObject::kMaxLods;
    gfx->SetNumLods(count);
    // Without an archetype the clones share their shaders, as they do when the flag is set.
    const bool shareMaterials =
        !mpArchetype || (mpArchetype->muRenderFlags & CMeshArchetype::kRenderShareMaterials) != 0;
    for (unsigned int i = 0; i < count && objects; ++i)
    {
        unsigned int options = Qorv::RenderObject::kCloneShareMeshes;
        if (shareMaterials)
            options |= Qorv::RenderObject::kCloneShareShaders;
        Qorv::TransformHierarchy* own = objects[i] ? objects[i]->GetHierarchy() : nullptr;
        Qorv::TransformHierarchy* first = objects[0] ? objects[0]->GetHierarchy() : nullptr;
        // The hierarchy can be shared in cloning only when the sizes agree: a level with 30
        // transforms shares that of a first level with 30, while one with 20 is cloned with its
        // own.
        if (i != 0 && own && first && own->GetNumTransforms() == first->GetNumTransforms())
            options |= Qorv::RenderObject::kCloneShareHierarchy;
        gfx->SetObjectForLod(i, Qorv::RenderObject::Clone(objects[i], options));
    }
    if (mpArchetype)
    {
        if (!(mpArchetype->muRenderFlags & CMeshArchetype::kRenderFogEnabled))
            gfx->ForceFogOff(true);
        // Comes after the levels are filled, since the shadow takes the active render object as
        // its caster.
        if ((mpArchetype->muRenderFlags & CMeshArchetype::kRenderDynamicShadow) && !mpDynamicShadow)
            CreateDynamicShadow();
    }
    // One skeleton poses every LOD.
    Qorv::TransformHierarchy* skeleton = gfx->mapLods[0] ? gfx->mapLods[0]->GetHierarchy() : nullptr;
    // If level 0 has no hierarchy, the other levels keep their own.
    for (unsigned int i = 1; i < count && skeleton; ++i)
        if (gfx->mapLods[i])
            gfx->mapLods[i]->SetHierarchy(skeleton);
    // Without an archetype the lit flag stays as it was.
    if (mpArchetype)
    {
        if (mpArchetype->muRenderFlags & CMeshArchetype::kRenderDisableLighting)
            muMeshFlags &= static_cast<uint8_t>(~kMeshLit);
        else
            muMeshFlags |= kMeshLit;
    }
    return true;
}

// The position is row 3 of the matrix, so rotation and scale are untouched.
void CMesh::SetPos(const Qorv::Vector3& pos)
{
    mMatrix(3, 0) = pos.x;
    mMatrix(3, 1) = pos.y;
    mMatrix(3, 2) = pos.z;
}

void CMesh::SetRot(const Qorv::Quat& rot)
{
    mRotation = rot;
    _rebuildRotationRows();
}

// Remakes the matrix whole, the last column included. SetPos and SetRot leave that column alone,
// so this is the call that clears what SetMatrix may have put there.
void CMesh::SetPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    mRotation = rot;
    mMatrix = Qorv::Matrix4::IDENTITY;
    _rebuildRotationRows();
    mMatrix(0, 3) = mMatrix(1, 3) = mMatrix(2, 3) = 0.0f;
    mMatrix(3, 3) = 1.0f;
    SetPos(pos);
}

void CMesh::GetProvidedPos(Qorv::Vector3& pos) const
{
    pos = Qorv::Vector3(mMatrix(3, 0), mMatrix(3, 1), mMatrix(3, 2));
}

// Each row is one axis of the object, so the scale acts along the object's own axes before it is
// turned: a scale of (2, 1, 1) doubles row 0 and leaves rows 1 and 2. The position row is not
// touched.
void CMesh::_rebuildRotationRows()
{
    Qorv::Matrix4 rotation;
    Qorv::QuatToMatrix(rotation, mRotation);
    const Qorv::Vector3& s = mVisualScale;
    const float scale[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mMatrix(r, c) = scale[r] * rotation(r, c);
}

void CMesh::SetVisualScale(const Qorv::Vector3& s)
{
    if (!mpArchetype)
        return;
    const Qorv::Vector3& base = mpArchetype->mScale;
    // Always starts from the archetype's scale, so calls do not pile up: a base of 2 with s of 1.5
    // gives 3, and a second call with 1.5 gives 3 again.
    mVisualScale = Qorv::Vector3(base.x * s.x, base.y * s.y, base.z * s.z);
    _rebuildRotationRows();
}

void CMesh::SetAlpha(unsigned char alpha)
{
    muAlpha = alpha;
    // The shadow takes a fraction: alpha 51 becomes 0.2.
    if (mpDynamicShadow)
        mpDynamicShadow->SetAlphaMod(alpha / 255.0f);
}

// The index belongs to the active level's hierarchy; -1 when there is none.
int CMesh::GetBoneIndex(int boneId) const
{
    const Qorv::TransformHierarchy* hierarchy = GetActiveTransformHierarchy();
    return hierarchy ? hierarchy->LookupTransformIndex(boneId) : -1;
}

// Leaves out unchanged when nothing is drawn or the index is negative, so a failed GetBoneIndex
// can be passed straight in, provided the caller has filled out beforehand.
void CMesh::GetBoneMatrix(int index, Qorv::Matrix4& out) const
{
    const Qorv::RenderObject* object = mpGfxObject ? mpGfxObject->GetActiveObject() : nullptr;
    if (object && index >= 0)
        object->ComputeWorldMatrix(static_cast<unsigned int>(index), out);
}

Qorv::TransformHierarchy* CMesh::GetTransformHierarchy(unsigned int lod) const
{
    if (!mpGfxObject || lod >= Qorv::GfxObject::kMaxLods || !mpGfxObject->mapLods[lod])
        return nullptr;
    return mpGfxObject->mapLods[lod]->GetHierarchy();
}

Qorv::TransformHierarchy* CMesh::GetActiveTransformHierarchy() const
{
    return mpGfxObject ? GetTransformHierarchy(mpGfxObject->muActiveLod) : nullptr;
}

void CMesh::SetTransformHierarchy(unsigned int lod, Qorv::TransformHierarchy* hierarchy)
{
    if (mpGfxObject && lod < Qorv::GfxObject::kMaxLods && mpGfxObject->mapLods[lod])
        mpGfxObject->mapLods[lod]->SetHierarchy(hierarchy);
}

void CMesh::HideMeshesAttachedToBone(int boneId)
{
    // Goes through all levels, so the meshes do not come back when PostCull switches level. Empty
    // levels are passed on and ignored by the helper.
    for (unsigned int lod = 0; mpGfxObject && lod < Qorv::GfxObject::kMaxLods; ++lod)
        _setFlagsOnMeshesAttachedToBone(mpGfxObject->mapLods[lod].get(), boneId, true);
}

void CMesh::ShowMeshesAttachedToBone(int boneId)
{
    for (unsigned int lod = 0; mpGfxObject && lod < Qorv::GfxObject::kMaxLods; ++lod)
        _setFlagsOnMeshesAttachedToBone(mpGfxObject->mapLods[lod].get(), boneId, false);
}

void CMesh::_setFlagsOnMeshesAttachedToBone(Qorv::RenderObject* object, int boneId, bool hide)
{
    if (!object || !object->GetHierarchy())
        return;
    // Looked up afresh for each level, as the bone id is fixed but its index depends on the
    // hierarchy.
    const int transform = object->GetHierarchy()->LookupTransformIndex(boneId);
    if (transform < 0)
        return;
    for (unsigned int i = 0; i < object->GetNumMeshInstances(); ++i)
    {
        Qorv::MeshInstance* instance = object->GetMeshInstance(i);
        // A skinned mesh is hidden or shown whole even if only one of its bones matches.
        if (!InstanceUsesTransform(*instance, transform))
            continue;
        if (hide)
            instance->SetFlags(Qorv::MeshInstance::kFlagHidden);
        else
            instance->ClearFlags(Qorv::MeshInstance::kFlagHidden);
    }
}

void CMesh::CreateShadowBlob()
{
    // Half of the rule that a mesh has one kind of shadow; the other half is in
    // CreateDynamicShadow, which drops the blob.
    if (!mpShadowBlob && !mpDynamicShadow)
        mpShadowBlob.reset(new CShadowBlob());
}

void CMesh::SetShadowBlobAltitudeAndNormal(float altitude, Qorv::Vector3& normal)
{
    if (mpShadowBlob)
        mpShadowBlob->SetAltitudeAndNormal(altitude, normal);
}

void CMesh::SetShadowBlobSize(float width, float length)
{
    if (mpShadowBlob)
        mpShadowBlob->SetSize(width, length);
}

void CMesh::SetShadowBlobAlphaLimits(float low, float high, float range)
{
    if (mpShadowBlob)
        mpShadowBlob->SetAlphaLimits(low, high, range);
}

void CMesh::ShadowBlobFade(CShadowBlob::EFadeState state, float seconds)
{
    if (mpShadowBlob)
        mpShadowBlob->Fade(state, seconds);
}

// Needs the graphics object, whose active level becomes the caster. Where dynamic shadows are not
// supported it returns before the blob is dropped, so the mesh keeps the shadow it had. Calling it
// with a shadow already made sets that one up again.
void CMesh::CreateDynamicShadow()
{
    if (!mpGfxObject)
        return;
    if (!mpDynamicShadow && CDynamicShadow::PlatformIsSupported())
        mpDynamicShadow.reset(new CDynamicShadow());
    if (!mpDynamicShadow)
        return;
    mpShadowBlob.reset();
    mpDynamicShadow->Initialize(128, 120);
    mpDynamicShadow->AddShadowCaster(mpGfxObject->GetActiveObject());
    mpDynamicShadow->SetFrameSkip(0);
}

// Calls apply on the animation of each single-texture UV shader in all levels. The value travels
// as an argument because apply is a plain function pointer, which a lambda converts to only if it
// captures nothing.
void CMesh::_walkShaderAnims(void (*apply)(void* anim, float value), float value)
{
    for (unsigned int lod = 0; mpGfxObject && lod < Qorv::GfxObject::kMaxLods; ++lod)
    {
        const Qorv::RenderObject* object = mpGfxObject->mapLods[lod].get();
        for (unsigned int i = 0; object && i < object->GetNumMeshInstances(); ++i)
        {
            const Qorv::ShaderData* shader = object->GetMeshInstance(i)->GetShaderData();
            if (shader && shader->GetId() == Qorv::ShaderData::kIdUVAnimSingleTexture && shader->GetPropertyAnim())
                apply(shader->GetPropertyAnim(), value);
        }
    }
}

void CMesh::SetShaderAnimTimeScale(float scale)
{
    // Kept for the getter; the walk changes only the animations that exist at the time of the
    // call.
    mfShaderAnimTimeScale = scale;
    _walkShaderAnims([](void* anim, float v) { static_cast<Qorv::PropertyAnim*>(anim)->mfTimeScale = v; }, scale);
}

void CMesh::SetShaderAnimTimePercent(float percent)
{
    _walkShaderAnims([](void* anim, float v) { static_cast<Qorv::PropertyAnim*>(anim)->SetAnimTimePercent(v); },
                     percent);
}

float CMesh::GetFadeDistance() const
{
    return mpArchetype ? FadeSystem::GetFadeDistance(mpArchetype->GetFadeParams()) : 0.0f;
}

// LOD by depth along the view direction, remade from scratch for every view.
void CMesh::PostCull(const Qorv::Camera& camera)
{
    const unsigned int view = _currentView();
    // The flags are per view, so a mesh culled from this view keeps the level chosen by an earlier
    // one.
    if (!mpGfxObject || !(mauViewFlags[view] & kViewVisible))
        return;
    if (meLODScheme == kLODSchemeViewDepth && mpGfxObject->GetNumLods() > 1 && mpArchetype)
    {
        Qorv::Vector3 pos;
        GetProvidedPos(pos);
        // Depth, not straight distance: with a unit view direction, an object 30 ahead and 40 to
        // the side has depth 30 although it is 50 away.
        const float depth = Qorv::Dot(pos - camera.GetPosition(), camera.GetAt());
        unsigned int chosen = 0;
        // The last distance passed wins, so distances should rise with the index. With 20 and 50
        // for levels 1 and 2, depth 35 gives level 1, 60 gives level 2, and exactly 20 stays at
        // level 0. Entry 0 is not read.
        for (unsigned int i = 1; i < mpArchetype->muLodCount && i < CMeshArchetype::kMaxLods; ++i)
            if (mpArchetype->mafLodDistance[i] < depth)
                chosen = i;
        if (chosen != mpGfxObject->muActiveLod)
        {
            if (mpDynamicShadow)
            {
                // Must come before SetActiveLod, while GetActiveObject still returns the old
                // caster.
                mpDynamicShadow->RemoveShadowCaster(mpGfxObject->GetActiveObject());
                mpDynamicShadow->AddShadowCaster(mpGfxObject->mapLods[chosen].get());
            }
            mpGfxObject->SetActiveLod(chosen);
        }
    }
    // Done after the choice of level, so the buffers belong to the level that will be drawn.
    if (Qorv::RenderObject* active = mpGfxObject->GetActiveObject())
        active->PrepareSkinningBuffers();
}

void CMesh::PerCameraPreRender(Qorv::Camera& camera)
{
    if (mpGfxObject)
        mpGfxObject->PerCameraUpdate(camera);
}

void CMesh::Render()
{
    if (!mpGfxObject)
        return;
    CLightingStrategy* lighting = CLightingStrategy::smpCurrent;
    if (lighting && lighting->IsObjectLightingEnabled())
    {
        // A lit mesh has its list filled anew on each draw; an unlit one gives its list up. With
        // no strategy, or object lighting off, the list is left alone.
        Qorv::LightList* list = (muMeshFlags & kMeshLit) ? mpGfxObject->GetOrCreateLightList() : nullptr;
        if (list)
            lighting->FindLightsForObject(this, *list);
        else if (!(muMeshFlags & kMeshLit))
            mpGfxObject->FreeLightList();
    }
    unsigned int alpha = muAlpha;
    if (!(muRenderFlags & kRenderNoFade))
    {
        const unsigned int view = _currentView();
        // A state of -1 counts as fully visible.
        const float fade = maFadeStates[view].mfCurrent == -1.0f ? 1.0f : maFadeStates[view].mfCurrent;
        const unsigned int faded = static_cast<unsigned int>(255.0f * fade);
        // The lower of the two applies, not their product: at fade 0.5, which gives 127, an alpha
        // of 200 draws at 127 and an alpha of 100 stays 100.
        if (faded < alpha)
            alpha = faded;
    }
    // Fully faded: neither the mesh nor its blob is drawn, and blending is reset so that no old
    // setting stays on the graphics object.
    if (alpha == 0)
    {
        mpGfxObject->SetBlendEnabled(false, 255);
        return;
    }
    // Only values from 1 to 254 blend; 255 draws opaque.
    mpGfxObject->SetBlendEnabled(alpha < 255, alpha < 255 ? static_cast<unsigned char>(alpha) : 255);
    mpGfxObject->Render();
    if (mpShadowBlob)
    {
        Qorv::Vector3 pos;
        GetProvidedPos(pos);
        // The blob also gets matrix row 2, the object's third axis with the visual scale still in
        // it.
        mpShadowBlob->AddToRenderList(pos, Qorv::Vector3(mMatrix(2, 0), mMatrix(2, 1), mMatrix(2, 2)));
    }
}

void CMesh::PreRenderUpdate(float dt)
{
    if (mpShadowBlob)
        mpShadowBlob->PreRenderUpdate(dt);
    // The same flag makes Render ignore the fade states, so a mesh without fade neither steps nor
    // uses them.
    if (!(muRenderFlags & kRenderNoFade))
        FadeSystem::UpdateFade(maFadeStates, dt);
    if (mpGfxObject)
        mpGfxObject->PerFrameUpdate(dt);
}

bool CMesh::GetBoundingSphere(Qorv::Sphere& sphere) const
{
    const Qorv::RenderObject* object = mpGfxObject ? mpGfxObject->GetActiveObject() : nullptr;
    if (!object)
        return false;
    // The sphere grows by one factor, so the largest component is taken to cover an uneven scale:
    // (1, 3, 2) gives 3.
    return object->ComputeWorldBoundingSphereComposed(0, sphere, Qorv::VectorMax(mVisualScale));
}

// Hands out the mesh's own states, not a copy, so they are good only while the mesh lives. The
// parameters are looked up again from the archetype, which may be null.
bool CMesh::GetFadeData(FadeState** states, const FadeObjectParams** params)
{
    *states = maFadeStates;
    *params = &FadeSystem::GetParams(mpArchetype);
    return true;
}

// Puts the mesh in the current render world's keeping; _onDisable undoes both steps. Without a
// render world only the shadow is switched.
void CMesh::_onEnable()
{
    if (mpDynamicShadow)
        mpDynamicShadow->Enable();
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->RegisterObject(this);
}

void CMesh::_onDisable()
{
    if (mpDynamicShadow)
        mpDynamicShadow->Disable();
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
}
