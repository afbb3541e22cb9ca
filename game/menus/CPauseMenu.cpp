/*
 * Fills the pause menu's shell variables from the mission, inventory and guide state and chooses
 * the page it opens on. The constructor sets default page names, which the property list can
 * replace, and registers the variables. _onEnable then refreshes the values, names the starting
 * page and last of all enables the flash menu. While the menu is open the other methods turn pages
 * by name through the shell object, and _gotoPage does nothing when there is none. mbHintMode
 * steers the choice of page and is cleared on disable.
 */
#include "game/hud/CPauseMenu.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/text/NumberText.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/shell/Chunk.h"
#include "framework/media/CCutscene.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/shell/CShellObject.h"
#include "game/hud/CConfirmBox.h"
#include "game/menus/CGuideParams.h"
#include "game/missions/CMission.h"
#include "game/missions/CMissionDefinition.h"
#include "game/missions/CObjectiveManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionManager.h"
#include "game/state/CMissionReport.h"
#include "game/state/CMissionTotalsParamBlock.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

QORV_REGISTER_PLACEABLE(CPauseMenu, CFlashMenu)
QORV_REGISTER_PROPERTY_LIST(CPauseMenu)

CPauseMenu* CPauseMenu::spInstance = nullptr;

namespace {

// The order must match the variable indices: the constructor registers name i on maVariables[i],
// and FindVariable searches here and returns the variable at the same place.
const char* const kVariableNames[CPauseMenu::kNumVariables] = {"objective_text",
                                                               "currently_in_mission",
                                                               "current_site",
                                                               "num_missions_completed",
                                                               "total_missions_completed",
                                                               "num_odd_jobs_completed",
                                                               "total_odd_jobs_completed",
                                                               "num_data_cores_collected",
                                                               "total_data_cores_collected",
                                                               "num_energy_cells_collected",
                                                               "total_site_energy_cells",
                                                               "total_dna",
                                                               "total_data_cores",
                                                               "total_energy_cells",
                                                               "slider_guide_desc",
                                                               "guide_description_text",
                                                               "quitmissionallowed",
                                                               "mission_name"};

// Stands in for a missing text, so a variable is given an empty string and not a null pointer.
const unsigned short kEmpty[1] = {0};

// The first story mission on the first map, where the pages offer no quitting.
bool inFirstMission()
{
    return CMissionManager::IsInAStoryMission() && CMissionManager::GetCurrentMissionIndex() == 0 &&
           CMapID::GetCurrentMapID() == CMapID::kMapHarbor;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPauseMenu::InitPropertyList()
{
    // In page index order, the same as macPageNames and the defaults in the constructor. A new
    // page needs an entry in both lists.
    static const char* const kLabels[kNumPageNames] = {"Invasion Report Page Name", "Mission Report Page Name",
                                                       "Guide Page Name", "Guide Display Page Name",
                                                       "IGC Active Page Name"};
    // Page name i lies i * kNameSize bytes into macPageNames, and the capacity set below is the
    // size of that one slot.
    for (int i = 0; i < kNumPageNames; ++i)
        if (Qorv::Property* p = sPropertyList.AddNewProperty(
                Qorv::kPropertyTypeString, kLabels[i],
                static_cast<unsigned int>(offsetof(CPauseMenu, macPageNames) + i * kNameSize)))
            static_cast<Qorv::StringProperty*>(p)->SetCapacity(kNameSize);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CPauseMenu", "a property type is not registered or a name repeats; not all properties "
                                         "are read");
}
#pragma GCC diagnostic pop

CPauseMenu::CPauseMenu()
{
    static const char* const kDefaults[kNumPageNames] = {"invasion_report", "mission_report", "guide",
                                                         "guide_description", "simple_pause"};
    // A page whose property is not set keeps this name, so _gotoPage has something to ask the
    // shell for.
    for (int i = 0; i < kNumPageNames; ++i)
        std::snprintf(macPageNames[i], kNameSize, "%s", kDefaults[i]);
    for (unsigned i = 0; i < kNumVariables; ++i)
        maVariables[i].Register(kVariableNames[i], -1);
    spInstance = this;
}

CPauseMenu::~CPauseMenu()
{
    // A menu made later has already taken the pointer over, and destroying the older one must not
    // clear it.
    if (spInstance == this)
        spInstance = nullptr;
}

const Qorv::Shell::Variable* CPauseMenu::FindVariable(const char* name) const
{
    // The null test sits in the loop condition, so a null name skips the search and gives null
    // like an unknown one.
    for (unsigned i = 0; name && i < kNumVariables; ++i)
        if (std::strcmp(kVariableNames[i], name) == 0)
            return &maVariables[i];
    return nullptr;
}

uint32_t CPauseMenu::_onPostStuff()
{
    return CNamedObject::_onPostStuff();
}

uint32_t CPauseMenu::_onInit()
{
    return CFlashMenu::_onInit();
}

uint32_t CPauseMenu::_onLink()
{
    return CFlashMenu::_onLink();
}

void CPauseMenu::_setNumber(int variable, unsigned value)
{
    // The number is handed over as text, not as an integer. The buffer has room for seven
    // characters and the terminator.
    char16_t text[8];
    Qorv::NumToNWString(text, static_cast<int32_t>(value), 8, 1);
    maVariables[variable].SetStringValue(reinterpret_cast<const unsigned short*>(text));
}

// Fills the site's name, a count and a total for each of four kinds on the current map, and three
// figures that do not depend on the map. _onEnable calls it, so the numbers are those of the
// moment the menu opened.
void CPauseMenu::_fillInvasionReport()
{
    const int map = CMapID::GetCurrentMapID();
    const unsigned short* site = CMapID::GetDisplayStringForMapName(map);
    maVariables[kCurrentSite].SetStringValue(site ? site : kEmpty);
    const CInventoryManager& inventory = *CInventoryManager::Instance();
    const CMissionTotalsParamBlock* totals = CMissionTotalsParamBlock::GetInstance();
    // Each row ties an inventory kind to the variable for its count and the one for its total. A
    // new kind needs a row here and two more variables.
    const struct
    {
        CInventoryManager::EMissionData meKind;
        int miCount;
        int miTotal;
    } kKinds[] = {
        {CInventoryManager::kMissionDataStory, kNumMissionsCompleted, kTotalMissionsCompleted},
        {CInventoryManager::kMissionDataSide, kNumOddJobsCompleted, kTotalOddJobsCompleted},
        {CInventoryManager::kMissionDataDataCores, kNumDataCoresCollected, kTotalDataCoresCollected},
        {CInventoryManager::kMissionDataEnergyCells, kNumEnergyCellsCollected, kTotalSiteEnergyCells},
    };
    for (const auto& kind : kKinds)
    {
        // The map number is used directly as the mission set, so the two numberings have to stay
        // in step.
        const CInventoryManager::InventoryItemSpec key(static_cast<CInventoryManager::EMissionSet>(map), kind.meKind);
        // Without the totals object both numbers become 0, so three found items read as 0 of 0 and
        // not as 3 of 0.
        _setNumber(kind.miCount, totals ? inventory.GetItemCount(key) : 0);
        _setNumber(kind.miTotal, totals ? totals->GetMaxNumberForItem(key) : 0);
    }
    // These three are read even without the totals object. The last two ask under kMissionSetAll
    // in place of the current map.
    _setNumber(kTotalDNA, inventory.GetItemCount(CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDNACollected)));
    _setNumber(kTotalDataCores, inventory.GetItemCount(CInventoryManager::InventoryItemSpec(
                                    CInventoryManager::kMissionSetAll, CInventoryManager::kMissionDataDataCores)));
    _setNumber(kTotalEnergyCells, inventory.GetItemCount(CInventoryManager::InventoryItemSpec(
                                      CInventoryManager::kMissionSetAll, CInventoryManager::kMissionDataEnergyCells)));
}

void CPauseMenu::_onEnable()
{
    mbCloseRequested = false;
    // A question still open from before is closed here without being answered, so the menu does
    // not come up with it.
    if (CConfirmBox* box = CConfirmBox::GetInstance(); box && box->IsActive())
        box->SetActive(false);
    // Outside a mission the objectives, the mission and its spec are all null, and each text below
    // falls back to an empty one.
    CObjectiveManager* objectives = CMissionManager::IsInAMission() ? CMissionManager::GetObjectives() : nullptr;
    const unsigned short* objective = objectives ? objectives->GetObjectiveText() : nullptr;
    const CMission* mission = CMissionManager::IsInAMission() ? CMissionManager::GetCurrentMission() : nullptr;
    const CMissionSpec* spec = mission ? mission->GetSpec() : nullptr;
    // A mission without objectives of its own is told by its description, so
    // the report never stands empty under its heading.
    if ((!objective || !objective[0]) && spec)
        objective = Qorv::StringTableManager::TextOrEmpty(spec->macDescriptionTag);
    maVariables[kObjectiveText].SetStringValue(objective ? objective : kEmpty);
    maVariables[kMissionName].SetStringValue(spec ? Qorv::StringTableManager::TextOrEmpty(spec->macNameTag) : kEmpty);
    maVariables[kCurrentlyInMission].SetIntegerValue(CMissionManager::IsInAMission() ? 1 : 0);
    maVariables[kQuitMissionAllowed].SetIntegerValue(inFirstMission() ? 1 : 0);

    const CMissionReport* report = CMissionReport::GetInstance();
    const bool reportShown = report && report->IsShown();
    const bool cutscene = CCutscene::GetActiveCutscene() != nullptr;
    // Also the page for two or more players while a cutscene runs or the mission report is shown,
    // since neither branch below then changes it.
    int page = kPageIGCActive;
    // The tests run from strongest to weakest: a cutscene or a shown report beats hint mode, and
    // hint mode beats the mission. With mbHintMode set during a mission, the menu opens on the
    // guide and not on the mission report.
    if (CPlayerManager::smiNumPlayers < 2)
    {
        // With two or more players the invasion report is not a starting page, and its numbers are
        // left as they were.
        _fillInvasionReport();
        if (cutscene || reportShown)
            page = kPageIGCActive;
        else if (mbHintMode)
            page = kPageGuide;
        else if (CMissionManager::IsInAMission())
            page = kPageMissionReport;
        else
            page = kPageInvasionReport;
    }
    else if (!cutscene && !reportShown)
        page = kPageMissionReport;
    // Only names the page to start on, as the menu is not enabled yet. Page turns after that go
    // through _gotoPage.
    if (CShellObject* shell = GetShellObject())
        shell->SetStartingPage(macPageNames[page]);
    // Comes last, so the variables and the starting page are in place when the base class enables
    // the menu.
    CFlashMenu::_onEnable();
}

void CPauseMenu::_onDisable()
{
    CFlashMenu::_onDisable();
    // Hint mode lasts for one opening. To open on the guide again it has to be set anew before the
    // next enable.
    mbHintMode = false;
    // No press made in the menu reaches the game.
    for (int player = 0; player < CPlayerManager::smiNumLocalPlayers; ++player)
        ProtoControls::ResetControllerContext(player);
}

void CPauseMenu::_gotoPage(int which)
{
    // The index is not checked and must be one of the page indices below kNumPageNames. The name
    // comes from macPageNames, so pages renamed by properties are found.
    if (CShellObject* shell = GetShellObject())
        shell->GotoPage(macPageNames[which], true);
}

void CPauseMenu::GotoMissionOrInvasion()
{
    // Reads the mission state anew, so the page can differ from the one _onEnable chose. The
    // report's numbers are not refilled here.
    _gotoPage(CMissionManager::IsInAMission() ? kPageMissionReport : kPageInvasionReport);
}

void CPauseMenu::GotoMissionOrGuide()
{
    _gotoPage(CMissionManager::IsInAMission() ? kPageMissionReport : kPageGuide);
}

void CPauseMenu::SetfocusIfNotMissionOne(const char* first, const char* second)
{
    // The first mission does not stop the focus change but sends it to the second name. If the
    // chosen name is null, the focus stays where it is.
    const char* name = inFirstMission() ? second : first;
    CShellObject* shell = GetShellObject();
    Qorv::Shell::Chunk* chunk = shell ? shell->GetChunk() : nullptr;
    if (!chunk || !name)
        return;
    const char* argv[1] = {name};
    chunk->ExecuteCommand("setfocus", 1, argv);
}

void CPauseMenu::ShowHint(int hint, bool)
{
    _gotoPage(kPageGuideDisplay);
    // Without a guide object the page still turns, and the two variables keep their earlier
    // values.
    if (const CGuideParams* guide = CGuideParams::Instance())
    {
        // For an entry outside 0-53 the getters give image type 0 and an empty text, so the page
        // gets frame 1 and no description.
        maVariables[kSliderGuideDesc].SetIntegerValue(guide->GetHintImageType(hint) + 1);
        maVariables[kGuideDescriptionText].SetStringValue(guide->GetHintDisplayText(hint));
    }
}

void CPauseMenu::ReturnFromHintDisplay()
{
    _gotoPage(kPageGuide);
}
