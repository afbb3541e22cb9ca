/*
 * Fills one static table of three-letter language codes and picks the best entry for the console.
 * Init passes a Status from source to source and tries the next only when the last one failed.
 * Both readers copy raw text into a local buffer and leave the splitting to _parseLanguageBuffer,
 * which refills the table. Init has to run before the queries: with an empty table the best
 * language is ENG.
 */
#include "framework/main/GameLanguage.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/io/InjectedBlockRegistrar.h"
#include "engine/core/io/InjectedSerialData.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/LanguageListFormat.h"

#include <cstring>

char GameLanguage::saszSupportedLanguages[kMaxLanguages][4] = {};
unsigned int GameLanguage::suNumSupportedLanguages = 0;

namespace {

constexpr const char* kBuiltInLanguages[] = {"BRI", "FRE", "ITA", "GER", "SPA"};

struct SLanguageText
{
    uint8_t mau[GameLanguage::kBlockSize];
    uint32_t muSize;
};

// The built-in codes joined by the list separator.
constexpr SLanguageText builtInLanguageText()
{
    SLanguageText text{};
    for (const char* code : kBuiltInLanguages)
    {
        // The separator goes before each code but the first: five codes of three letters and four
        // separators take 19 of the 20 bytes, and the last stays zero. A sixth code would need 23
        // and not compile.
        if (text.muSize)
            text.mau[text.muSize++] = static_cast<uint8_t>(Qorv::kLanguageListSeparator);
        for (unsigned int i = 0; i < Qorv::kLanguageCodeLength; ++i)
            text.mau[text.muSize++] = static_cast<uint8_t>(code[i]);
    }
    return text;
}

constexpr SLanguageText kBuiltInText = builtInLanguageText();
static_assert(kBuiltInText.muSize < GameLanguage::kBlockSize, "the built-in list keeps a terminator");

constexpr Qorv::InjectedBlockImage<GameLanguage::kBlockSize> sLanguageBlock =
    Qorv::MakeInjectedBlockImage<GameLanguage::kBlockSize>(Qorv::kLanguageListBlockName, kBuiltInText.mau,
                                                           kBuiltInText.muSize);
Qorv::InjectedBlockRegistrant sLanguageBlockRegistrant(&sLanguageBlock.header);

bool _isSeparator(char c)
{
    // strchr also finds the terminator of its string, so without the first test a zero byte would
    // count as a separator.
    return c != '\0' && std::strchr(Qorv::kLanguageListSeparators, c) != nullptr;
}

} // namespace

const char* GameLanguage::GetSupportedLanguage(unsigned int index)
{
    // An index past the end gives an empty string, not null.
    return index < suNumSupportedLanguages ? saszSupportedLanguages[index] : "";
}

void GameLanguage::_parseLanguageBuffer(char* text, unsigned int length, Qorv::Status* status)
{
    suNumSupportedLanguages = 0;
    unsigned int start = 0;
    // Runs one step past the text so that its end closes the last code too; text[length] itself is
    // not read. A null text yields no code and so a failure.
    for (unsigned int i = 0; text && i <= length && suNumSupportedLanguages < kMaxLanguages; ++i)
    {
        bool end = i == length || text[i] == '\0' || _isSeparator(text[i]);
        if (!end)
            continue;
        // Pieces of another length are dropped without an error: "BRI,,FR,ITA" gives BRI and ITA.
        if (i - start == Qorv::kLanguageCodeLength)
        {
            std::memcpy(saszSupportedLanguages[suNumSupportedLanguages], text + start, Qorv::kLanguageCodeLength);
            saszSupportedLanguages[suNumSupportedLanguages++][Qorv::kLanguageCodeLength] = '\0';
        }
        // A zero byte ends the list before the given length, as with the padding after the
        // built-in text.
        if (i < length && text[i] == '\0')
            break;
        start = i + 1;
    }
    bool ok = suNumSupportedLanguages > 0;
    Qorv::Status(ok ? Qorv::Status::kSuccess : Qorv::Status::kFailure, 0).CopyTo(status);
}

void GameLanguage::_parseLanguageInjectedBlock(Qorv::Status* status)
{
    Qorv::InjectedSerialData block;
    if (!block.Open(Qorv::kLanguageListBlockName, nullptr))
    {
        Qorv::Status(Qorv::Status::kFailure, 0).CopyTo(status);
        return;
    }
    // One byte more than is read, so the terminator fits even after a full block.
    char text[kBlockSize + 1] = {};
    unsigned int got = block._read(text, 1, kBlockSize, nullptr);
    text[got] = '\0';
    _parseLanguageBuffer(text, got, status);
}

void GameLanguage::_parseLanguageFile(const char* path, Qorv::Status* status)
{
    Qorv::Status local;
    if (!Qorv::FileIO::FileExists(Qorv::FileIO::kDevice0, path, false, &local))
    {
        Qorv::Status(Qorv::Status::kFailure, local.Detail()).CopyTo(status);
        return;
    }
    Qorv::FileIO::File* file = Qorv::FileIO::Open(Qorv::FileIO::kDevice0, path, 0, &local);
    if (!file)
    {
        local.CopyTo(status);
        return;
    }
    uint32_t size = Qorv::FileIO::GetSize(file, &local);
    char text[kMaxFileSize + 1];
    // A larger file is refused whole, not cut. One of exactly kMaxFileSize bytes still fits, as
    // the buffer has a byte for the terminator.
    if (local.Succeeded() && size <= kMaxFileSize)
    {
        uint32_t got = Qorv::FileIO::Read(file, text, size, &local);
        if (local.Succeeded() && got == size)
        {
            text[got] = '\0';
            _parseLanguageBuffer(text, got, &local);
        }
        else
        {
            local.SetFailure(local.Succeeded() ? 0 : local.Detail());
        }
    }
    else if (local.Succeeded())
    {
        local.SetFailure(0); // too large to be a language list
    }
    // Reached by every path once the file is open. Close gets no status, so the result in local is
    // what the caller sees.
    Qorv::FileIO::Close(file, nullptr);
    local.CopyTo(status);
}

void GameLanguage::Init()
{
    Qorv::Status status;
    _parseLanguageInjectedBlock(&status);
    if (!status.Succeeded())
        _parseLanguageFile(Qorv::kLanguageListFileName, &status);
    if (!status.Succeeded())
    {
        std::memcpy(saszSupportedLanguages[0], "ENG", 4);
        suNumSupportedLanguages = 1;
    }
}

void GameLanguage::GetBestSupportedLanguage(char* code)
{
    Qorv::GetSystemLanguage(code);
    for (unsigned int i = 0; i < suNumSupportedLanguages; ++i)
    {
        if (std::strncmp(code, saszSupportedLanguages[i], 3) == 0 && code[0] != '\0')
            return;
    }
    // The first code of the list is the default, so its order matters: with the built-in list an
    // unlisted console language gives BRI.
    std::memcpy(code, suNumSupportedLanguages ? saszSupportedLanguages[0] : "ENG", 4);
}
