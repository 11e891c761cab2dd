#!/usr/bin/env python3
"""Writes resources/motion/shipped.actions: the captured actions that ship
with the program, in the actions file format (little-endian: the tag
0x4D414354, version 1, the action count, then the actions). The set starts
empty; a development build fills it through the capture window's Ship."""

import pathlib
import struct
import sys

TAG = 0x4D414354
VERSION = 1


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    target = root / "resources" / "motion" / "shipped.actions"
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(struct.pack("<iiI", TAG, VERSION, 0))
    print(f"wrote {target} (0 actions)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
