/*
 * Loads, copies, animates and releases the parameters of one material. ReadRecord creates the
 * class for an id through ShaderFactory and fills it with Read; texture and animation references
 * in a record are indices into loading lists, so those must be filled first. Clone builds a second
 * object of the same class with its own animation. Objects that change over time link an embedded
 * node into smUpdateList, which UpdateAll walks, and mbOnUpdateList has to stay in step with that
 * link.
 */
#include "engine/gfx/shader/ShaderData.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/texture/TextureProperty.h"
#include "platform/Log.h"

namespace Qorv {

InlineList ShaderData::smUpdateList;
GrowableArraySegmented<ShaderData*> ShaderData::LoadingManager;

namespace {

bool fail(Status* status, const char* what, uint32_t value)
{
    Log::Error("ShaderData", "%s (%u)", what, value);
    Status(Status::kFailure, 0).CopyTo(status);
    return false;
}

} // namespace

// The node carries this pointer, which is how UpdateAll gets from a list entry back to its shader
// data.
ShaderData::ShaderData() : mUpdateNode(this)
{}

ShaderData::~ShaderData()
{
    RenderContext* context = RenderContext::GetCurrent();
    // The context may still point at the material embedded in this object, and the update list at
    // its node; both links must go before the memory does.
    if (context && context->GetMaterialState() == &mMaterial)
        context->SetDefaultMaterialState();
    if (mpPropertyAnim)
        mpPropertyAnim->RemoveRef();
    if (mbOnUpdateList)
        smUpdateList.Remove(&mUpdateNode);
}

void ShaderData::RemoveRef()
{
    if (--muRefCount == 0)
        delete this;
}

void ShaderData::Update(float dt)
{
    if (mpPropertyAnim)
        mpPropertyAnim->Update(dt);
}

void ShaderData::_setTexture(Texture*& slot, Texture* texture)
{
    // Setting the texture a slot already holds shows why the order matters: a count of 1 goes to 2
    // and back to 1, instead of reaching 0 in between.
    if (texture)
        texture->AddRef();
    if (slot)
        slot->RemoveRef();
    slot = texture;
}

// Walks the properties ahead of the real read, storing nothing, and rewinds at the end so that
// PropertyListSerialize::Read starts at the count again. Names the class does not know are
// skipped. A missing count returns false, but a later short read does not.
bool ShaderData::_checkPropertyTypes(SerialData* data)
{
    const unsigned int start = data->GetPosition();
    PropertyList* list = GetPropertyList();
    uint32_t count = 0;
    bool ok = PropertyStream::ReadU32(data, count);
    for (uint32_t item = 0; ok && item < count; ++item)
    {
        char name[PropertyStream::kNameFieldSize];
        uint32_t type = 0;
        if (!PropertyStream::ReadName(data, name) || !PropertyStream::ReadU32(data, type))
            break; // the reader reports the short stream
        const Property* property = list ? list->FindProperty(name) : nullptr;
        if (property && property->GetType() != type)
        {
            Log::Error("ShaderData", "property \"%s\" has type %u, not %u", name, type, property->GetType());
            ok = false;
            break;
        }
        if (PropertyFactory::SkipValue(type, data) != PropertyFactory::kSkipped)
            break;
    }
    data->Seek(SerialData::kSeekStart, static_cast<int>(start), nullptr);
    return ok;
}

bool ShaderData::Read(SerialData* data, Status* status)
{
    Color* colors[3] = {&mMaterial.mAmbient, &mMaterial.mDiffuse, &mMaterial.mSpecular};
    for (Color* color : colors)
    {
        uint8_t bytes[4] = {255, 255, 255, 255};
        const bool complete =
            data->ReadU8(bytes[0]) && data->ReadU8(bytes[1]) && data->ReadU8(bytes[2]) && data->ReadU8(bytes[3]);
        *color = Color(bytes[0], bytes[1], bytes[2], bytes[3]);
        mMaterial.mbModified = true;
        if (!complete)
            return fail(status, "material colour cut short", GetId());
    }
    if (!data->ReadF32(mMaterial.mfValue) || !data->ReadU32(mMaterial.muAmbientSource) ||
        !data->ReadU32(mMaterial.muDiffuseSource) || !data->ReadU32(mMaterial.muSpecularMode) ||
        !data->ReadU32(muCullingMode) || !data->ReadU16(muTextureCount))
        return fail(status, "material cut short", GetId());
    mMaterial.mbModified = true;

    // Types are checked before any property is stored, so a mismatched record leaves the class's
    // own fields untouched.
    if (!_checkPropertyTypes(data))
        return fail(status, "shader data property of the wrong type", GetId());
    // The index lives in the class's property: one left from an earlier
    // record must not bind a texture this record does not name.
    for (Property* property = GetPropertyList()->GetFirstProperty(); property;
         property = GetPropertyList()->GetNextProperty())
        if (property->GetType() == TextureProperty::kTypeId)
            static_cast<TextureProperty*>(property)->SetTextureIndex(this, 0);
    if (!PropertyListSerialize::Read(this, GetPropertyList(), data))
        return fail(status, "shader data properties unreadable", GetId());
    // The properties now hold indices, where 0 means no texture; each other index is exchanged for
    // the texture it names. The list itself keeps the place of the walk, so the body must not
    // start another walk over it.
    for (Property* property = GetPropertyList()->GetFirstProperty(); property;
         property = GetPropertyList()->GetNextProperty())
    {
        if (property->GetType() != TextureProperty::kTypeId)
            continue;
        TextureProperty* textureProperty = static_cast<TextureProperty*>(property);
        const uint32_t index = textureProperty->GetTextureIndex(this);
        if (index == 0)
            continue;
        Texture* texture = GfxFileUtil::GetListed(Texture::LoadingManager, index);
        if (!texture)
            return fail(status, "texture index beyond the file", index);
        textureProperty->SetValue(this, texture);
    }

    uint32_t anim = 0;
    if (!data->ReadU32(anim))
        return fail(status, "property animation reference missing", GetId());
    if (anim != 0)
    {
        PropertyAnim* found = GfxFileUtil::GetListed(PropertyAnim::LoadingManager, anim);
        if (!found)
            return fail(status, "property animation reference beyond the file", anim);
        SetPropertyAnim(found);
    }
    InitDirectUpdate();
    PostRead();
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

ShaderData* ShaderData::ReadRecord(SerialData* data, Status* status)
{
    uint32_t id = 0;
    if (!data->ReadU32(id))
    {
        fail(status, "shader id missing", 0);
        return nullptr;
    }
    ShaderData* shaderData = ShaderFactory::CreateShaderData(id);
    if (!shaderData)
    {
        fail(status, "unknown shader id", id);
        return nullptr;
    }
    if (!shaderData->Read(data, status))
    {
        // Drops the only reference, which deletes the object along with its hold on whatever Read
        // had attached.
        shaderData->RemoveRef();
        return nullptr;
    }
    return shaderData;
}

ShaderData* ShaderData::Clone(ShaderData* source)
{
    // Going through the id gives the copy the source's class, which the casts in CopyParamsFromSrc
    // rely on.
    ShaderData* copy = ShaderFactory::CreateShaderData(source->GetId());
    if (!copy)
        return nullptr;
    MaterialState::Copy(copy->mMaterial, source->mMaterial);
    copy->muTextureCount = source->muTextureCount;
    copy->muCullingMode = source->muCullingMode;
    copy->CopyParamsFromSrc(source);
    if (source->mpPropertyAnim)
    {
        PropertyAnim* anim = PropertyAnim::Clone(source->mpPropertyAnim);
        if (anim)
        {
            copy->SetPropertyAnim(anim);
            // SetPropertyAnim took its own reference, so the one from cloning is given back and
            // the copy is left as the owner.
            anim->RemoveRef();
        }
    }
    copy->InitDirectUpdate();
    return copy;
}

void ShaderData::SetPropertyAnim(PropertyAnim* anim)
{
    PropertyAnim* old = mpPropertyAnim;
    if (anim)
        anim->AddRef();
    if (old)
        old->RemoveRef();
    mpPropertyAnim = anim;
    if (anim)
    {
        anim->ResolveMap(this, GetPropertyList());
        // The embedded node can be linked only once, so an object already listed by
        // InitDirectUpdate is not added again.
        if (!old && !mbOnUpdateList)
        {
            smUpdateList.PushBack(&mUpdateNode);
            mbOnUpdateList = true;
        }
    }
    else if (old && mbOnUpdateList)
    {
        smUpdateList.Remove(&mUpdateNode);
        mbOnUpdateList = false;
    }
}

void ShaderData::InitDirectUpdate()
{
    if (NeedsDirectUpdate() && !mbOnUpdateList)
    {
        smUpdateList.PushBack(&mUpdateNode);
        mbOnUpdateList = true;
    }
}

void ShaderData::UpdateAll(float dt)
{
    // The next node is read after Update returns, so an Update must not unlink or delete its own
    // shader data.
    for (ListNode* node = smUpdateList.GetHead(); node; node = node->GetNext())
        static_cast<ShaderData*>(node->GetData())->Update(dt);
}

bool ShaderData::HasSpecularComponent() const
{
    // Alpha is left out: a specular of (0, 0, 0, 255) with mode 0 counts as none, while mode 1 or
    // 2 counts whatever the colour.
    const Color& s = mMaterial.mSpecular;
    return mMaterial.muSpecularMode == 1 || mMaterial.muSpecularMode == 2 || s.r || s.g || s.b;
}

void ShaderData::DispatchMaterial()
{
    // Sends the material whether or not it was marked modified, and clears the mark.
    mMaterial.mbModified = false;
    mMaterial.Dispatch();
}

} // namespace Qorv
