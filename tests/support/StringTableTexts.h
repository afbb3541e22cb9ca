#pragma once
// Replaces the string tables with one table of the given texts, written the
// way the disc builder writes it, so a test reads its labels through the
// same lookups the game uses.
#include <map>
#include <string>

namespace QorvTest {

// Starts the string table manager when no earlier test did. Fails the
// calling test (a gtest failure) when the table does not load.
void LoadTexts(const std::map<std::string, std::string>& texts, const char* tableName = "Test");

} // namespace QorvTest
