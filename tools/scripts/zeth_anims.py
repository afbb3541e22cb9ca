#!/usr/bin/env python3
"""Writes the demo alien's animations as ANIM asset entries of a level stream source.

    tools/scripts/zeth_anims.py > /tmp/anims.json
    tools/scripts/zeth_anims.py --record > /tmp/record.json

prints one entry per animation in the form of data/disc/Level2.stream.json's
"assets" list, or the properties of its "ZethArch" record that name them; they
are pasted there in place of the previous output. Bones are the model's transforms
(data/disc/models/zeth.model.json): 0 root, 1 waist, 2 back, 3 head, 4/6 upper
arms (+x/-x), 5/7 hands, 8/10 upper legs (+x/-x), 9/11 lower legs. The model
faces +z. A state animation keys every bone; a partial one only the run of
bones it moves, from its pose offset.
"""
import json
import math
import sys

REST = [(0, 0, 0), (0, 0.95, 0), (0, 0.33, 0), (0, 0.22, 0), (0.24, 0.08, 0), (0.02, -0.54, 0),
        (-0.24, 0.08, 0), (-0.02, -0.54, 0), (0.1, 0.92, 0), (0.0, -0.84, 0), (-0.1, 0.92, 0), (0.0, -0.84, 0)]
WAIST, BACK, HEAD, ARM_A, HAND_A, ARM_B, HAND_B, LEG_A, SHIN_A, LEG_B, SHIN_B = range(1, 12)
AXES = {"x": (1, 0, 0), "y": (0, 1, 0), "z": (0, 0, 1)}


def quat(*turns):
    """The rotation of the (axis, degrees) turns applied in order."""
    q = (0.0, 0.0, 0.0, 1.0)
    for axis, degrees in turns:
        h = math.radians(degrees) / 2
        a = AXES[axis]
        r = (a[0] * math.sin(h), a[1] * math.sin(h), a[2] * math.sin(h), math.cos(h))
        # r * q: r applied after q
        q = (r[3] * q[0] + r[0] * q[3] + r[1] * q[2] - r[2] * q[1],
             r[3] * q[1] - r[0] * q[2] + r[1] * q[3] + r[2] * q[0],
             r[3] * q[2] + r[0] * q[1] - r[1] * q[0] + r[2] * q[3],
             r[3] * q[3] - r[0] * q[0] - r[1] * q[1] - r[2] * q[2])
    return q


def num(value):
    value = round(value, 5)
    return int(value) if value == int(value) else value


def key(time, position, rotation):
    return {"time": num(time), "position": [num(v) for v in position], "rotation": [num(v) for v in rotation]}


def animation(duration, samples, pose, bones=range(12)):
    """samples + 1 keys from 0 to duration; pose(phase) gives {bone: (turns, position or None)}."""
    bones = list(bones)
    tracks = []
    for n, bone in enumerate(bones):
        keys = []
        for s in range(samples + 1):
            phase = s / samples
            turns, position = pose(phase).get(bone, ((), None))
            keys.append(key(duration * phase, position or REST[bone], quat(*turns)))
        if all(k["position"] == keys[0]["position"] and k["rotation"] == keys[0]["rotation"] for k in keys):
            keys = keys[:1]
        tracks.append({"target": n if bones[0] != 0 else bone, "keys": keys})
    out = {"type": 1, "duration": duration}
    if bones[0] != 0:
        out["poseOffset"] = bones[0]
    out["tracks"] = tracks
    return out


def stride(swing, knee, arm, bob, back=False):
    """A walking cycle: the legs swing about x in opposite phases, the arms against them."""
    sign = 1 if back else -1  # a leg turned by a negative angle about x points forward

    def pose(phase):
        s = math.sin(2 * math.pi * phase)
        return {
            WAIST: ((), (0, REST[WAIST][1] - bob * abs(math.cos(2 * math.pi * phase)), 0)),
            LEG_A: ((("x", sign * swing * s),), None),
            LEG_B: ((("x", -sign * swing * s),), None),
            SHIN_A: ((("x", knee * max(0.0, -s if back else s) + 5),), None),
            SHIN_B: ((("x", knee * max(0.0, s if back else -s) + 5),), None),
            ARM_A: ((("x", -sign * arm * s),), None),
            ARM_B: ((("x", sign * arm * s),), None),
        }
    return pose


def footsteps(duration):
    # Each leg is furthest out at a quarter and three quarters of the cycle: the foot comes down.
    return [{"time": num(duration * 0.25), "type": 2, "name": "FOOTSTEP"},
            {"time": num(duration * 0.75), "type": 2, "name": "FOOTSTEP"}]


def wave(phase):
    return math.sin(2 * math.pi * phase)


def ease(phase):
    return 0.5 - 0.5 * math.cos(math.pi * min(max(phase, 0.0), 1.0))


def held(turns_by_bone):
    return lambda phase: {bone: (turns, None) for bone, turns in turns_by_bone.items()}


def fall(forward, phase):
    """The body tips over its feet to lie face down (forward) or on its back."""
    t = ease(phase)
    tip = (90 if forward else -90) * t
    return {
        0: ((("x", tip),), (0, 0.15 * t, 0)),
        ARM_A: ((("z", 70 * t),), None),
        ARM_B: ((("z", -70 * t),), None),
        LEG_A: ((("x", -30 * math.sin(math.pi * phase)),), None),
        LEG_B: ((("x", -30 * math.sin(math.pi * phase)),), None),
        SHIN_A: ((("x", 50 * math.sin(math.pi * phase)),), None),
        SHIN_B: ((("x", 50 * math.sin(math.pi * phase)),), None),
        HEAD: ((("x", (20 if forward else -20) * t),), None),
    }


def turn_start(side):
    # The upper body twists toward the aim; the pose is held part-way.
    return lambda phase: {
        WAIST: ((("y", side * 15 * phase),), None),
        BACK: ((("y", side * 25 * phase),), None),
        HEAD: ((("y", side * 15 * phase),), None),
    }


def turn_cycle(side):
    def pose(phase):
        lift_a = max(0.0, wave(phase))
        lift_b = max(0.0, -wave(phase))
        return {
            WAIST: ((("y", side * 15),), None),
            BACK: ((("y", side * 25),), None),
            HEAD: ((("y", side * 15),), None),
            LEG_A: ((("x", -25 * lift_a), ("y", side * 10 * lift_a)), None),
            LEG_B: ((("x", -25 * lift_b), ("y", side * 10 * lift_b)), None),
            SHIN_A: ((("x", 45 * lift_a),), None),
            SHIN_B: ((("x", 45 * lift_b),), None),
        }
    return pose


def side_step(side, swing, period):
    # Partial over the legs: they swing out about z in turn, toward the side (+1 is +x).
    def pose(phase):
        s = wave(phase)
        return {
            LEG_A: ((("z", side * swing * max(0.0, s)),), None),
            LEG_B: ((("z", side * swing * max(0.0, -s)),), None),
            SHIN_A: ((("x", 20 * max(0.0, s)),), None),
            SHIN_B: ((("x", 20 * max(0.0, -s)),), None),
        }
    return animation(period, 8, pose, range(LEG_A, SHIN_B + 1))


WALK, RUN = 1.0, 0.6
STATES = [
    # (id, name, duration, samples, pose, events)
    (0x762, "idle_ambient1", 3.0, 6, lambda p: {HEAD: ((("y", 35 * math.sin(2 * math.pi * p)),), None),
                                                 BACK: ((("y", 10 * math.sin(2 * math.pi * p)),), None)}, None),
    (0x763, "idle_ambient2", 2.5, 4, lambda p: {ARM_A: ((("z", 150 * math.sin(math.pi * p)),), None),
                                                 ARM_B: ((("z", -150 * math.sin(math.pi * p)),), None),
                                                 BACK: ((("x", -10 * math.sin(math.pi * p)),), None)}, None),
    (0x764, "idle_long_delay", 4.0, 4, lambda p: {
        WAIST: ((), (0, 0.95 - 0.35 * math.sin(math.pi * p), 0)),
        LEG_A: ((("x", -60 * math.sin(math.pi * p)),), (0.1, 0.92 - 0.35 * math.sin(math.pi * p), 0)),
        LEG_B: ((("x", -60 * math.sin(math.pi * p)),), (-0.1, 0.92 - 0.35 * math.sin(math.pi * p), 0)),
        SHIN_A: ((("x", 110 * math.sin(math.pi * p)),), None),
        SHIN_B: ((("x", 110 * math.sin(math.pi * p)),), None),
        HEAD: ((("x", 25 * math.sin(math.pi * p)),), None)}, None),
    (0x765, "walk", WALK, 8, stride(25, 30, 20, 0.03), footsteps(WALK)),
    (0x766, "run", RUN, 8, stride(40, 60, 35, 0.06), footsteps(RUN)),
    (0x767, "walk_back", WALK, 8, stride(20, 25, 15, 0.03, back=True), footsteps(WALK)),
    (0x768, "run_back", RUN, 8, stride(30, 45, 25, 0.05, back=True), footsteps(RUN)),
    (0x769, "turn_left_start", 0.5, 2, turn_start(1), None),
    (0x76A, "turn_right_start", 0.5, 2, turn_start(-1), None),
    (0x76B, "turn_left_cycle", 0.8, 8, turn_cycle(1), None),
    (0x76C, "turn_right_cycle", 0.8, 8, turn_cycle(-1), None),
    (0x76D, "knockdown", 0.8, 4, lambda p: fall(False, p), None),
    (0x76E, "getup", 1.0, 4, lambda p: fall(False, 1 - p), None),
    (0x76F, "death", 1.2, 4, lambda p: fall(True, p), None),
]

ARMS = range(ARM_A, HAND_B + 1)
UPPER = range(BACK, HAND_B + 1)
PARTIALS = [
    (0x775, "siderun_left_partial", side_step(1, 30, RUN)),
    (0x776, "siderun_right_partial", side_step(-1, 30, RUN)),
    (0x777, "sidewalk_left_partial", side_step(1, 20, WALK)),
    (0x778, "sidewalk_right_partial", side_step(-1, 20, WALK)),
    (0x779, "run_lean_fwd_partial", animation(1.0, 1, held({BACK: (("x", 15),)}), [BACK])),
    (0x796, "run_lean_left_partial", animation(1.0, 1, held({BACK: (("z", -12),)}), [BACK])),
    (0x797, "run_lean_right_partial", animation(1.0, 1, held({BACK: (("z", 12),)}), [BACK])),
    (0x798, "aimup_partial", animation(1.0, 1, held({BACK: (("x", -20),), HEAD: (("x", -25),),
                                                       ARM_A: (("x", -130),), ARM_B: (("x", -130),)}), UPPER)),
    (0x799, "aimdown_partial", animation(1.0, 1, held({BACK: (("x", 20),), HEAD: (("x", 25),),
                                                         ARM_A: (("x", -50),), ARM_B: (("x", -50),)}), UPPER)),
    (0x79A, "aimleft_partial", animation(1.0, 1, held({BACK: (("y", 35),), HEAD: (("y", 25),)}), [BACK, HEAD])),
    (0x79B, "aimright_partial", animation(1.0, 1, held({BACK: (("y", -35),), HEAD: (("y", -25),)}), [BACK, HEAD])),
    (0x79C, "fireweapon_partial", animation(0.3, 2, lambda p: {
        ARM_A: ((("x", -90 + 15 * math.sin(math.pi * p)),), None)}, [ARM_A, HAND_A])),
    (0x79D, "pk_target_partial", animation(1.0, 1, held({ARM_A: (("x", -80), ("y", -15)),
                                                           ARM_B: (("x", -80), ("y", 15))}), ARMS)),
    (0x79E, "pk_carry_partial", animation(2.0, 4, lambda p: {
        ARM_A: ((("x", -160 + 8 * wave(p)),), None), ARM_B: ((("x", -160 - 8 * wave(p)),), None)}, ARMS)),
    (0x79F, "pk_push_partial", animation(0.4, 2, lambda p: {
        ARM_A: ((("x", -40 - 55 * p),), None), ARM_B: ((("x", -40 - 55 * p),), None),
        HAND_A: ((("x", -40 * (1 - p)),), None), HAND_B: ((("x", -40 * (1 - p)),), None)}, ARMS)),
]


def entry(asset_id, anim, events):
    lines = ['    { "id": "0x4C32000000000%03X", "type": "ANIM",' % asset_id]
    if events:
        text = json.dumps(events, separators=(", ", ": ")).replace("{", "{ ").replace("}", " }")
        lines.append('      "events": [ %s ],' % text[1:-1])
    lines.append('      "animation": %s },' % json.dumps(anim, separators=(", ", ": ")))
    return "\n".join(lines)


# The archetype's roles that the demo fills, in its list order, with the reference names above
# (idle, jump, fly and land are the level's earlier animations).
ROLES = [
    ("Idle Anim", 0x761), ("Idle Ambient 1 Anim", "idle_ambient1"), ("Idle Ambient 2 Anim", "idle_ambient2"),
    ("Idle Long Delay Anim", "idle_long_delay"), ("Run Anim", "run"), ("Run back Anim", "run_back"),
    ("Walk Anim", "walk"), ("Walk back Anim", "walk_back"),
    ("Side run Left Partial Anim", "siderun_left_partial"), ("Side run Right Partial Anim", "siderun_right_partial"),
    ("Side walk Left Partial Anim", "sidewalk_left_partial"),
    ("Side walk Right Partial Anim", "sidewalk_right_partial"), ("Run Lean Fwd Partial", "run_lean_fwd_partial"),
    ("Run Lean Left Partial", "run_lean_left_partial"), ("Run Lean Right Partial", "run_lean_right_partial"),
    ("Fly Anim", 0x791), ("Jump Anim", 0x790), ("Land Anim", 0x792), ("GetUp Anim", "getup"),
    ("Death Anim ", "death"), ("KnockDown Bwd Anim", "knockdown"), ("PK Target Partial Anim", "pk_target_partial"),
    ("PK Carry Partial Anim", "pk_carry_partial"), ("Fire Weap Partial Anim", "fireweapon_partial"),
    ("PK Push Partial Anim", "pk_push_partial"), ("Aim Up Partial Anim", "aimup_partial"),
    ("Aim Down Partial Anim", "aimdown_partial"), ("Aim Left Partial Anim", "aimleft_partial"),
    ("Aim Right Partial Anim", "aimright_partial"), ("Turn Left Start", "turn_left_start"),
    ("Turn Left Cycle", "turn_left_cycle"), ("Turn Right Start", "turn_right_start"),
    ("Turn Right Cycle", "turn_right_cycle"),
]


def record():
    ids = {name: asset_id for asset_id, name, *_ in STATES + PARTIALS}
    rows = ['{ "name": "%s", "type": "asset", "value": "0x4C32000000000%03X" }'
            % (label, role if isinstance(role, int) else ids[role]) for label, role in ROLES]
    print('                   "properties": [ ' + ",\n                                   ".join(rows) + " ] } ] },")


def main():
    if sys.argv[1:] == ["--record"]:
        record()
        return
    for asset_id, _, duration, samples, pose, events in STATES:
        print(entry(asset_id, animation(duration, samples, pose), events))
    for asset_id, _, anim in PARTIALS:
        print(entry(asset_id, anim, None))


if __name__ == "__main__":
    main()
