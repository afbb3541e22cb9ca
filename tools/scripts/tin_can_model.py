#!/usr/bin/env python3
"""Writes the demo's tin can: a small grey box on one bone, 0.8 each way, its origin at its centre.

    tools/scripts/tin_can_model.py > data/disc/models/tin_can.model.json
"""
import json

from box_faces import add_box

GREY = [170, 175, 180, 255]


def model():
    vertices, triangles = [], []
    add_box(vertices, triangles, (-0.4, -0.4, -0.4), (0.4, 0.4, 0.4))
    return {"transforms": [{"parent": -1, "tag": 100}],
            "bounds": [{"transform": 0, "centre": [0, 0, 0], "radius": 0.7}],
            "materials": [{"texture": "Sheen", "ambient": GREY, "diffuse": GREY}],
            "meshes": [{"name": "TinCan", "material": 0, "transform": 0, "bound": 0,
                        "vertices": vertices, "triangles": triangles}]}


if __name__ == "__main__":
    print(json.dumps(model(), indent=1))
