#pragma once
// Spawns objects on demand from scripts at random points of a rectangle
// around it (width along world x, depth along world z, drawn from the local
// generator), optionally handing them to the heat manager. The group holds
// what it spawned until the objects are destroyed. The main game mode keeps
// the list of initialised groups between its Init and DeInit, so that all
// groups can despawn what they made at once.
#include <cstdint>

#include "engine/core/containers/ListNode.h"
#include "framework/object/CGroup.h"
#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class InlineList;
}
class CGameOidProp;
class CNavigationMesh;
class CObjectArchetype;

class CSpawnGroup : public CLocator, public CGroup
{
public:
    CSpawnGroup();
    QORV_PLACEABLE_CLASS(CSpawnGroup)
    QORV_CLASS_PROPERTY_LIST(CSpawnGroup)
    ~CSpawnGroup() override;

    // Makes, places and enables one object; null while the group is disabled
    // or when nothing was made.
    CGameOidProp* Spawn();
    // Despawns what every listed group made, except what went to the heat manager.
    static void DeSpawnAllGroups();

    static void InitList();
    static void DeInitList();
    static const Qorv::InlineList* GetList() { return mpSpawnGroupList; }

    float GetWidth() const { return mfWidth; }
    float GetDepth() const { return mfDepth; }
    bool IsSpawnToHeatManager() const { return mbSpawnToHeatManager; }

    // Draws the rectangle while set.
    static bool sbIsRenderingEnabled;
    virtual void DebugRender();

protected:
    uint32_t _onLink() override;
    uint32_t _onInit() override;

private:
    CObjectArchetype* _getArchetype() const;

    CObjectArchetype* mpArchetype = nullptr;     // "Archetype Group", as read
    CNavigationMesh* mpNavigationMesh = nullptr; // "Navigation Mesh", as read
    // After the link the references are kept by handle: an object destroyed
    // later (one that fails its own link) is then skipped.
    uint32_t muArchetypeHandle = 0;
    uint32_t muMeshHandle = 0;
    float mfWidth = 0.0f;              // "Width"
    float mfDepth = 0.0f;              // "Depth"
    bool mbSpawnToHeatManager = false; // "Spawn to Heat Manager"
    Qorv::ListNode mListNode;

    static Qorv::InlineList* mpSpawnGroupList;
};
