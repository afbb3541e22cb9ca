/*
 * Lays out the error texts of five languages as one byte block at compile time and hands it out at
 * run time. blockSize measures the tables, build writes them through putTable and putU32, and the
 * result is wrapped in an image that sRegistrant registers. GetDiscErrorMessagesData looks the
 * block up by name instead of reading kBlock, so it returns whatever is registered. The size
 * functions and the put functions walk the same fields and must change together.
 */
#include "framework/screen/DiscErrorMessagesData.h"

#include "engine/core/io/InjectedBlockRegistrar.h"
#include "engine/core/text/DiscErrorMessagesFormat.h"

#include <cstddef>

namespace {

struct SText
{
    const char* mpKey;
    const char16_t* mpText;
};

// Five title keys from the macro plus three messages. A language with fewer would leave null
// pointers that length cannot read in a constant expression, so compilation stops; more do not fit
// the array.
constexpr unsigned kKeys = 8;

struct SLanguage
{
    const char* mpCode;
    SText maTexts[kKeys];
};

#define QORV_TITLE_KEYS                                                                                                \
    {"MS_GameName", u"Qexoid"}, {"MS_GameName_Comment", u"Brovane"}, {"MS_FullGameName", u"Qexoid Brovane"},           \
        {"MS_Developer", u"Qorv developers"},                                                                          \
    {                                                                                                                  \
        "MS_Publisher", u"Qorv"                                                                                        \
    }

constexpr SLanguage kLanguages[] = {
    {"BRI",
     {QORV_TITLE_KEYS,
      {"WII_DISC_01", u"Please insert the Qexoid Game Disc."},
      {"WII_DISC_03", u"The Game Disc could not be read. Please read the Wii Operations Manual for more information."},
      {"WII_NAND_08", u"The Wii System Memory has been corrupted. Refer to the Wii Operations Manual for further "
                      u"instructions."}}},
    {"FRE",
     {QORV_TITLE_KEYS,
      {"WII_DISC_01", u"Veuillez insérer le disque de jeu Qexoid."},
      {"WII_DISC_03", u"Impossible de lire le disque de jeu. Veuillez vous référer au mode d\u2019emploi de la Wii "
                      u"pour plus d\u2019informations."},
      {"WII_NAND_08", u"La mémoire de la console Wii est endommagée. Veuillez vous référer au mode d\u2019emploi "
                      u"de la Wii pour plus d\u2019informations."}}},
    {"ITA",
     {QORV_TITLE_KEYS,
      {"WII_DISC_01", u"Inserisci il disco di gioco di Qexoid."},
      {"WII_DISC_03", u"Impossibile leggere il disco di gioco. Consulta il manuale di istruzioni della console "
                      u"Wii per ulteriori informazioni."},
      {"WII_NAND_08", u"La memoria della console Wii è danneggiata. Consulta il manuale di istruzioni della "
                      u"console Wii per ulteriori informazioni."}}},
    {"GER",
     {QORV_TITLE_KEYS,
      {"WII_DISC_01", u"Bitte lege die Qexoid-Disc ein."},
      {"WII_DISC_03", u"Die Disc konnte nicht gelesen werden. Weitere Informationen findest du in der "
                      u"Bedienungsanleitung der Wii-Konsole."},
      {"WII_NAND_08", u"Der Speicher der Wii-Konsole ist beschädigt. Weitere Informationen findest du in der "
                      u"Bedienungsanleitung der Wii-Konsole."}}},
    {"SPA",
     {QORV_TITLE_KEYS,
      {"WII_DISC_01", u"Inserta el disco de juego de Qexoid."},
      {"WII_DISC_03", u"No se puede leer el disco de juego. Consulta el manual de instrucciones de la consola Wii "
                      u"para obtener más información."},
      {"WII_NAND_08", u"La memoria de la consola Wii está dañada. Consulta el manual de instrucciones de la "
                      u"consola Wii para obtener más información."}}},
};

#undef QORV_TITLE_KEYS

constexpr unsigned kLanguageCount = sizeof(kLanguages) / sizeof(kLanguages[0]);

constexpr size_t length(const char* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// Counts UTF-16 units, not characters, which is also the unit putTable counts and writes in.
constexpr size_t length(const char16_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

constexpr size_t tableSize(const SLanguage& language)
{
    // The 4 is the key count. Each text then adds two 4-byte lengths, one byte per key character
    // and two per text unit: "MS_Publisher" with "Qorv" takes 4 + 12 + 4 + 8 = 28 bytes.
    size_t size = 4;
    for (const SText& text : language.maTexts)
        size += 4 + length(text.mpKey) + 4 + 2 * length(text.mpText);
    return size;
}

constexpr size_t blockSize()
{
    size_t size = Qorv::kDiscErrorMessagesHeaderSize + Qorv::kDiscErrorMessagesEntrySize * kLanguageCount;
    for (const SLanguage& language : kLanguages)
        size += tableSize(language);
    return size;
}

// A struct around the array, because a function cannot return a bare array.
struct SBlock
{
    uint8_t mau[blockSize()];
};

// Writes the high byte first whatever the machine's byte order, and moves at past the value: 5
// becomes 00 00 00 05.
constexpr void putU32(SBlock& block, size_t& at, uint32_t value)
{
    block.mau[at++] = static_cast<uint8_t>(value >> 24);
    block.mau[at++] = static_cast<uint8_t>(value >> 16);
    block.mau[at++] = static_cast<uint8_t>(value >> 8);
    block.mau[at++] = static_cast<uint8_t>(value);
}

constexpr void putTable(SBlock& block, size_t& at, const SLanguage& language)
{
    putU32(block, at, kKeys);
    for (const SText& text : language.maTexts)
    {
        putU32(block, at, static_cast<uint32_t>(length(text.mpKey)));
        for (size_t i = 0; text.mpKey[i]; ++i)
            block.mau[at++] = static_cast<uint8_t>(text.mpKey[i]);
        putU32(block, at, static_cast<uint32_t>(length(text.mpText)));
        for (size_t i = 0; text.mpText[i]; ++i)
        {
            block.mau[at++] = static_cast<uint8_t>(text.mpText[i] >> 8);
            block.mau[at++] = static_cast<uint8_t>(text.mpText[i]);
        }
    }
}

// Writes the language count, then one entry per language, then the tables in the same order. Since
// this runs at compile time, a write past blockSize() is a compile error, not a corrupted block.
constexpr SBlock build()
{
    SBlock block{};
    size_t at = 0;
    putU32(block, at, kLanguageCount);
    // The first table starts right after the last entry, and offsets count from the start of the
    // block. This holds only while the header is the 4 bytes just written and an entry is the code
    // field plus a 4-byte offset.
    size_t tableAt = Qorv::kDiscErrorMessagesHeaderSize + Qorv::kDiscErrorMessagesEntrySize * kLanguageCount;
    for (const SLanguage& language : kLanguages)
    {
        for (size_t i = 0; i < Qorv::kLanguageCodeLength; ++i)
            block.mau[at++] = static_cast<uint8_t>(language.mpCode[i]);
        for (size_t i = Qorv::kLanguageCodeLength; i < Qorv::kDiscErrorMessagesCodeFieldSize; ++i)
            block.mau[at++] = 0;
        putU32(block, at, static_cast<uint32_t>(tableAt));
        // Advances by the size putTable will write, so the next entry's offset matches where its
        // table lands.
        tableAt += tableSize(language);
    }
    for (const SLanguage& language : kLanguages)
        putTable(block, at, language);
    return block;
}

constexpr SBlock kBlock = build();
constexpr uint32_t kBlockBytes = static_cast<uint32_t>(sizeof(kBlock.mau));

// The table as an injected block behind its marker, so a tool can find and
// replace it in the executable like every other built-in block.
constexpr Qorv::InjectedBlockImage<kBlockBytes> kImage =
    Qorv::MakeInjectedBlockImage<kBlockBytes>(Qorv::kDiscErrorMessagesBlockName, kBlock.mau, kBlockBytes);
Qorv::InjectedBlockRegistrant sRegistrant(&kImage.header);

} // namespace

const uint8_t* GetDiscErrorMessagesData(uint32_t& size)
{
    const Qorv::InjectedBlock* block = Qorv::InjectedBlockRegistrar::Find(Qorv::kDiscErrorMessagesBlockName);
    if (!block)
    {
        size = 0;
        return nullptr;
    }
    // Reports the smaller of the two, so a block that states more than its room is cut to it: a
    // size of 5000 in a capacity of 4000 gives 4000.
    size = block->GetSize() < block->GetCapacity() ? block->GetSize() : block->GetCapacity();
    return block->GetData();
}
