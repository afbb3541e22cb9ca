#pragma once
// Bounds the dead humans lying in the world: the AI humans register their
// bodies when they die, and the manager despawns the one that has lain
// longest when "Max Bodies" is reached, and every body whose "Corpse
// Lifetime" ends. Times are game timer milliseconds with unsigned differences.
// The last one constructed is the level's manager. Main thread only.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CGameOidProp;

class CCorpseManager : public CNamedObject, public CUpdateObject
{
public:
    static constexpr int kMaxEntries = 20;

    CCorpseManager();
    QORV_PLACEABLE_CLASS(CCorpseManager)
    QORV_CLASS_PROPERTY_LIST(CCorpseManager)
    ~CCorpseManager() override;

    static CCorpseManager* Instance() { return spInstance; }

    // A listed body starts its time again; at the limit the longest-lying one
    // (the lowest index on ties) gives its place and is despawned.
    void Add(CGameOidProp* prop);
    // Nothing is despawned; unlisted bodies are ignored.
    void Remove(CGameOidProp* prop);
    int GetCount() const { return miCount; }
    CGameOidProp* GetBody(int index) const { return index >= 0 && index < miCount ? maEntries[index].mpProp : nullptr; }

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    float mfCorpseLifetime = 30.0f; // "Corpse Lifetime", seconds
    int32_t miMaxBodies = 5;        // "Max Bodies"; above 20 counts as 20

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    struct SEntry
    {
        CGameOidProp* mpProp;
        uint32_t muStart;
        uint32_t muLifetime;
    };

    int _limit() const;
    int _find(const CGameOidProp* prop) const;
    void _removeAt(int index);

    SEntry maEntries[kMaxEntries] = {};
    int miCount = 0;

    static CCorpseManager* spInstance;
};
