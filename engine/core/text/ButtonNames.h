#pragma once
// Buttons named in display text. A text names a console button by one markup
// unit, U+F020 plus the button's physical input index (the numbering of the
// controller records: 0 left, 1 right, 2 down, 3 up, 4 "1", 5 "2", 6 A, 7 B,
// 8 minus, 9 HOME, 10 plus, 18 C, 19 Z). Where a text is set for drawing
// or measured, each unit becomes the name that the player's device gives that
// button: the key or mouse button bound to it on the keyboard, or the game
// controller's own label. The host input layer says which device the player
// last used; every switch moves the serial, and texts naming buttons set
// themselves again.
#include <cstdint>

namespace Qorv {
namespace ButtonNames {

constexpr unsigned short kFirstButton = 0xF020;
constexpr unsigned short kLastButton = 0xF033;

inline bool IsButton(unsigned short c)
{
    return c >= kFirstButton && c <= kLastButton;
}
// The unit naming physical input index i (0-19).
inline unsigned short Markup(unsigned i)
{
    return static_cast<unsigned short>(kFirstButton + i);
}
bool HasButtons(const unsigned short* s);
// The device's name of the button, ASCII; "?" for a unit whose index is no
// button (an axis or a sensor).
const char* NameOf(unsigned short markup);
// Length of s with every button named (s itself without markup).
unsigned ExpandedLength(const unsigned short* s);
// Writes s with every button named into out, at most capacity - 1 units and
// terminated (capacity > 0); returns the units written.
unsigned Expand(const unsigned short* s, unsigned short* out, unsigned capacity);
// Moves whenever the names change.
uint32_t Serial();

} // namespace ButtonNames
} // namespace Qorv
