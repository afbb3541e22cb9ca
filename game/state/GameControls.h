#pragma once
// The game's button configuration (3): a translation table whose first 27
// entries are the framework's actions and whose rest comes from a button map
// placed in a stream, each game action (27-85) bound to an editor button
// number. A placed list of maps makes one map active at a time; the first
// list to link is the one used. The remote's pointer and motion tuning comes
// from a placed CWiiControllerParams.
#include "engine/input/ControlConfiguration.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObGroup.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace GameControls {

constexpr unsigned int kConfiguration = 3;
constexpr int kTableSize = 88;
constexpr int kFrameworkActions = 27; // 0..26, fixed
constexpr int kFirstGameAction = 27;
constexpr int kLastGameAction = 85;
constexpr int kNoAction = 86;
constexpr int kEditorButtons = 22;
constexpr int kPhysicalButtons = 25;

extern Qorv::Controls::ButtonTranslation sGameControls[kTableSize];
extern const int sEditorToPhysicalButtonMap[kEditorButtons];
extern const uint8_t sButtonTypes[kPhysicalButtons];

class CButtonMapList;
extern CButtonMapList* spButtonMapList; // the active list; null until one links

// Installs the table as configuration 3.
void Init();
// Rewrites entries 27 on from a map's values (indexed by action); a value
// that is negative, 0 or not below editorCount binds nothing. The entry after
// the last one written ends the list.
void BuildButtonTranslationTable(Qorv::Controls::ButtonTranslation* table, const int* mapValues,
                                 const int* editorToPhysical, int editorCount, const uint8_t* buttonTypes);
// Builds and installs member index of the active list; an index out of range
// or a member that is not a button map selects nothing. True when selected.
bool SelectButtonMap(int index);
int GetNumberOfButtonMaps();
// The map last selected from the active list; -1 when none.
int GetSelectedButtonMap();
// Entries before the table's end.
int GetTableEntryCount();

class CButtonMap : public CNamedObject
{
public:
    static constexpr int kValues = kNoAction + 1;

    QORV_RUNTIME_CLASS(CButtonMap)
    // Builds this map into the table and installs it.
    void Apply() const;

    int maValues[kValues] = {}; // editor button per action; only 27..85 are read
};

// The console families' maps are accepted in streams and selectable from a list.
class CPS2ButtonMap : public CButtonMap
{
public:
    QORV_PLACEABLE_CLASS(CPS2ButtonMap)
    QORV_CLASS_PROPERTY_LIST(CPS2ButtonMap)
};

class CPSPButtonMap : public CButtonMap
{
public:
    QORV_PLACEABLE_CLASS(CPSPButtonMap)
    QORV_CLASS_PROPERTY_LIST(CPSPButtonMap)
};

// Applies itself as soon as it is read.
class CWiiButtonMap : public CButtonMap
{
public:
    QORV_PLACEABLE_CLASS(CWiiButtonMap)
    QORV_CLASS_PROPERTY_LIST(CWiiButtonMap)

protected:
    uint32_t _onPostStuff() override;
};

// The maps are the objects attached to the list, in order.
class CButtonMapList : public CObGroup
{
public:
    QORV_PLACEABLE_CLASS(CButtonMapList)
    ~CButtonMapList() override;

protected:
    uint32_t _onLink() override;
};

// Remote tuning: applied to every remote once read.
class CWiiControllerParams : public CNamedObject
{
public:
    enum EValue : int
    {
        kPosPlayRadius,
        kPosSensitivity,
        kHorizPlayRadius,
        kHorizSensitivity,
        kDistPlayRadius,
        kDistSensitivity,
        kAccelPlayRadius,
        kAccelSensitivity,
        kDampingRadiusInner,
        kDampingRadiusOuter,
        kDampingVelNear,
        kDampingVelFar,
        kDampingDeadZone,
        kValueCount,
    };

    CWiiControllerParams();
    QORV_PLACEABLE_CLASS(CWiiControllerParams)
    QORV_CLASS_PROPERTY_LIST(CWiiControllerParams)
    ~CWiiControllerParams() override;

    static CWiiControllerParams* spInstance; // the first constructed, until it goes

    float mafValues[kValueCount]; // the engine's remote defaults where the stream is silent

protected:
    uint32_t _onPostStuff() override;
};

} // namespace GameControls
