#!/usr/bin/env python3
"""Writes the demo saucer's models.

    tools/scripts/ufo_model.py hull     > data/disc/models/ufo.model.json
    tools/scripts/ufo_model.py cloaked  > data/disc/models/ufo_cloaked.model.json
    tools/scripts/ufo_model.py pilot    > data/disc/models/ufo_pilot.model.json
    tools/scripts/ufo_model.py legs     > data/disc/models/ufo_legs.model.json
    tools/scripts/ufo_model.py lights   > data/disc/models/ufo_top_lights.model.json
    tools/scripts/ufo_model.py cone     > data/disc/models/ufo_hatch_cone.model.json
    tools/scripts/ufo_model.py stripes  > data/disc/textures/ufo_stripes.png
    tools/scripts/ufo_model.py flash    > data/disc/models/ufo_cloak_flash.model.json
    tools/scripts/ufo_model.py beam     > data/disc/models/ufo_entry_beam.model.json
    tools/scripts/ufo_model.py draft    > data/disc/models/ufo_downdraft.model.json
    tools/scripts/ufo_model.py glow     > data/disc/models/ufo_fly_glow.model.json
    tools/scripts/ufo_model.py spark    > data/disc/models/ufo_emp_spark.model.json
    tools/scripts/ufo_model.py notice   > data/disc/models/ufo_upgrade_notice.model.json
    tools/scripts/ufo_model.py bounds   > data/disc/models/ufo_out_of_bounds.model.json
    tools/scripts/ufo_model.py fx-flash > data/disc/textures/ufo_fx_flash.png
    tools/scripts/ufo_model.py fx-beam  > data/disc/textures/ufo_fx_beam.png
    tools/scripts/ufo_model.py fx-draft > data/disc/textures/ufo_fx_draft.png
    tools/scripts/ufo_model.py fx-glow  > data/disc/textures/ufo_fx_glow.png
    tools/scripts/ufo_model.py fx-spark > data/disc/textures/ufo_fx_spark.png
    tools/scripts/ufo_model.py fx-notice > data/disc/textures/ufo_fx_notice.png
    tools/scripts/ufo_model.py fx-bounds > data/disc/textures/ufo_fx_bounds.png

The hull is a flat olive disc 6 m across with a dome on top, its origin at
the disc's middle. Bone 0 (tag 100) holds the disc; bone 1 (tag 99, the
turret bone) holds the turret under it, which the weapons hang from and
which tools/scripts/ufo_anims.py draws in and out. The cloaked model is the
same disc drawn as a shimmer: the frame behind it, warped and scrolling, so
the saucer shows only as a ripple in what lies behind it. The pilot is a small violet figure on two
bones: 0 the seat (tag 100) and 1 its body (tag 101), which leans. The legs
are three struts below the disc, each on its own hinge bone; the top lights are eight small boxes round
the rim, which the saucer tints by its weapon. The hatch cone is a pale
yellow see-through cone widening down from the hatch to the ground, its
texture's stripes scrolled by the material's animation, which the saucer
poses by how far the cone has opened. Faces +z.

The effects the saucer shows are geometry effects of these meshes (a mesh
draws no random numbers, so showing one moves no other randomness of the
level): a pale shell round the disc that swells as a cloak starts or ends,
a green column from the pad up to the hatch while it stands landed, a
lavender skirt of banded air blown down from under its rim while it lands
or takes off, a deep blue ring glowing round its rim in flight, a pale
electric spark that the EMP arcs run over the hull, a gold crown of light
rising over the dome when an upgrade comes, and a red grid where the saucer
presses against the level's invisible boundary. All but the shell are
seen from both sides. An effect's mesh is drawn unlit, so its colour and
see-through alpha come from its own RGBA texture (textures/ufo_fx_*.png).
"""
import json
import math
import struct
import sys
import zlib

from box_faces import add_box, num
from png_rgb import png

OLIVE = [150, 150, 40, 255]
VIOLET = [150, 60, 220, 255]
GREY = [120, 120, 130, 255]
WHITE = [255, 255, 255, 255]
CONE_YELLOW = [255, 240, 140, 110]
FLASH_WHITE = (225, 240, 255)
BEAM_GREEN = (90, 255, 120)
DRAFT_LAVENDER = (200, 160, 255)
GLOW_BLUE = (50, 90, 255)
SPARK_BLUE = (190, 225, 255)
NOTICE_GOLD = (255, 200, 40)
BOUNDS_RED = (255, 40, 40)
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


# The cloak's ripple: strong enough to trace the disc's outline, slow enough to shimmer.
CLOAK = {"shader": "shimmer", "scrollSpeed": [0.3, -0.5], "warpStrength": 1.2}


def hull(look):
    vertices, triangles = [], []
    disc(vertices, triangles)
    turret_vertices, turret_triangles = [], []
    add_box(turret_vertices, turret_triangles, (-0.35, -0.75, -0.35), (0.35, -0.3, 0.35))
    return {"transforms": [{"parent": -1, "tag": 100}, {"parent": 0, "translation": [0, 0, 0], "tag": 99}],
            "bounds": [{"transform": 0, "centre": [0, 0, 0], "radius": 3.2},
                       {"transform": 1, "centre": [0, -0.5, 0], "radius": 0.7}],
            "materials": [look],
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


def effect_model(name, texture, vertices, triangles, centre, radius):
    """Blended by its texture's alpha, as the hatch cone is by its colour's."""
    return {"transforms": [{"parent": -1, "tag": 100}],
            "bounds": [{"transform": 0, "centre": centre, "radius": radius}],
            "materials": [{"texture": texture, "shader": "uvanim", "alphaBlend": True,
                           "ambient": WHITE, "diffuse": WHITE}],
            "meshes": [{"name": name, "material": 0, "transform": 0, "bound": 0,
                        "vertices": vertices, "triangles": triangles}]}


def add_band(vertices, triangles, r0, y0, r1, y1, bands=1, two_sided=True):
    """An open band of SIDES quads from radius r0 at y0 to r1 at y1; one-sided, it faces out when y1 > y0."""
    for s in range(SIDES):
        a0 = 2 * math.pi * s / SIDES
        a1 = 2 * math.pi * (s + 1) / SIDES
        base = len(vertices)
        for r, y, a, uv in ((r0, y0, a0, (s / SIDES, 0)), (r0, y0, a1, ((s + 1) / SIDES, 0)),
                            (r1, y1, a1, ((s + 1) / SIDES, bands)), (r1, y1, a0, (s / SIDES, bands))):
            vertices.append([num(r * math.sin(a)), num(y), num(r * math.cos(a)), 0, 1, 0, num(uv[0]), num(uv[1])])
        triangles += [[base, base + 1, base + 2], [base, base + 2, base + 3]]
        if two_sided:
            triangles += [[base, base + 2, base + 1], [base, base + 3, base + 2]]


def flash():
    """A shell 3.4 m out and 1.3 m high round the disc's middle, in eight rings, seen from outside only
    (its far side would double its cover)."""
    vertices, triangles = [], []
    rings = 8
    for k in range(rings):
        t0, t1 = math.pi * k / rings - math.pi / 2, math.pi * (k + 1) / rings - math.pi / 2
        add_band(vertices, triangles, 3.4 * math.cos(t0), 1.3 * math.sin(t0),
                 3.4 * math.cos(t1), 1.3 * math.sin(t1), two_sided=False)
    return effect_model("CloakFlash", "UfoFxFlash", vertices, triangles, [0, 0, 0], 3.5)


def beam():
    """A column 0.2 m round, 3.3 m tall from its origin on the pad up to the hatch."""
    vertices, triangles = [], []
    add_band(vertices, triangles, 0.2, 0.0, 0.2, 3.3, bands=4)
    return effect_model("EntryBeam", "UfoFxBeam", vertices, triangles, [0, 1.65, 0], 1.7)


def draft():
    """A banded skirt of air blown down and out from under the rim: 2.3 m round at the hull, 3.4 m
    round 1.4 m below it, clear of the hatch cone inside."""
    vertices, triangles = [], []
    add_band(vertices, triangles, 2.3, 0.0, 3.4, -1.4, bands=2)
    return effect_model("Downdraft", "UfoFxDraft", vertices, triangles, [0, -0.7, 0], 3.5)


def glow():
    """A flat ring from 2.4 to 3.5 m round: under the hull, and round its rim as a halo seen from above."""
    vertices, triangles = [], []
    add_band(vertices, triangles, 2.4, 0.0, 3.5, 0.0)
    return effect_model("FlyGlow", "UfoFxGlow", vertices, triangles, [0, 0, 0], 3.6)


def spark():
    """Two crossed diamonds 1 m across in the x-y plane, which the effect turns to the camera."""
    vertices, triangles = [], []
    for turn in (0.0, math.pi / 4):
        base = len(vertices)
        for k in range(4):
            a = turn + math.pi / 2 * k
            vertices.append([num(0.5 * math.cos(a)), num(0.5 * math.sin(a)), 0, 0, 1, 0,
                             num(0.5 + 0.5 * math.cos(a)), num(0.5 + 0.5 * math.sin(a))])
        triangles += [[base, base + 1, base + 2], [base, base + 2, base + 3],
                      [base, base + 2, base + 1], [base, base + 3, base + 2]]
    return effect_model("EMPSpark", "UfoFxSpark", vertices, triangles, [0, 0, 0], 0.6)


def notice():
    """A crown 1.2 m round at the dome's top, 1.6 m up, opening to 2.6 m round 1 m above it."""
    vertices, triangles = [], []
    add_band(vertices, triangles, 1.2, 1.6, 2.6, 2.6, bands=2)
    return effect_model("UpgradeNotice", "UfoFxNotice", vertices, triangles, [0, 2.1, 0], 2.8)


def bounds():
    """A square 4 m across standing on its middle, in the x-y plane, facing +z: the effect turns it to the
    direction the saucer pressed in."""
    vertices, triangles = [], []
    for x, y, u, v in ((-2, -2, 0, 0), (2, -2, 4, 0), (2, 2, 4, 4), (-2, 2, 0, 4)):
        vertices.append([x, y, 0, 0, 0, 1, u, v])
    triangles += [[0, 1, 2], [0, 2, 3], [0, 2, 1], [0, 3, 2]]
    return effect_model("OutOfBounds", "UfoFxBounds", vertices, triangles, [0, 0, 0], 2.9)


def png_rgba(width, height, pixel):
    """An RGBA PNG's bytes; pixel(x, y) gives each pixel's (r, g, b, a)."""
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def banded(colour, strong, weak):
    """16 x 32, bands of 8 rows at two alphas."""
    return png_rgba(16, 32, lambda x, y: colour + ((strong if (y // 8) % 2 == 0 else weak),))


def spark_texture():
    """16 x 16, opaque in the middle and clear at the rim."""
    def pixel(x, y):
        d = math.hypot(x - 7.5, y - 7.5) / 7.5
        return SPARK_BLUE + (max(0, min(255, int(255 * (1.2 - d)))),)
    return png_rgba(16, 16, pixel)


TEXTURES = {"fx-flash": lambda: png_rgba(16, 16, lambda x, y: FLASH_WHITE + (80,)),
            "fx-beam": lambda: banded(BEAM_GREEN, 150, 70),
            "fx-draft": lambda: banded(DRAFT_LAVENDER, 150, 60),
            "fx-glow": lambda: png_rgba(16, 16, lambda x, y: GLOW_BLUE + (180,)),
            "fx-spark": spark_texture,
            "fx-notice": lambda: banded(NOTICE_GOLD, 220, 120),
            "fx-bounds": lambda: png_rgba(16, 16, lambda x, y: BOUNDS_RED + ((230 if x < 2 or y < 2 else 40),))}


def stripes():
    """A 16 x 32 PNG of white and pale grey bands, 8 rows each."""
    return png(16, 32, lambda x, y: (255, 255, 255) if (y // 8) % 2 == 0 else (170, 170, 170))


MODELS = {"hull": lambda: hull(material(OLIVE)), "cloaked": lambda: hull(CLOAK), "pilot": pilot, "legs": legs,
          "lights": lights, "cone": cone, "flash": flash, "beam": beam, "draft": draft, "glow": glow,
          "spark": spark, "notice": notice, "bounds": bounds}


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "stripes":
        sys.stdout.buffer.write(stripes())
        return
    if len(sys.argv) == 2 and sys.argv[1] in TEXTURES:
        sys.stdout.buffer.write(TEXTURES[sys.argv[1]]())
        return
    if len(sys.argv) != 2 or sys.argv[1] not in MODELS:
        sys.exit("usage: ufo_model.py " + "|".join(list(MODELS) + ["stripes"] + list(TEXTURES)))
    print(json.dumps(MODELS[sys.argv[1]](), indent=1))


if __name__ == "__main__":
    main()
