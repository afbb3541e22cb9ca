/*
 * Turns a button map into the translation table that the input library uses as one configuration.
 * The property lists bind labels to action slots in maValues; Apply() rewrites the game's part of
 * the table from those slots and installs it again. A map is applied either through
 * SelectButtonMap(), which works on the active list, or by itself once read, as the Wii class
 * does. Both ways write the same sGameControls, so the map applied last is the one in force.
 * Remote tuning goes its own way, from CWiiControllerParams straight to the engine.
 */
#include "game/state/GameControls.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controls.h"
#include "engine/input/PointerDevice.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

#include <cstddef>

using Qorv::Controls::ButtonTranslation;

namespace GameControls {

// Each row is input, action, type. The 27 rows written out are the fixed ones, and rows 6 and 7
// carry kNoAction. The remaining 61 are zero-initialised, and the zero type in entry 27 ends the
// table until a map is built into it.
ButtonTranslation sGameControls[kTableSize] = {
    {6, 0, 1},         {7, 1, 1},   {4, 2, 1},   {5, 3, 1},   {18, 4, 1},  {19, 5, 1},  {0, kNoAction, 1},
    {0, kNoAction, 1}, {0, 8, 1},   {1, 9, 1},   {3, 10, 1},  {2, 11, 1},  {8, 12, 1},  {9, 13, 1},
    {10, 14, 1},       {20, 15, 2}, {21, 16, 2}, {11, 17, 3}, {12, 18, 3}, {13, 19, 3}, {22, 20, 3},
    {23, 21, 3},       {24, 22, 3}, {14, 23, 5}, {15, 24, 5}, {16, 25, 3}, {17, 26, 3},
};

// Indexed by the editor's button number. Number 0 means unmapped, and its -1 must not be used as
// an index. Editor button 12, for example, is physical button 19, whose type is 1. Physical
// buttons 14 to 17 have no editor number and occur only in the fixed rows above.
const int sEditorToPhysicalButtonMap[kEditorButtons] = {-1, 1,  0,  3,  2,  4,  5,  6,  7,  8,  9,
                                                        10, 19, 18, 20, 21, 11, 12, 13, 22, 23, 24};

// Indexed by physical button. No entry may be 0, because a zero type ends the translation table.
const uint8_t sButtonTypes[kPhysicalButtons] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3,
                                                3, 5, 5, 3, 3, 1, 1, 2, 2, 3, 3, 3};

CButtonMapList* spButtonMapList = nullptr;

namespace {

// Written by SelectButtonMap() and reset along with the active list. A map that applies itself
// leaves it alone, so it tells what was selected, not what the table holds.
int siSelectedMap = -1;

// Which console families' maps carry an action's property, and its label.
struct SActionLabel
{
    int miAction;
    const char* mpLabel;
    bool mbPS2;
    bool mbWii;
};

// Actions 30 and 59 have two rows, because the families label them differently. In each pair only
// one row is set per family, so no list gets the same slot twice.
const SActionLabel kActionLabels[] = {
    {27, "Move X (analog)", true, true},
    {28, "Move Y (analog)", true, true},
    {29, "Rotate Camera Left", true, false},
    {30, "Rotate Camera Right", true, false},
    {30, "Rotate Camera", false, true},
    {31, "Center Camera", true, true},
    {32, "Zeth Jump/Jetpack", true, true},
    {33, "Zeth Weapon Select", true, true},
    {34, "Zeth Cycle Weapon +", true, true},
    {35, "Zeth Cycle Weapon + (alt)", true, true},
    {36, "Zeth Cycle Weapon -", true, true},
    {37, "Zeth Attack", true, true},
    {38, "Zeth PK Target", true, true},
    {39, "Zeth PK Repel", true, true},
    {40, "Zeth UFO Entry Cockpit", true, false},
    {41, "Zeth UFO Entry Starmap", true, false},
    {42, "Zeth UFO Entry Research", true, false},
    {43, "Zeth UFO Entry Cancel", true, false},
    {44, "PK Pick Up", true, true},
    {45, "PK Hypnotize", true, true},
    {46, "PK Extract", true, true},
    {47, "PK Body Snatch", true, true},
    {48, "PK Transmorgify", true, true},
    {49, "PK Throw", true, true},
    {50, "PK Slam", true, true},
    {51, "PK Drop", true, true},
    {52, "PK Brain Battle Shoot", true, true},
    {53, "PK Cancel", true, true},
    {54, "Cycle PK Target Left", true, true},
    {55, "Cycle PK Target Right", true, true},
    {56, "PK Camera Lock", false, true},
    {57, "Gorbo Hop", true, true},
    {58, "Gorbo Weapon Select", true, true},
    {59, "Gorbo Cycle Weapon +", true, false},
    {59, "Gorbo Cycle Weapon +1", false, true},
    {60, "Gorbo Cycle Weapon + (alt)", true, true},
    {61, "Gorbo Cycle Weapon -", true, true},
    {62, "Gorbo Attack", true, true},
    {63, "Gorbo Grab 1", false, true},
    {64, "Gorbo Grab 2", false, true},
    {65, "Enter Gorbo", true, true},
    {66, "Exit Gorbo", true, true},
    {67, "Saucer Weapon Select", true, true},
    {68, "Saucer Cycle Weapon +", true, true},
    {69, "Saucer Cycle Weapon + (alt)", true, true},
    {70, "Saucer Cycle Weapon -", true, true},
    {71, "Saucer Attack", true, true},
    {72, "Saucer Abduction Ray Select", true, true},
    {73, "Saucer Abduction Pickup", true, true},
    {74, "Saucer Abduct AI", true, true},
    {75, "Saucer Abduction Drain", true, true},
    {76, "Saucer Abduction Drop", true, true},
    {77, "Saucer Cloak", true, true},
    {78, "Saucer Move Up", true, true},
    {79, "Saucer Move Down", true, true},
    {80, "Enter Saucer", true, true},
    {81, "Exit Saucer", true, true},
    {82, "Skip Saucer Entry/Exit", true, true},
    {83, "Saucer Starmap", true, true},
    {84, "Prompt Select", true, true},
    {85, "Pause", true, true},
};

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void addMapProperties(Qorv::PropertyList& list, bool wii)
{
    // The offsets are taken in CButtonMap but used on objects of the derived classes. That holds
    // as long as CButtonMap stays their first base.
    for (const SActionLabel& label : kActionLabels)
        if (wii ? label.mbWii : label.mbPS2)
            // A button past the editor's list, or a negative one, leaves the action unmapped.
            list.AddNewEnumProperty(label.mpLabel,
                                    offsetof(CButtonMap, maValues) + sizeof(int) * size_t(label.miAction),
                                    Qorv::PropertyValues::Count(kEditorButtons), Qorv::Property::kTakeOthers);
}
#pragma GCC diagnostic pop

void install()
{
    // Has to follow each rewrite of the table, as in CButtonMap::Apply(), and not only the first
    // start.
    Qorv::Controls::config_init(int(kConfiguration), sGameControls);
}

} // namespace

// Called before a map has been applied, it installs the fixed framework entries alone.
void Init()
{
    install();
}

void BuildButtonTranslationTable(ButtonTranslation* table, const int* mapValues, const int* editorToPhysical,
                                 int editorCount, const uint8_t* buttonTypes)
{
    // The write position and the action advance separately, so an unbound action leaves no gap. If
    // action 27 is unbound and action 28 holds editor button 12, entry 27 becomes input 19, action
    // 28, type 1.
    int write = kFrameworkActions;
    for (int action = kFirstGameAction; action <= kLastGameAction; ++action)
    {
        int value = mapValues[action];
        // Bad values fold into 0, the unmapped number, and are skipped with it. The skip must stay
        // ahead of the lookup: entry 0 of the editor map is -1 and would index buttonTypes out of
        // bounds.
        if (value < 0 || value >= editorCount)
            value = 0;
        if (value == 0)
            continue;
        const int physical = editorToPhysical[value];
        table[write].muInput = static_cast<uint32_t>(physical);
        table[write].muVirtualButton = static_cast<uint16_t>(action);
        table[write].muType = buttonTypes[physical];
        ++write;
    }
    // With all 59 game actions bound, entries 27 to 85 are filled and the end lands on 86, inside
    // the 88 of the table. Entries from a longer earlier map may remain behind the end mark, where
    // GetTableEntryCount() does not reach them.
    table[write] = ButtonTranslation{0, 0, 0};
}

bool SelectButtonMap(int index)
{
    if (!spButtonMapList || index < 0 || index >= spButtonMapList->GetNumInGroup())
        return false;
    // Members form a linked list, so the index is reached by walking from the head. The node test
    // stops the walk if the list runs out first.
    const CGroup::MemberList::Node* node = spButtonMapList->GetMembers().GetHead();
    for (int i = 0; i < index && node; ++i)
        node = CGroup::MemberList::GetNext(node);
    CButtonMap* map =
        node && node->data ? static_cast<CButtonMap*>(node->data->GetAs(&CButtonMap::s_ClassInfo)) : nullptr;
    if (!map)
        return false;
    // Nothing has been changed before this point, so a failed selection leaves the previous table
    // and index in place.
    map->Apply();
    siSelectedMap = index;
    Qorv::Log::Info("GameControls", "%s map %d, %d entries in configuration %u", spButtonMapList->GetName(), index,
                    GetTableEntryCount(), kConfiguration);
    return true;
}

int GetNumberOfButtonMaps()
{
    return spButtonMapList ? spButtonMapList->GetNumInGroup() : 0;
}

int GetSelectedButtonMap()
{
    return spButtonMapList ? siSelectedMap : -1;
}

int GetTableEntryCount()
{
    int count = 0;
    // The size test comes first, so a table without an end mark is not read past its last entry.
    while (count < kTableSize && sGameControls[count].muType != 0)
        ++count;
    return count;
}

QORV_DEFINE_RUNTIME_CLASS(CButtonMap)
QORV_SHARED_DEFINITION(CButtonMap)
QORV_DEFINE_GETAS(CButtonMap, CNamedObject)

void CButtonMap::Apply() const
{
    // Build first, then install: the configuration is set up from the table as it stands after the
    // rewrite.
    BuildButtonTranslationTable(sGameControls, maValues, sEditorToPhysicalButtonMap, kEditorButtons, sButtonTypes);
    install();
}

QORV_REGISTER_PLACEABLE(CPS2ButtonMap, CButtonMap)
QORV_REGISTER_PROPERTY_LIST(CPS2ButtonMap)

void CPS2ButtonMap::InitPropertyList()
{
    addMapProperties(sPropertyList, false);
}

QORV_REGISTER_PLACEABLE(CPSPButtonMap, CButtonMap)
QORV_REGISTER_PROPERTY_LIST(CPSPButtonMap)

void CPSPButtonMap::InitPropertyList()
{
    // Takes the same labels as CPS2ButtonMap, so both classes read the same set of properties.
    addMapProperties(sPropertyList, false);
}

QORV_REGISTER_PLACEABLE(CWiiButtonMap, CButtonMap)
QORV_REGISTER_PROPERTY_LIST(CWiiButtonMap)

void CWiiButtonMap::InitPropertyList()
{
    // The Wii set leaves out the four UFO entry actions and adds the PK camera lock and the two
    // Gorbo grabs.
    addMapProperties(sPropertyList, true);
}

uint32_t CWiiButtonMap::_onPostStuff()
{
    const uint32_t result = CButtonMap::_onPostStuff();
    // Only a map the base class accepted may reach the table. No list is involved, so this
    // replaces whatever map was applied before.
    if (result == 0)
        Apply();
    return result;
}

QORV_REGISTER_PLACEABLE(CButtonMapList, CObGroup)
QORV_SHARED_DEFINITION(CButtonMapList)

CButtonMapList::~CButtonMapList()
{
    // Only the active list clears the shared state; a list that was passed over can go without
    // disturbing it. The table itself keeps the map applied last.
    if (spButtonMapList == this)
    {
        spButtonMapList = nullptr;
        siSelectedMap = -1;
    }
}

uint32_t CButtonMapList::_onLink()
{
    const uint32_t result = CObGroup::_onLink();
    // A list that links while another is active still links normally, but selects nothing and does
    // not replace it.
    if (result != 0 || spButtonMapList)
        return result;
    // Must be set before SelectButtonMap(), which looks for the member in the active list.
    spButtonMapList = this;
    siSelectedMap = -1;
    // A failure here only warns. The list stays active with index -1, so another member can still
    // be selected later.
    if (!SelectButtonMap(0))
        Qorv::Log::Warning("GameControls", "%s: member 0 is not a button map", GetName());
    return 0;
}

CWiiControllerParams* CWiiControllerParams::spInstance = nullptr;

CWiiControllerParams::CWiiControllerParams()
{
    const Qorv::Controls::SParamsConsoleControllers remote;
    // The order must follow EValue, because the loop below copies by position. The first eight
    // come from a default-constructed engine struct, the five damping values are given here.
    const float defaults[kValueCount] = {remote.mfPosition[0],
                                         remote.mfPosition[1],
                                         remote.mfHorizon[0],
                                         remote.mfHorizon[1],
                                         remote.mfDistance[0],
                                         remote.mfDistance[1],
                                         remote.mfAcceleration[0],
                                         remote.mfAcceleration[1],
                                         0.0f,
                                         1.0f,
                                         99.9f,
                                         99.9f,
                                         0.0f};
    for (int i = 0; i < kValueCount; ++i)
        mafValues[i] = defaults[i];
    if (!spInstance)
        spInstance = this;
}

CWiiControllerParams::~CWiiControllerParams()
{
    if (spInstance == this)
        spInstance = nullptr;
}

QORV_REGISTER_PLACEABLE(CWiiControllerParams, CNamedObject)
QORV_SHARED_DEFINITION(CWiiControllerParams)
QORV_REGISTER_PROPERTY_LIST(CWiiControllerParams)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CWiiControllerParams::InitPropertyList()
{
    // Also in the order of EValue: label i is bound to mafValues[i], so a swapped pair would load
    // one value into the other's place.
    const char* const labels[kValueCount] = {"Pos Play Radius",         "Pos Sensitivity",   "Horiz Play Radius",
                                             "Horiz Sensitivity",       "Dist Play Radius",  "Dist Sensitivity",
                                             "Accel Play Radius",       "Accel Sensitivity", "Damping Radius- Inner",
                                             "Damping Radius- Outer",   "Damping Vel- Near", "Damping Vel- Far",
                                             "Damping Dead Zone Radius"};
    for (int i = 0; i < kValueCount; ++i)
        sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, labels[i],
                                     offsetof(CWiiControllerParams, mafValues) + sizeof(float) * size_t(i));
}
#pragma GCC diagnostic pop

uint32_t CWiiControllerParams::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Each object that loads pushes its own values, whether or not it is spInstance, so the one
    // read last sets the tuning.
    const float* v = mafValues;
    Qorv::Controls::SParamsConsoleControllers params;
    params.mfPosition[0] = v[kPosPlayRadius];
    params.mfPosition[1] = v[kPosSensitivity];
    params.mfHorizon[0] = v[kHorizPlayRadius];
    params.mfHorizon[1] = v[kHorizSensitivity];
    params.mfDistance[0] = v[kDistPlayRadius];
    params.mfDistance[1] = v[kDistSensitivity];
    params.mfAcceleration[0] = v[kAccelPlayRadius];
    params.mfAcceleration[1] = v[kAccelSensitivity];
    // The values split here: the first eight go to the remotes' controls, the five damping ones to
    // the pointer device.
    Qorv::Controls::console_controls_set_params(params);
    Qorv::Controls::PointerDevice::SetDamping(v[kDampingRadiusInner], v[kDampingRadiusOuter], v[kDampingVelNear],
                                              v[kDampingVelFar], v[kDampingDeadZone]);
    return 0;
}

} // namespace GameControls
