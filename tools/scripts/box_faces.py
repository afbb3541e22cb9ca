"""Box geometry shared by the demo's model writers: the six faces of an
axis-aligned box as quads, each corner with its normal and texture coordinate."""

# Each face: its normal and its four corners (0 min, 1 max on each axis) counter-clockwise seen from outside.
FACES = [((1, 0, 0), [(1, 0, 1), (1, 0, 0), (1, 1, 0), (1, 1, 1)]),
         ((-1, 0, 0), [(0, 0, 0), (0, 0, 1), (0, 1, 1), (0, 1, 0)]),
         ((0, 1, 0), [(0, 1, 1), (1, 1, 1), (1, 1, 0), (0, 1, 0)]),
         ((0, -1, 0), [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)]),
         ((0, 0, 1), [(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]),
         ((0, 0, -1), [(1, 0, 0), (0, 0, 0), (0, 1, 0), (1, 1, 0)])]
UV = [(0, 1), (1, 1), (1, 0), (0, 0)]


def num(value):
    value = round(value, 5)
    return int(value) if value == int(value) else value


def add_box(vertices, triangles, low, high, lift=0.0, extra=()):
    """Appends the box's 24 vertices (position raised by lift, normal, uv, extra) and 12 triangles."""
    for normal, corners in FACES:
        base = len(vertices)
        for corner, uv in zip(corners, UV):
            at = [(high if c else low)[i] + (lift if i == 1 else 0) for i, c in enumerate(corner)]
            vertices.append([num(v) for v in at] + list(normal) + list(uv) + list(extra))
        triangles += [[base, base + 1, base + 2], [base, base + 2, base + 3]]
