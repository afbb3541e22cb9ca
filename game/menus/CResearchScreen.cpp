/*
 * Runs the research menu as a selection of upgradeable, set, level and title that commands move
 * and Update turns into shell variables. Commands leave those variables alone, apart from the
 * hints cleared on a focus change, so a move shows at the next Update. The inventory supplies
 * counts, texts and unlock states, and the screen only reads from it. Upgradeables and sets count
 * from 0 but levels from 1, and the bounds tests rely on that. Init has to bind the variables
 * before Update publishes through them.
 */
#include "game/menus/CResearchScreen.h"

#include <cstdio>
#include <cstring>

#include "engine/core/text/StringTableManager.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/state/CInventoryManager.h"

namespace {

// An inclusive range of portrait values. miUpgradeable is one less than these, so code that mixes
// the two must convert by 1.
struct SResearchGroupRange
{
    int miFirst; // 1-based "portrait" values
    int miLast;
};
// Indexed by EUpgradeGroup, so the rows must keep the enum's order. They must also ascend, because
// _isUnlocked tells the groups apart by their first values.
constexpr SResearchGroupRange kResearchGroups[] = {{1, 12}, {13, 19}, {20, 23}};

using Inv = CInventoryManager;

// Lets the inventory's char16_t text go to variables that take unsigned short. Nothing is
// converted: it relies on both types being 16 bits wide.
const unsigned short* researchText(const char16_t* text)
{
    return reinterpret_cast<const unsigned short*>(text);
}

// Widens one-byte text for a shell variable, cutting it at 31 characters to leave room for the
// terminator. The cast through unsigned char keeps bytes above 127 from being sign-extended. The
// text must not be null.
void researchSetAscii(Qorv::Shell::Variable& variable, const char* text)
{
    unsigned short wide[32];
    unsigned int i = 0;
    for (; text[i] && i < 31; ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    wide[i] = 0;
    variable.SetStringValue(wide);
}

const unsigned short kResearchNoText[] = {0};

const unsigned short* researchTagText(const char* tag)
{
    return Qorv::StringTableManager::TextOrEmpty(tag);
}

// Reads the first character only, so "2" gives 2 and "12" gives 1. Null gives -1, and a letter
// such as 'A' gives 17; callers must range-check the result, as _selectSetLevel does.
int researchDigit(const char* text)
{
    return text ? text[0] - '0' : -1;
}

} // namespace

CResearchScreen* CResearchScreen::spInstances[kMaxPlayers] = {};

CResearchScreen::CResearchScreen()
{
    // The newest screen takes player 0's slot, and that includes one made by _newForClone.
    spInstances[0] = this;
}

CResearchScreen::~CResearchScreen()
{
    // Clears a slot only if it still points here, so deleting an older screen does not unregister
    // a newer one that has taken its place.
    for (CResearchScreen*& entry : spInstances)
        if (entry == this)
            entry = nullptr;
}

CResearchScreen* CResearchScreen::GetInstance(int player)
{
    return player >= 0 && player < kMaxPlayers ? spInstances[player] : nullptr;
}

// The names must match the shell data exactly, and their numbering is mixed: the first set uses
// "set0_name" and "set0_level1" but "slider_upgrade1". The context -1 is the global one.
void CResearchScreen::_bindVariables()
{
    char name[32];
    mTitleSelect.Register("title_select", -1);
    mArrowL.Register("slider_arrow_L", -1);
    mArrowR.Register("slider_arrow_R", -1);
    mPortrait.Register("portrait", -1);
    mUpgradeName.Register("upgrade_name", -1);
    mCurSetName.Register("cur_set_name", -1);
    mDescText.Register("desc_text", -1);
    for (int s = 0; s < kSets; ++s)
    {
        std::snprintf(name, sizeof(name), "set%d_name", s);
        maSetName[s].Register(name, -1);
        std::snprintf(name, sizeof(name), "slider_upgrade%d", s + 1);
        maSetSlider[s].Register(name, -1);
        maSetSlider[s].SetIntegerValue(1);
        for (int l = 0; l < kLevels; ++l)
        {
            std::snprintf(name, sizeof(name), "set%d_level%d", s, l + 1);
            maLevelIcon[s][l].Register(name, -1);
            maLevelIcon[s][l].SetIntegerValue(kNoIcon);
        }
    }
    for (int i = 0; i < kLines; ++i)
    {
        std::snprintf(name, sizeof(name), "unlock%d", i + 1);
        maUnlock[i].Register(name, -1);
        maUnlock[i].SetIntegerValue(1);
        std::snprintf(name, sizeof(name), "unlock_slider%d", i + 1);
        maUnlockSlider[i].Register(name, -1);
        maUnlockSlider[i].SetIntegerValue(1);
        std::snprintf(name, sizeof(name), "unlock_val%d", i + 1);
        maUnlockVal[i].Register(name, -1);
        std::snprintf(name, sizeof(name), "unlock_req%d", i + 1);
        maUnlockReq[i].Register(name, -1);
        std::snprintf(name, sizeof(name), "unlock_string%d", i + 1);
        maUnlockString[i].Register(name, -1);
    }
    mHintIconL.Register("hint_icon_L", -1);
    mHintTextL.Register("hint_text_L", -1);
    mHintIconR.Register("hint_icon_R", -1);
    mHintTextR.Register("hint_text_R", -1);
}

int CResearchScreen::Init()
{
    const int result = Sequence::Init();
    _bindVariables();
    return result;
}

void CResearchScreen::SetUpgradeGroup(EUpgradeGroup group)
{
    miGroup = group;
    // The table holds 1-based values: the saucer group starts at 13, which makes upgradeable 12
    // current. For a group outside the table the old upgradeable stays and _changeUpgradeable then
    // does nothing.
    if (group >= kGroupZeth && group <= kGroupMech)
        miUpgradeable = kResearchGroups[group].miFirst - 1;
}

// Steps within the current group and wraps at both ends. In the saucer group, going right from
// upgradeable 18 gives v = 20, past 19, so v becomes 13 and the upgradeable 12.
void CResearchScreen::_changeUpgradeable(int delta)
{
    if (miGroup < kGroupZeth || miGroup > kGroupMech)
        return;
    const SResearchGroupRange& range = kResearchGroups[miGroup];
    int v = miUpgradeable + 1 + delta;
    if (v > range.miLast)
        v = range.miFirst;
    else if (v < range.miFirst)
        v = range.miLast;
    miUpgradeable = v - 1;
    // The new upgradeable may have fewer sets or levels, so the selection returns to the first of
    // each.
    muSet = 0;
    muLevel = 1;
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kScrollPage);
}

// Moves along the levels of the current set without wrapping. A step below 1 or past the set's
// last level is ignored, so a set with no levels never changes the selection.
void CResearchScreen::_changeLevel(int delta)
{
    const int n = static_cast<int>(Inv::Instance()->GetNumberOfUpgradeLevels(miUpgradeable, muSet));
    const int level = muLevel + delta;
    if (level > n || level < 1)
        return;
    muLevel = static_cast<uint16_t>(level);
}

// Moves between the title and the sets, which lie below it in order. Up from set 0 selects the
// title, down from the title enters set 0 at level 1, and down from the last set stays there.
void CResearchScreen::_changeSet(int delta)
{
    const Inv& inv = *Inv::Instance();
    const int n = static_cast<int>(inv.GetNumberOfUpgradeSets(miUpgradeable));
    int s = muSet + delta;
    if (mbTitleSelected && delta > 0)
    {
        mbTitleSelected = false;
        s = 0;
        _setArrows(kArrowIdle, kArrowIdle);
        muLevel = 1;
    }
    if (s >= n)
        s = muSet;
    if (s < 0)
    {
        mbTitleSelected = true;
        s = 0;
        _setArrows(kArrowShown, kArrowShown);
    }
    // The level is kept across sets, so the move is refused when the target set lacks it. With
    // level 3 selected, a set of two levels cannot be entered this way.
    if (muLevel <= inv.GetNumberOfUpgradeLevels(miUpgradeable, s))
        muSet = static_cast<uint16_t>(s);
}

// Selects a set and level directly. An unknown set is refused either way. When the set lacks the
// level, forced takes the set at level 1, while an unforced call keeps the old set and level. From
// level 3, a forced move to a set of two levels ends at its level 1.
void CResearchScreen::_selectSetLevel(int set, int level, bool forced)
{
    // Done before the checks, so even a refused set or level takes the selection off the title.
    mbTitleSelected = false;
    const Inv& inv = *Inv::Instance();
    if (set < 0 || set >= static_cast<int>(inv.GetNumberOfUpgradeSets(miUpgradeable)))
        return;
    const int levels = static_cast<int>(inv.GetNumberOfUpgradeLevels(miUpgradeable, set));
    const bool exists = level >= 1 && level <= levels;
    if (forced)
    {
        muSet = static_cast<uint16_t>(set);
        muLevel = static_cast<uint16_t>(exists ? level : 1);
    }
    else if (exists)
    {
        muSet = static_cast<uint16_t>(set);
        muLevel = static_cast<uint16_t>(level);
    }
}

void CResearchScreen::_setArrows(int left, int right)
{
    miLeftArrow = left;
    miRightArrow = right;
}

// Maps button names and the shell data's own commands to selection changes. The base class gets
// the command as well, handled here or not, and the result is 1 if either side took it.
int CResearchScreen::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    bool handled = true;
    if (!std::strcmp(name, "L1") || !std::strcmp(name, "A_LEFT"))
        _changeUpgradeable(-1);
    else if (!std::strcmp(name, "R1") || !std::strcmp(name, "A_RIGHT"))
        _changeUpgradeable(1);
    else if (!std::strcmp(name, "ACCEPT"))
    {
        // ACCEPT pages when an arrow is highlighted but is not reported as handled, so the result
        // depends on the base class alone.
        handled = false;
        if (miLeftArrow == kArrowHighlighted)
            _changeUpgradeable(-1);
        else if (miRightArrow == kArrowHighlighted)
            _changeUpgradeable(1);
    }
    else if (!std::strcmp(name, "LEFT") || !std::strcmp(name, "RIGHT"))
    {
        // The two names differ in their first letter, which is enough to pick the direction. On
        // the title they page through upgradeables, elsewhere through levels.
        const int delta = name[0] == 'L' ? -1 : 1;
        if (mbTitleSelected)
            _changeUpgradeable(delta);
        else
            _changeLevel(delta);
    }
    else if (!std::strcmp(name, "UP"))
        _changeSet(-1);
    else if (!std::strcmp(name, "DOWN"))
        _changeSet(1);
    else if (!std::strcmp(name, "selectSet"))
    {
        if (argc == 1)
        {
            _setArrows(kArrowIdle, kArrowIdle);
            // Passes the current level, so moving to another set keeps it where that set has it
            // and otherwise falls back to level 1.
            _selectSetLevel(researchDigit(argv[0]), muLevel, true);
        }
    }
    else if (!std::strcmp(name, "setCurSetLevel"))
    {
        if (argc == 2)
        {
            _setArrows(kArrowIdle, kArrowIdle);
            _selectSetLevel(researchDigit(argv[0]), researchDigit(argv[1]), false);
        }
    }
    else if (!std::strcmp(name, "selectTitle"))
    {
        mbTitleSelected = true;
        _setArrows(kArrowShown, kArrowShown);
    }
    else if (!std::strcmp(name, "un_selectTitle"))
        mbTitleSelected = false;
    else if (!std::strcmp(name, "highlight_L_arrow"))
    {
        mbTitleSelected = true;
        // Setting both arrows together means that highlighting one takes the highlight off the
        // other.
        _setArrows(kArrowHighlighted, kArrowShown);
    }
    else if (!std::strcmp(name, "un_highlight_L_arrow"))
        miLeftArrow = kArrowShown;
    else if (!std::strcmp(name, "highlight_R_arrow"))
    {
        mbTitleSelected = true;
        _setArrows(kArrowShown, kArrowHighlighted);
    }
    else if (!std::strcmp(name, "un_highlight_R_arrow"))
        miRightArrow = kArrowShown;
    else if (!std::strcmp(name, "GAINFOCUS") || !std::strcmp(name, "LOSEFOCUS"))
    {
        // Blanks the hints at once on either focus change; the next Update fills them again
        // through _publishHints.
        mHintIconL.SetStringValue(kResearchNoText);
        mHintTextL.SetStringValue(kResearchNoText);
        mHintIconR.SetStringValue(kResearchNoText);
        mHintTextR.SetStringValue(kResearchNoText);
        mbHasFocus = name[0] == 'G';
        if (!mbHasFocus)
        {
            // Leaving resets to the first set and level, so the screen starts there when focus
            // returns. The upgradeable and the title state are kept.
            muSet = 0;
            muLevel = 1;
        }
    }
    else
        handled = false;
    const int base = Sequence::ExecuteCommand(name, argc, argv);
    return handled || base ? 1 : 0;
}

// An upgradeable counts as unlocked when its vehicle is and the inventory says so too. The vehicle
// is found from the index, not from miGroup: 14 needs the saucer, 20 the mech, 5 neither.
bool CResearchScreen::_isUnlocked() const
{
    const Inv& inv = *Inv::Instance();
    bool vehicle = true;
    // The mech's range is tested first because its indices, from 19 up, would also pass the
    // saucer's test of 12 and up.
    if (miUpgradeable >= kResearchGroups[kGroupMech].miFirst - 1)
        vehicle = inv.IsGorboUnlocked();
    else if (miUpgradeable >= kResearchGroups[kGroupSaucer].miFirst - 1)
        vehicle = inv.IsSaucerUnlocked();
    return vehicle && inv.IsUpgradeableUnlocked(miUpgradeable, false);
}

// Minutes are not folded into hours: 125 gives "02:05" and 6000 gives "100:00". snprintf cuts the
// text to fit and terminates it, provided size is not 0.
void CResearchScreen::FormatMinutesSeconds(unsigned int seconds, char* out, unsigned int size)
{
    if (size > 16)
        size = 16;
    std::snprintf(out, size, "%02u:%02u", seconds / 60, seconds % 60);
}

void CResearchScreen::_publishRequirements(bool unlocked)
{
    const Inv& inv = *Inv::Instance();
    // With the title selected or the upgradeable locked the count is 0, so the loop is skipped and
    // the code after it blanks all the lines.
    const unsigned int count =
        !mbTitleSelected && unlocked ? inv.GetNumberOfRequirements(miUpgradeable, muSet, muLevel) : 0;
    int line = 0;
    for (; line < static_cast<int>(count) && line < kLines; ++line)
    {
        const unsigned int state = inv.GetRequirementStatus(miUpgradeable, muSet, muLevel, line);
        // States 0, 1 and 2 become slider values 1, 2 and 3; the value 4 below marks an unused
        // line.
        maUnlock[line].SetIntegerValue(static_cast<int>(state) + 1);
        // State 2 hides the item: its name is replaced by the unknown text and its counts are left
        // blank.
        if (state == 2)
        {
            maUnlockVal[line].SetStringValue(kResearchNoText);
            maUnlockReq[line].SetStringValue(kResearchNoText);
            maUnlockString[line].SetStringValue(researchTagText("ITEM_UNKNOWN"));
            maUnlockSlider[line].SetIntegerValue(1);
            continue;
        }
        const Inv::InventoryItemSpec item = inv.GetItemForRequirement(miUpgradeable, muSet, muLevel, line);
        const unsigned int need = inv.GetItemCountForRequirement(miUpgradeable, muSet, muLevel, line);
        unsigned int have = inv.GetItemCount(item);
        // Shows no more than is needed: 12 held of 10 required reads 10 of 10.
        if (have > need)
            have = need;
        const bool seconds = item == Inv::InventoryItemSpec(Inv::kItemBodySnatchSeconds);
        // Counts of three digits or more, and times, which take at least five characters, use the
        // wide pair of slider values.
        const bool wide = have > 99 || need > 99 || seconds;
        char text[16];
        if (seconds)
            FormatMinutesSeconds(have, text, sizeof(text));
        else
            std::snprintf(text, sizeof(text), "%u", have);
        researchSetAscii(maUnlockVal[line], text);
        if (seconds)
            FormatMinutesSeconds(need, text, sizeof(text));
        else
            std::snprintf(text, sizeof(text), "%u", need);
        researchSetAscii(maUnlockReq[line], text);
        maUnlockString[line].SetStringValue(researchText(inv.GetDisplayStringForItem(item)));
        const bool met = state == 1;
        // Values 1 and 2 are the narrow unmet and met forms, 3 and 4 the wide ones. A met
        // requirement of 150 gives 4, an unmet one of 20 gives 1.
        maUnlockSlider[line].SetIntegerValue(met ? (wide ? 4 : 2) : (wide ? 3 : 1));
    }
    for (; line < kLines; ++line)
    {
        maUnlock[line].SetIntegerValue(4);
        maUnlockVal[line].SetStringValue(kResearchNoText);
        maUnlockReq[line].SetStringValue(kResearchNoText);
        maUnlockString[line].SetStringValue(kResearchNoText);
        maUnlockSlider[line].SetIntegerValue(1);
    }
}

void CResearchScreen::_publishSets(bool unlocked)
{
    const Inv& inv = *Inv::Instance();
    const int sets = static_cast<int>(inv.GetNumberOfUpgradeSets(miUpgradeable));
    for (int s = 0; s < kSets; ++s)
    {
        // Rows are blanked as well as filled, since the variables would otherwise still show the
        // sets of the upgradeable viewed before.
        if (!unlocked || s >= sets)
        {
            maSetName[s].SetStringValue(kResearchNoText);
            maSetSlider[s].SetIntegerValue(1);
            for (int l = 0; l < kLevels; ++l)
                maLevelIcon[s][l].SetIntegerValue(kNoIcon);
            continue;
        }
        maSetName[s].SetStringValue(researchText(inv.GetDisplayStringForUpgradeSetName(miUpgradeable, s)));
        maSetSlider[s].SetIntegerValue(!mbTitleSelected && s == muSet ? 2 : 1);
        const unsigned int levels = inv.GetNumberOfUpgradeLevels(miUpgradeable, s);
        const unsigned int reached = inv.GetUpgradeLevel(miUpgradeable, s);
        for (unsigned int j = 1; j <= kLevels; ++j)
        {
            if (j > levels)
            {
                maLevelIcon[s][j - 1].SetIntegerValue(kNoIcon);
                continue;
            }
            const int t = static_cast<int>(inv.GetUpgradeType(miUpgradeable, s, j));
            const bool researched = j <= reached;
            const bool selected = !mbTitleSelected && s == muSet && j == muLevel;
            // Each upgrade type owns four successive icons: open, open selected, researched,
            // researched selected. Type 1, researched and selected, gives 4 + 3 + 1 = 8; type 2,
            // neither, gives 8 + 1 = 9.
            maLevelIcon[s][j - 1].SetIntegerValue(4 * t + (researched ? 3 : 1) + (selected ? 1 : 0));
        }
    }
}

void CResearchScreen::_publishHints()
{
    const bool arrow = miLeftArrow == kArrowHighlighted || miRightArrow == kArrowHighlighted;
    // The title must be tested as well, because "un_selectTitle" leaves the arrow states as they
    // were.
    const bool select = mbTitleSelected && arrow;
    mHintIconL.SetStringValue(researchTagText(select ? "HINT_LABEL_A" : ""));
    mHintTextL.SetStringValue(researchTagText(select ? "HINT_SELECT" : ""));
    mHintIconR.SetStringValue(researchTagText("HINT_LABEL_B"));
    mHintTextR.SetStringValue(researchTagText("HINT_BACK"));
}

// Writes the whole state each time, so code that changes the selection need not track which
// variables it affects. The lock state is read once and shared, so requirements and sets agree.
void CResearchScreen::_publish()
{
    mPortrait.SetIntegerValue(miUpgradeable + 1);
    mArrowL.SetIntegerValue(miLeftArrow);
    mArrowR.SetIntegerValue(miRightArrow);
    const bool unlocked = _isUnlocked();
    _publishRequirements(unlocked);
    _publishSets(unlocked);
    const Inv& inv = *Inv::Instance();
    mUpgradeName.SetStringValue(researchText(inv.GetDisplayStringForUpgradeableName(miUpgradeable)));
    mCurSetName.SetStringValue(
        mbTitleSelected ? kResearchNoText : researchText(inv.GetDisplayStringForUpgradeSetDescriptionTitle(miUpgradeable, muSet, muLevel)));
    mDescText.SetStringValue(
        mbTitleSelected ? kResearchNoText : researchText(inv.GetDisplayStringForUpgradeSetDescription(miUpgradeable, muSet, muLevel)));
    mTitleSelect.SetIntegerValue(mbTitleSelected ? 2 : 1);
    _publishHints();
}

void CResearchScreen::Update(float dt)
{
    Sequence::Update(dt);
    _publish();
}
