#pragma once
// Packs rectangles onto fixed-size pages in the order given, row by row (a
// row is as tall as its tallest rectangle), opening a new page when one is
// full. The same input always gives the same placement. Font glyphs and
// sprite-bank frames are laid out with it.
#include <vector>

namespace Qorv {
namespace Tools {

struct SAtlasPlacement
{
    int x = 0, y = 0, page = 0;
};

class AtlasPacker
{
public:
    // padding: empty texels kept right of and below each rectangle, so that
    // filtering never blends in a neighbour.
    AtlasPacker(int pageWidth, int pageHeight, int padding = 1)
        : miPageWidth(pageWidth), miPageHeight(pageHeight), miPadding(padding)
    {}

    // False when a rectangle is empty or larger than a page.
    bool Pack(const std::vector<std::pair<int, int>>& sizes, std::vector<SAtlasPlacement>& out, int& pages) const;

private:
    int miPageWidth, miPageHeight, miPadding;
};

} // namespace Tools
} // namespace Qorv
