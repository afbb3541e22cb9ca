#!/usr/bin/env python3
"""Writes the demo's beam looks: the fire beam's texture and the abduction
ray's hanging beam with its texture.

    tools/scripts/beam_effects.py data/disc

writes textures/fire_beam.png, models/abduct_beam.model.json and
textures/abduct_beam.png under the given disc folder.

The fire beam's texture (16 x 32, RGBA) is what the mech's heat beam, the
abduction ray's tether and its drain beam draw: u runs across the beam, v
along it (the beam scrolls v). It is white, so the beam's colour tints it,
opaque along a hot core and clear at both edges, with soft knots along its
length that the scroll sets moving; a flat texture would draw the beam as a
flat band.

The abduction beam is a see-through cone hanging from its origin (the point
under the saucer) 14 m down, as long as the ray's longest tether, 0.3 m round
at the top and 1 m at the foot, seen from both sides. Its texture's top
half is the pale green light, its bottom half clear, and the cone's v runs
over half the texture from top to foot; the material's animation moves that
window, so that at play position f (the saucer's height over the longest
tether) the light reaches f of the way down: just to the ground under the
saucer.
"""
import json
import math
import os
import sys

from box_faces import num
from ufo_model import png_rgba

SIDES = 16
BEAM_LENGTH = 14.0
TOP_RADIUS = 0.3
FOOT_RADIUS = 1.0
ABDUCT_GREEN = (170, 255, 190)


def fire_beam_texture():
    def pixel(x, y):
        across = abs((x + 0.5) / 16.0 * 2.0 - 1.0)  # 0 on the core, 1 at the edges
        core = max(0.0, 1.0 - across) ** 1.5
        knot = 0.8 + 0.2 * math.cos(2.0 * math.pi * y / 32.0 * 3.0)
        alpha = int(round(255 * min(1.0, core * 1.25) * knot))
        white = int(round(200 + 55 * core))  # a paler core, tinted edges
        return (white, white, white, alpha)
    return png_rgba(16, 32, pixel)


def abduct_beam_texture():
    def pixel(x, y):
        if y >= 16:
            return ABDUCT_GREEN + (0,)
        streak = 0.75 + 0.25 * math.cos(2.0 * math.pi * x / 16.0 * 4.0)
        fade = 1.0 - 0.5 * y / 15.0  # dimmer toward the ground
        return ABDUCT_GREEN + (int(round(140 * streak * fade)),)
    return png_rgba(16, 32, pixel)


def abduct_beam_model():
    vertices, triangles = [], []
    for s in range(SIDES):
        a0 = 2 * math.pi * s / SIDES
        a1 = 2 * math.pi * (s + 1) / SIDES
        base = len(vertices)
        for r, y, a, uv in ((TOP_RADIUS, 0.0, a0, (s / SIDES, 0)), (TOP_RADIUS, 0.0, a1, ((s + 1) / SIDES, 0)),
                            (FOOT_RADIUS, -BEAM_LENGTH, a1, ((s + 1) / SIDES, 1)),
                            (FOOT_RADIUS, -BEAM_LENGTH, a0, (s / SIDES, 1))):
            vertices.append([num(r * math.sin(a)), num(y), num(r * math.cos(a)),
                             num(math.sin(a)), 0, num(math.cos(a)), num(uv[0]), num(uv[1])])
        triangles += [[base, base + 2, base + 1], [base, base + 3, base + 2],
                      [base, base + 1, base + 2], [base, base + 2, base + 3]]
    # Play position 0 shows the clear half, 1 the light half over the whole length.
    animation = {"duration": 1, "tracks": [{"target": "Texture.offset.offsetV", "keys": [[0, 0], [1, -0.5]]}]}
    return {"transforms": [{"parent": -1, "tag": 100}],
            "bounds": [{"transform": 0, "centre": [0, -BEAM_LENGTH / 2, 0], "radius": 7.2}],
            "materials": [{"texture": "AbductBeam", "shader": "uvanim", "alphaBlend": True,
                           "ambient": [255, 255, 255, 255], "diffuse": [255, 255, 255, 255], "repeat": [1, 0.5],
                           "animation": animation}],
            "meshes": [{"name": "AbductBeam", "material": 0, "transform": 0, "bound": 0,
                        "vertices": vertices, "triangles": triangles}]}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: beam_effects.py DISC_FOLDER")
    root = sys.argv[1]
    with open(os.path.join(root, "textures", "fire_beam.png"), "wb") as out:
        out.write(fire_beam_texture())
    with open(os.path.join(root, "textures", "abduct_beam.png"), "wb") as out:
        out.write(abduct_beam_texture())
    with open(os.path.join(root, "models", "abduct_beam.model.json"), "w") as out:
        out.write(json.dumps(abduct_beam_model()) + "\n")


if __name__ == "__main__":
    main()
