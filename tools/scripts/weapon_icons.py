#!/usr/bin/env python3
"""Writes the rings' icons: one per weapon of the alien on foot, the saucer
and the mech, one per entry of the saucer's entry menu and one per power and
ability that the research page shows, so that a player reads each entry as
what it does; and the HUD's small weapon icons, one per state of its weapon
icon switches.

    tools/scripts/weapon_icons.py data/disc

writes shell/wpn_NAME.png, shell/entry_NAME.png and shell/pwr_NAME.png
(32 x 32, RGBA) and
textures/game_hud/wpn_NAME.png (16 x 16), textures/game_hud/heat_N.png
(32 x 16, the heat indicator's four levels) and textures/game_hud/target.png
(16 x 16, white: the mission bar's icon, a sight on the mission's object,
tinted by its sprite) under the given disc folder. A ring
icon is a dark disc with a rim in the weapon's own colour and the weapon's
pictogram in that colour; outside the disc it is clear, so the ring's lit
plate shows round the current entry. The menus tint the whole icon: white for
a plain entry, grey and faint for a locked one. The colours keep clear of the
lit plate's yellow-green, so a lit entry stays the only one of that colour.
A HUD icon is the pictogram alone in its colour with a dark outline, drawn
untinted over the game. The heat indicator is a watching eye and four pips,
as many lit as the level, so the level reads without a word.
"""
import math
import os
import sys

from ufo_model import png_rgba

SIZE = 32
RADIUS = 15.5
RIM = 2.0
PLATE = (18, 18, 30, 230)
HUD_SIZE = 16
SAMPLES = 4


# Shapes in a square of -1 .. 1 each way, y down; each is a test of a point.
def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2


def arc(cx, cy, r, w, start, end):
    """A ring's part between two angles in degrees (0 right, 90 down)."""
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a - start) % 360 <= (end - start) % 360
    return inside


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2
    return inside


def polyline(points, w):
    parts = [line(*points[i], *points[i + 1], w) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def saucer(cy):
    return union(polygon([(-0.75, cy), (-0.3, cy - 0.2), (0.3, cy - 0.2), (0.75, cy), (0.3, cy + 0.15),
                          (-0.3, cy + 0.15)]),
                 disc(0, cy - 0.2, 0.25))


# The pictograms.
BOLT = polygon([(0.15, -0.8), (-0.45, 0.1), (-0.02, 0.1), (-0.2, 0.8), (0.45, -0.15), (0.02, -0.15), (0.3, -0.8)])
PICTURES = {
    "zapper": BOLT,
    "disintegrator": union(*[line(0, 0, 0.75 * math.cos(math.radians(a)), 0.75 * math.sin(math.radians(a)), 0.14)
                             for a in range(0, 360, 45)],
                           minus(disc(0, 0, 0.32), disc(0, 0, 0.16))),
    "deep_probe": union(minus(disc(0, -0.05, 0.6), disc(0, -0.05, 0.45)),
                        line(0, -0.6, 0, 0.5, 0.12), line(-0.3, -0.2, -0.1, -0.05, 0.1),
                        line(0.3, -0.2, 0.1, -0.05, 0.1), line(0.35, 0.4, 0.7, 0.75, 0.16)),
    "ion_mine": union(minus(disc(0, 0.35, 0.5), box(-1, 0.35, 1, 1)), box(-0.7, 0.35, 0.7, 0.5),
                      line(0, -0.15, 0, -0.45, 0.1), disc(0, -0.55, 0.12),
                      arc(0, -0.55, 0.32, 0.09, 200, 340)),
    "shrink_ray": union(minus(box(-0.75, -0.75, 0.1, 0.1), box(-0.6, -0.6, -0.05, -0.05)),
                        box(0.35, 0.35, 0.7, 0.7), line(-0.15, -0.15, 0.4, 0.4, 0.12),
                        polygon([(0.45, 0.2), (0.45, 0.45), (0.2, 0.45)])),
    "zombie_gun": union(minus(disc(0, -0.15, 0.55), line(-0.35, -0.3, -0.1, -0.05, 0.12),
                              line(-0.1, -0.3, -0.35, -0.05, 0.12), line(0.1, -0.3, 0.35, -0.05, 0.12),
                              line(0.35, -0.3, 0.1, -0.05, 0.12), box(-0.25, 0.15, 0.25, 0.25)),
                        box(-0.3, 0.3, 0.3, 0.65)),
    "ball_lightning": union(disc(0, 0, 0.35), polyline([(-0.75, -0.5), (-0.45, -0.3), (-0.6, -0.1), (-0.35, 0)], 0.1),
                            polyline([(0.75, 0.5), (0.45, 0.3), (0.6, 0.1), (0.35, 0)], 0.1),
                            polyline([(0.3, -0.8), (0.15, -0.5), (0.35, -0.45), (0.1, -0.3)], 0.1)),
    "death_ray": union(saucer(-0.45), polygon([(-0.12, -0.3), (0.12, -0.3), (0.3, 0.8), (-0.3, 0.8)])),
    "sonic_boom": union(disc(-0.55, 0, 0.16), arc(-0.55, 0, 0.45, 0.12, 300, 60),
                        arc(-0.55, 0, 0.8, 0.12, 305, 55), arc(-0.55, 0, 1.15, 0.12, 310, 50)),
    "phase_splitter": union(polygon([(-0.15, -0.75), (-0.15, 0.75), (-0.7, 0)]),
                            polygon([(0.15, -0.75), (0.15, 0.75), (0.7, 0)])),
    "electro_cone": union(minus(polygon([(-0.75, 0), (0.6, -0.65), (0.6, 0.65)]),
                                polygon([(-0.45, 0), (0.45, -0.45), (0.45, 0.45)])),
                          polyline([(-0.2, 0), (0.05, -0.2), (0.1, 0.15), (0.4, -0.05)], 0.1)),
    "abduction_ray": union(saucer(-0.5), minus(polygon([(-0.2, -0.3), (0.2, -0.3), (0.6, 0.8), (-0.6, 0.8)]),
                                                polygon([(-0.1, -0.15), (0.1, -0.15), (0.42, 0.72), (-0.42, 0.72)])),
                           disc(0, 0.25, 0.1), box(-0.07, 0.33, 0.07, 0.6)),
    "belch": union(disc(-0.35, 0.15, 0.3), disc(0.05, -0.1, 0.38), disc(0.4, 0.2, 0.28), box(-0.35, 0.15, 0.4, 0.48),
                   disc(-0.6, -0.45, 0.1), disc(0.55, -0.55, 0.08)),
    "heat_beam": union(polygon([(-0.8, -0.12), (0.55, -0.12), (0.8, 0), (0.55, 0.12), (-0.8, 0.12)]),
                       arc(-0.35, -0.45, 0.18, 0.1, 180, 360), arc(0.05, -0.45, 0.18, 0.1, 0, 180),
                       arc(-0.35, 0.45, 0.18, 0.1, 0, 180), arc(0.05, 0.45, 0.18, 0.1, 180, 360)),
    "wind_breaker": union(polyline([(-0.75, -0.4), (0.3, -0.4)], 0.12), arc(0.3, -0.55, 0.15, 0.12, 270, 90),
                          polyline([(-0.75, 0.0), (0.55, 0.0)], 0.12), arc(0.55, -0.2, 0.2, 0.12, 270, 90),
                          polyline([(-0.75, 0.4), (0.2, 0.4)], 0.12), arc(0.2, 0.55, 0.15, 0.12, 270, 90)),
    # The saucer's entry menu.
    "enter_ufo": union(saucer(-0.45), line(0, 0.75, 0, 0.05, 0.16), polygon([(-0.3, 0.15), (0.3, 0.15), (0, -0.15)])),
    "starmap": union(disc(0, 0, 0.35), minus(ring(0, 0, 0.6, 0.1), box(-0.45, -0.5, 0.45, 0.0)),
                     polygon([(0.55, -0.85), (0.62, -0.65), (0.82, -0.62), (0.66, -0.5), (0.72, -0.3),
                              (0.55, -0.42), (0.38, -0.3), (0.44, -0.5), (0.28, -0.62), (0.48, -0.65)])),
    "cancel": union(line(-0.5, -0.5, 0.5, 0.5, 0.22), line(0.5, -0.5, -0.5, 0.5, 0.22)),
    "research": union(polygon([(-0.15, -0.75), (0.15, -0.75), (0.15, -0.2), (0.55, 0.65), (-0.55, 0.65),
                               (-0.15, -0.2)]), box(-0.3, -0.8, 0.3, -0.68)),
    "summon_gorbo": union(box(-0.4, -0.55, 0.4, 0.2), box(-0.2, -0.8, 0.2, -0.55), box(-0.35, 0.2, -0.1, 0.8),
                          box(0.1, 0.2, 0.35, 0.8), box(-0.7, -0.5, -0.5, 0.15), box(0.5, -0.5, 0.7, 0.15)),
    "summon_ufo": union(saucer(0.2), arc(0, 0.0, 0.55, 0.1, 220, 320), arc(0, 0.0, 0.85, 0.1, 225, 315)),
    # The research page's powers and abilities.
    "shield": union(minus(polygon([(-0.6, -0.7), (0.6, -0.7), (0.6, 0.05), (0, 0.8), (-0.6, 0.05)]),
                          polygon([(-0.45, -0.55), (0.45, -0.55), (0.45, 0.0), (0, 0.6), (-0.45, 0.0)])),
                    disc(0, -0.2, 0.14), box(-0.12, -0.05, 0.12, 0.3)),
    "psychokinesis": union(box(-0.3, -0.75, 0.3, -0.2), disc(0, 0.55, 0.2),
                           arc(0, 0.55, 0.42, 0.1, 200, 340), arc(0, 0.55, 0.65, 0.1, 210, 330),
                           line(-0.55, -0.45, -0.75, -0.45, 0.08), line(0.55, -0.45, 0.75, -0.45, 0.08)),
    "hypnotise": polyline([(0.75 * t / 48 * math.cos(t * 0.33), 0.75 * t / 48 * math.sin(t * 0.33)) for t in range(49)],
                          0.13),
    "body_snatch": union(disc(-0.45, -0.4, 0.22), box(-0.65, -0.1, -0.25, 0.7),
                         minus(ring(0.45, -0.4, 0.22, 0.1), box(0.44, -1, 0.46, 1)),
                         minus(box(0.25, -0.1, 0.65, 0.7), box(0.35, 0.0, 0.55, 0.6)),
                         line(-0.15, 0.2, 0.05, 0.2, 0.1), polygon([(0.05, 0.05), (0.2, 0.2), (0.05, 0.35)])),
    "transmogrify": union(box(-0.8, -0.3, -0.3, 0.2), disc(0.55, -0.05, 0.27),
                          line(-0.2, -0.05, 0.1, -0.05, 0.12), polygon([(0.1, -0.22), (0.28, -0.05), (0.1, 0.12)]),
                          polygon([(-0.05, -0.75), (0.02, -0.55), (0.22, -0.5), (0.02, -0.45), (-0.05, -0.25),
                                   (-0.12, -0.45), (-0.32, -0.5), (-0.12, -0.55)])),
    "brain_battle": union(minus(union(disc(-0.2, -0.1, 0.38), disc(0.2, -0.1, 0.38), disc(0, 0.15, 0.35)),
                                line(0, -0.5, 0, 0.45, 0.08), arc(-0.2, -0.1, 0.18, 0.06, 180, 360),
                                arc(0.2, -0.1, 0.18, 0.06, 180, 360)),
                          polyline([(-0.8, 0.85), (-0.55, 0.6), (-0.7, 0.55), (-0.45, 0.35)], 0.08),
                          polyline([(0.8, 0.85), (0.55, 0.6), (0.7, 0.55), (0.45, 0.35)], 0.08)),
    "saucer_shield": union(saucer(0.3), arc(0, 0.3, 0.75, 0.12, 180, 360)),
    "cloak": minus(saucer(0.15), *[box(x, -1, x + w, 1) for x, w in ((-0.1, 0.07), (0.08, 0.1), (0.3, 0.13), (0.54, 0.2))]),
    "battery": union(minus(box(-0.4, -0.6, 0.4, 0.8), box(-0.28, -0.48, 0.28, 0.68)), box(-0.15, -0.75, 0.15, -0.6),
                     polygon([(0.08, -0.38), (-0.18, 0.12), (0.0, 0.12), (-0.08, 0.55), (0.18, 0.0),
                              (0.0, 0.0), (0.12, -0.38)])),
}

# (picture, colour): the alien's seven weapons, the saucer's five, the mech's
# three attack modes, each in its menu's order.
WEAPONS = [
    ("zapper", (80, 220, 255)),
    ("disintegrator", (255, 70, 60)),
    ("deep_probe", (255, 120, 200)),
    ("ion_mine", (255, 150, 40)),
    ("shrink_ray", (255, 235, 70)),
    ("zombie_gun", (90, 220, 90)),
    ("ball_lightning", (170, 190, 255)),
    ("death_ray", (255, 60, 60)),
    ("sonic_boom", (90, 170, 255)),
    ("phase_splitter", (210, 120, 255)),
    ("electro_cone", (255, 235, 70)),
    ("abduction_ray", (120, 255, 170)),
    ("belch", (255, 140, 40)),
    ("heat_beam", (255, 60, 40)),
    ("wind_breaker", (140, 230, 220)),
]
ENTRIES = [
    ("enter_ufo", (120, 255, 170)),
    ("starmap", (90, 170, 255)),
    ("cancel", (255, 90, 80)),
    ("research", (210, 120, 255)),
    ("summon_gorbo", (255, 140, 40)),
    ("summon_ufo", (80, 220, 255)),
]
POWERS = [
    ("shield", (120, 200, 255)),
    ("psychokinesis", (200, 140, 255)),
    ("hypnotise", (255, 120, 220)),
    ("body_snatch", (255, 170, 90)),
    ("transmogrify", (120, 255, 200)),
    ("brain_battle", (255, 90, 160)),
    ("saucer_shield", (90, 200, 255)),
    ("cloak", (180, 180, 220)),
    ("battery", (255, 220, 80)),
]


def coverage(shape, x, y, size, scale):
    """The share of the pixel's samples inside the shape."""
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            u = ((x + (sx + 0.5) / SAMPLES) / size * 2 - 1) / scale
            v = ((y + (sy + 0.5) / SAMPLES) / size * 2 - 1) / scale
            hits += shape(u, v)
    return hits / (SAMPLES * SAMPLES)


def ring_icon(shape, colour):
    def pixel(x, y):
        dx, dy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
        distance = (dx * dx + dy * dy) ** 0.5
        if distance > RADIUS:
            return (0, 0, 0, 0)
        if distance > RADIUS - RIM:
            return colour + (255,)
        ink = coverage(shape, x, y, SIZE, 0.72)
        return tuple(int(PLATE[i] + (colour[i] - PLATE[i]) * ink) for i in range(3)) + (int(230 + 25 * ink),)

    return png_rgba(SIZE, SIZE, pixel)


def hud_icon(shape, colour):
    ink = [[coverage(shape, x, y, HUD_SIZE, 0.86) for x in range(HUD_SIZE)] for y in range(HUD_SIZE)]

    def pixel(x, y):
        if ink[y][x] > 0:
            a = ink[y][x]
            return tuple(int(colour[i] * a) for i in range(3)) + (int(160 + 95 * a),)
        near = any(0 <= x + dx < HUD_SIZE and 0 <= y + dy < HUD_SIZE and ink[y + dy][x + dx] > 0.3
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        return (0, 0, 0, 170) if near else (0, 0, 0, 0)

    return png_rgba(HUD_SIZE, HUD_SIZE, pixel)


EYE = union(minus(union(arc(0, 0.55, 0.95, 0.16, 215, 325), arc(0, -0.55, 0.95, 0.16, 35, 145)), box(-2, -2, -0.78, 2),
                  box(0.78, -2, 2, 2)),
            disc(0, 0, 0.28))
TARGET = union(ring(0, 0, 0.62, 0.2), disc(0, 0, 0.14), line(0, -1, 0, -0.4, 0.16), line(0, 1, 0, 0.4, 0.16),
               line(-1, 0, -0.4, 0, 0.16), line(1, 0, 0.4, 0, 0.16))
HEAT_LIT = (255, 90, 30)
HEAT_DIM = (70, 40, 30)


def heat_icon(level):
    """32 x 16: the eye on the left, then four pips, the first level lit."""
    eye = [[coverage(EYE, x, y, HUD_SIZE, 0.9) for x in range(HUD_SIZE)] for y in range(HUD_SIZE)]

    def pixel(x, y):
        if x < HUD_SIZE:
            a = eye[y][x]
            if a > 0:
                return tuple(int(c * a) for c in HEAT_LIT) + (int(160 + 95 * a),)
            near = any(0 <= x + dx < HUD_SIZE and 0 <= y + dy < HUD_SIZE and eye[y + dy][x + dx] > 0.3
                       for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            return (0, 0, 0, 170) if near else (0, 0, 0, 0)
        pip, column = divmod(x - HUD_SIZE, 4)
        if 3 <= y <= 12 and column < 3:
            return (HEAT_LIT if pip < level else HEAT_DIM) + (255,)
        return (0, 0, 0, 170) if 2 <= y <= 13 else (0, 0, 0, 0)

    return png_rgba(2 * HUD_SIZE, HUD_SIZE, pixel)


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: weapon_icons.py DISC_DIR")
    shell = os.path.join(sys.argv[1], "shell")
    hud = os.path.join(sys.argv[1], "textures", "game_hud")
    for name, colour in WEAPONS:
        write(os.path.join(shell, "wpn_" + name + ".png"), ring_icon(PICTURES[name], colour))
        write(os.path.join(hud, "wpn_" + name + ".png"), hud_icon(PICTURES[name], colour))
    write(os.path.join(hud, "target.png"), hud_icon(TARGET, (255, 255, 255)))
    for level in range(1, 5):
        write(os.path.join(hud, "heat_%d.png" % level), heat_icon(level))
    for name, colour in ENTRIES:
        write(os.path.join(shell, "entry_" + name + ".png"), ring_icon(PICTURES[name], colour))
    for name, colour in POWERS:
        write(os.path.join(shell, "pwr_" + name + ".png"), ring_icon(PICTURES[name], colour))


if __name__ == "__main__":
    main()
