#pragma once
// The game's two sets of string tables: the level set (false), loaded by a
// level's placed string-table objects and cleared at every level flush, and
// the permanent set (true), loaded once. A lookup searches the level set
// first and never fails: a missing tag gives an empty text.
//
// Table files lie at <root>/<language code>/<name>.tbl; each set remembers the
// names it loaded (31 characters count) so that a table is read only once,
// and holds at most 32 names.
namespace Qorv {

class SerialData;
class StringTable;
namespace Memory {
class Token;
}

class StringTableManager
{
public:
    static constexpr unsigned int kMaxTables = 32;
    static constexpr unsigned int kNameSize = 32;
    static constexpr unsigned int kPathSize = 256;

    // Creates the manager and both tables from the token; the root is copied.
    // A manager that exists already is kept as it is.
    static bool Init(Memory::Token* token, const char* root);
    static bool IsInitialised() { return spInstance != nullptr; }
    // Frees everything (tests and shutdown).
    static void Shutdown();
    static StringTableManager* Instance();

    // True when the set already holds this name or the file was read. False
    // when the set is full, the path does not fit, the file cannot be opened
    // or it is damaged (the entries read before the damage stay).
    bool Load(const char* name, bool permanent);
    // Reads a table image from any stream into a set and records the name.
    // False when the set is full or the read fails.
    bool Load(SerialData* data, const char* name, bool permanent);

    // Never null; points into a table until that set is cleared or the tag is
    // set again.
    const unsigned short* Lookup(const char* tag) const;
    // True when a table holds the tag (Lookup gives a stand-in text otherwise).
    bool Holds(const char* tag) const;
    // The tag's text; an empty text, never null, for no tag, a tag no table
    // holds or no manager: what a menu shows rather than a stand-in.
    static const unsigned short* TextOrEmpty(const char* tag);

    // Clears the level set and forgets its names; with true also the permanent set.
    void Clear(bool both);

    bool IsLoaded(const char* name, bool permanent) const;
    unsigned int GetTableCount(bool permanent) const { return mSets[permanent ? 1 : 0].muNames; }
    StringTable* GetTable(bool permanent) const { return mSets[permanent ? 1 : 0].mpTable; }

    // The file path of a table for the current language; false when it does
    // not fit in kPathSize.
    bool BuildPath(const char* name, char (&path)[kPathSize]) const;

private:
    struct SSet
    {
        StringTable* mpTable = nullptr;
        char maNames[kMaxTables][kNameSize] = {};
        unsigned int muNames = 0;
    };

    StringTableManager() = default;
    ~StringTableManager() = default;
    void _clearSet(SSet& set);

    static StringTableManager* spInstance;

    Memory::Token* mpToken = nullptr;
    char maRoot[kPathSize] = {};
    SSet mSets[2];
};

} // namespace Qorv
