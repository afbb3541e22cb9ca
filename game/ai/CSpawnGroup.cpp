/*
 * Makes objects at random points of a rectangle and keeps track of them so that they can be
 * despawned together. Linking turns the archetype and mesh references into handles, and
 * initialisation puts the group on a shared list through a node it carries itself. Spawn looks the
 * handles up afresh on each call, places and enables the new object, and adds it to the group's
 * members. DeSpawnAllGroups later walks the list and empties those groups that do not feed the
 * heat manager. InitList must run before the groups initialise, or they are not listed.
 */
#include "game/ai/CSpawnGroup.h"

#include <cstddef>

#include "engine/core/containers/InlineList.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/GfxDebug.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/state/GameRandom.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CSpawnGroup)
QORV_REGISTER_PLACEABLE_FACTORY(CSpawnGroup)
QORV_REGISTER_PROPERTY_LIST(CSpawnGroup)

bool CSpawnGroup::sbIsRenderingEnabled = false;
// Null outside InitList and DeInitList, so each use of the list in the group code tests it first.
Qorv::InlineList* CSpawnGroup::mpSpawnGroupList = nullptr;

namespace {

// The list lives between the main game mode's Init and DeInit; its nodes are the groups' own.
Qorv::InlineList sSpawnGroupListStorage;

} // namespace

// The node carries a pointer to its group, which DeSpawnAllGroups casts back from GetData.
CSpawnGroup::CSpawnGroup() : mListNode(this)
{}

// The node is part of the group, so it must be unlinked before the memory goes, or the list would
// point into a dead object.
CSpawnGroup::~CSpawnGroup()
{
    if (mpSpawnGroupList && mpSpawnGroupList->IsInList(&mListNode))
        mpSpawnGroupList->Remove(&mListNode);
}

// The class has two bases, and each is asked in turn. The CGroup part lies at a different address
// from the whole object, so a caller must cast the result to exactly the class it asked for.
void* CSpawnGroup::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* group = CGroup::GetAs(classInfo))
        return group;
    return CLocator::GetAs(classInfo);
}

void CSpawnGroup::InitList()
{
    Qorv::CallTrace::Record("CSpawnGroup::InitList");
    // Starts from an empty list, so nodes left from an earlier run are not walked.
    sSpawnGroupListStorage.Clear();
    mpSpawnGroupList = &sSpawnGroupListStorage;
}

void CSpawnGroup::DeInitList()
{
    Qorv::CallTrace::Record("CSpawnGroup::DeInitList");
    sSpawnGroupListStorage.Clear();
    // With the pointer null, groups destroyed later skip the list in their destructor.
    mpSpawnGroupList = nullptr;
}

CObjectArchetype* CSpawnGroup::_getArchetype() const
{
    return ObjectHandleAs<CObjectArchetype>(muArchetypeHandle);
}

// A missing archetype does not fail the link, unlike for a placed AI: the handle becomes 0 and
// Spawn returns null.
uint32_t CSpawnGroup::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    CObjectArchetype* archetype = ObjectReferenceAs<CObjectArchetype>(mpArchetype);
    CNavigationMesh* mesh = ObjectReferenceAs<CNavigationMesh>(mpNavigationMesh);
    muArchetypeHandle = archetype ? archetype->GetHandle() : 0;
    muMeshHandle = mesh ? mesh->GetHandle() : 0;
    mpArchetype = nullptr;
    mpNavigationMesh = nullptr;
    return 0;
}

uint32_t CSpawnGroup::_onInit()
{
    const uint32_t result = CLocator::_onInit();
    if (result != 0)
        return result;
    // The membership test keeps a repeated initialisation from linking the same node twice.
    // Without a list the group can still spawn, but DeSpawnAllGroups does not reach it.
    if (mpSpawnGroupList && !mpSpawnGroupList->IsInList(&mListNode))
        mpSpawnGroupList->PushBack(&mListNode);
    return 0;
}

CGameOidProp* CSpawnGroup::Spawn()
{
    if (!IsEnabled())
        return nullptr;
    CObjectArchetype* archetype = _getArchetype();
    if (!archetype)
        return nullptr;
    Qorv::Vector3 at;
    GetProvidedPos(at);
    // x first, then z: both machines of a session repeat the draws in this order.
    at.x += gLclRandom.frand(mfWidth) - 0.5f * mfWidth;
    // Taking off half the size centres the range on the group: depth 4 around z 20 with a draw of
    // 1 gives 19. Both draws are made before the object, so a spawn that fails from here on has
    // still used two numbers, while one without an archetype used none.
    at.z += gLclRandom.frand(mfDepth) - 0.5f * mfDepth;
    CGameObject* object = archetype->MakeObject();
    auto* prop = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    if (!prop)
    {
        // The warning is for an object of the wrong kind; an archetype that makes nothing at all
        // ends in a silent null.
        if (object)
        {
            Qorv::Log::Warning("AISpawn", "\"%s\": \"%s\" makes no prop to place", GetName(), archetype->GetName());
            CGameObject::DestroyObject(object);
        }
        return nullptr;
    }
    // The rotation is the identity, so the group's own rotation turns neither the object nor the
    // rectangle.
    prop->InitializePosition(at, Qorv::Quat(0.0f, 0.0f, 0.0f, 1.0f));
    // The mesh is set before Enable, so an AI is not started without it. Props that are no AI skip
    // this step.
    if (auto* ai = static_cast<CGameOidAI*>(prop->GetAs(&CGameOidAI::s_ClassInfo)))
        ai->SetWanderNavigationMesh(ObjectHandleAs<CNavigationMesh>(muMeshHandle));
    prop->Enable();
    if (mbSpawnToHeatManager)
        if (CHeatManager* heat = CHeatManager::Instance())
            heat->OnSpawnForce(prop, CHeatManager::GetHeatTypeFromArchetype(static_cast<CBasePropArchetype*>(
                                         archetype->GetAs(&CBasePropArchetype::s_ClassInfo))));
    // Objects reported to the heat manager become members as well; DeSpawnAllGroups leaves them
    // alone by skipping the whole group.
    AddObject(prop);
    return prop;
}

void CSpawnGroup::DeSpawnAllGroups()
{
    if (!mpSpawnGroupList)
        return;
    for (Qorv::ListNode* node = mpSpawnGroupList->GetHead(); node; node = node->GetNext())
    {
        auto* group = static_cast<CSpawnGroup*>(node->GetData());
        if (group->mbSpawnToHeatManager)
            continue; // the heat manager despawns those itself
        // A despawned object leaves the group at once (the group hears of its
        // death); one whose despawn is refused is let go all the same.
        while (MemberList::Node* member = group->GetMembers().GetHead())
        {
            CGameObject* object = member->data;
            object->Despawn();
            // If the same node is still at the head, the object did not leave by itself, and
            // removing it here is what lets the loop end. Until then the node is only compared,
            // not read, since it may be gone after Despawn.
            if (group->GetMembers().GetHead() == member)
                group->RemoveObject(member);
        }
    }
}

void CSpawnGroup::DebugRender()
{
    if (!sbIsRenderingEnabled)
        return;
    Qorv::Vector3 at;
    GetProvidedPos(at);
    // The same half sizes as in Spawn, so the box outlines the area the draws cover. Its height
    // runs from 0 to 1 in world space, whatever the group's own height.
    const Qorv::Vector3 low(at.x - 0.5f * mfWidth, 0.0f, at.z - 0.5f * mfDepth);
    const Qorv::Vector3 high(at.x + 0.5f * mfWidth, 1.0f, at.z + 0.5f * mfDepth);
    Qorv::GfxDebug::SetupState();
    Qorv::GfxDebug::SetColor(Qorv::Color(0, 255, 0, 255));
    Qorv::GfxDebug::DrawBox(low, high, nullptr);
    Qorv::GfxDebug::RestoreState();
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSpawnGroup::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using G = CSpawnGroup;
    // The two references are stored as read, and _onLink swaps them for handles and clears them.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Archetype Group", offsetof(G, mpArchetype),
         CObjectArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(G, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeFloat, "Width", offsetof(G, mfWidth)},
        {Qorv::kPropertyTypeFloat, "Depth", offsetof(G, mfDepth)},
        {Qorv::kPropertyTypeBool, "Spawn to Heat Manager", offsetof(G, mbSpawnToHeatManager)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
