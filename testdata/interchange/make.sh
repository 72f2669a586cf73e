#!/usr/bin/env bash
# Writes the interchange fixtures of the import tests into the folder given (default: this
# script's folder). Plain bash and printf only, so the fixtures can be remade wherever the
# project builds; the files are committed, and the test "interchange_fixtures" checks that
# this script still makes exactly them. Every file is small and made by hand to the formats'
# grammar: a skeleton and its motion (ASF/AMC), a BVH motion, an animation text of one
# frame, a surface-data take, an OBJ mesh, and a weight map list with its grey picture.
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")" && pwd)}
mkdir -p "$out"

# ASF skeleton of one bone, and two motions: one good frame, one naming an unknown bone.
cat > "$out/arm.asf" <<'ASF'
:version 1.10
:name arm
:units
  mass 1.0
  length 1.0
  angle deg
:root
  order TX TY TZ RX RY RZ
  axis XYZ
  position 0 0 0
  orientation 0 0 0
:bonedata
  begin
    id 1
    name upper
    direction 1 0 0
    length 10
    axis 0 0 0 XYZ
    dof rz
    limits (-180.0 180.0)
  end
:hierarchy
  begin
    root upper
  end
ASF
printf ':FULLY-SPECIFIED\n:DEGREES\n1\nroot 0 0 0 0 0 90\nupper 0\n' > "$out/arm.amc"
printf ':FULLY-SPECIFIED\n1\nnobody 1 2 3\n' > "$out/bad.amc"

# BVH: a root and one joint with an end site, two frames.
cat > "$out/arm.bvh" <<'BVH'
HIERARCHY
ROOT hips
{
  OFFSET 0 0 0
  CHANNELS 3 Zrotation Xrotation Yrotation
  JOINT arm
  {
    OFFSET 0 10 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 0 10 0
    }
  }
}
MOTION
Frames: 2
Frame Time: 0.04
0 0 0 0 0 0
90 0 0 0 0 0
BVH

# Animation text: two joints, one frame.
cat > "$out/arm.txt" <<'ANM'
ROOT: hips
  TRANSLATE: XYZ 0 0 0
  ORIENT: XYZ 0 0 0
  CHANNELS: rz
END
JOINT: arm PARENT: hips
  TRANSLATE: XYZ 100 0 0
  ORIENT: XYZ 0 0 0
  CHANNELS: rz
END
FRAME: 0
hips: 90
END
ANM

# Surface data: objects A and B, three fields, B's X missing in the last.
printf 'Field\tTime\tA:X\tA:Y\tA:Z\tB:X\tB:Y\tB:Z\n' > "$out/take.sda"
printf '1\t0\t0.25\t0\t0\t0\t0\t0\n2\t0.5\t0\t0.5\t0\t1\t0\t0\n3\t1\t0\t0\t0.75\t\t0\t0\n' >> "$out/take.sda"

# OBJ: a quad and a triangle sharing an edge, with texture coordinates.
cat > "$out/quad.obj" <<'OBJ'
# a quad and a triangle
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 2 0 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 2/2 3/3 4/4
f 2/1 5/2 3/3
OBJ

# Weight maps: one record whose picture exists, one whose picture is missing.
printf '// weights\n1\tramp\tramp.bmp\n2\tmissing\tnone.bmp\n' > "$out/maps.weightMap"
# ramp.bmp: 24-bit, 4 x 1, grey columns 51, 102, 153, 255 (a row is 12 bytes, no padding).
{
  printf 'BM'
  printf '\x42\x00\x00\x00' # file size 66
  printf '\x00\x00\x00\x00\x36\x00\x00\x00'
  printf '\x28\x00\x00\x00\x04\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00'
  printf '\x00\x00\x00\x00\x0c\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00'
  printf '\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x33\x33\x33\x66\x66\x66\x99\x99\x99\xff\xff\xff'
} > "$out/ramp.bmp"
