/*
 * Loads fonts named by stream records into sprite banks. A record's name and flag land in static
 * fields, PostStuff hands them to Load, and Load claims a bank, reads the texture dictionary and
 * the metrics text, and creates the bank from the metrics. The bank is claimed under the font's
 * name, which is what later calls check to avoid a second load.
 */
#include "framework/windows/CFont.h"

#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/FileSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/Language.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "framework/object/PlaceableClass.h"
#include "framework/render/RenderSys.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>

namespace {

Qorv::PropertyList sFontProperties;

// The whole text file, terminated; null when missing, empty or unreadable.
char* loadMetrics(const char* path)
{
    Qorv::FileIO::StatInfo info;
    Qorv::Status status;
    Qorv::FileIO::Stat(Qorv::FileIO::kDevice0, path, &info, &status);
    if (!status.Succeeded() || info.size == 0)
        return nullptr;
    Qorv::FileSerialData file(1024);
    if (!file.Open(path, Qorv::FileSerialData::kRead, nullptr))
        return nullptr;
    // One byte more than the file, for the terminator: 100 bytes of text take 101, with the zero
    // at index 100.
    char* text = static_cast<char*>(Qorv::Memory::Malloc(info.size + 1, nullptr, 4));
    if (!text || !file.ReadElements(text, 1, info.size))
    {
        Qorv::Memory::Free(text);
        file.Close(nullptr);
        return nullptr;
    }
    file.Close(nullptr);
    text[info.size] = '\0';
    return text;
}

} // namespace

QORV_REGISTER_CLASS(CFont, CFont::CreateFont, CFont::PostStuff)
QORV_REGISTER_PROPERTY_LIST_OF(CFont, sFontProperties)

char CFont::sacFontName[kNameSize] = {};
bool CFont::sbIsGeneric = false;
unsigned CFont::suFilesRead = 0;

void CFont::InitPropertyList()
{
    // Bound to fixed addresses instead of offsets, since CreateFont gives no object to hold the
    // fields.
    sFontProperties.AddNewStringPropertyAt("Font Name", sacFontName, sizeof(sacFontName));
    sFontProperties.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Is Generic", &sbIsGeneric);
    if (!sFontProperties.AllAdded())
        Qorv::Log::Error("CFont", "not every property of the font could be registered");
}

void* CFont::CreateFont()
{
    return nullptr;
}

bool CFont::PostStuff(void*)
{
    if (sacFontName[0] == '\0')
        return false;
    return Load(sacFontName, sbIsGeneric, true);
}

bool CFont::BuildBasePath(const char* name, bool generic, char* out, unsigned size)
{
    const char* folder = generic ? "GENERIC" : Qorv::GetCurrentLanguage();
    const int written = std::snprintf(out, size, "FONTS\\%s\\%s", folder ? folder : "", name);
    // snprintf returns the length it wanted, so this catches a cut path and also keeps four
    // characters free for the extension Load appends. With a size of 256, a path of 251 characters
    // passes and one of 252 fails.
    if (written < 0 || unsigned(written) + 4 >= size)
        return false;
    Qorv::FileIO::CorrectFileSeparators(out);
    return true;
}

bool CFont::Load(const char* name, bool generic, bool notify)
{
    if (!name || !name[0])
        return false;
    char base[kMaxPath + 1];
    if (!BuildBasePath(name, generic, base, sizeof(base)))
    {
        Qorv::Log::Error("CFont", "the path of font \"%s\" is longer than %u characters", name, kMaxPath);
        return false;
    }
    Qorv::SpriteBankManager& banks = Qorv::SpriteBankManager::Instance();
    // Matched by name alone: a generic font and a language font of the same name count as one, and
    // the first one loaded stays.
    if (banks.GetBankByName(name))
        return true;
    // No slot: nothing is read and users find no font by that name.
    const unsigned id = banks.AllocateBank(name);
    Qorv::SpriteBank* bank = banks.GetBankByID(id);
    if (!bank)
    {
        Qorv::Log::Error("CFont", "font \"%s\": every sprite-bank slot is in use", name);
        return false;
    }
    char path[kMaxPath + 8];
    std::snprintf(path, sizeof(path), "%s.txd", base);
    const unsigned dictionary = Qorv::RasterDictionaryFile::Read(path, nullptr);
    // Counts attempts, so a load that gets this far adds two even when a file is missing.
    ++suFilesRead;
    if (dictionary && notify)
        RenderSys::OnTextureDictionaryLoaded(dictionary);
    std::snprintf(path, sizeof(path), "%s.met", base);
    char* metrics = loadMetrics(path);
    ++suFilesRead;
    if (!metrics)
        Qorv::Log::Warning("CFont", "font \"%s\" has no metrics at %s: its texts show nothing", name, path);
    // Runs even with null metrics, and Load still returns true. The text is freed straight after,
    // so the bank must keep no pointer into it.
    bank->Create(metrics, nullptr, 0);
    Qorv::Memory::Free(metrics);
    char folder[kMaxPath + 1];
    std::snprintf(folder, sizeof(folder), "%s", base);
    // The shortened copy serves the log line alone; without a slash it stays whole.
    if (char* slash = std::strrchr(folder, '/'))
        *slash = '\0';
    Qorv::Log::Debug("Font", "%s from %s, %d glyphs, %d page%s", name, folder, bank->GetNumSpriteDefinitions(),
                     bank->GetNumPages(), bank->GetNumPages() == 1 ? "" : "s");
    return true;
}
