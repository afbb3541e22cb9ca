/*
 * Loads table files into one of two string tables and answers tag lookups from both. Init builds
 * the single manager and has to succeed before Instance is used; TextOrEmpty also works without
 * it. Loading by name goes through IsLoaded, the name limit and BuildPath, then opens the file and
 * passes the stream to the other Load, which fills the table and records the name. Clearing a set
 * drops its texts and its names together, so the same names can be loaded again.
 */
#include "engine/core/text/StringTableManager.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/io/FileSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTable.h"
#include "platform/Log.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>

namespace Qorv {

StringTableManager* StringTableManager::spInstance = nullptr;

namespace {

StringTable* NewTable(Memory::Token* token)
{
    void* raw = Memory::Malloc(sizeof(StringTable), token, alignof(StringTable));
    return raw ? new (raw) StringTable(token) : nullptr;
}

void DeleteTable(StringTable* table)
{
    // Init calls Shutdown when a table could not be allocated, so null can arrive here.
    if (!table)
        return;
    table->~StringTable();
    Memory::Free(table);
}

// Appends at most 255 characters; false when the buffer cannot take them all.
bool Append(char (&path)[StringTableManager::kPathSize], const char* piece)
{
    size_t used = std::strlen(path);
    size_t length = std::strlen(piece);
    // The >= leaves room for the terminator: with 250 characters used, 5 more fit in 256 bytes and
    // 6 do not.
    if (length > 255 || used + length >= sizeof path)
        return false;
    std::memcpy(path + used, piece, length + 1);
    return true;
}

} // namespace

bool StringTableManager::Init(Memory::Token* token, const char* root)
{
    if (spInstance)
        return true;
    void* raw = Memory::Malloc(sizeof(StringTableManager), token, alignof(StringTableManager));
    if (!raw)
        return false;
    StringTableManager* manager = new (raw) StringTableManager();
    manager->mpToken = token;
    std::snprintf(manager->maRoot, sizeof manager->maRoot, "%s", root ? root : "");
    manager->mSets[0].mpTable = NewTable(token);
    manager->mSets[1].mpTable = NewTable(token);
    // Set before the check, because Shutdown works on spInstance and frees whichever table was
    // made.
    spInstance = manager;
    if (!manager->mSets[0].mpTable || !manager->mSets[1].mpTable)
    {
        Shutdown();
        return false;
    }
    return true;
}

void StringTableManager::Shutdown()
{
    if (!spInstance)
        return;
    DeleteTable(spInstance->mSets[0].mpTable);
    DeleteTable(spInstance->mSets[1].mpTable);
    spInstance->~StringTableManager();
    Memory::Free(spInstance);
    spInstance = nullptr;
}

StringTableManager* StringTableManager::Instance()
{
    assert(spInstance);
    return spInstance;
}

bool StringTableManager::IsLoaded(const char* name, bool permanent) const
{
    const SSet& set = mSets[permanent ? 1 : 0];
    // Names are stored cut to 31 characters and compared over the same length, so two names that
    // differ only after that count as one table.
    for (unsigned int i = 0; i < set.muNames; ++i)
        if (std::strncmp(set.maNames[i], name, kNameSize - 1) == 0)
            return true;
    return false;
}

bool StringTableManager::BuildPath(const char* name, char (&path)[kPathSize]) const
{
    path[0] = '\0';
    // The chain stops at the first piece that does not fit. With root "data", language "en" and
    // name "menu" the pieces give "data\en\menu.tbl" before the separators are corrected.
    bool fits = Append(path, maRoot) && Append(path, "\\") && Append(path, GetCurrentLanguage()) &&
                Append(path, "\\") && Append(path, name) && Append(path, ".tbl");
    FileIO::CorrectFileSeparators(path);
    return fits;
}

bool StringTableManager::Load(const char* name, bool permanent)
{
    if (!name)
        return false;
    if (IsLoaded(name, permanent))
        return true;
    if (mSets[permanent ? 1 : 0].muNames >= kMaxTables)
    {
        Log::Error("StringTableManager", "cannot load \"%s\": %u tables already loaded", name, kMaxTables);
        return false;
    }
    char path[kPathSize];
    if (!BuildPath(name, path))
    {
        Log::Warning("StringTableManager", "path of table \"%s\" is longer than %u characters", name, kPathSize - 1);
        return false;
    }
    FileSerialData file(1024);
    Status status;
    if (!file.Open(path, FileSerialData::kRead, &status))
    {
        Log::Error("StringTableManager", "cannot open \"%s\" (detail %u)", path, status.Detail());
        return false;
    }
    bool read = Load(&file, name, permanent);
    file.Close(nullptr);
    if (!read)
        Log::Error("StringTableManager", "\"%s\" is damaged or truncated", path);
    return read;
}

bool StringTableManager::Load(SerialData* data, const char* name, bool permanent)
{
    SSet& set = mSets[permanent ? 1 : 0];
    // A null name is read without being recorded or counted; a known name is read again and
    // replaces texts but takes no second slot.
    bool known = name && IsLoaded(name, permanent);
    if (name && !known && set.muNames >= kMaxTables)
        return false;
    // A failed read records no name, so a later call tries again; tags that were already added
    // then get their text replaced.
    if (!set.mpTable->Read(data))
        return false;
    if (name && !known)
    {
        std::strncpy(set.maNames[set.muNames], name, kNameSize - 1);
        set.maNames[set.muNames][kNameSize - 1] = '\0';
        ++set.muNames;
    }
    return true;
}

const unsigned short* StringTableManager::Lookup(const char* tag) const
{
    const unsigned short* text = mSets[0].mpTable->Lookup(tag);
    return text ? text : mSets[1].mpTable->SafeLookup(tag);
}

bool StringTableManager::Holds(const char* tag) const
{
    return mSets[0].mpTable->Lookup(tag) || mSets[1].mpTable->Lookup(tag);
}

const unsigned short* StringTableManager::TextOrEmpty(const char* tag)
{
    static const unsigned short kEmpty[1] = {0};
    if (!tag || !tag[0] || !spInstance || !spInstance->Holds(tag))
        return kEmpty;
    const unsigned short* text = spInstance->Lookup(tag);
    return text ? text : kEmpty;
}

void StringTableManager::_clearSet(SSet& set)
{
    set.mpTable->Clear();
    // With names left behind, IsLoaded would report tables whose texts are gone and Load would
    // skip reading them.
    set.muNames = 0;
}

void StringTableManager::Clear(bool both)
{
    _clearSet(mSets[0]);
    if (both)
        _clearSet(mSets[1]);
}

} // namespace Qorv
