/*
 * Builds a list of conversations from the objects attached in the level and hands them out one at
 * a time. The loader writes the creation order into a static, _onPostStuff copies it and the
 * stream id into the object, and _onLink uses that id to collect the attachments for
 * BuildFromObjects. That method checks the entries and creates a list picker that deals in
 * indices; PickConversation maps the picker's index to a conversation. A failed build leaves the
 * list empty, so picking returns null.
 */
#include "framework/media/CConversationPicker.h"

#include "engine/core/containers/LoopListPicker.h"
#include "engine/core/containers/RandomListPicker.h"
#include "engine/core/containers/ShuffleListPicker.h"
#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "framework/media/CConversation.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

namespace {

Qorv::Memory::Token sConversationPickerToken(Qorv::Memory::kScope, "conversationPicker", Qorv::Memory::kCategoryNone,
                                             0);
int siCreationOrder = kConversationPickRandom; // of the picker being loaded
Qorv::PropertyList sPickerList;

} // namespace

QORV_DEFINE_RUNTIME_CLASS(CConversationPicker)
QORV_DEFINE_GETAS(CConversationPicker, CNamedObject)
QORV_REGISTER_CLASS(CConversationPicker, CConversationPicker::CreateOb, CConversationPicker::StaticPostStuff)
QORV_REGISTER_PROPERTY_LIST_OF(CConversationPicker, sPickerList)

void CConversationPicker::InitPropertyList()
{
    // 0 random, 1 loop, 2 shuffle.
    // Another order makes no picker, which linking refuses by name.
    sPickerList.AddNewEnumPropertyAt("Creation Order", &siCreationOrder, Qorv::PropertyValues::Range(0, 2),
                                     Qorv::Property::kTakeOthers);
}

void* CConversationPicker::CreateOb()
{
    // The static is shared by all pickers, so it goes back to random before the object's
    // properties are read; otherwise a record without the property would inherit the previous
    // picker's order.
    siCreationOrder = kConversationPickRandom;
    return CreateObOf<CConversationPicker>();
}

bool CConversationPicker::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CConversationPicker>(object);
}

CConversationPicker::CConversationPicker() = default;

CConversationPicker::~CConversationPicker()
{
    _release();
}

void CConversationPicker::_release()
{
    mpPicker.reset();
    Qorv::Memory::Free(mpConversations);
    mpConversations = nullptr;
    muCount = 0;
}

uint32_t CConversationPicker::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    miCreationOrder = siCreationOrder;
    // Linking happens after loading, so the id is stored for the attachment lookup in _onLink.
    muUid = CObjectStreamLink::GetCurrentId();
    return 0;
}

uint32_t CConversationPicker::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    const int count = GetAttachedCount(muUid);
    if (count <= 0)
    {
        Qorv::Log::Warning("CConversationPicker", "%s: no conversation attached", GetName());
        return static_cast<uint32_t>(-1);
    }
    void** objects = static_cast<void**>(Qorv::Memory::Malloc(sizeof(void*) * count, &sConversationPickerToken));
    if (!objects)
        return static_cast<uint32_t>(-1);
    // This array just carries the pointers to BuildFromObjects, which makes its own list, so it
    // can be freed right after. The number actually listed is passed on, not the count that sized
    // the array.
    const int listed = GetAttachedList(muUid, objects, count);
    const uint32_t built = BuildFromObjects(reinterpret_cast<CGameObject* const*>(objects), listed);
    Qorv::Memory::Free(objects);
    return built;
}

uint32_t CConversationPicker::BuildFromObjects(CGameObject* const* objects, int count)
{
    // A rebuild drops the old list first, so a failure below leaves no conversations rather than
    // the previous ones.
    _release();
    if (count <= 0 || miCreationOrder < kConversationPickRandom || miCreationOrder > kConversationPickShuffle)
    {
        Qorv::Log::Warning("CConversationPicker", "%s: %d conversations, creation order %d", GetName(), count,
                           miCreationOrder);
        return static_cast<uint32_t>(-1);
    }
    mpConversations = static_cast<CConversation**>(
        Qorv::Memory::Malloc(sizeof(CConversation*) * static_cast<unsigned int>(count), &sConversationPickerToken));
    if (!mpConversations)
        return static_cast<uint32_t>(-1);
    for (int i = 0; i < count; ++i)
    {
        // A null attachment is treated like an object of another class: one such entry refuses the
        // whole list, not just itself.
        void* conversation = objects[i] ? objects[i]->GetAs(&CConversation::s_ClassInfo) : nullptr;
        if (!conversation)
        {
            Qorv::Log::Warning("CConversationPicker", "%s: attachment %d is not a conversation", GetName(), i);
            _release();
            return static_cast<uint32_t>(-1);
        }
        mpConversations[i] = static_cast<CConversation*>(conversation);
    }
    muCount = static_cast<unsigned int>(count);
    if (miCreationOrder == kConversationPickRandom)
        mpPicker.reset(new Qorv::RandomListPicker());
    else if (miCreationOrder == kConversationPickLoop)
        mpPicker.reset(new Qorv::LoopListPicker());
    else
        mpPicker.reset(new Qorv::ShuffleListPicker());
    if (!mpPicker || !mpPicker->SetSize(muCount))
    {
        _release();
        return static_cast<uint32_t>(-1);
    }
    // Random order draws its starting index here, because PickConversation returns the current
    // index before it asks the picker for another.
    if (miCreationOrder == kConversationPickRandom)
        mpPicker->SetCurrent(Qorv::urand(muCount));
    return 0;
}

CConversation* CConversationPicker::PickConversation()
{
    if (!mpPicker || muCount == 0)
        return nullptr;
    const unsigned int index = mpPicker->GetCurrent();
    // An index of muCount or more yields null, and the picker still moves on, so the next call may
    // succeed.
    CConversation* picked = index < muCount ? mpConversations[index] : nullptr;
    mpPicker->GetNext();
    return picked;
}
