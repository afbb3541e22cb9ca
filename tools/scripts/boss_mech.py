#!/usr/bin/env python3
"""Writes the boss mech of BossMech.stream: its model, its stone shield, the
shield's cup and its animations.

    tools/scripts/boss_mech.py model > data/disc/models/boss_mech.model.json
    tools/scripts/boss_mech.py shield > data/disc/models/boss_mech_shield.model.json
    tools/scripts/boss_mech.py cup > data/disc/models/boss_mech_cup.model.json
    tools/scripts/boss_mech.py anims > /tmp/anims.json
    tools/scripts/boss_mech.py --record > /tmp/record.json

The model: steel-grey boxes skinned over thirteen bones, 8 m tall, facing +z.
Bones (index, tag): 0 root (20) at the feet, 1 hips (21), 2 chest (3), 3 head
(22), 4 eye (9) on the head's front, 5/7 upper arms (23, 24), 6 hand A (2),
8 hand B (1), 9/11 legs (25, 26), 10 foot A (8), 12 foot B (7). The boss
finds its hands, chest, feet and eye by the tags 1-3 and 7-9; no bone is
tagged 10, the bone whose meshes a prop hides with its passengers. The
humans' animation rows pose the same bones.

The shield rides on the boss at its position and rotation: four sandstone
stones, each a mesh of its own on bones tagged 201 to 204 (the boss's block
names them "Stone 1 tag" to "Stone 4 tag", so 204, low on the right, breaks
first), beside the boss's chest and legs and a little before them, and the
bone 205 at the feet where the cup hangs. The stones lean forward, their
lit tops toward whoever faces the boss. The cup is a low rim round the
boss's feet, a model of its own.

"anims" prints the ANIM asset entries of BossMech.stream.json's "assets"
list (ids from FIRST_ID on), "--record" the rows of its "BossMechAnims"
record that name them; both are pasted there in place of the previous
output. The boss's own clips carry the events that time its attacks.
"""
import json
import math
import sys

from box_faces import add_box

STEEL = [90, 90, 110, 255]
SANDSTONE = [200, 170, 110, 255]
CUP = [150, 110, 200, 255]
FIRST_ID = 0x424D000000000100

# (parent, translation, tag) of each bone
BONES = [(-1, (0, 0, 0), 20), (0, (0, 3.2, 0), 21), (1, (0, 1.8, 0), 3), (2, (0, 1.9, 0), 22),
         (3, (0, 0.5, 0.9), 9), (2, (1.7, 0.9, 0), 23), (5, (0.3, -2.6, 0), 2), (2, (-1.7, 0.9, 0), 24),
         (7, (-0.3, -2.6, 0), 1), (1, (0.8, -0.3, 0), 25), (9, (0, -2.9, 0), 8), (1, (-0.8, -0.3, 0), 26),
         (11, (0, -2.9, 0), 7)]
HIPS, CHEST, HEAD, EYE, ARM_A, HAND_A, ARM_B, HAND_B, LEG_A, FOOT_A, LEG_B, FOOT_B = range(1, 13)
# (bone, min corner, max corner) above the feet, in the rest pose
BOXES = [(HIPS, (-1.3, 2.6, -0.9), (1.3, 3.6, 0.9)), (CHEST, (-1.6, 3.6, -1.2), (1.6, 6.2, 1.2)),
         (HEAD, (-0.8, 6.2, -0.8), (0.8, 8.0, 0.9)), (EYE, (-0.6, 7.3, 0.9), (0.6, 7.6, 1.0)),
         (ARM_A, (1.6, 3.4, -0.4), (2.3, 5.9, 0.4)), (HAND_A, (1.6, 2.6, -0.5), (2.4, 3.4, 0.5)),
         (ARM_B, (-2.3, 3.4, -0.4), (-1.6, 5.9, 0.4)), (HAND_B, (-2.4, 2.6, -0.5), (-1.6, 3.4, 0.5)),
         (LEG_A, (0.4, 0.4, -0.5), (1.2, 2.8, 0.5)), (FOOT_A, (0.3, 0.0, -0.7), (1.3, 0.4, 1.0)),
         (LEG_B, (-1.2, 0.4, -0.5), (-0.4, 2.8, 0.5)), (FOOT_B, (-1.3, 0.0, -0.7), (-0.3, 0.4, 1.0))]

# The shield: (translation, tag) of each stone's bone, then the cup's.
STONES = [((-2.9, 5.4, 1.2), 201), ((2.9, 5.4, 1.2), 202), ((-2.9, 2.2, 1.2), 203), ((2.9, 2.2, 1.2), 204)]
STONE_HALF = (0.7, 0.7, 0.7)
# Each stone's bone leans its top 40 degrees forward: the sun, from above,
# lights the face a viewer before the boss sees.
STONE_TILT = [[1, 0, 0], [0, 0.76604, 0.64279], [0, -0.64279, 0.76604]]
CUP_BONE = ((0, 0, 0), 205)
# The cup's rim: (min corner, max corner) of its four walls.
CUP_WALLS = [((-3.6, 0, -3.6), (3.6, 1.2, -3.2)), ((-3.6, 0, 3.2), (3.6, 1.2, 3.6)),
             ((-3.6, 0, -3.2), (-3.2, 1.2, 3.2)), ((3.2, 0, -3.2), (3.6, 1.2, 3.2))]


def model():
    vertices, triangles = [], []
    for bone, low, high in BOXES:
        add_box(vertices, triangles, low, high, 0.0, (bone, 1))
    transforms = [{"parent": parent, "translation": list(at), "tag": tag} for parent, at, tag in BONES]
    return {"transforms": transforms,
            "bounds": [{"transform": 0, "centre": [0, 4, 0], "radius": 5}],
            "materials": [{"texture": "Sheen", "ambient": STEEL, "diffuse": STEEL}],
            "meshes": [{"name": "BossMech", "material": 0, "transform": 0, "bound": 0,
                        "bones": list(range(len(BONES))), "vertices": vertices, "triangles": triangles}]}


def shield():
    transforms = [{"parent": -1, "translation": [0, 0, 0], "tag": 200}]
    transforms += [{"parent": 0, "translation": list(at), "tag": tag, "rotation": STONE_TILT} for at, tag in STONES]
    transforms.append({"parent": 0, "translation": list(CUP_BONE[0]), "tag": CUP_BONE[1]})
    bounds, meshes = [], []
    for n, (at, tag) in enumerate(STONES):
        vertices, triangles = [], []
        add_box(vertices, triangles, tuple(-h for h in STONE_HALF), STONE_HALF)
        bounds.append({"transform": n + 1, "centre": [0, 0, 0], "radius": 1.2})
        meshes.append({"name": "Stone%d" % (n + 1), "material": 0, "transform": n + 1, "bound": n,
                       "vertices": vertices, "triangles": triangles})
    return {"transforms": transforms, "bounds": bounds,
            "materials": [{"texture": "Sheen", "ambient": SANDSTONE, "diffuse": SANDSTONE}], "meshes": meshes}


def cup():
    vertices, triangles = [], []
    for low, high in CUP_WALLS:
        add_box(vertices, triangles, low, high)
    return {"transforms": [{"parent": -1, "translation": [0, 0, 0], "tag": 0}],
            "bounds": [{"transform": 0, "centre": [0, 0.6, 0], "radius": 5.2}],
            "materials": [{"texture": "Sheen", "ambient": CUP, "diffuse": CUP}],
            "meshes": [{"name": "Cup", "material": 0, "transform": 0, "vertices": vertices, "triangles": triangles,
                        "bound": 0}]}


# ---- the animations ----

def num(value):
    value = round(value, 5)
    return int(value) if value == int(value) else value


def turn_x(degrees):
    h = math.radians(degrees) / 2
    return (math.sin(h), 0.0, 0.0, math.cos(h))


def animation(duration, samples, pose):
    """samples + 1 keys from 0 to duration; pose(phase) gives {bone: (degrees about x, position or None)}."""
    tracks = []
    for bone in range(len(BONES)):
        rest = BONES[bone][1]
        keys = []
        for s in range(samples + 1):
            phase = s / samples
            degrees, position = pose(phase).get(bone, (0.0, None))
            keys.append({"time": num(duration * phase), "position": [num(v) for v in position or rest],
                         "rotation": [num(v) for v in turn_x(degrees)]})
        if all(k["position"] == keys[0]["position"] and k["rotation"] == keys[0]["rotation"] for k in keys):
            keys = keys[:1]
        tracks.append({"target": bone, "keys": keys})
    return {"type": 1, "duration": duration, "tracks": tracks}


def bump(phase):
    return math.sin(math.pi * phase)


def still(phase):
    return {}


def sway(phase):
    return {CHEST: (2 * math.sin(2 * math.pi * phase), None)}


def stride(swing, bob=0.15, back=False):
    sign = 1 if back else -1

    def pose(phase):
        s = math.sin(2 * math.pi * phase)
        return {HIPS: (0.0, (0, 3.2 - bob * abs(math.cos(2 * math.pi * phase)), 0)),
                LEG_A: (sign * swing * s, None), LEG_B: (-sign * swing * s, None),
                ARM_A: (-sign * swing * s / 2, None), ARM_B: (sign * swing * s / 2, None)}
    return pose


def lift_leg(leg, foot, height):
    """The leg raised forward and set down hard."""
    return lambda phase: {leg: (-height * bump(phase), None), foot: (height / 2 * bump(phase), None)}


def both_arms(degrees):
    return lambda phase: {ARM_A: (-degrees * bump(phase), None), ARM_B: (-degrees * bump(phase), None)}


def arm_a(degrees):
    return lambda phase: {ARM_A: (-degrees * bump(phase), None), HAND_A: (-degrees / 3 * bump(phase), None)}


def lean(degrees):
    return lambda phase: {HIPS: (degrees * bump(phase), None)}


def lie(degrees):
    return lambda phase: {HIPS: (degrees, (0, 1.2, 0))}


def fall(degrees):
    return lambda phase: {HIPS: (degrees * phase, (0, 3.2 - 2.0 * phase, 0))}


def rise(degrees):
    return lambda phase: {HIPS: (degrees * (1 - phase), (0, 1.2 + 2.0 * phase, 0))}


def crouch(depth):
    return lambda phase: {HIPS: (0.0, (0, 3.2 - depth * bump(phase), 0)), LEG_A: (-30 * bump(phase), None),
                          LEG_B: (-30 * bump(phase), None)}


def head_turn(phase):
    return {HEAD: (-15 * bump(phase), None), ARM_A: (-40 * bump(phase), None)}


def events(duration, *named):
    """Notifications (kind 2, the kind that reaches the boss) at fractions of the clip."""
    return [{"time": num(duration * at), "type": 2, "name": name} for at, name in named]


def steps(duration):
    return events(duration, (0.25, "RIGHT_FOOTSTEP"), (0.75, "LEFT_FOOTSTEP"))


# The boss's own clips in "BossMechAnims"'s slot order: (row, duration, samples, pose, events).
MECH = [
    ("Stomp Anim", 0.8, 4, lift_leg(LEG_B, FOOT_B, 40), events(0.8, (0.6, "STOMP"))),
    ("Pre-Stomp Anim", 0.6, 4, lambda p: {LEG_B: (-40 * p, None)}, None),
    ("Stomp Loop Anim", 0.5, 2, lambda p: {LEG_B: (-40, None)}, None),
    ("Kick Anim", 0.8, 4, lift_leg(LEG_B, FOOT_B, 70), events(0.8, (0.5, "KICKHIT"))),
    ("Ram Charge Anim", 1.0, 4, lean(20), None),
    ("Ram Anim", 0.6, 4, stride(35, 0.3), steps(0.6)),
    ("Ram Stop Anim", 0.6, 4, lean(-15), None),
    ("Ram Smash Anim", 0.8, 4, both_arms(90), None),
    # A blow from the front throws it onto its back, one from behind onto its face.
    ("KnockDown- Front", 1.0, 4, fall(-80), None),
    ("KnockDown- Front Loop", 1.0, 1, lie(-80), None),
    ("KnockDown- Front Getup", 1.2, 4, rise(-80), None),
    ("KnockDown- Rear", 1.0, 4, fall(80), None),
    ("KnockDown- Rear Loop", 1.0, 1, lie(80), None),
    ("KnockDown- Rear Getup", 1.2, 4, rise(80), None),
    ("EMP Slam- Charge", 1.0, 4, both_arms(150), events(1.0, (0.1, "EMP_START"))),
    ("EMP Slam- Loop", 0.5, 2, lambda p: {ARM_A: (-150, None), ARM_B: (-150, None)}, None),
    ("EMP Slam- Slam", 0.8, 4, lambda p: {ARM_A: (-150 * (1 - p), None), ARM_B: (-150 * (1 - p), None)},
     events(0.8, (0.5, "EMP_TRIGGER"))),
    ("Rock Throw- Dig", 1.0, 4, crouch(1.0), events(1.0, (0.5, "THROW_DIG"))),
    ("Rock Throw- Hold", 0.5, 1, lambda p: {ARM_A: (-60, None)}, None),
    ("Rock Throw- Throw", 0.8, 4, arm_a(160), events(0.8, (0.6, "THROW_RELEASE"))),
    ("Rock Summoning- Stomp", 0.8, 4, lift_leg(LEG_A, FOOT_A, 40), events(0.8, (0.6, "SUMMON_STOMP"))),
    ("Rock Healing- Sucking HP", 1.0, 4, both_arms(60), None),
    ("Jump Begin", 0.5, 4, crouch(0.8), None),
    ("Jump Idle", 0.5, 1, lambda p: {LEG_A: (-30, None), LEG_B: (-30, None)}, None),
    ("Jump End", 0.6, 4, crouch(1.0), events(0.6, (0.2, "JUMP_LAND"))),
    ("Landing Pad Stomp", 0.8, 4, lift_leg(LEG_A, FOOT_A, 50), events(0.8, (0.6, "STOMP_BIG"))),
    ("Taunt Idle", 1.5, 4, both_arms(120), None),
    ("Taunt 3", 1.5, 4, head_turn, None),
    ("Eye Beam EnterTurret Anim", 0.6, 4, crouch(0.5), None),
    ("Eye Beam Turret Anim", 1.0, 2, lambda p: {HIPS: (0.0, (0, 2.7, 0))}, None),
    ("Eye Beam Shoot Anim", 0.5, 2, lambda p: {HEAD: (-5 * bump(p), None)}, None),
    ("Sprint Anim", 0.5, 4, stride(40, 0.3), steps(0.5)),
]
# The human rows it stands, walks and strikes with.
HUMAN = [
    ("Idle Anim", 2.0, 4, sway, None),
    ("Walk Anim", 1.2, 8, stride(20), steps(1.2)),
    ("Run Anim", 0.8, 8, stride(30, 0.25), steps(0.8)),
    ("Run Fear Anim", 0.8, 8, stride(30, 0.25), steps(0.8)),
    ("Surprise Anim", 0.8, 4, lean(-10), None),
    ("Investigate Walk", 1.2, 8, stride(15), steps(1.2)),
    ("Back Up Anim", 1.2, 8, stride(15, back=True), steps(1.2)),
    ("Death 1 Anim", 1.2, 4, fall(80), None),
    ("Idle Ambient 1 Anim", 3.0, 6, head_turn, None),
    ("Melee Anim", 1.0, 4, both_arms(100), events(1.0, (0.5, "MELEEHIT"))),
]


def main():
    kinds = {"model": model, "shield": shield, "cup": cup}
    args = sys.argv[1:]
    if len(args) == 1 and args[0] in kinds:
        print(json.dumps(kinds[args[0]](), indent=1))
        return
    clips = MECH + HUMAN
    if args == ["--record"]:
        for n, (row, *_rest) in enumerate(clips):
            print('{ "name": "%s", "type": "asset", "value": "0x%016X" },' % (row, FIRST_ID + n))
        return
    if args == ["anims"]:
        for n, (row, duration, samples, pose, notes) in enumerate(clips):
            entry = {"id": "0x%016X" % (FIRST_ID + n), "type": "ANIM"}
            if notes:
                entry["events"] = notes
            entry["animation"] = animation(duration, samples, pose)
            print("    " + json.dumps(entry) + ",")
        return
    sys.exit("usage: boss_mech.py model|shield|cup|anims|--record")


if __name__ == "__main__":
    main()
