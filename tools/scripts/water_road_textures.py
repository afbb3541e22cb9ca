"""Writes the second level's water and road textures (data/disc/textures/water.png
and road.png): a blue water surface with lighter ripple bands, and grey asphalt
with a dashed yellow centre line along v (the road strips run v along their
length, u across)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_rgb import png  # noqa: E402


def water(x, y):
    ripple = 0.5 + 0.5 * math.sin((x + 2.0 * math.sin(y * math.pi / 8.0)) * math.pi / 4.0)
    # Kept below full blue, which the saucer's rim alone shows in the level.
    return (int(25 + 25 * ripple), int(95 + 35 * ripple), int(150 + 40 * ripple))


def road(x, y):
    grain = ((x * 7 + y * 13) % 5) * 3
    if 15 <= x <= 16 and y < 16:
        return (220, 190, 40)
    if x <= 1 or x >= 30:
        return (200, 200, 200)
    return (70 + grain, 70 + grain, 74 + grain)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "disc", "textures")
    with open(os.path.join(out, "water.png"), "wb") as f:
        f.write(png(32, 32, water))
    with open(os.path.join(out, "road.png"), "wb") as f:
        f.write(png(32, 32, road))


if __name__ == "__main__":
    main()
