/*
 * Places rectangles left to right in rows with one moving cursor and never goes back to fill a
 * gap. On a 10 x 10 page with padding 1, five 4 x 4 rectangles land at (0,0), (5,0), (0,5), (5,5)
 * and then (0,0) of page 1.
 */
#include "tools/lib/2d/AtlasPacker.h"

namespace Qorv {
namespace Tools {

bool AtlasPacker::Pack(const std::vector<std::pair<int, int>>& sizes, std::vector<SAtlasPlacement>& out,
                       int& pages) const
{
    out.clear();
    pages = 0;
    int x = 0, y = 0, rowHeight = 0, page = 0;
    for (const auto& [width, height] : sizes)
    {
        if (width <= 0 || height <= 0 || width > miPageWidth || height > miPageHeight)
            return false;
        if (x + width > miPageWidth)
        {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (y + height > miPageHeight)
        {
            ++page;
            x = y = rowHeight = 0;
        }
        out.push_back({x, y, page});
        x += width + miPadding;
        // The padding counts towards the row height, so the next row starts clear of this one.
        if (height + miPadding > rowHeight)
            rowHeight = height + miPadding;
    }
    pages = sizes.empty() ? 0 : page + 1;
    return true;
}

} // namespace Tools
} // namespace Qorv
