#!/usr/bin/env python3
"""Writes the rock star's guitar: a red body and a darker neck on one bone.

    tools/scripts/guitar_model.py > data/disc/models/guitar.model.json

The guitar hangs from the rock star's hand (tools/scripts/human_model.py,
tag 210): its origin is the grip, the body below it and the neck up past the
shoulder, across the front of the figure.
"""
import json

from box_faces import add_box

RED = (200, 20, 60)
# (min corner, max corner) from the grip
BOXES = [((-0.22, -0.45, 0.12), (0.22, 0.05, 0.26)), ((-0.05, 0.05, 0.16), (0.05, 0.75, 0.22))]


def model():
    vertices, triangles = [], []
    for low, high in BOXES:
        add_box(vertices, triangles, low, high, 0.0, (0, 1))
    colour = list(RED) + [255]
    return {"transforms": [{"parent": -1, "translation": [0, 0, 0], "tag": 1}],
            "bounds": [{"transform": 0, "centre": [0, 0.15, 0.2], "radius": 0.9}],
            "materials": [{"texture": "Sheen", "ambient": colour, "diffuse": colour}],
            "meshes": [{"name": "Guitar", "material": 0, "transform": 0, "bound": 0, "bones": [0],
                        "vertices": vertices, "triangles": triangles}]}


if __name__ == "__main__":
    print(json.dumps(model(), indent=1))
