#!/usr/bin/env python3
"""Writes the demo mech's animations as ANIM asset entries of a level stream source.

    tools/scripts/gorbo_anims.py > /tmp/anims.json
    tools/scripts/gorbo_anims.py --record

prints one entry per animation ("initial_idle", "idle", "deactivated_idle",
"walk", "run", "jump", "idleambient1", "idleambient2", then the attacks:
the belches, the wind breaker, the heat beam's pose and the right arm's
partials, then the vehicle's: the hatch partials, the summon, EMP and
knock-down animations) in the form of data/disc/Level2.stream.json's
"assets" list, with the ids that its "GorboArch" record names; they are
pasted there in place of the previous output. The attacks carry the
notifications that time them ("GORBOGRAB", "GORBOTHROW", "CLUBHIT",
"GORBOEATPOP", "GORBOBELCH", "TRIGGERWIND"); the walk and the run their foot
contacts. Bones are the model's transforms
(tools/scripts/gorbo_model.py): 0 root, 1 hips, 2 chest, 3 head, 4 jaw, 5/7
upper arms, 6/8 hands, 9/11 legs, 10/12 feet, 13 hatch, 14 hatch door, 15
the head's frame. A full-body animation poses every bone, the head's frame
too, held at its turn: the heat beam turns that frame's pose before each
compose, and a pose no animation renews would take the turn again every
frame. The chest stays upright in every pose: the parked collision's chest sphere hangs
from it. A leg turned by a negative angle about x points forward; the left
leg (+x) is forward at a quarter of the stride, where its foot lands: the
walk and the run notify "LEFT_STEP"/"RIGHT_STEP" and "LEFT_RUNSTEP"/
"RIGHT_RUNSTEP" at the two foot contacts.
"""
import json
import math
import sys

REST = [(0, 0, 0), (0, 2.4, 0), (0, 1.4, 0), (0, 1.4, 0), (0, -0.3, 0.5), (1.3, 0.6, 0), (0.2, -1.8, 0),
        (-1.3, 0.6, 0), (-0.2, -1.8, 0), (0.6, -0.2, 0), (0, -2.2, 0), (-0.6, -0.2, 0), (0, -2.2, 0),
        (0, 0.2, -1.0), (0, 0, -0.1), (0, 0, 0)]
HIPS, CHEST, HEAD, JAW, ARM_A, HAND_A, ARM_B, HAND_B, LEG_A, FOOT_A, LEG_B, FOOT_B = range(1, 13)
FIRST_ID = 0x4C32000000002B01
HEAD_FRAME = 15
# The head frame's turn (x up, y forward, z to the side: tools/scripts/gorbo_model.py) as a quaternion.
HEAD_FRAME_TURN = (0.5, 0.5, 0.5, 0.5)


def num(value):
    value = round(value, 5)
    return int(value) if value == int(value) else value


def turn_x(degrees):
    h = math.radians(degrees) / 2
    return (math.sin(h), 0.0, 0.0, math.cos(h))


def animation(duration, samples, pose, bones=None):
    """samples + 1 keys from 0 to duration; pose(phase) gives {bone: (degrees about x, position or None)}.
    A partial poses only `bones` (consecutive), from its first."""
    bones = list(bones if bones is not None else range(len(REST)))
    tracks = []
    for bone in bones:
        keys = []
        for s in range(samples + 1):
            phase = s / samples
            degrees, position = pose(phase).get(bone, (0.0, None))
            rotation = HEAD_FRAME_TURN if bone == HEAD_FRAME else turn_x(degrees)
            keys.append({"time": num(duration * phase), "position": [num(v) for v in position or REST[bone]],
                         "rotation": [num(v) for v in rotation]})
        if all(k["position"] == keys[0]["position"] and k["rotation"] == keys[0]["rotation"] for k in keys):
            keys = keys[:1]
        tracks.append({"target": bone - bones[0], "keys": keys})
    out = {"type": 1, "duration": duration}
    if bones[0] != 0:
        out["poseOffset"] = bones[0]
    out["tracks"] = tracks
    return out


def stand(slump):
    return lambda phase: {HEAD: (slump, None), ARM_A: (slump / 2, None), ARM_B: (slump / 2, None)}


def stride(swing, bob):
    def pose(phase):
        s = math.sin(2 * math.pi * phase)
        return {HIPS: (0.0, (0, REST[HIPS][1] - bob * abs(math.cos(2 * math.pi * phase)), 0)),
                LEG_A: (-swing * s, None), LEG_B: (swing * s, None),
                ARM_A: (swing * s / 2, None), ARM_B: (-swing * s / 2, None)}
    return pose


def look_around(phase):
    # The head turns to one side and back, the arms settle.
    return {HEAD: (10 * math.sin(2 * math.pi * phase), None), ARM_A: (8 * math.sin(math.pi * phase), None),
            ARM_B: (8 * math.sin(math.pi * phase), None)}


def stretch(phase):
    # Both arms swing up and down once.
    lift = math.sin(math.pi * phase)
    return {ARM_A: (-70 * lift, None), ARM_B: (-70 * lift, None), HEAD: (-15 * lift, None)}


def steps(duration, left, right):
    """Notifications at the foot contacts: a quarter and three quarters of the stride."""
    return [{"time": num(duration * 0.25), "type": 2, "name": left},
            {"time": num(duration * 0.75), "type": 2, "name": right}]


def jump(phase):
    # Crouched at take-off, stretched at the apex, legs forward for the landing; scrubbed by the mech.
    tuck = math.sin(math.pi * phase)
    return {LEG_A: (-30 * tuck, None), LEG_B: (-30 * tuck, None), ARM_A: (-60 * tuck, None),
            ARM_B: (-60 * tuck, None)}


def bump(phase):
    return math.sin(math.pi * phase)


def belch(phase):
    # The head throws forward and the jaw drops while the spew leaves it.
    return {HEAD: (25 * bump(phase), None), JAW: (30 * bump(phase), None), CHEST: (10 * bump(phase), None)}


def squat(phase):
    # Down onto bent legs, the gas let out at the bottom, and up again.
    return {HIPS: (0.0, (0, REST[HIPS][1] - 0.8 * bump(phase), 0)), LEG_A: (-40 * bump(phase), None),
            LEG_B: (-40 * bump(phase), None), FOOT_A: (40 * bump(phase), None), FOOT_B: (40 * bump(phase), None)}


def right_arm(curve):
    """A partial of the right arm (upper arm 7, hand 8): the upper arm raised forward by curve(phase) degrees."""
    return lambda phase: {ARM_B: (-curve(phase), None), HAND_B: (-0.3 * curve(phase), None)}


RIGHT_ARM = (ARM_B, HAND_B)
NOTE = 2  # the animation event that reaches the mech as a notification


def note(name, time):
    return [{"time": time, "type": NOTE, "name": name}]


ANIMS = [("initial_idle", animation(2.0, 1, stand(0.0)), None), ("idle", animation(2.0, 1, stand(0.0)), None),
         ("deactivated_idle", animation(1.0, 4, stand(20.0)), None),
         ("walk", animation(1.2, 8, stride(20.0, 0.15)), steps(1.2, "LEFT_STEP", "RIGHT_STEP")),
         ("run", animation(0.8, 8, stride(35.0, 0.3)), steps(0.8, "LEFT_RUNSTEP", "RIGHT_RUNSTEP")),
         ("jump", animation(1.0, 8, jump), None),
         ("idleambient1", animation(2.0, 8, look_around), None), ("idleambient2", animation(1.6, 8, stretch), None)]

# (name, animation, events), from FIRST_ATTACK_ID on.
FIRST_ATTACK_ID = 0x4C32000000002B40
ATTACKS = [
    ("belch", animation(1.2, 6, belch), note("GORBOBELCH", 0.3)),
    ("belch_upgraded", animation(1.2, 6, belch), note("GORBOBELCH", 0.3)),
    ("windbreaker", animation(1.4, 6, squat), note("TRIGGERWIND", 0.7)),
    ("heatbeamposeloop", animation(1.0, 1, lambda phase: {HEAD: (-5.0, None)}), None),
    ("grab_partial", animation(0.6, 6, right_arm(lambda p: 80 * bump(p)), RIGHT_ARM), note("GORBOGRAB", 0.3)),
    ("missedgrab_partial", animation(0.6, 6, right_arm(lambda p: 80 * bump(p)), RIGHT_ARM), None),
    ("carryloop_partial", animation(1.0, 1, right_arm(lambda p: 60.0), RIGHT_ARM), None),
    ("grabthrow_partial", animation(0.5, 5, right_arm(lambda p: 60 + 90 * p), RIGHT_ARM), note("GORBOTHROW", 0.25)),
    ("grabclub_partial", animation(0.6, 6, right_arm(lambda p: 60 + 60 * bump(p)), RIGHT_ARM), note("CLUBHIT", 0.3)),
    # The hand takes the human as it rises and brings it to the mouth.
    ("eat_partial", animation(1.0, 5, right_arm(lambda p: 60 + 70 * bump(p)), RIGHT_ARM),
     note("GORBOGRAB", 0.2) + note("GORBOEATPOP", 0.6)),
]
# The "GorboArch" properties that name them.
ATTACK_ROLES = {"belch": "Spew Anim", "belch_upgraded": "Upgraded Spew Anim", "windbreaker": "Windbreaker Anim",
                "heatbeamposeloop": "Heat Beam Pose Loop", "grab_partial": "Grab Partial Anim",
                "missedgrab_partial": "Missed Grab Partial Anim", "carryloop_partial": "Carry Partial Anim",
                "grabthrow_partial": "Throw Partial Anim", "grabclub_partial": "Club Partial Anim",
                "eat_partial": "Eat Partial Anim"}


# The vehicle's own animations: hatch, summon, EMP and knock-down. Their ids
# follow from FIRST_VEHICLE_ID, after the attacks'.
FIRST_VEHICLE_ID = 0x4C32000000002B50
HATCH_DOOR = 14


def partial(duration, samples, pose, bones):
    """An animation of the listed bones only, blended over the full-body one."""
    anim = animation(duration, samples, pose)
    anim["tracks"] = [track for track in anim["tracks"] if track["target"] in bones]
    return anim


def hatch(opening):
    # The door swings 100 degrees open about its side axis.
    return lambda phase: {HATCH_DOOR: (-100.0 * (phase if opening else 1.0 - phase), None)}


def summon_fall(phase):
    # Arms raised and legs hanging while it drops onto the pad.
    return {ARM_A: (-150.0, None), ARM_B: (-150.0, None), LEG_A: (15.0, None), LEG_B: (-15.0, None),
            HEAD: (-15.0, None)}


def summon_land(phase):
    # Crouched on impact, standing again at the end.
    dip = math.sin(math.pi * min(1.0, phase * 1.5))
    return {HIPS: (0.0, (0, REST[HIPS][1] - 0.8 * dip, 0)), LEG_A: (-40 * dip, None), LEG_B: (-40 * dip, None),
            ARM_A: (-150.0 * (1.0 - phase), None), ARM_B: (-150.0 * (1.0 - phase), None)}


def emp_shudder(phase):
    # Slumped, twitching head and arms while the charge runs through it.
    twitch = 8.0 * math.sin(6 * math.pi * phase)
    return {HEAD: (25.0 + twitch, None), ARM_A: (20.0 - twitch, None), ARM_B: (20.0 + twitch, None),
            HIPS: (0.0, (0, REST[HIPS][1] - 0.2, 0))}


def knocked(forward, start, end):
    """The body pitched about the hips from start to end (0 standing, 1 on the ground), face down when forward."""
    sign = 1.0 if forward else -1.0

    def pose(phase):
        lying = start + (end - start) * phase
        return {HIPS: (sign * 80.0 * lying, (0, REST[HIPS][1] - 1.6 * lying, 0)),
                LEG_A: (-sign * 70.0 * lying, None), LEG_B: (-sign * 70.0 * lying, None),
                ARM_A: (-sign * 60.0 * lying, None), ARM_B: (-sign * 60.0 * lying, None)}
    return pose


VEHICLE_ANIMS = [("extendhatch_partial", partial(0.6, 6, hatch(True), {HATCH_DOOR})),
                 ("retracthatch_partial", partial(0.6, 6, hatch(False), {HATCH_DOOR})),
                 ("summon_falling", animation(1.0, 1, summon_fall)),
                 ("summon_land", animation(1.0, 8, summon_land)),
                 ("emp_hit_reaction", animation(1.0, 12, emp_shudder)),
                 ("knockdown_front", animation(0.6, 6, knocked(True, 0.0, 1.0))),
                 ("knockdown_front_loop", animation(1.0, 1, knocked(True, 1.0, 1.0))),
                 ("knockdown_front_getup", animation(1.2, 8, knocked(True, 1.0, 0.0))),
                 ("knockdown_rear", animation(0.6, 6, knocked(False, 0.0, 1.0))),
                 ("knockdown_rear_loop", animation(1.0, 1, knocked(False, 1.0, 1.0))),
                 ("knockdown_rear_getup", animation(1.2, 8, knocked(False, 1.0, 0.0)))]


def main():
    if sys.argv[1:] == ["--record"]:
        # The attack rows of "GorboArch"'s property list.
        for n, (name, _, _) in enumerate(ATTACKS):
            print('{ "name": "%s", "type": "asset", "value": "0x%016X" },' % (ATTACK_ROLES[name], FIRST_ATTACK_ID + n))
        return
    for n, (name, anim, events) in enumerate(ANIMS):
        entry = {"id": "0x%016X" % (FIRST_ID + n), "type": "ANIM", "name": name}
        if events:
            entry["events"] = events
        entry["animation"] = anim
        print("    " + json.dumps(entry) + ",")
    for n, (name, anim, events) in enumerate(ATTACKS):
        entry = {"id": "0x%016X" % (FIRST_ATTACK_ID + n), "type": "ANIM", "name": name}
        if events:
            entry["events"] = events
        entry["animation"] = anim
        print("    " + json.dumps(entry) + ",")
    for n, (name, anim) in enumerate(VEHICLE_ANIMS):
        entry = {"id": "0x%016X" % (FIRST_VEHICLE_ID + n), "type": "ANIM", "name": name, "animation": anim}
        print("    " + json.dumps(entry) + ",")


if __name__ == "__main__":
    main()
