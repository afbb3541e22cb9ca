/*
 * Keeps a model's levels of detail on one world matrix and passes settings and drawing on to the
 * active level. Settings live on the render objects, so SetActiveLod copies them across, and a
 * light list may then be known to several levels at once. The destructor and FreeLightList both
 * allow for that sharing. PerCameraUpdate rewrites the shared matrix in place, so it belongs
 * before Render for that camera.
 */
#include "engine/gfx/device/GfxObject.h"

#include <cmath>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"

namespace Qorv {

namespace {

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Rows 0 to 2 are the object's axes, with its scale as their lengths, and row 3 is its position.
Vector3 Row(const Matrix4& m, int row)
{
    return Vector3(m(row, 0), m(row, 1), m(row, 2));
}

void SetRow(Matrix4& m, int row, const Vector3& v)
{
    m(row, 0) = v.x;
    m(row, 1) = v.y;
    m(row, 2) = v.z;
}

} // namespace

GfxObject::GfxObject() = default;

GfxObject::~GfxObject()
{
    // Levels left behind by a switch to an empty slot may still own a list
    // the active level never saw; free each distinct list once.
    LightList* freed[kMaxLods] = {};
    for (unsigned int lod = 0; lod < kMaxLods; ++lod)
    {
        // The render objects are still alive here, as the array's own destructor runs after this
        // body. If levels 0 and 2 share list A and level 1 holds B, A and B are deleted at levels
        // 0 and 1, and level 2 finds A already in freed.
        LightList* list = mapLods[lod] ? mapLods[lod]->GetLightList() : nullptr;
        bool seen = list == nullptr;
        for (unsigned int i = 0; i < lod && !seen; ++i)
            seen = freed[i] == list;
        if (!seen)
            delete list;
        freed[lod] = list;
    }
}

void GfxObject::SetMatrix(Matrix4* matrix)
{
    mpMatrix = matrix;
    // Only levels below the set count are repointed, so SetNumLods must come first;
    // SetObjectForLod hands the current matrix to a new object whatever the count.
    for (unsigned int lod = 0; lod < muNumLods; ++lod)
        if (mapLods[lod])
            mapLods[lod]->SetMatrix(matrix);
}

void GfxObject::SetObjectForLod(unsigned int lod, RenderObject* object)
{
    if (lod >= kMaxLods)
        return;
    if (object)
        object->SetMatrix(mpMatrix);
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
    // dangling pointer.
    if (mapLods[lod].get() != object)
        mapLods[lod].reset(object);
}

void GfxObject::SetActiveLod(unsigned int lod)
{
    if (lod == muActiveLod || lod >= kMaxLods)
        return;
    RenderObject* old = mapLods[muActiveLod].get();
    muActiveLod = lod;
    RenderObject* now = mapLods[lod].get();
    // The switch stands even if a slot is empty, but then nothing is handed over. Going from level
    // 0 through an empty level 1 to level 2 leaves level 2 with its own settings.
    if (!old || !now)
        return;
    now->SetRenderFlags(old->GetRenderFlags());
    now->SetEffectShader(old->GetEffectShader(), old->GetEffectShaderData());
    // The old level keeps its pointer too, so from here both levels name the same list.
    now->SetLightList(old->GetLightList());
}

bool GfxObject::HasMultipleTextureSelections() const
{
    // Only level 0 is asked, whichever level is active.
    return mapLods[0] && (mapLods[0]->GetStateBits() & RenderObject::kStateSeveralSelections);
}

void GfxObject::SelectTexture(unsigned int lod, const TextureSelection* list, unsigned short count)
{
    if (lod < kMaxLods && mapLods[lod])
        mapLods[lod]->SelectTexture(list, count);
}

void GfxObject::GetSelectedTextureIndex(unsigned int lod, TextureSelection* list, unsigned short count) const
{
    if (lod < kMaxLods && mapLods[lod])
        mapLods[lod]->GetSelectedTextureIndex(list, count);
}

void GfxObject::GetTextureSelections(unsigned int lod, TextureSelection* list, unsigned short count) const
{
    if (lod < kMaxLods && mapLods[lod])
        mapLods[lod]->GetTextureSelections(list, count);
}

void GfxObject::PerFrameUpdate(float)
{
    RenderObject* object = GetActiveObject();
    if (BoundingHierarchy* volumes = object ? object->GetBoundingHierarchy() : nullptr)
        volumes->UpdateAll();
}

void GfxObject::PerCameraUpdate(const Camera& camera)
{
    if (!mpMatrix)
        return;
    Matrix4& m = *mpMatrix;
    const Vector3& eye = camera.GetPosition();
    if (muFlags & kFlagBillboard)
    {
        // Points from the object to the eye, and becomes the object's z axis.
        Vector3 d = eye - Row(m, 3);
        if (muFlags & kFlagBillboardYOnly)
            d.y = 0.0f;
        const float length = Length(d);
        // With the eye at the object, or straight above it when turning about y only, there is no
        // direction to face and the matrix stays as it was.
        if (length > 0.000001f)
        {
            d = d * (1.0f / length);
            // Measured before the rows are overwritten, so the billboard keeps its size while its
            // old rotation is lost.
            const Vector3 scale(Length(Row(m, 0)), Length(Row(m, 1)), Length(Row(m, 2)));
            // A horizontal vector at right angles to d. For d = (0, 0, 1) it is (1, 0, 0), and the
            // cross product below gives u = (0, 1, 0). For d straight up it is zero, so the fixed
            // z axis stands in.
            Vector3 r(d.z, 0.0f, -d.x);
            const float rLength = Length(r);
            r = rLength == 0.0f ? Vector3(0.0f, 0.0f, 1.0f) : r * (1.0f / rLength);
            Vector3 u = Cross(d, r);
            const float uLength = Length(u);
            u = uLength == 0.0f ? Vector3(0.0f, 0.0f, 1.0f) : u * (1.0f / uLength);
            SetRow(m, 0, r * scale.x);
            SetRow(m, 1, u * scale.y);
            SetRow(m, 2, d * scale.z);
        }
    }
    // Must follow the billboard step: with the position already at the eye, d would be zero and
    // the object would not turn.
    if (muFlags & kFlagFollowCamera)
        SetRow(m, 3, eye);
}

void GfxObject::Render()
{
    // Done ahead of the hidden test, so the active level receives the blend flag and alpha even
    // when it is not drawn.
    if (muFlags & kFlagInternalBlend)
        SetBlendEnabled(true, muBlendAlpha);
    RenderObject* object = GetActiveObject();
    if (!object || (muFlags & kHiddenFlags))
        return;
    ++muRenders;
    object->Render();
}

void GfxObject::_setRenderFlag(uint16_t flag, bool on)
{
    RenderObject* object = GetActiveObject();
    if (!object)
        return;
    // Changes the one bit and keeps the rest. Inactive levels are not touched; they receive the
    // flags when SetActiveLod switches to them.
    const uint16_t flags = object->GetRenderFlags();
    object->SetRenderFlags(on ? uint16_t(flags | flag) : uint16_t(flags & ~flag));
}

void GfxObject::ForceFogOff(bool off)
{
    _setRenderFlag(RenderObject::kRenderFlagFogOff, off);
}

bool GfxObject::IsFogForcedOff() const
{
    const RenderObject* object = GetActiveObject();
    return object && (object->GetRenderFlags() & RenderObject::kRenderFlagFogOff);
}

void GfxObject::SetDepthTestEnabled(bool on)
{
    _setRenderFlag(RenderObject::kRenderFlagDepthTest, on);
}

void GfxObject::SetDepthWriteEnabled(bool on)
{
    _setRenderFlag(RenderObject::kRenderFlagDepthWrite, on);
}

void GfxObject::SetBlendEnabled(bool on, unsigned char alpha)
{
    RenderObject* object = GetActiveObject();
    if (!object)
        return;
    _setRenderFlag(RenderObject::kRenderFlagBlend, on);
    object->SetAlpha(alpha);
}

void GfxObject::SetEffectShader(SurfaceShader* shader, void* data)
{
    if (RenderObject* object = GetActiveObject())
        object->SetEffectShader(shader, data);
}

SurfaceShader* GfxObject::GetEffectShader() const
{
    const RenderObject* object = GetActiveObject();
    return object ? object->GetEffectShader() : nullptr;
}

void* GfxObject::GetEffectShaderData() const
{
    const RenderObject* object = GetActiveObject();
    return object ? object->GetEffectShaderData() : nullptr;
}

LightList* GfxObject::GetOrCreateLightList()
{
    RenderObject* object = GetActiveObject();
    if (!object)
        return nullptr;
    // The list is made on first request and belongs to this object, which deletes it in
    // FreeLightList or the destructor.
    if (!object->GetLightList())
        object->SetLightList(new LightList());
    return object->GetLightList();
}

void GfxObject::FreeLightList()
{
    RenderObject* object = GetActiveObject();
    LightList* list = object ? object->GetLightList() : nullptr;
    if (!list)
        return;
    // Earlier levels keep the handed-over pointer; none may keep a freed one.
    for (const std::unique_ptr<RenderObject>& level : mapLods)
        if (level && level->GetLightList() == list)
            level->SetLightList(nullptr);
    // Comes last, when no level names the list any more; GetOrCreateLightList can then make a new
    // one.
    delete list;
}

LightList* GfxObject::GetLightList() const
{
    const RenderObject* object = GetActiveObject();
    return object ? object->GetLightList() : nullptr;
}

} // namespace Qorv
