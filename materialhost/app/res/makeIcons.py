#!/usr/bin/env python3
# Writes the host's window-class icons: a shaded material ball on a clear ground, 32 x 32
# (resource 107, pigmora.ico) and 16 x 16 (resource 108, pigmoraSmall.ico), 32 bits with
# an alpha channel and the matching mask. Run it from this folder after changing them.
import math
import struct


def ball(size):
    pixels = []
    centre = (size - 1) / 2.0
    radius = size / 2.0 - 0.5
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = (x - centre) / radius, (y - centre) / radius
            d2 = dx * dx + dy * dy
            if d2 > 1.0:
                row.append((0, 0, 0, 0))
                continue
            dz = math.sqrt(1.0 - d2)
            # light from the upper left, a soft highlight
            light = max(0.0, (-dx * 0.5 - dy * 0.6 + dz * 0.62))
            spec = light ** 24
            r = min(255, int(40 + 150 * light + 200 * spec))
            g = min(255, int(90 + 120 * light + 200 * spec))
            b = min(255, int(150 + 100 * light + 200 * spec))
            row.append((r, g, b, 255))
        pixels.append(row)
    return pixels


def write_ico(name, pixels):
    size = len(pixels)
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for r, g, b, a in pixels[y]:
            xor += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            if pixels[y][x][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 6 + 16)
    with open(name, 'wb') as f:
        f.write(header + entry + image)


write_ico('pigmora.ico', ball(32))
write_ico('pigmoraSmall.ico', ball(16))
