#include "engine/gfx/render/PropertyAnim.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/Animation.h"

namespace Qorv {

GrowableArraySegmented<PropertyAnim*> PropertyAnim::LoadingManager;

namespace {

constexpr unsigned int kSingleFloatAnim = 2;

} // namespace

PropertyAnim::PropertyAnim(const PropertyAnim& other)
    : mfTimeScale(other.mfTimeScale), mpAnim(other.mpAnim), muEntryCount(other.muEntryCount),
      mfTimePercent(other.mfTimePercent)
{
    if (mpAnim)
        mpAnim->AddRef();
}

PropertyAnim::~PropertyAnim()
{
    if (mpAnim)
        mpAnim->RemoveRef();
}

bool PropertyAnim::Read(SerialData* data, Status* status)
{
    auto fail = [status] {
        Status(Status::kFailure, SerialData::kDetailReadFailed).CopyTo(status);
        return false;
    };
    uint32_t count = 0;
    if (!data->ReadU32(count))
        return fail();
    char name[kNameSize];
    for (uint32_t i = 0; i < count; ++i)
        if (!data->ReadBytes(name, kNameSize))
            return fail();
    Animation* anim = Animation::Create(kSingleFloatAnim);
    if (!anim)
        return fail();
    if (!anim->Read(data))
    {
        anim->RemoveRef();
        return fail();
    }
    if (mpAnim)
        mpAnim->RemoveRef();
    mpAnim = anim;
    muEntryCount = count;
    return true;
}

} // namespace Qorv
