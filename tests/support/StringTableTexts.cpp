/*
 * Builds a string table in memory from a map and loads it into the global manager, which stays up
 * for later calls.
 */
#include "tests/support/StringTableTexts.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/text/StringTableManager.h"
#include "tools/lib/text/TableWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace QorvTest {

void LoadTexts(const std::map<std::string, std::string>& texts, const char* tableName)
{
    if (!Qorv::StringTableManager::IsInitialised())
    {
        // A failed ASSERT returns from this function only; the calling test runs on unless it
        // checks for a fatal failure.
        ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
    }
    Qorv::Tools::TableWriter writer;
    for (const auto& entry : texts)
        writer.AddUtf8(entry.first, entry.second);
    std::vector<uint8_t> bytes = writer.Build();
    // Cleared before the load, so texts from an earlier call do not linger.
    Qorv::StringTableManager::Instance()->Clear(false);
    Qorv::MemSerialData data;
    ASSERT_TRUE(data.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr));
    ASSERT_TRUE(Qorv::StringTableManager::Instance()->Load(&data, tableName, false));
}

} // namespace QorvTest
