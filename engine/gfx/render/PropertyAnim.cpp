/*
 * Plays a looping float animation into named fields of an object. Names enter the map through
 * Read, or through AllocateMap and SetMapEntry; ResolveMap turns them into addresses, and Update
 * evaluates the animation and stores result i through entry i's target. Naming an entry clears its
 * target, so ResolveMap must run after the names are set, or Update has nowhere to store. Each
 * object owns its map, play state and pose, while the animation is shared by reference count.
 */
#include "engine/gfx/render/PropertyAnim.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/Animation.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

GrowableArraySegmented<PropertyAnim*> PropertyAnim::LoadingManager;

namespace {

// The pose and the animation are created with the same type, which lets Update read the results as
// AnimSingleFloatKeyframe.
constexpr unsigned int kSingleFloatAnim = 2;
constexpr uint32_t kMapAlignment = 16;

// Returns false so that a caller can log, set the status and leave in one statement.
bool fail(Status* status, const char* what)
{
    Log::Error("PropertyAnim", "%s", what);
    Status(Status::kFailure, SerialData::kDetailReadFailed).CopyTo(status);
    return false;
}

} // namespace

PropertyAnim* PropertyAnim::Create()
{
    PropertyAnim* anim = new PropertyAnim();
    if (!anim)
        return nullptr;
    anim->mpPlayState = AnimPlayState::Create();
    anim->mpPose = AnimPose::Create(kSingleFloatAnim);
    if (!anim->mpPlayState || !anim->mpPose)
    {
        // Drops the only reference; the destructor copes with either part being absent.
        anim->RemoveRef();
        return nullptr;
    }
    anim->mpPlayState->InitAnimation(nullptr, AnimPlayState::kModeLoop);
    return anim;
}

PropertyAnim* PropertyAnim::Clone(const PropertyAnim* source)
{
    if (!source)
        return nullptr;
    PropertyAnim* copy = Create();
    if (!copy)
        return nullptr;
    // The map must have its size before the names go in, because SetMapEntry ignores an index
    // beyond the count. Only names are copied, so the clone has to be resolved against its own
    // object.
    if (!copy->AllocateMap(source->muEntryCount) || !copy->SetAnim(source->mpAnim))
    {
        copy->RemoveRef();
        return nullptr;
    }
    for (unsigned int i = 0; i < source->muEntryCount; ++i)
        copy->SetMapEntry(i, source->mpMap[i].macName);
    return copy;
}

PropertyAnim::~PropertyAnim()
{
    FreeMap();
    if (mpPlayState)
        AnimPlayState::Delete(mpPlayState);
    delete mpPose;
    if (mpAnim)
        mpAnim->RemoveRef();
}

void PropertyAnim::RemoveRef()
{
    if (--muRefCount == 0)
        delete this;
}

// Moves the map to a larger block, targets included, and leaves muEntryCount to the caller. When
// memory runs out the old map stays in place. The capacity must not be below the current count.
bool PropertyAnim::_growMap(unsigned int capacity)
{
    void* block = Memory::Malloc(sizeof(PropertyAnimMapEntry) * capacity, &GfxOsMemTokenDefault, kMapAlignment);
    if (!block)
        return false;
    PropertyAnimMapEntry* map = static_cast<PropertyAnimMapEntry*>(block);
    // Entries beyond the copied ones would otherwise hold raw memory instead of an empty name and
    // a null target.
    for (unsigned int i = 0; i < capacity; ++i)
        new (&map[i]) PropertyAnimMapEntry();
    if (mpMap)
        std::memcpy(static_cast<void*>(map), mpMap, sizeof(PropertyAnimMapEntry) * muEntryCount);
    Memory::Free(mpMap);
    mpMap = map;
    return true;
}

bool PropertyAnim::AllocateMap(unsigned int count)
{
    FreeMap(); // a second map replaces the first instead of leaking it
    if (count == 0)
        return true;
    if (!_growMap(count))
        return false;
    muEntryCount = count;
    return true;
}

void PropertyAnim::FreeMap()
{
    Memory::Free(mpMap);
    mpMap = nullptr;
    muEntryCount = 0;
}

void PropertyAnim::SetMapEntry(unsigned int index, const char* name)
{
    if (index >= muEntryCount)
        return;
    PropertyAnimMapEntry& entry = mpMap[index];
    std::strncpy(entry.macName, name ? name : "", kNameSize - 1);
    // strncpy adds no terminator when the name fills the space, so a 40-character name is cut to
    // 31 and ended here.
    entry.macName[kNameSize - 1] = '\0';
    entry.mpTarget = nullptr;
}

void PropertyAnim::ResolveMap(void* object, PropertyList* list)
{
    if (!list)
        return;
    for (unsigned int i = 0; i < muEntryCount; ++i)
    {
        const Property* property = list->FindProperty(mpMap[i].macName);
        // Only a float field can take a float: a store into a narrower one
        // would overwrite its neighbours.
        if (!property || property->GetType() != kPropertyTypeFloat)
            continue;
        // An offset property lies inside object, while an address-mode one brings its own address.
        // The pointer is kept, so the field must outlive its use by Update or be resolved again.
        mpMap[i].mpTarget = static_cast<float*>(
            property->IsAddressMode() ? property->GetAddress() : static_cast<char*>(object) + property->GetOffset());
    }
}

bool PropertyAnim::SetAnim(Animation* animation)
{
    if (animation)
    {
        // The pose is sized before anything else changes, so a failure leaves the earlier
        // animation playing.
        if (!mpPose->AllocateResults(animation->GetNumTracks()))
            return false;
        // The new reference is taken before the old one is dropped, so setting the same animation
        // again cannot destroy it.
        animation->AddRef();
        mpPlayState->InitAnimation(animation, AnimPlayState::kModeLoop);
    }
    if (mpAnim)
        mpAnim->RemoveRef();
    mpAnim = animation;
    return true;
}

void PropertyAnim::SetAnimTimePercent(float fraction)
{
    if (!mpAnim)
        return;
    // A fraction of 0.25 with a duration of 8 sets the time to 2; the zero step that follows only
    // stores the values.
    mpPlayState->SetTime(fraction * mpAnim->GetDuration());
    Update(0.0f);
}

void PropertyAnim::Update(float dt)
{
    if (!mpAnim)
        return;
    mpPlayState->AdvanceTime(dt * mfTimeScale);
    mpAnim->EvaluateAnim(mpPose, mpPlayState->mfTime);
    const auto* results = static_cast<const AnimSingleFloatKeyframe*>(mpPose->GetResults());
    // Read checked that the pose has a result for every entry; an animation
    // set by hand may have fewer.
    const unsigned int count = muEntryCount < mpPose->GetCapacity() ? muEntryCount : mpPose->GetCapacity();
    for (unsigned int i = 0; i < count; ++i)
        if (mpMap[i].mpTarget)
            *mpMap[i].mpTarget = results[i].mfValue;
}

bool PropertyAnim::Read(SerialData* data, Status* status)
{
    uint32_t count = 0;
    if (!data->ReadU32(count))
        return fail(status, "entry count missing");
    FreeMap();
    // The map grows as names arrive, so a count beyond the data fails at the
    // stream's end instead of reserving it.
    unsigned int capacity = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i == capacity && !_growMap(capacity = KeyframeUtil::NextCapacity(capacity, count)))
            return fail(status, "out of memory for the map");
        char name[kNameSize];
        if (!data->ReadBytes(name, kNameSize))
            return fail(status, "entry names cut short");
        // The count goes up first because SetMapEntry rejects an index at or above it. It also
        // tells _growMap how many entries to carry over.
        muEntryCount = i + 1;
        SetMapEntry(i, name);
    }

    Animation* anim = Animation::Create(kSingleFloatAnim);
    if (!anim)
        return fail(status, "out of memory for the animation");
    if (!anim->Read(data))
    {
        anim->RemoveRef();
        return fail(status, "animation body cut short");
    }
    // Every entry needs a track's result, and every track a result slot.
    bool covered = anim->GetNumTracks() >= count;
    // Results are sized by the track count, so with 4 tracks the target indices must be 0 to 3.
    for (unsigned int t = 0; covered && t < anim->GetNumTracks(); ++t)
        covered = anim->GetTrack(t)->muTargetIndex < anim->GetNumTracks();
    const bool set = covered && SetAnim(anim);
    // Gives up the reference from Create. After a successful SetAnim the object holds its own;
    // otherwise the animation goes away here.
    anim->RemoveRef();
    if (!covered)
        return fail(status, "animation tracks do not cover the entries");
    if (!set)
        return fail(status, "out of memory for the pose");
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

} // namespace Qorv
