#!/usr/bin/env python3
"""Writes the weapon rings' icons: one per weapon of the alien on foot, the
saucer and the mech, so that a player tells the ring's entries apart; and
one per power and ability that only the research page shows (pwr_NAME).

    tools/scripts/weapon_icons.py data/disc

writes shell/wpn_NAME.png and shell/pwr_NAME.png under the given disc folder (32 x 32, RGBA). Each
icon is a dark disc with a rim in the weapon's own colour and the weapon's
initials in that colour, drawn in a 5 x 7 letter grid at twice its size.
Outside the disc the icon is clear, so the ring's lit plate shows round the
current entry. The menus tint the whole icon: white for a plain entry, grey
and faint for a locked one. The colours keep clear of the lit plate's
yellow-green, so a lit entry stays the only one of that colour.
"""
import os
import sys

from ufo_model import png_rgba

SIZE = 32
RADIUS = 15.5
RIM = 2.0
PLATE = (18, 18, 30, 230)

# The letters the initials use, rows top first, '#' set.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
}

# (file name, initials, colour): the alien's seven weapons, the saucer's five,
# the mech's three attack modes, each in its menu's order.
ICONS = [
    ("wpn_zapper", "ZP", (80, 220, 255)),
    ("wpn_disintegrator", "DI", (255, 70, 60)),
    ("wpn_deep_probe", "DP", (255, 120, 200)),
    ("wpn_ion_mine", "IM", (255, 150, 40)),
    ("wpn_shrink_ray", "SR", (255, 235, 70)),
    ("wpn_zombie_gun", "ZG", (90, 220, 90)),
    ("wpn_ball_lightning", "BL", (170, 190, 255)),
    ("wpn_death_ray", "DR", (255, 60, 60)),
    ("wpn_sonic_boom", "SB", (90, 170, 255)),
    ("wpn_phase_splitter", "PS", (210, 120, 255)),
    ("wpn_electro_cone", "EC", (255, 235, 70)),
    ("wpn_abduction_ray", "AR", (120, 255, 170)),
    ("wpn_belch", "BE", (255, 140, 40)),
    ("wpn_heat_beam", "HB", (255, 60, 40)),
    ("wpn_wind_breaker", "WB", (140, 230, 220)),
    # The powers and abilities the research page shows beside the weapons.
    ("pwr_shield", "SH", (120, 200, 255)),
    ("pwr_psychokinesis", "PK", (200, 140, 255)),
    ("pwr_hypnotise", "HY", (255, 120, 220)),
    ("pwr_body_snatch", "BS", (255, 170, 90)),
    ("pwr_transmogrify", "TM", (120, 255, 200)),
    ("pwr_brain_battle", "BB", (255, 90, 160)),
    ("pwr_saucer_shield", "SS", (90, 200, 255)),
    ("pwr_cloak", "CL", (180, 180, 220)),
    ("pwr_battery", "BT", (255, 220, 80)),
]


def icon(initials, colour):
    cell = 2
    width = len(initials) * 5 * cell + (len(initials) - 1) * cell
    left = (SIZE - width) // 2
    top = (SIZE - 7 * cell) // 2

    def letter_set(x, y):
        gx, gy = x - left, y - top
        if gx < 0 or gy < 0 or gy >= 7 * cell:
            return False
        slot, offset = divmod(gx, 6 * cell)
        if slot >= len(initials) or offset >= 5 * cell:
            return False
        return GLYPHS[initials[slot]][gy // cell][offset // cell] == "#"

    def pixel(x, y):
        dx, dy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
        distance = (dx * dx + dy * dy) ** 0.5
        if distance > RADIUS:
            return (0, 0, 0, 0)
        if distance > RADIUS - RIM or letter_set(x, y):
            return colour + (255,)
        return PLATE

    return png_rgba(SIZE, SIZE, pixel)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: weapon_icons.py DISC_DIR")
    folder = os.path.join(sys.argv[1], "shell")
    for name, initials, colour in ICONS:
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(icon(initials, colour))


if __name__ == "__main__":
    main()
