#!/usr/bin/env python3
"""Writes the demo saucer's models.

    tools/scripts/ufo_model.py hull     > data/disc/models/ufo.model.json
    tools/scripts/ufo_model.py cloaked  > data/disc/models/ufo_cloaked.model.json
    tools/scripts/ufo_model.py pilot    > data/disc/models/ufo_pilot.model.json
    tools/scripts/ufo_model.py legs     > data/disc/models/ufo_legs.model.json
    tools/scripts/ufo_model.py lights   > data/disc/models/ufo_top_lights.model.json
    tools/scripts/ufo_model.py cone     > data/disc/models/ufo_hatch_cone.model.json
    tools/scripts/ufo_model.py stripes  > data/disc/textures/ufo_stripes.png

The hull is a flat olive disc 6 m across with a dome on top, its origin at
the disc's middle. Bone 0 (tag 100) holds the disc; bone 1 (tag 99, the
turret bone) holds the turret under it, which the weapons hang from and
which tools/scripts/ufo_anims.py draws in and out. The cloaked model is the
same disc, pale and see-through. The pilot is a small violet figure on two
bones: 0 the seat (tag 100) and 1 its body (tag 101), which leans. The legs
are three struts below the disc, each on its own hinge bone; the top lights are eight small boxes round
the rim, which the saucer tints by its weapon. The hatch cone is a pale
yellow see-through cone widening down from the hatch to the ground, its
texture's stripes scrolled by the material's animation, which the saucer
poses by how far the cone has opened. Faces +z.
"""
import json
import math
import sys

from box_faces import add_box, num
from png_rgb import png

OLIVE = [150, 150, 40, 255]
PALE = [200, 225, 255, 90]
VIOLET = [150, 60, 220, 255]
GREY = [120, 120, 130, 255]
WHITE = [255, 255, 255, 255]
CONE_YELLOW = [255, 240, 140, 110]
SIDES = 16
# Where each leg hinges under the disc; ufo_anims.py folds the legs about these points.
LEG_HINGE_Y = -0.3
LEG_HINGES = [(1.8 * math.sin(2 * math.pi * k / 3), 1.8 * math.cos(2 * math.pi * k / 3)) for k in range(3)]


def add_frustum(vertices, triangles, r0, y0, r1, y1):
    """A closed ring from radius r0 at height y0 to r1 at y1, with both caps."""
    slope = (r0 - r1) / (y1 - y0) if y1 != y0 else 0.0
    for s in range(SIDES):
        a0 = 2 * math.pi * s / SIDES
        a1 = 2 * math.pi * (s + 1) / SIDES
        mid = (a0 + a1) / 2
        length = math.sqrt(1 + slope * slope)
        normal = [num(math.sin(mid) / length), num(slope / length), num(math.cos(mid) / length)]
        base = len(vertices)
        for r, y, a, uv in ((r0, y0, a0, (0, 1)), (r0, y0, a1, (1, 1)), (r1, y1, a1, (1, 0)), (r1, y1, a0, (0, 0))):
            vertices.append([num(r * math.sin(a)), num(y), num(r * math.cos(a))] + normal + list(uv))
        triangles += [[base, base + 1, base + 2], [base, base + 2, base + 3]]
    for r, y, up in ((r0, y0, False), (r1, y1, True)):
        if r <= 0:
            continue
        centre = len(vertices)
        vertices.append([0, num(y), 0, 0, 1 if up else -1, 0, 0.5, 0.5])
        for s in range(SIDES):
            a = 2 * math.pi * s / SIDES
            vertices.append([num(r * math.sin(a)), num(y), num(r * math.cos(a)), 0, 1 if up else -1, 0,
                             num(0.5 + 0.5 * math.sin(a)), num(0.5 + 0.5 * math.cos(a))])
        for s in range(SIDES):
            a, b = centre + 1 + s, centre + 1 + (s + 1) % SIDES
            triangles.append([centre, a, b] if up else [centre, b, a])


def disc(vertices, triangles):
    add_frustum(vertices, triangles, 2.2, -0.35, 3.0, 0.0)
    add_frustum(vertices, triangles, 3.0, 0.0, 1.8, 0.35)
    add_frustum(vertices, triangles, 1.4, 0.35, 0.5, 0.9)


def material(colour):
    return {"texture": "Sheen", "ambient": colour, "diffuse": colour}


def hull(colour):
    vertices, triangles = [], []
    disc(vertices, triangles)
    turret_vertices, turret_triangles = [], []
    add_box(turret_vertices, turret_triangles, (-0.35, -0.75, -0.35), (0.35, -0.3, 0.35))
    return {"transforms": [{"parent": -1, "tag": 100}, {"parent": 0, "translation": [0, 0, 0], "tag": 99}],
            "bounds": [{"transform": 0, "centre": [0, 0, 0], "radius": 3.2},
                       {"transform": 1, "centre": [0, -0.5, 0], "radius": 0.7}],
            "materials": [material(colour)],
            "meshes": [{"name": "Hull", "material": 0, "transform": 0, "bound": 0,
                        "vertices": vertices, "triangles": triangles},
                       {"name": "Turret", "material": 0, "transform": 1, "bound": 1,
                        "vertices": turret_vertices, "triangles": turret_triangles}]}


def pilot():
    seat, body = [], []
    seat_triangles, body_triangles = [], []
    add_box(seat, seat_triangles, (-0.25, 0.0, -0.2), (0.25, 0.15, 0.2))
    add_box(body, body_triangles, (-0.22, 0.0, -0.15), (0.22, 0.55, 0.15))
    add_box(body, body_triangles, (-0.18, 0.55, -0.18), (0.18, 0.9, 0.18))
    return {"transforms": [{"parent": -1, "tag": 100}, {"parent": 0, "translation": [0, 0.15, 0], "tag": 101}],
            "bounds": [{"transform": 0, "centre": [0, 0.5, 0], "radius": 0.7},
                       {"transform": 1, "centre": [0, 0.45, 0], "radius": 0.6}],
            "materials": [material(VIOLET)],
            "meshes": [{"name": "Seat", "material": 0, "transform": 0, "bound": 0,
                        "vertices": seat, "triangles": seat_triangles},
                       {"name": "Pilot", "material": 0, "transform": 1, "bound": 1,
                        "vertices": body, "triangles": body_triangles}]}


def legs():
    """Three struts, each on its own bone hinged under the disc (the tags 101-103), so that
    tools/scripts/ufo_anims.py can fold them in; each strut's boxes are in its bone's frame."""
    transforms = [{"parent": -1, "tag": 100}]
    bounds = [{"transform": 0, "centre": [0, -1.6, 0], "radius": 2.6}]
    meshes = []
    for k, (x, z) in enumerate(LEG_HINGES):
        vertices, triangles = [], []
        add_box(vertices, triangles, (-0.1, -2.6, -0.1), (0.1, 0.0, 0.1))
        add_box(vertices, triangles, (-0.3, -2.7, -0.3), (0.3, -2.6, 0.3))
        transforms.append({"parent": 0, "translation": [num(x), LEG_HINGE_Y, num(z)], "tag": 101 + k})
        bounds.append({"transform": k + 1, "centre": [0, -1.35, 0], "radius": 1.4})
        meshes.append({"name": "Leg%d" % k, "material": 0, "transform": k + 1, "bound": k + 1,
                       "vertices": vertices, "triangles": triangles})
    return {"transforms": transforms, "bounds": bounds, "materials": [material(GREY)], "meshes": meshes}


def lights():
    vertices, triangles = [], []
    for k in range(8):
        a = 2 * math.pi * (k + 0.5) / 8
        x, z = 2.95 * math.sin(a), 2.95 * math.cos(a)
        add_box(vertices, triangles, (x - 0.22, -0.12, z - 0.22), (x + 0.22, 0.2, z + 0.22))
    return {"transforms": [{"parent": -1, "tag": 100}],
            "bounds": [{"transform": 0, "centre": [0, 0, 0], "radius": 3.3}],
            "materials": [material(WHITE)],
            "meshes": [{"name": "TopLights", "material": 0, "transform": 0, "bound": 0,
                        "vertices": vertices, "triangles": triangles}]}


def cone():
    """Open at both ends and seen from inside too, 3.4 m tall from the hatch to the pad."""
    vertices, triangles = [], []
    top, bottom, height = 0.45, 1.6, 3.4
    for s in range(SIDES):
        a0 = 2 * math.pi * s / SIDES
        a1 = 2 * math.pi * (s + 1) / SIDES
        base = len(vertices)
        for r, y, a, uv in ((top, 0.0, a0, (s / SIDES, 0)), (top, 0.0, a1, ((s + 1) / SIDES, 0)),
                            (bottom, -height, a1, ((s + 1) / SIDES, 1)), (bottom, -height, a0, (s / SIDES, 1))):
            vertices.append([num(r * math.sin(a)), num(y), num(r * math.cos(a)),
                             num(math.sin(a)), 0, num(math.cos(a)), num(uv[0]), num(uv[1])])
        triangles += [[base, base + 2, base + 1], [base, base + 3, base + 2],
                      [base, base + 1, base + 2], [base, base + 2, base + 3]]
    return {"transforms": [{"parent": -1, "tag": 100}],
            "bounds": [{"transform": 0, "centre": [0, -1.7, 0], "radius": 2.4}],
            "materials": [{"texture": "UfoStripes", "shader": "uvanim", "alphaBlend": True,
                           "ambient": CONE_YELLOW, "diffuse": CONE_YELLOW, "repeat": [1, 3],
                           "animation": {"duration": 1, "tracks": [{"target": "Texture.offset.offsetV",
                                                                    "keys": [[0, 0], [1, 1]]}]}}],
            "meshes": [{"name": "HatchCone", "material": 0, "transform": 0, "bound": 0,
                        "vertices": vertices, "triangles": triangles}]}


def stripes():
    """A 16 x 32 PNG of white and pale grey bands, 8 rows each."""
    return png(16, 32, lambda x, y: (255, 255, 255) if (y // 8) % 2 == 0 else (170, 170, 170))


MODELS = {"hull": lambda: hull(OLIVE), "cloaked": lambda: hull(PALE), "pilot": pilot, "legs": legs,
          "lights": lights, "cone": cone}


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "stripes":
        sys.stdout.buffer.write(stripes())
        return
    if len(sys.argv) != 2 or sys.argv[1] not in MODELS:
        sys.exit("usage: ufo_model.py " + "|".join(MODELS) + "|stripes")
    print(json.dumps(MODELS[sys.argv[1]](), indent=1))


if __name__ == "__main__":
    main()
