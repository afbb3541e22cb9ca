#!/usr/bin/env python3
"""Writes Arena.stream: the boss mech's level with the ground it fights on.

    tools/scripts/boss_arena.py rock > data/disc/models/arena_rock.model.json
    tools/scripts/boss_arena.py stream > data/disc/Arena.stream.json

The level extends BossMech.stream (the boss "BossMech" at BossSpot, 20 m
south of GorboPad1, in its free zone). Its own records, all ids 0x4152...:

- "BossMechParams" again, flagged "replaces": every row of the boss's block
  in BossMech.stream.json (read from it, plus the knock-down rows) with the
  arena's attack tuning over it; "BossMechProp" again with health 400.
- "ArenaMesh": a navigation mesh on the ground between BossSpot and the pad.
  From "ArenaStart" (at BossSpot) the boss walks 2 m to "JumpA", jumps
  4 m to "JumpB" (both `CJumpWaypoint`s: a walk from one to the other is a
  jump) and walks 4 m on to "ArenaA_In", 10 m before GorboPad1. West of it
  lie "ArenaB_In" and the two areas' pad-kill waypoints.
- "BossWalkIn" walks the boss to ArenaA_In; "BossBattle" fights on ArenaMesh
  with every attack at probability 1, cooldown 1 s, from 0 to 200 m.
- The battle areas "ArenaA" (UFOPad3) and "ArenaB" (UFOPad2), each connected
  to the other twice, their leash zones "ArenaA_Leash" (round ArenaA_In)
  and "ArenaB_Leash" (round ArenaB_In) placed disabled: the battle enables
  them, and a boss already inside enters then.
- Level2's own props by JumpB (Ion1, Ion2) are what the landing's stun zone
  hurls.
- The attacks' sounds (EMP charge 2350 Hz, eye-beam charge 8.6 kHz rising to
  1.2 times), shots, stun zones and the healing rock "HealRockType", a
  grey-brown boulder whose model "rock" prints.
"""
import copy
import json
import os
import sys

from box_faces import add_box

HERE = os.path.dirname(os.path.abspath(__file__))
DISC = os.path.join(HERE, "..", "..", "data", "disc")

ROCK = [120, 105, 90, 255]
ASSET = 0x4152000000000000
OBJECT = 0x4152000100000000
# Records of other levels this one names.
BOSS_PARAMS = "0x424D000100000014"
BOSS_PROP = "0x424D000100000017"
UFO_PAD2 = "0x4C320001000001A4"
UFO_PAD3 = "0x4C320001000001A5"
CRATE_TYPE = "0x4C320001000007B1"
BOLT_LOOK = "0x4C32000100000780"
EMP_SAMPLE, EYE_BEAM_SAMPLE = 54, 55  # Demo.vbk.json

# (name, class, x, z); y is 0. The walk: ArenaStart, JumpA, JumpB, ArenaA_In.
WAYPOINTS = [("ArenaStart", "CWaypoint", 14, -18), ("JumpA", "CJumpWaypoint", 14, -16),
             ("JumpB", "CJumpWaypoint", 14, -12), ("ArenaA_In", "CWaypoint", 14, -8),
             ("ArenaA_Post", "CWaypoint", 10, -4), ("ArenaB_In", "CWaypoint", 2, -14),
             ("ArenaB_Post", "CWaypoint", 4, -18)]
# One-way connections; the jump is taken either way.
LINKS = {"ArenaStart": ["JumpA"], "JumpA": ["ArenaStart", "JumpB"], "JumpB": ["JumpA", "ArenaA_In"],
         "ArenaA_In": ["JumpB", "ArenaA_Post", "ArenaB_In"], "ArenaA_Post": ["ArenaA_In"],
         "ArenaB_In": ["ArenaA_In", "ArenaB_Post"], "ArenaB_Post": ["ArenaB_In"]}
# Leash zones: (name, centre x, z, half extents x, z). ArenaA's stops 6.5 m
# short of the mech on GorboPad1, whose bodies reach 4 m before it.
LEASHES = [("ArenaA_Leash", 14, -8, 4, 3.5), ("ArenaB_Leash", 2, -14, 4, 4)]


def rock():
    vertices, triangles = [], []
    add_box(vertices, triangles, (-0.9, 0, -0.8), (0.9, 1.3, 0.8))
    add_box(vertices, triangles, (-0.6, 1.3, -0.5), (0.5, 1.8, 0.6))
    return {"transforms": [{"parent": -1, "translation": [0, 0, 0], "tag": 0}],
            "bounds": [{"transform": 0, "centre": [0, 0.9, 0], "radius": 1.4}],
            "materials": [{"texture": "Sheen", "ambient": ROCK, "diffuse": ROCK}],
            "meshes": [{"name": "Rock", "material": 0, "transform": 0, "vertices": vertices,
                        "triangles": triangles, "bound": 0}]}


# ---- the stream ----

def ident(base, n):
    return "0x%016X" % (base + n)


def prop(name, kind, value):
    return {"name": name, "type": kind, "value": value}


def at(x, y, z, scale=(1, 1, 1)):
    return [[scale[0], 0, 0], [0, scale[1], 0], [0, 0, scale[2]], [x, y, z]]


def placed(enabled, matrix):
    return [{"name": "CNamedObject", "properties": [prop("Start Enabled", "bool", enabled)]},
            {"name": "CPlacedLocatable", "properties": [prop("Matrix", "matrix", matrix)]}]


class Stream:
    def __init__(self):
        self.objects, self.ids, self.next = [], {}, 0x10

    def add(self, name, cls, lists, fixed=None, replaces=False):
        if fixed is None:
            fixed, self.next = ident(OBJECT, self.next), self.next + 1
        record = {"id": fixed, "class": cls, "name": name}
        if replaces:
            record["replaces"] = True
        if lists:
            record["lists"] = lists
        self.objects.append(record)
        self.ids[name] = fixed
        return fixed


def loop_sound(stream, name, asset):
    """A 3D loop at full volume, its rows all stated (sound blocks carry rows over)."""
    base = [prop("Sound Type", "enum", 2), prop("Category", "enum", 1), prop("Enable 3D Sound", "bool", True),
            prop("No Doppler", "bool", True), prop("Falloff (Min)", "float", 30), prop("Falloff (Max)", "float", 80),
            prop("Disable Panning", "bool", False), prop("Channel Output", "enum", 0),
            prop("Max Instances", "int", 0), prop("Max Instances- Replace Oldest Sound", "bool", False),
            prop("Random Pitch Range (Low)", "float", 1), prop("Random Pitch Range (High)", "float", 1),
            prop("Priority", "int", 50), prop("Attack Time (sec)", "float", 0.02),
            prop("Decay Time (sec)", "float", 0.02), prop("Sustain Time (sec)", "float", -1),
            prop("Sustain Level", "float", 1), prop("Release Time (sec)", "float", 0.05),
            prop("Noise Volume Rate", "float", 0), prop("Noise Volume Amplitude", "float", 0),
            prop("Noise Pitch Rate", "float", 0), prop("Noise Pitch Amplitude", "float", 0),
            prop("DSP Effect Contribution", "float", 0), prop("Chance to Play", "int", 100)]
    return stream.add(name, "CSoundSingleArchetype", [
        {"name": "CSoundArchetype", "properties": base},
        {"name": "CSoundSingleArchetype", "properties": [prop("Volume", "float", 1),
                                                         prop("Volume Random Delta Range", "float", 0),
                                                         prop("Sound Asset", "asset", asset)]}])


def stun(stream, name, radius, damage):
    rows = [prop("Initial Radius", "float", radius), prop("Max Radius", "float", radius),
            prop("Expansion Time", "float", 0), prop("Initial Damage", "float", damage),
            prop("Damage Per Second", "float", 0), prop("Player Damage Per Second", "float", 0),
            prop("Building Damage Per Second", "float", 0), prop("Lifetime", "float", 0.3),
            prop("Damage Action", "enum", 0), prop("Damage Type", "enum", 0), prop("Fear", "float", 5),
            prop("Throw Speed", "float", 1), prop("Throw Up Amount", "float", 1.5)]
    return stream.add(name, "CParamBlockStunAndDamage", [{"name": "CParamBlockStunAndDamage", "properties": rows}])


def shot(stream, name, lifetime, damage):
    return stream.add(name, "CProjectileArchetype", [{"name": "CSimpleProjectileArchetype", "properties": [
        prop("Lifetime", "float", lifetime), prop("Damage", "float", damage), prop("Damage Action", "enum", 0),
        prop("Damage Type", "enum", 0), prop("Don't Damage Firer", "bool", True)]}])


def shot_fx(stream, name, look, radius):
    return stream.add(name, "CParamBlockProjectileFX", [
        {"name": "CParamBlockSimpleProjectileFX", "properties": [prop("MeshObj Archetype Ref", "instance", look)]},
        {"name": "CParamBlockProjectileFX", "properties": [prop("Collision Radius", "float", radius)]}])


def boss_object(name):
    source = json.load(open(os.path.join(DISC, "BossMech.stream.json")))
    for record in source["objects"]:
        if record["name"] == name:
            return copy.deepcopy(record)
    sys.exit("BossMech.stream.json has no \"%s\"" % name)


def set_rows(record, list_name, rows):
    """Sets each row in the named list: in its place when the list has it, else at the end."""
    target = next(item for item in record["lists"] if item["name"] == list_name)
    for row in rows:
        for i, old in enumerate(target["properties"]):
            if old["name"] == row["name"]:
                target["properties"][i] = row
                break
        else:
            target["properties"].append(row)


def boss_params(ids):
    record = boss_object("BossMechParams")
    record["replaces"] = True
    blast, land, pad = ids["BossBlast"], ids["BossJumpLand"], ids["BossPadBlast"]
    set_rows(record, "CParamBlockAIMech", [
        # knock-down
        prop("Health Multiple Callback", "float", 50), prop("Shield Multiple Callback", "float", 25),
        prop("Knockdown Time", "float", 2), prop("Knockdown Immune Time", "float", 6),
        prop("Knockdown Damage Multiplier", "float", 2),
        # melee and ram
        prop("Kick Stun and Damage", "instance", blast), prop("Kick Time", "float", 0.8),
        prop("Stomp Stun and Damage", "instance", blast),
        prop("Upper Zone Size", "vector", [4, 3, 2]), prop("Upper Zone Forward Offset", "float", 2.5),
        prop("Upper Zone Vert Offset", "float", 5), prop("Lower Zone Size", "vector", [4, 3, 2]),
        prop("Lower Zone Forward Offset", "float", 2.5), prop("Lower Zone Vert Offset", "float", 1.5),
        prop("Ram Timeout", "float", 3), prop("Ram Mass Threshold", "float", 500),
        prop("Ram Zeth Damage", "float", 5),
        # EMP slam, rock throw, eye beam
        prop("EMP Slam- Blast Radius", "float", 15), prop("EMP Slam- Disable Time Gorbo", "float", 3),
        prop("EMP Slam- Disable Time Zeth", "float", 3), prop("EMP Slam- Charge Sound", "instance", ids["EMPChargeLoop"]),
        prop("Rock Digging Stun and Damage", "instance", blast),
        prop("Rock Visual AnimObject Archetype", "instance", ids["ArenaRockLook"]),
        prop("Rock Type1 Projectile", "instance", ids["BossRockShot"]),
        prop("Rock Type1 ProjectileFX", "instance", ids["BossRockFX"]),
        prop("Rock Type1 Min Pitch", "float", 10), prop("Rock Type1 Max Pitch", "float", 60),
        prop("Rock Type1 Min Speed", "float", 8), prop("Rock Type1 Max Speed", "float", 30),
        prop("Eye Beam Projectile", "instance", ids["BossEyeShot"]),
        prop("Eye Beam ProjectileFX", "instance", ids["BossEyeFX"]),
        prop("Eye Beam Effect Offset", "vector", [0, 0, 0.2]), prop("Eye Beam Charge Time", "float", 2),
        prop("Eye Beam Projectile Min Pitch", "float", -30), prop("Eye Beam Projectile Max Pitch", "float", 30),
        prop("Eye Beam Projectile Min Speed", "float", 40), prop("Eye Beam Projectile Max Speed", "float", 40),
        prop("Eye Beam Projectile Range", "float", 60),
        prop("EyeBeam Charge SoundArch", "instance", ids["EyeBeamChargeLoop"]),
        prop("EyeBeam Charge Start Pitch", "float", 1), prop("EyeBeam Charge Max Pitch", "float", 1.2),
        # summon, heal, jump, landing pads
        prop("Rock Summon Stun and Damage", "instance", blast),
        prop("Rock Summon Rock Prop Archetype", "instance", ids["HealRockType"]),
        prop("Rock Summon Num Stomps", "int", 3), prop("Healing- Life Gain Total", "float", 60),
        prop("Jumping Land Stun and Damage", "instance", land), prop("Landing Pad Num Stomps", "int", 3),
        prop("Landing Stomp StunAndDamage", "instance", blast), prop("Landing Zone StunAndDamage", "instance", pad)])
    return record


def boss_prop(rock_body=None, health=400):
    record = boss_object("BossMechProp")
    rows = [prop("Max Health", "float", health)]
    if rock_body:
        record["name"] = "HealRockProp"
        del record["id"]
        rows += [prop("Immune to NPC Damage", "bool", False), prop("TorsoHeight", "float", 1),
                 prop("Physics Params", "instance", rock_body), prop("Death Time Until Fade", "float", 2),
                 prop("Turn Rate", "float", 0), prop("Targetable by Saucer", "bool", False)]
    else:
        record["replaces"] = True
    set_rows(record, "CParamBlockProp", rows)
    return record


def stream_source():
    s = Stream()
    rock_model, emp_asset, beam_asset = ident(ASSET, 0x10), ident(ASSET, 0x20), ident(ASSET, 0x21)
    script = ident(ASSET, 0x01)
    loop_sound(s, "EMPChargeLoop", emp_asset)
    loop_sound(s, "EyeBeamChargeLoop", beam_asset)
    s.add("ArenaRockLook", "CAnimObjectArchetype", [
        {"name": "CMeshArchetype", "properties": [prop("LOD0 asset", "asset", rock_model)]},
        {"name": "CVisualArchetype", "properties": [prop("Fade Distance", "float", 200)]}])
    body = s.add("HealRockBody", "CPhysicsParams", [{"name": "CPhysicsParams", "properties": [
        prop("Shape", "enum", 1), prop("Solid", "bool", True), prop("Physics Simulated", "bool", False),
        prop("Box Size", "vector", [1.8, 1.8, 1.6]), prop("Sphere Radius", "float", 1),
        prop("Offset", "vector", [0, 0, 0]), prop("Mass", "float", 2000), prop("Cylinder Radius", "float", 0.9),
        prop("Cylinder Height", "float", 1.8)]}])
    rock_prop = boss_prop(rock_body=body, health=60)
    s.add(rock_prop["name"], rock_prop["class"], rock_prop["lists"])
    s.add("HealRockType", "CPropArchetype", [{"name": "CPropArchetype", "properties": [
        prop("Param Block Prop Name", "instance", s.ids["HealRockProp"]),
        prop("Anim Object Archetype Name", "instance", s.ids["ArenaRockLook"])]}])
    shot(s, "BossRockShot", 4, 3)
    shot_fx(s, "BossRockFX", s.ids["ArenaRockLook"], 0.9)
    shot(s, "BossEyeShot", 1.5, 2)
    shot_fx(s, "BossEyeFX", BOLT_LOOK, 0.3)
    stun(s, "BossBlast", 4, 2)
    stun(s, "BossJumpLand", 5, 1)
    stun(s, "BossPadBlast", 6, 5)

    params = boss_params(s.ids)
    s.add(params["name"], params["class"], params["lists"], fixed=BOSS_PARAMS, replaces=True)
    s.add("BossMechProp", "CParamBlockProp", boss_prop()["lists"], fixed=BOSS_PROP, replaces=True)

    mesh = s.add("ArenaMesh", "CNavigationMesh", [{"name": "CNavigationMesh", "properties": [
        prop("Allow Vehicles", "bool", False), prop("Allow Bipeds", "bool", True)]}])
    for name, cls, x, z in WAYPOINTS:
        s.add(name, cls, placed(True, at(x, 0, z)) + [
            {"name": "CWaypoint", "properties": [prop("Turn Radius Into (0 = disable)", "float", 0)]}])
    for name, x, z, half_x, half_z in LEASHES:
        s.add(name, "CTriggerZone", placed(False, at(x, 0, z, (half_x, 8, half_z))) + [
            {"name": "CTriggerZone", "properties": [prop("Shape", "enum", 0), prop("Motion Type", "enum", 0)]}])
    for name, x, z in (("ArenaA_Respawn", 12, -2), ("ArenaB_Respawn", 2, -10)):
        s.add(name, "CLocator", placed(True, at(x, 0, z)))
    areas = {"ArenaA": ident(OBJECT, s.next), "ArenaB": ident(OBJECT, s.next + 1)}
    for name, pad, other in (("ArenaA", UFO_PAD3, "ArenaB"), ("ArenaB", UFO_PAD2, "ArenaA")):
        s.add(name, "CMechBattleArea", [{"name": "CMechBattleArea", "properties": [
            prop("Associated Landing Pad", "instance", pad),
            prop("Zeth Death Teleport Loc", "instance", s.ids[name + "_Respawn"]),
            prop("Outer Leash Zone", "instance", s.ids[name + "_Leash"]),
            prop("Waypoint- Entering Zone", "instance", s.ids[name + "_In"]),
            prop("Waypoint- Post Landing Zone Kill", "instance", s.ids[name + "_Post"]),
            prop("Battle Area Connection 1", "instance", areas[other]),
            prop("Battle Area Connection 2", "instance", areas[other])]}])
    s.add("BossWalkIn", "CParamBlockBehavior_MechTravel", [{"name": "CParamBlockBehavior_MechTravel", "properties": [
        prop("Navigation Mesh", "instance", mesh), prop("Navigation Target", "instance", s.ids["ArenaA_In"])]}])
    battle = [prop("Navigation Mesh", "instance", mesh),
              prop("Gorbo Min Desired Distance", "float", 10), prop("Gorbo Max Desired Distance", "float", 40),
              prop("Zeth Min Desired Distance", "float", 10), prop("Zeth Max Desired Distance", "float", 40),
              prop("Other Min Desired Distance", "float", 10), prop("Other Max Desired Distance", "float", 40),
              prop("Mech Battle Area 1", "instance", areas["ArenaA"]),
              prop("Mech Battle Area 2", "instance", areas["ArenaB"])]
    for action in ("Ram", "Throw", "EMP Slam", "StandardMelee", "Kick", "Stomp", "Heal", "Taunt", "EyeBeam"):
        battle += [prop(action + "- Min Distance", "float", 0), prop(action + "- Max Distance", "float", 200),
                   prop(action + "- Cooldown", "float", 1), prop(action + "- Probability", "float", 1)]
    s.add("BossBattle", "CParamBlockBehavior_MechAttack",
          [{"name": "CParamBlockBehavior_MechAttack", "properties": battle}])
    s.add("ArenaScript", "CQexLuaScriptModule", [{"name": "CQexLuaScriptModule", "properties": [
        prop("Script", "asset", script)]}], fixed=ident(OBJECT, 0x01))

    attached = [{"owner": mesh, "ids": [s.ids[name] for name, *_ in WAYPOINTS]}]
    attached += [{"owner": s.ids[name], "ids": [s.ids[to] for to in LINKS[name]]} for name, *_ in WAYPOINTS]
    return {"extends": "BossMech.stream.json",
            "assets": [{"id": rock_model, "type": "RENDEROB", "model": "models/arena_rock.model.json"},
                       {"id": emp_asset, "type": "SOUNDREF", "sample": EMP_SAMPLE},
                       {"id": beam_asset, "type": "SOUNDREF", "sample": EYE_BEAM_SAMPLE},
                       {"id": script, "type": "LUA", "file": "scripts/Arena.lua"}],
            "objects": s.objects, "attached": attached}


def write_stream(source):
    """One record a line, as the other level sources read."""
    out = ['{ "extends": %s,' % json.dumps(source["extends"]), '  "assets": [']
    out.append(",\n".join("    " + json.dumps(a) for a in source["assets"]))
    out += ['  ],', '  "objects": [']
    out.append(",\n".join("    " + json.dumps(o) for o in source["objects"]))
    out += ['  ],', '  "attached": [']
    out.append(",\n".join("    " + json.dumps(a) for a in source["attached"]))
    out += ['  ]', '}']
    return "\n".join(out)


def main():
    args = sys.argv[1:]
    if args == ["rock"]:
        print(json.dumps(rock(), indent=1))
    elif args == ["stream"]:
        print(write_stream(stream_source()))
    else:
        sys.exit("usage: boss_arena.py rock|stream")


if __name__ == "__main__":
    main()
