/*
 * Collects definitions and raw lines, and turns them into text only when Text is called. Glyph and
 * Image convert a position and size into inclusive edges and go through Add.
 */
#include "tools/lib/2d/MetricsWriter.h"

namespace Qorv {
namespace Tools {

MetricsWriter& MetricsWriter::Glyph(unsigned code, int x, int y, int width, int height, int descent, int page)
{
    return Add({static_cast<int>(code), 'C', x, y, x + width - 1, y + height - 1, descent, page});
}

MetricsWriter& MetricsWriter::Image(int id, int x, int y, int width, int height, int page)
{
    return Add({id, 'S', x, y, x + width - 1, y + height - 1, 0, page});
}

std::string MetricsWriter::Text() const
{
    // A declared count replaces the real one without changing the lines that follow.
    const int count = mbDeclared ? miDeclared : static_cast<int>(mDefinitions.size() + mRaw.size());
    std::string text;
    if (!mBase.empty())
        text = "!" + std::to_string(count) + " " + std::to_string(miPages) + " " + mBase + "\r\n";
    else
        text = std::to_string(count) + "\r\n";
    for (const SMetricsDefinition& d : mDefinitions)
        text += std::to_string(d.id) + " " + d.kind + " " + std::to_string(d.left) + " " + std::to_string(d.top) + " " +
                std::to_string(d.right) + " " + std::to_string(d.bottom) + " " + std::to_string(d.descent) + " " +
                std::to_string(d.page) + "\r\n";
    // Raw lines come after all definitions, whatever the order of the calls that added them.
    for (const std::string& line : mRaw)
        text += line + "\r\n";
    return text;
}

} // namespace Tools
} // namespace Qorv
