#pragma once
// Which of the four open-world maps the loaded level is. One placed object
// per level names it ("Map Type", stored 0-based); a level without one is on
// no map, unless something outside a level (the save code, tests) set one.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CMapID : public CNamedObject
{
public:
    enum EMapID : int32_t
    {
        kMapNone = 0,
        kMapHarbor = 1,
        kMapRiduzizor = 2,
        kMapDornvale = 3,
        kMapAtoll = 4,
    };

    CMapID();
    QORV_PLACEABLE_CLASS(CMapID)
    QORV_CLASS_PROPERTY_LIST(CMapID)
    ~CMapID() override;

    // The map-id object the level placed last, or null.
    static CMapID* Instance() { return spInstance; }
    EMapID GetMapID() const { return meMapID; }

    // The placed object's map, else the one set from outside (0: none).
    static int GetCurrentMapID() { return spInstance ? spInstance->meMapID : siCurrentMapID; }
    static void SetCurrentMapID(int map) { siCurrentMapID = map; }

    // "MAP_HARBOR" .. "MAP_ATOLL"; "" for any other id.
    static const char* GetDisplayTagForMapName(int map);
    // The display text of the map's tag from the string tables; an empty
    // text for any other id or a missing entry. Never null.
    static const unsigned short* GetDisplayStringForMapName(int map);
    static const unsigned short* GetDisplayStringForCurMapName();
    // The map's level stream, or "" for any other id.
    static const char* GetStreamNameFromMapID(int map);

    EMapID meMapID = kMapNone; // "Map Type", 0-based in the stream

protected:
    uint32_t _onPostStuff() override;

private:
    static inline CMapID* spInstance = nullptr;
    static inline int siCurrentMapID = 0;
};
