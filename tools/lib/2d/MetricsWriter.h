#pragma once
// Writes sprite-bank metrics texts: the first line names the definition
// count (and, for banks whose pages are found by name, the page count and
// base name), then one line per definition. Fixtures and the disc builder
// make fonts and sprite sheets with it; Line writes a definition with fewer
// fields or a raw line for damaged inputs.
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SMetricsDefinition
{
    int id = 0;
    char kind = 'S';                              // 'C' for a glyph
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive texels
    int descent = 0;
    int page = 0;
};

class MetricsWriter
{
public:
    // "!count pages base" when base is not empty, else "count".
    MetricsWriter(std::string base = std::string(), int pages = 0) : mBase(std::move(base)), miPages(pages) {}

    MetricsWriter& Add(const SMetricsDefinition& definition)
    {
        mDefinitions.push_back(definition);
        return *this;
    }
    // A glyph of the UTF-16 code unit: a rectangle width x height at (x, y).
    MetricsWriter& Glyph(unsigned code, int x, int y, int width, int height, int descent, int page = 0);
    MetricsWriter& Image(int id, int x, int y, int width, int height, int page = 0);
    // Declares another count than the lines hold (for fixtures of the count warning).
    MetricsWriter& DeclareCount(int count)
    {
        miDeclared = count;
        mbDeclared = true;
        return *this;
    }
    // A line as it stands.
    MetricsWriter& Line(const std::string& line)
    {
        mRaw.push_back(line);
        return *this;
    }

    std::string Text() const;
    const std::vector<SMetricsDefinition>& Definitions() const { return mDefinitions; }

private:
    std::string mBase;
    int miPages;
    int miDeclared = 0;
    bool mbDeclared = false;
    std::vector<SMetricsDefinition> mDefinitions;
    std::vector<std::string> mRaw;
};

} // namespace Tools
} // namespace Qorv
