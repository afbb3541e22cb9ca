#!/usr/bin/env python3
"""Writes the demo mech's eye glow: two small boxes (the eyes) and their texture.

    tools/scripts/gorbo_eye_glow.py data/disc

writes models/gorbo_eye_glow.model.json and textures/eye_glow.png under the
directory given. The texture's left half is dark, its right half yellow; the
eyes map onto the dark half, and the material's frame animation moves the
texture half a width across as its time runs from 0 to 1, so a glow held at
0 is dark and at 1 lit. "GorboEyeGlow" places it on the jaw bone.
"""
import json
import os
import sys

from box_faces import add_box
from png_rgb import png

DARK = (40, 28, 20)
YELLOW = (255, 225, 40)
SIZE = (16, 8)
# Each eye: min and max corner in the glow's own frame (faces +z, +x the mech's left).
EYES = [((0.12, -0.08, 0.0), (0.42, 0.08, 0.06)), ((-0.42, -0.08, 0.0), (-0.12, 0.08, 0.06))]


def model():
    vertices, triangles = [], []
    for low, high in EYES:
        add_box(vertices, triangles, low, high)
    # Inside the dark half, clear of the seam the filter would blend across.
    for v in vertices:
        v[6] = round(0.1 + 0.3 * v[6], 5)
        v[7] = round(0.25 + 0.5 * v[7], 5)
    return {"transforms": [{"parent": -1}],
            "bounds": [{"transform": 0, "centre": [0, 0, 0], "radius": 0.5}],
            "materials": [{"texture": "EyeGlow", "shader": "uvanim", "ambient": [255, 255, 255, 255],
                           "animation": {"duration": 1, "tracks": [{"target": "Texture.offset.offsetU",
                                                                    "keys": [[0, 0], [0.5, 0.5], [1, 0.5]]}]}}],
            "meshes": [{"name": "Eyes", "material": 0, "transform": 0, "bound": 0, "vertices": vertices,
                        "triangles": triangles}]}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data/disc"
    with open(os.path.join(root, "models", "gorbo_eye_glow.model.json"), "w") as out:
        out.write(json.dumps(model(), indent=1) + "\n")
    with open(os.path.join(root, "textures", "eye_glow.png"), "wb") as out:
        out.write(png(SIZE[0], SIZE[1], lambda x, y: DARK if x < SIZE[0] // 2 else YELLOW))


if __name__ == "__main__":
    main()
