/*
 * Steps a highlight through a ring of entries and publishes it to shell variables. Commands lead
 * to _setCurrentIndex, and every Update then publishes the index and the looks through the virtual
 * _getCurrentIndex and _isAllowedIndex, so a subclass can keep the real index in a menu. The entry
 * count has to be read before Init or SetLocalContextID, which bind one handle for each entry.
 */
#include "game/menus/selectors/CShellRadialSelector.h"

#include <cstdio>
#include <cstring>

#include "game/menus/selectors/RadialRing.h"
#include "platform/Log.h"

int CShellRadialSelector::Init()
{
    _registerVariables(GetCurrentLocalContextID());
    _updateVariables();
    return 1;
}

void CShellRadialSelector::Reset()
{
    Sequence::Reset();
    _updateVariables();
}

void CShellRadialSelector::Update(float dt)
{
    Sequence::Update(dt);
    _updateVariables();
}

void CShellRadialSelector::_registerVariables(int contextId)
{
    char name[Qorv::Shell::VariableData::kNameSize];
    for (int i = 0; i < kMaxEntries; ++i)
    {
        if (i >= miEntryCount)
        {
            maEntries[i].Unregister();
            continue;
        }
        std::snprintf(name, sizeof name, "weap%d", i + 1);
        maEntries[i].Register(name, contextId);
    }
    mIndex.Register("weap_desc", contextId);
}

void CShellRadialSelector::SetLocalContextID(int id)
{
    Sequence::SetLocalContextID(id);
    _registerVariables(id);
    RadialRing::BindEntryButtons(mpFrameArray, id);
}

void CShellRadialSelector::SetGroupID(int id)
{
    Sequence::SetGroupID(id);
    miPlayer = id;
}

void CShellRadialSelector::_readVariables(Qorv::Shell::VariableDictionary& dict)
{
    // Without the key the count stays as it was.
    if (dict.HasKey("numweapons"))
        _setEntryCount(dict.GetS32("numweapons", 0));
}

void CShellRadialSelector::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    _readVariables(dict);
}

void CShellRadialSelector::SetInstanceVariables(Qorv::Shell::VariableDictionary& dict)
{
    _readVariables(dict);
}

void CShellRadialSelector::_setEntryCount(int count)
{
    // The variable handles hold eight entries.
    if (count > kMaxEntries)
    {
        Qorv::Log::Warning("Shell", "a radial selector's numweapons %d is limited to %d", count, kMaxEntries);
        count = kMaxEntries;
    }
    miEntryCount = count < 0 ? 0 : count;
}

void CShellRadialSelector::_setCurrentIndex(int i)
{
    // Compared with the ring's own copy, not with _getCurrentIndex, which a subclass may answer
    // from its menu.
    if (i == miCurrentIndex)
        return;
    miCurrentIndex = i;
    _onCurrentIndexChanged();
}

void CShellRadialSelector::_updateVariables()
{
    // Read once through the virtual call, so the index and the looks agree, and a change made in a
    // subclass's menu shows at the next update.
    const int current = _getCurrentIndex();
    mIndex.SetIntegerValue(current);
    RadialRing::PublishLooks(maEntries, miEntryCount, current, [this](int i) { return _isAllowedIndex(i); });
}

int CShellRadialSelector::_stepIndex(int direction) const
{
    return RadialRing::Step(mIndex.GetIntegerValue(), miEntryCount, direction,
                            [this](int i) { return _isAllowedIndex(i); });
}

int CShellRadialSelector::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    bool handled = true;
    if (std::strcmp(name, "LEFT") == 0)
        _setCurrentIndex(_stepIndex(-1));
    else if (std::strcmp(name, "RIGHT") == 0)
        _setCurrentIndex(_stepIndex(1));
    else if (std::strcmp(name, "radialSelect") == 0)
    {
        // The entry's digit; anything else names no entry.
        const char* arg = argc == 1 && argv ? argv[0] : nullptr;
        // Just the first character counts: "3" gives 3, "12" gives 1, and a letter gives 17 or
        // more, which the range check below rejects.
        const int i = arg && arg[0] ? arg[0] - '0' : 0;
        if (i >= 1 && i <= miEntryCount && _isAllowedIndex(i))
            _setCurrentIndex(i);
    }
    else if (std::strcmp(name, "GAINFOCUS") == 0)
        mbHasFocus = true;
    else if (std::strcmp(name, "LOSEFOCUS") == 0)
        mbHasFocus = false;
    else
        handled = false;
    // Commands handled above still reach the sequence; the result is 1 when either side took the
    // command.
    const int bank = Sequence::ExecuteCommand(name, argc, argv);
    return handled || bank ? 1 : 0;
}

bool CShellRadialSelector::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    // The count is the one ring field copied; the copy's handles are bound by its own Init or
    // SetLocalContextID.
    static_cast<CShellRadialSelector*>(copy)->miEntryCount = miEntryCount;
    return true;
}
