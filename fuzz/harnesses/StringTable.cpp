// Reads arbitrary bytes as a string table (".tbl" under "LANG") through the
// string-table manager, into the level set, and looks up a few tags.
#include "engine/core/memory/Memory.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/text/TableWriter.h"

#include <cstdlib>

namespace QorvFuzz {

bool StringTable(const uint8_t* data, size_t size)
{
    const std::string& root = ScratchDirectory("string_table");
    // A failed write aborts, so that trouble with the scratch disc cannot pass for a refused
    // table.
    if (!Qorv::Tools::WriteDiscFile(root, "LANG/ENG/Fuzz.tbl", data, size))
        std::abort();
    DiscScope disc(root);
    // Held as a std::string of its own, so the name survives the switch to ENG and can be put back
    // at the end.
    const std::string previousLanguage = Qorv::GetCurrentLanguage();
    Qorv::SetCurrentLanguage("ENG");
    // Init and Shutdown run only when no manager existed on entry; one set up elsewhere stays in
    // place.
    const bool ownManager = !Qorv::StringTableManager::IsInitialised();
    if (ownManager)
        Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG");
    Qorv::StringTableManager* manager = Qorv::StringTableManager::Instance();
    const bool accepted = manager->Load("Fuzz", false);
    for (const char* tag : {"TITLE", "", "A_LONGER_TAG_THAT_IS_NOT_THERE"})
    {
        // The pointer is read without a null check, and even when Load refused the table, so
        // Lookup must give a terminated string for a missing or empty tag too.
        const unsigned short* text = manager->Lookup(tag);
        while (*text)
            ++text;
    }
    manager->Clear(false);
    if (ownManager)
        Qorv::StringTableManager::Shutdown();
    Qorv::SetCurrentLanguage(previousLanguage.c_str());
    return accepted;
}

std::vector<SSeed> StringTableSeeds()
{
    Qorv::Tools::TableWriter table;
    table.AddUtf8("TITLE", "Qorv");
    table.AddUtf8("MS_SAVE", "Saving. Do not turn off the power.");
    table.AddUtf8("ACCENTS", "Éléphant über");
    Qorv::Tools::TableWriter empty;
    return {{"texts.tbl", table.Build()}, {"empty.tbl", empty.Build()}};
}

} // namespace QorvFuzz
