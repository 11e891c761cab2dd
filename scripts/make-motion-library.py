#!/usr/bin/env python3
"""Writes the motion library's skeleton animations as GLB files.

    make-motion-library.py RESOURCE_DIR [FIXTURE_DIR]

RESOURCE_DIR receives UAL1_Standard.glb (the figure stays in place) and
UAL1_Standard_RM.glb (the pelvis travels). FIXTURE_DIR, when given, receives
the small files the tests read: a skeleton missing a limb, one standing on its
head, and one whose keys are CUBICSPLINE and STEP.

The motion is procedural: sines and blends of a few joint angles, LINEAR keys
at 15 per second. The skeleton stands with Y up, faces +Z, its left at +X.
"""
import json
import math
import os
import struct
import sys

# name, parent, rest offset from the parent (metres)
SKELETON = [
    ("root", None, (0, 0, 0)),
    ("pelvis", "root", (0, 1.0, 0)),
    ("spine_02", "pelvis", (0, 0.15, 0)),
    ("spine_03", "spine_02", (0, 0.2, 0)),
    ("neck_01", "spine_03", (0, 0.2, 0)),
    ("Head", "neck_01", (0, 0.1, 0)),
    ("upperarm_l", "spine_03", (0.18, 0.17, 0)),
    ("lowerarm_l", "upperarm_l", (0, -0.28, 0)),
    ("hand_l", "lowerarm_l", (0, -0.25, 0)),
    ("middle_01_l", "hand_l", (0, -0.1, 0)),
    ("upperarm_r", "spine_03", (-0.18, 0.17, 0)),
    ("lowerarm_r", "upperarm_r", (0, -0.28, 0)),
    ("hand_r", "lowerarm_r", (0, -0.25, 0)),
    ("middle_01_r", "hand_r", (0, -0.1, 0)),
    ("thigh_l", "pelvis", (0.1, -0.05, 0)),
    ("calf_l", "thigh_l", (0, -0.45, 0)),
    ("foot_l", "calf_l", (0, -0.42, 0)),
    ("ball_l", "foot_l", (0, -0.05, 0.12)),
    ("thigh_r", "pelvis", (-0.1, -0.05, 0)),
    ("calf_r", "thigh_r", (0, -0.45, 0)),
    ("foot_r", "calf_r", (0, -0.42, 0)),
    ("ball_r", "foot_r", (0, -0.05, 0.12)),
]
ROTATED = ["pelvis", "spine_02", "spine_03", "neck_01", "upperarm_l", "lowerarm_l",
           "upperarm_r", "lowerarm_r", "thigh_l", "calf_l", "thigh_r", "calf_r",
           "foot_l", "foot_r"]
KEYS_PER_SECOND = 15
TAU = 2 * math.pi


def quat(rx=0.0, rz=0.0):
    """Rotation about X (a forward swing is negative), then about Z."""
    qx = (math.sin(rx / 2), 0.0, 0.0, math.cos(rx / 2))
    qz = (0.0, 0.0, math.sin(rz / 2), math.cos(rz / 2))
    # qz * qx
    x1, y1, z1, w1 = qz
    x2, y2, z2, w2 = qx
    return (w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2,
            w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
            w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2,
            w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2)


def gait(swing, knee, arm, bob, lean=0.0, crouch=0.0):
    """A stepping cycle: legs and arms in opposition."""
    def pose(u):
        s = math.sin(TAU * u)
        c = math.cos(TAU * u)
        return {
            "thigh_l": (-swing * s - crouch, 0), "thigh_r": (swing * s - crouch, 0),
            "calf_l": (knee * max(0.0, c) + 2 * crouch, 0),
            "calf_r": (knee * max(0.0, -c) + 2 * crouch, 0),
            "upperarm_l": (arm * s, 0.1), "upperarm_r": (-arm * s, -0.1),
            "lowerarm_l": (-0.3 - arm * 0.5, 0), "lowerarm_r": (-0.3 - arm * 0.5, 0),
            "spine_02": (-lean, 0),
        }, (0.0, -crouch * 0.35 + bob * abs(math.sin(TAU * u)), 0.0)
    return pose


def hold(joints, drop=0.0, sway=0.0, arm_wave=0.0):
    """A still pose with a little breathing, optionally waving an arm."""
    def pose(u):
        s = math.sin(TAU * u)
        j = {k: v for k, v in joints.items()}
        rx, rz = j.get("spine_03", (0, 0))
        j["spine_03"] = (rx + 0.03 * s, rz)
        if arm_wave:
            rx, rz = j.get("lowerarm_r", (0, 0))
            j["lowerarm_r"] = (rx - arm_wave * (0.5 + 0.5 * s), rz)
        return j, (sway * s, -drop, 0.0)
    return pose


def blend(a, b):
    """From pose a to pose b over the clip, eased."""
    def pose(u):
        e = 0.5 - 0.5 * math.cos(math.pi * u)
        ja, pa = a(0.0)
        jb, pb = b(0.0)
        joints = {}
        for k in set(ja) | set(jb):
            x0, z0 = ja.get(k, (0, 0))
            x1, z1 = jb.get(k, (0, 0))
            joints[k] = (x0 + (x1 - x0) * e, z0 + (z1 - z0) * e)
        return joints, tuple(p + (q - p) * e for p, q in zip(pa, pb))
    return pose


def strike(rest, hit):
    """Out to the hit pose and back."""
    def pose(u):
        e = math.sin(math.pi * u)
        jr, pr = rest(0.0)
        jh, ph = hit(0.0)
        joints = {}
        for k in set(jr) | set(jh):
            x0, z0 = jr.get(k, (0, 0))
            x1, z1 = jh.get(k, (0, 0))
            joints[k] = (x0 + (x1 - x0) * e, z0 + (z1 - z0) * e)
        return joints, tuple(p + (q - p) * e for p, q in zip(pr, ph))
    return pose


STAND = hold({"upperarm_l": (0, 0.12), "upperarm_r": (0, -0.12), "lowerarm_l": (-0.2, 0),
              "lowerarm_r": (-0.2, 0)})
CROUCH = hold({"thigh_l": (-1.3, 0.1), "thigh_r": (-1.3, -0.1), "calf_l": (2.2, 0),
               "calf_r": (2.2, 0), "foot_l": (-0.9, 0), "foot_r": (-0.9, 0), "spine_02": (-0.4, 0),
               "upperarm_l": (-0.4, 0.1), "upperarm_r": (-0.4, -0.1)}, drop=0.45)
SIT = hold({"thigh_l": (-1.55, 0.05), "thigh_r": (-1.55, -0.05), "calf_l": (1.55, 0),
            "calf_r": (1.55, 0), "upperarm_l": (-0.3, 0.05), "upperarm_r": (-0.3, -0.05),
            "lowerarm_l": (-1.0, 0), "lowerarm_r": (-1.0, 0)}, drop=0.45)
SWIM = hold({"pelvis": (-1.2, 0), "upperarm_l": (0, 1.4), "upperarm_r": (0, -1.4),
             "thigh_l": (0.3, 0), "thigh_r": (-0.2, 0)}, sway=0.02)
SWORD = hold({"upperarm_r": (-0.8, -0.2), "lowerarm_r": (-0.9, 0), "upperarm_l": (-0.3, 0.3),
              "thigh_l": (-0.3, 0.1), "thigh_r": (0.25, -0.1), "calf_l": (0.3, 0)}, drop=0.05)
SPELL = hold({"upperarm_l": (-1.2, 0.2), "upperarm_r": (-1.2, -0.2), "lowerarm_l": (-0.5, 0),
              "lowerarm_r": (-0.5, 0)})
DRIVE = hold({"thigh_l": (-1.4, 0), "thigh_r": (-1.4, 0), "calf_l": (1.2, 0), "calf_r": (1.2, 0),
              "upperarm_l": (-0.9, 0), "upperarm_r": (-0.9, 0), "lowerarm_l": (-0.6, 0),
              "lowerarm_r": (-0.6, 0)}, drop=0.4, sway=0.01)
FALLEN = hold({"pelvis": (1.45, 0), "upperarm_l": (0, 0.6), "upperarm_r": (0, -0.6),
               "thigh_l": (0, 0.2), "thigh_r": (0, -0.2)}, drop=0.85)
JUMP_UP = hold({"upperarm_l": (-2.6, 0.2), "upperarm_r": (-2.6, -0.2), "thigh_l": (-0.4, 0),
                "thigh_r": (-0.2, 0), "calf_l": (0.8, 0), "calf_r": (0.6, 0)}, drop=-0.35)
PUNCH = hold({"upperarm_r": (-1.55, -0.1), "lowerarm_r": (0, 0), "upperarm_l": (-0.6, 0.2),
              "lowerarm_l": (-1.6, 0), "spine_02": (0, 0.1)})
HIT = hold({"spine_02": (0.4, 0), "neck_01": (0.4, 0), "upperarm_l": (0.3, 0.4),
            "upperarm_r": (0.3, -0.4)})
REACH = hold({"spine_02": (-0.9, 0), "upperarm_l": (-1.2, 0), "upperarm_r": (-1.2, 0),
              "thigh_l": (-0.3, 0), "thigh_r": (-0.3, 0), "calf_l": (0.5, 0), "calf_r": (0.5, 0)},
             drop=0.1)
KNEEL = hold({"thigh_l": (-1.5, 0.1), "calf_l": (1.5, 0), "thigh_r": (0.0, -0.1),
              "calf_r": (1.55, 0), "upperarm_l": (-0.9, 0), "upperarm_r": (-1.1, 0),
              "lowerarm_l": (-0.8, 0), "lowerarm_r": (-0.6, 0)}, drop=0.45)


def dance(u):
    s = math.sin(TAU * u)
    s2 = math.sin(2 * TAU * u)
    return {"upperarm_l": (-1.5 * max(0, s), 0.8), "upperarm_r": (-1.5 * max(0, -s), -0.8),
            "lowerarm_l": (-1.0, 0), "lowerarm_r": (-1.0, 0), "spine_02": (0, 0.2 * s),
            "thigh_l": (-0.5 * max(0, s2), 0), "calf_l": (0.8 * max(0, s2), 0),
            "thigh_r": (-0.5 * max(0, -s2), 0), "calf_r": (0.8 * max(0, -s2), 0)}, \
        (0.05 * s, 0.04 * abs(s2), 0.0)


def roll(u):
    turn = TAU * u
    return {"pelvis": (-turn, 0), "thigh_l": (-1.8, 0), "thigh_r": (-1.8, 0), "calf_l": (2.2, 0),
            "calf_r": (2.2, 0), "spine_02": (-0.6, 0)}, (0.0, -0.5 * math.sin(math.pi * u), 0.0)


def jump_loop(u):
    j, _ = JUMP_UP(0.0)
    return j, (0.0, 0.35 + 0.05 * math.sin(TAU * u), 0.0)


# name: (seconds, motion, forward speed in m/s of the travelling copy)
ANIMATIONS = [
    ("Idle_Loop", 2.0, STAND, 0.0),
    ("Idle_Talking_Loop", 2.0, hold({"upperarm_r": (-0.4, -0.1), "upperarm_l": (0, 0.12)},
                                    arm_wave=0.8), 0.0),
    ("Crouch_Idle_Loop", 2.0, CROUCH, 0.0),
    ("Sitting_Idle_Loop", 2.0, SIT, 0.0),
    ("Sitting_Talking_Loop", 2.0, hold(dict(SIT(0)[0]), drop=0.45, arm_wave=0.7), 0.0),
    ("Swim_Idle_Loop", 1.6, SWIM, 0.0),
    ("Sword_Idle", 1.5, SWORD, 0.0),
    ("Spell_Simple_Idle_Loop", 1.6, SPELL, 0.0),
    ("Driving_Loop", 2.0, DRIVE, 0.0),
    ("Death01", 1.4, blend(STAND, FALLEN), 0.0),
    ("Walk_Loop", 1.0, gait(0.45, 0.7, 0.4, 0.03), 1.4),
    ("Walk_Formal_Loop", 1.1, gait(0.35, 0.5, 0.15, 0.02), 1.2),
    ("Jog_Fwd_Loop", 0.8, gait(0.7, 1.3, 0.6, 0.06, lean=0.15), 3.0),
    ("Sprint_Loop", 0.6, gait(0.95, 1.8, 0.9, 0.08, lean=0.3), 6.0),
    ("Crouch_Fwd_Loop", 1.2, gait(0.35, 0.5, 0.2, 0.02, lean=0.4, crouch=0.6), 0.9),
    ("Swim_Fwd_Loop", 1.2, gait(0.25, 0.2, 2.4, 0.0, lean=1.3), 1.0),
    ("Push_Loop", 1.2, gait(0.35, 0.6, 0.0, 0.02, lean=0.5), 0.8),
    ("Jump_Start", 0.5, blend(STAND, JUMP_UP), 0.0),
    ("Jump_Loop", 0.8, jump_loop, 0.0),
    ("Jump_Land", 0.6, blend(JUMP_UP, STAND), 0.0),
    ("Roll", 1.0, roll, 2.0),
    ("Punch_Jab", 0.6, strike(STAND, PUNCH), 0.0),
    ("Punch_Cross", 0.7, strike(STAND, hold({"upperarm_l": (-1.55, 0.1), "lowerarm_l": (0, 0),
                                             "spine_02": (0, -0.2)})), 0.0),
    ("Sword_Attack", 1.0, strike(SWORD, hold({"upperarm_r": (-2.4, -0.2), "lowerarm_r": (0.2, 0),
                                              "spine_02": (-0.3, 0)})), 0.0),
    ("Hit_Chest", 0.7, strike(STAND, HIT), 0.0),
    ("Hit_Head", 0.7, strike(STAND, hold({"neck_01": (0.7, 0.3), "spine_03": (0.2, 0)})), 0.0),
    ("Spell_Simple_Shoot", 0.9, strike(SPELL, hold({"upperarm_l": (-1.6, 0), "upperarm_r": (-1.6, 0),
                                                    "lowerarm_l": (0, 0), "lowerarm_r": (0, 0)})),
     0.0),
    ("Sitting_Enter", 1.2, blend(STAND, SIT), 0.0),
    ("Sitting_Exit", 1.2, blend(SIT, STAND), 0.0),
    ("Spell_Simple_Enter", 0.6, blend(STAND, SPELL), 0.0),
    ("Spell_Simple_Exit", 0.6, blend(SPELL, STAND), 0.0),
    ("Interact", 1.2, strike(STAND, hold({"upperarm_r": (-1.3, 0), "lowerarm_r": (-0.2, 0)})), 0.0),
    ("PickUp_Table", 1.4, strike(STAND, REACH), 0.0),
    ("Fixing_Kneeling", 2.0, KNEEL, 0.0),
    ("Dance_Loop", 2.0, dance, 0.0),
]


class Writer:
    """Collects the binary chunk and the accessors over it."""

    def __init__(self):
        self.bin = bytearray()
        self.views = []
        self.accessors = []

    def floats(self, values, kind, count):
        offset = len(self.bin)
        self.bin += struct.pack("<%df" % len(values), *values)
        self.views.append({"buffer": 0, "byteOffset": offset, "byteLength": 4 * len(values)})
        accessor = {"bufferView": len(self.views) - 1, "componentType": 5126, "count": count,
                    "type": kind}
        if kind == "SCALAR":
            accessor["min"] = [min(values)]
            accessor["max"] = [max(values)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def skeleton_nodes(rename=None):
    names = [n for n, _, _ in SKELETON]
    nodes = []
    for name, parent, offset in SKELETON:
        node = {"name": rename.get(name, name) if rename else name}
        if any(offset):
            node["translation"] = list(offset)
        children = [i for i, (_, p, _) in enumerate(SKELETON) if p == name]
        if children:
            node["children"] = children
        nodes.append(node)
    return nodes, {n: i for i, n in enumerate(names)}


def glb(nodes, animations, writer):
    doc = {
        "asset": {"version": "2.0", "generator": "make-motion-library.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": nodes,
        "animations": animations,
        "buffers": [{"byteLength": len(writer.bin)}],
        "bufferViews": writer.views,
        "accessors": writer.accessors,
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    data = bytes(writer.bin) + b"\0" * (-len(writer.bin) % 4)
    total = 12 + 8 + len(text) + 8 + len(data)
    return (struct.pack("<III", 0x46546C67, 2, total)
            + struct.pack("<II", len(text), 0x4E4F534A) + text
            + struct.pack("<II", len(data), 0x004E4942) + data)


def library(travel, rename=None, root_turn=0.0, only=None):
    nodes, index = skeleton_nodes(rename)
    writer = Writer()
    animations = []
    for name, seconds, motion, speed in ANIMATIONS:
        if only and name not in only:
            continue
        keys = max(2, round(seconds * KEYS_PER_SECOND)) + 1
        times = [seconds * k / (keys - 1) for k in range(keys)]
        time_acc = writer.floats(times, "SCALAR", keys)
        samples = [motion(t / seconds) for t in times]
        channels, samplers = [], []

        def channel(node, path, values, kind):
            samplers.append({"input": time_acc, "output": writer.floats(values, kind, keys),
                             "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": index[node], "path": path}})

        for joint in ROTATED:
            values = []
            for joints, _ in samples:
                rx, rz = joints.get(joint, (0.0, 0.0))
                values += quat(rx, rz)
            channel(joint, "rotation", values, "VEC4")
        pelvis = []
        for t, (_, (x, y, z)) in zip(times, samples):
            pelvis += [x, 1.0 + y, z + (speed * t if travel else 0.0)]
        channel("pelvis", "translation", pelvis, "VEC3")
        if root_turn:
            channel("root", "rotation", list(quat(root_turn)) * keys, "VEC4")
        animations.append({"name": name, "channels": channels, "samplers": samplers})
    return glb(nodes, animations, writer)


def sampler_fixture():
    """Idle_Loop whose left thigh keys are CUBICSPLINE and right thigh keys STEP."""
    nodes, index = skeleton_nodes()
    writer = Writer()
    times = writer.floats([0.0, 1.0], "SCALAR", 2)
    forward = quat(-1.0)
    rest = quat(0.0)
    # in-tangent, value, out-tangent per key; the tangents are far off so a
    # reader that takes them as values is plainly wrong.
    cubic = list(quat(2.5)) + list(rest) + list(quat(2.5)) + \
        list(quat(2.5)) + list(forward) + list(quat(2.5))
    step = list(rest) + list(forward)
    pelvis = [0.0, 1.0, 0.0, 0.0, 1.0, 0.0]
    samplers = [
        {"input": times, "output": writer.floats(cubic, "VEC4", 6), "interpolation": "CUBICSPLINE"},
        {"input": times, "output": writer.floats(step, "VEC4", 2), "interpolation": "STEP"},
        {"input": times, "output": writer.floats(pelvis, "VEC3", 2), "interpolation": "LINEAR"},
    ]
    channels = [
        {"sampler": 0, "target": {"node": index["thigh_l"], "path": "rotation"}},
        {"sampler": 1, "target": {"node": index["thigh_r"], "path": "rotation"}},
        {"sampler": 2, "target": {"node": index["pelvis"], "path": "translation"}},
    ]
    return glb(nodes, [{"name": "Idle_Loop", "channels": channels, "samplers": samplers}], writer)


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    resources = sys.argv[1]
    os.makedirs(resources, exist_ok=True)
    write(os.path.join(resources, "UAL1_Standard.glb"), library(travel=False))
    write(os.path.join(resources, "UAL1_Standard_RM.glb"), library(travel=True))
    if len(sys.argv) == 3:
        fixtures = sys.argv[2]
        os.makedirs(fixtures, exist_ok=True)
        small = ["Idle_Loop", "Walk_Loop"]
        write(os.path.join(fixtures, "missing-limb.glb"),
              library(False, rename={"calf_l": "knee_l"}, only=small))
        write(os.path.join(fixtures, "upside-down.glb"),
              library(False, root_turn=math.pi, only=small))
        write(os.path.join(fixtures, "samplers.glb"), sampler_fixture())


if __name__ == "__main__":
    main()
