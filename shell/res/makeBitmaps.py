#!/usr/bin/env python3
# Writes the editor's bar pictures: the tool-bar strips (16 x 15 per button drawn from
# vector shapes, light grey 192,192,192 shows through), the status light's strip of four 32 x 32 cells, the two
# pictures of the document-state bar, the side bars' pictures in the shared strip of
# small images, and the views' cursors (an arrow with a picture of the mode). Run it from
# this folder after changing a picture.
import math
import struct

FONT = {  # 3 x 5 letters, rows top to bottom
    'A': ['010', '101', '111', '101', '101'], 'B': ['110', '101', '110', '101', '110'],
    'C': ['011', '100', '100', '100', '011'], 'D': ['110', '101', '101', '101', '110'],
    'E': ['111', '100', '110', '100', '111'], 'F': ['111', '100', '110', '100', '100'],
    'G': ['011', '100', '101', '101', '011'], 'H': ['101', '101', '111', '101', '101'],
    'I': ['111', '010', '010', '010', '111'], 'K': ['101', '101', '110', '101', '101'],
    'L': ['100', '100', '100', '100', '111'], 'M': ['101', '111', '111', '101', '101'],
    'N': ['110', '101', '101', '101', '101'], 'O': ['010', '101', '101', '101', '010'],
    'P': ['110', '101', '110', '100', '100'], 'R': ['110', '101', '110', '101', '101'],
    'S': ['011', '100', '010', '001', '110'], 'T': ['111', '010', '010', '010', '010'],
    'U': ['101', '101', '101', '101', '111'], 'V': ['101', '101', '101', '101', '010'],
    'X': ['101', '101', '010', '101', '101'], 'Y': ['101', '101', '010', '010', '010'],
    'Z': ['111', '001', '010', '100', '111'],
    '2': ['110', '001', '010', '100', '111'], '3': ['111', '001', '011', '001', '111'], '4': ['101', '101', '111', '001', '001'],
    '+': ['000', '010', '111', '010', '000'], '-': ['000', '000', '111', '000', '000'],
    '*': ['000', '101', '010', '101', '000'], ' ': ['000', '000', '000', '000', '000'], '^': ['010', '101', '000', '000', '000'],
    '?': ['110', '001', '010', '000', '010'],     '<': ['001', '010', '100', '010', '001'], '>': ['100', '010', '001', '010', '100'],
}
GREY = (192, 192, 192)


def write_bmp(name, width, height, pixels):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixels[y][x]
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, 'wb') as f:
        f.write(header + info + data)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def text(pixels, x, y, letters, colour, scale=1):
    for letter in letters:
        for r, bits in enumerate(FONT[letter]):
            for c, bit in enumerate(bits):
                if bit == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels[y + r * scale + dy][x + c * scale + dx] = colour
        x += 4 * scale


# The pictures are drawn from vector shapes: each shape tells whether a point of the cell
# lies inside it, and a pixel takes the shape's colour when at least half of its 4 x 4
# samples do. Crisp edges keep the transparent colour exact around every picture.


def _segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - x0 - t * dx, py - y0 - t * dy)


def _inside_polygon(px, py, pts):
    inside = False
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def line(pts, colour, w=1.0):  # an open polyline
    segs = list(zip(pts, pts[1:]))
    return [(lambda x, y: any(_segment_distance(x, y, *a, *b) <= w / 2 for a, b in segs), colour)]


def poly(pts, fill=None, edge=None, w=1.0):
    ops = [(lambda x, y: _inside_polygon(x, y, pts), fill)] if fill else []
    return ops + (line(pts + pts[:1], edge, w) if edge else [])


def rect(x0, y0, x1, y1, fill=None, edge=None, w=1.0):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, edge, w)


def circle(cx, cy, r, fill=None, edge=None, w=1.0):
    ops = [(lambda x, y: math.hypot(x - cx, y - cy) <= r, fill)] if fill else []
    return ops + ([(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2, edge)] if edge else [])


def arc(cx, cy, r, a0, a1, colour, w=1.0, head=False):  # degrees, counter-clockwise on screen
    n = max(4, int(abs(a1 - a0) / 10))
    pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
            cy - r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
    return line(pts, colour, w) + (arrow_head(pts[-2], pts[-1], colour) if head else [])


def arrow_head(a, b, colour, size=3.5):
    dx, dy = b[0] - a[0], b[1] - a[1]
    d = math.hypot(dx, dy) or 1
    ux, uy = dx / d, dy / d
    tip = (b[0] + ux * size * 0.6, b[1] + uy * size * 0.6)
    back = (tip[0] - ux * size, tip[1] - uy * size)
    return poly([tip, (back[0] - uy * size * 0.7, back[1] + ux * size * 0.7),
                 (back[0] + uy * size * 0.7, back[1] - ux * size * 0.7)], colour)


def arrow(x0, y0, x1, y1, colour, w=1.0, size=3.5):
    return line([(x0, y0), (x1, y1)], colour, w) + arrow_head((x0, y0), (x1, y1), colour, size)


def label(x, y, letters, colour, scale=2):  # letters of the small font, for view names only
    cells = set()
    for i, letter in enumerate(letters):
        for r, bits in enumerate(FONT[letter]):
            for c, bit in enumerate(bits):
                if bit == '1':
                    cells.add((x + (4 * i + c) * scale, y + r * scale))
    return [(lambda px, py: (int(px) - (int(px) - x) % scale, int(py) - (int(py) - y) % scale) in cells, colour)]


def render(pixels, left, top, width, height, shapes):
    for op in shapes:
        inside, colour = op
        for y in range(height):
            for x in range(width):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                if hits >= 8:
                    pixels[top + y][left + x] = colour


def scaled(shapes, size):  # 16-unit shapes drawn on a square of size pixels
    return [(lambda x, y, f=f: f(x * 16 / size, y * 16 / size), c) for f, c in shapes]


def picture(*parts):  # flattens the shapes of one picture
    return [op for part in parts for op in part]


INK, WHITE, DARK = (0, 0, 0), (255, 255, 255), (64, 64, 64)
NAVY, SKY, LEAF, RUST, GOLD = (0, 0, 160), (96, 160, 224), (0, 128, 0), (176, 0, 0), (230, 180, 0)
PAPER, FOLDER, STEEL = (255, 255, 255), (240, 208, 96), (128, 128, 128)


def page(x0=3.5, y0=1.5, x1=12.5, y1=13.5):  # a sheet with a bent corner
    return picture(poly([(x0, y0), (x1 - 3, y0), (x1, y0 + 3), (x1, y1), (x0, y1)], PAPER, DARK),
                   line([(x1 - 3, y0), (x1 - 3, y0 + 3), (x1, y0 + 3)], DARK))


def pointer(x=2.5, y=1.5, s=1.0, fill=WHITE):  # the select arrow
    pts = [(0, 0), (0, 10), (2.5, 7.8), (4.3, 11.5), (5.8, 10.8), (4.2, 7.2), (7.2, 7.2)]
    return poly([(x + px * s, y + py * s) for px, py in pts], fill, INK)


def cube(x, y, s, fill=SKY):  # a small box seen from above the corner
    f = [(x, y + s / 3), (x + s * 2 / 3, y + s / 3), (x + s * 2 / 3, y + s), (x, y + s)]
    t = [(x, y + s / 3), (x + s / 3, y), (x + s, y), (x + s * 2 / 3, y + s / 3)]
    r = [(x + s * 2 / 3, y + s / 3), (x + s, y), (x + s, y + s * 2 / 3), (x + s * 2 / 3, y + s)]
    return picture(poly(f, fill, NAVY), poly(t, (200, 224, 255), NAVY), poly(r, (64, 112, 192), NAVY))


def handles(x0, y0, x1, y1, colour=INK):  # a frame with a handle at each corner
    return picture(rect(x0, y0, x1, y1, None, colour),
                   *[rect(x - 1.5, y - 1.5, x + 1.5, y + 1.5, WHITE, colour) for x in (x0, x1) for y in (y0, y1)])


def magnifier(cx=6.5, cy=6, r=3.8, glass=(200, 232, 255)):
    return picture(line([(cx + 2.8, cy + 2.8), (cx + 6.8, cy + 6.8)], DARK, 2.2), circle(cx, cy, r, glass, INK, 1.3))


def padlock(x, y, shut=True, body=GOLD):
    return picture(arc(x + 3, y + 4, 2.4, 0 if shut else 20, 180, DARK, 1.3),
                   rect(x, y + 4, x + 6, y + 9, body, (96, 64, 0)), rect(x + 2.6, y + 5.8, x + 3.4, y + 7.4, INK))


def venn(left, right, both, edge=INK):  # two rings and which parts are filled
    return picture(circle(5.3, 7.5, 4.2, left), circle(10.7, 7.5, 4.2, right),
                   [(lambda x, y: math.hypot(x - 5.3, y - 7.5) <= 4.2 and math.hypot(x - 10.7, y - 7.5) <= 4.2, both)]
                   if both else [], circle(5.3, 7.5, 4.2, None, edge), circle(10.7, 7.5, 4.2, None, edge))


def ellipse(cx, cy, rx, ry, fill=None, edge=None, lower=False):  # lower: only the bottom half's edge
    ops = [(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, fill)] if fill else []
    return ops + ([(lambda x, y: abs(math.hypot((x - cx) / rx, (y - cy) / ry) - 1) <= 0.7 / min(rx, ry)
                    and (y >= cy or not lower), edge)] if edge else [])


def database(x, y):  # the source-control store: a drum
    return picture(rect(x, y + 2, x + 7, y + 10, (200, 200, 200)), ellipse(x + 3.5, y + 10, 3.5, 1.8, (200, 200, 200), DARK, True),
                   line([(x, y + 2), (x, y + 10)], DARK), line([(x + 7, y + 2), (x + 7, y + 10)], DARK),
                   ellipse(x + 3.5, y + 2, 3.5, 1.8, (232, 232, 232), DARK))


def grid(x0=2.5, y0=2.5, x1=13.5, y1=12.5, colour=(96, 96, 96)):  # the UV square with its mesh
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    return picture(rect(x0, y0, x1, y1, (232, 240, 255), colour), line([(mx, y0), (mx, y1)], colour),
                   line([(x0, my), (x1, my)], colour))


def dots(pts, colour=RUST, r=1.4):
    return picture(*[circle(x, y, r, colour) for x, y in pts])


def curl(back):  # undo (back) or redo: a bent arrow
    if back:
        return picture(arc(8.5, 9, 5, 150, -10, NAVY, 1.8), arrow_head((5.2, 5.6), (3.0, 7.5), NAVY, 5))
    return picture(arc(7.5, 9, 5, 30, 190, NAVY, 1.8), arrow_head((10.8, 5.6), (13.0, 7.5), NAVY, 5))


def gear(cx=8, cy=7.5):
    teeth = [line([(cx + 3.5 * math.cos(a * math.pi / 4), cy + 3.5 * math.sin(a * math.pi / 4)),
                   (cx + 6.2 * math.cos(a * math.pi / 4), cy + 6.2 * math.sin(a * math.pi / 4))], DARK, 2.2) for a in range(8)]
    return picture(*teeth, circle(cx, cy, 4.5, (176, 176, 176), DARK), circle(cx, cy, 1.8, (192, 192, 192), DARK))


def tool_bar(name, buttons):  # one picture per button, 16 x 15, in the order of the bar's buttons
    pixels = canvas(16 * len(buttons), 15, GREY)
    for i, shapes in enumerate(buttons):
        render(pixels, i * 16, 0, 16, 15, shapes)
    write_bmp(name, len(pixels[0]), 15, pixels)


tool_bar('mainToolBar.bmp', [
    page(),                                                                                   # new
    picture(poly([(1.5, 4.5), (5.5, 4.5), (6.5, 3), (10.5, 3), (10.5, 12.5), (1.5, 12.5)], (200, 160, 48), (96, 72, 0)),
            poly([(3.5, 7.5), (14.5, 7.5), (11.5, 12.5), (1.5, 12.5)], FOLDER, (96, 72, 0))),  # open
    picture(rect(2.5, 1.5, 13.5, 13.5, NAVY, INK), rect(4.5, 1.5, 11.5, 6.5, WHITE, INK),
            rect(5, 9, 11, 13.5, (176, 176, 176)), rect(9, 2.5, 10.5, 5.5, NAVY)),           # save: a disk
    curl(True),                                                                                # undo
    curl(False),                                                                               # redo
    gear(),                                                                                    # options
])
tool_bar('viewToolBar.bmp', [
    label(5, 2, 'F', LEAF), label(5, 2, 'L', LEAF), label(5, 2, 'T', LEAF), label(1, 2, '3D', LEAF),
    picture(rect(1.5, 1.5, 14.5, 13.5, WHITE, INK), line([(8, 1.5), (8, 13.5)], INK),
            line([(1.5, 7.5), (14.5, 7.5)], INK)),                                             # four views
    picture(poly([(1.5, 5.5), (10.5, 5.5), (10.5, 13.5), (1.5, 13.5)], SKY), poly([(10.5, 5.5), (14.5, 1.5), (14.5, 9.5), (10.5, 13.5)], (64, 112, 192)),
            poly([(1.5, 5.5), (5.5, 1.5), (14.5, 1.5), (10.5, 5.5)], WHITE),
            line([(1.5, 13.5), (1.5, 5.5), (5.5, 1.5), (14.5, 1.5), (14.5, 9.5), (10.5, 13.5), (1.5, 13.5)], INK),
            line([(1.5, 5.5), (10.5, 5.5), (10.5, 13.5)], INK), line([(10.5, 5.5), (14.5, 1.5)], INK),
            line([(1.5, 13.5), (10.5, 5.5)], INK), line([(10.5, 13.5), (14.5, 1.5)], INK)),  # wires in solid: a shaded box with its edges
])
tool_bar('editToolBar.bmp', [
    picture(cube(7, 6, 8), pointer(1.5, 1.5, 0.95)),                                          # select objects
    picture(poly([(2, 12.5), (8, 2.5), (14, 12.5)], (96, 176, 96), INK)),                     # select faces
    picture(line([(3, 11), (8, 3), (13, 11)], STEEL), dots([(3, 11), (8, 3), (13, 11)], RUST, 2)),  # select points
    picture(poly([(8, 1.5), (14, 6), (12, 13), (4, 13), (2, 6)], (96, 176, 96), INK)),        # select polygons
    picture(arrow(8, 7.5, 14, 7.5, RUST), arrow(8, 7.5, 2, 7.5, RUST), arrow(8, 7.5, 8, 1.5, RUST),
            arrow(8, 7.5, 8, 13.5, RUST), circle(8, 7.5, 2, WHITE, INK)),                     # move pin
    picture(line([(13.5, 1.5), (7.5, 8.5)], (128, 72, 0), 2.2), poly([(6, 8), (9, 10), (6, 13.5), (2, 14)], RUST, INK)),  # paint
    picture(circle(8.5, 6, 5.5, None, INK), [(lambda x, y: ((x - 8.5) / 6) ** 2 + ((y - 6) / 4) ** 2 <= 1, (192, 192, 192))],
            [(lambda x, y: abs(((x - 8.5) / 6) ** 2 + ((y - 6) / 4) ** 2 - 1) <= 0.18, INK)],
            line([(5, 9.5), (4, 12), (6, 13.5)], (128, 72, 0), 1.4)),                          # lasso
    picture(handles(3, 3, 12.5, 12), arrow(5, 10, 11, 4.5, NAVY, 1.2, 3)),                      # uniform scale
    picture(arc(8, 18, 10, 130, 50, DARK, 1.3), arrow(4, 11.5, 3, 4, RUST, 1.2, 3), arrow(8, 8.5, 8, 1.5, RUST, 1.2, 3),
            arrow(12, 11.5, 13, 4, RUST, 1.2, 3)),                                             # move by normals
    picture(arrow(4, 11, 13, 11, RUST, 1.3, 3), arrow(4, 11, 4, 2, LEAF, 1.3, 3), arrow(4, 11, 9.5, 5.5, NAVY, 1.3, 3)),  # local axis
])
tool_bar('selectionToolBar.bmp', [
    picture(rect(1.5, 1.5, 9.5, 9.5, WHITE, NAVY), rect(5.5, 4.5, 13.5, 12.5, (200, 224, 255), NAVY)),  # copy to store
    picture(rect(1.5, 1.5, 14.5, 13.5, (128, 0, 128)), circle(8, 7.5, 4.3, WHITE, INK)),      # complement
    venn((160, 96, 200), (160, 96, 200), None),                                                 # union
    venn(WHITE, WHITE, (160, 96, 200)),                                                         # intersection
    venn((160, 96, 200), (160, 96, 200), WHITE),                                                # complement of the intersection
    picture(rect(5.5, 1.5, 13.5, 9.5, (200, 224, 255), NAVY), arrow(9, 6, 3.5, 12.5, RUST, 1.6)),  # recall
])
tool_bar('sourceToolBar.bmp', [
    picture(database(1.5, 1), arrow(12, 1.5, 12, 12.5, LEAF, 1.8)),                              # get latest
    picture(database(7.5, 1), arrow(1.5, 6.5, 7, 6.5, LEAF, 1.8)),                           # check in
    picture(database(7.5, 1), arc(5, 8, 3.5, 180, -60, RUST, 1.6, True)),         # undo check-out
    picture(database(1, 1), arrow(8, 9, 13, 13, RUST, 1.8), padlock(9, 0, False)),             # check out
    picture(circle(8, 7.5, 6, WHITE, INK, 1.2), line([(8, 3.5), (8, 7.5), (11, 9.5)], INK, 1.2)),  # history: a clock
    picture(database(1, 1), arrow(8, 9, 13, 13, RUST, 1.8), arc(12, 4.5, 3, 200, -20, NAVY, 1.3, True)),  # redo check-out
])
# The texture library bar's buttons, one picture each (the button shows it on the face
# colour): the library folder, cutting the marked entries, pasting them into the group,
# and the thumbnails of the preview mode.
tool_bar('texLibPath.bmp', [picture(
    poly([(1.5, 4.5), (5.5, 4.5), (6.5, 3), (10.5, 3), (10.5, 12.5), (1.5, 12.5)], (200, 160, 48), (96, 72, 0)),
    poly([(3.5, 7.5), (14.5, 7.5), (11.5, 12.5), (1.5, 12.5)], FOLDER, (96, 72, 0)))])
tool_bar('texLibCut.bmp', [picture(
    line([(4, 1.5), (10.5, 10)], DARK, 1.3), line([(12, 1.5), (5.5, 10)], DARK, 1.3),
    circle(4.5, 11.5, 2.3, None, RUST, 1.4), circle(11.5, 11.5, 2.3, None, RUST, 1.4))])
tool_bar('texLibPaste.bmp', [picture(
    rect(2.5, 2.5, 11.5, 13.5, (200, 160, 96), (96, 64, 0)), rect(5, 1.5, 9, 3.5, (176, 176, 176), DARK),
    page(7.5, 5.5, 14.5, 14.5))])
tool_bar('texLibPreview.bmp', [picture(
    *[picture(rect(x, y, x + 6, y + 6, (200, 224, 255), NAVY), poly([(x + 0.5, y + 6), (x + 3, y + 3), (x + 6, y + 6)], LEAF))
      for x, y in ((1.5, 1), (8.5, 1), (1.5, 8), (8.5, 8))])])
# The UV editor's tool bar beside its resources.
tool_bar('../uveditor/uvToolBar.bmp', [
    picture(grid(1.5, 3.5, 10.5, 13.5), line([(12.5, 1), (12.5, 8)], LEAF, 2), line([(9, 4.5), (16, 4.5)], LEAF, 2)),  # add set
    picture(grid(1.5, 3.5, 10.5, 13.5), line([(9, 1.5), (15, 7.5)], RUST, 2), line([(15, 1.5), (9, 7.5)], RUST, 2)),  # delete set
    picture(grid(1.5, 3.5, 10.5, 13.5), line([(11, 3), (11, 9)], NAVY), line([(14, 3), (14, 9)], NAVY),
            line([(9.5, 4.5), (15.5, 4.5)], NAVY), line([(9.5, 7.5), (15.5, 7.5)], NAVY)),     # change the set's id
    curl(True), curl(False),                                                                    # undo, redo
    picture(page(1.5, 1.5, 9.5, 10.5), page(6.5, 4.5, 14.5, 13.5)),                            # copy
    picture(rect(2.5, 2.5, 11.5, 13.5, (200, 160, 48), (96, 72, 0)), rect(5, 1.5, 9, 3.5, STEEL, INK),
            page(7.5, 6.5, 14.5, 14)),                                                          # paste
    picture(line([(3, 3), (13, 12)], RUST, 2.4), line([(13, 3), (3, 12)], RUST, 2.4)),         # delete
    picture(line([(2, 7.5), (6, 7.5)], STEEL), line([(10, 7.5), (14, 7.5)], STEEL), dots([(6.5, 7.5), (9.5, 7.5)]),
            arrow(6, 5, 3, 2, NAVY, 1, 2.5), arrow(10, 5, 13, 2, NAVY, 1, 2.5)),                # break
    picture(line([(2, 3), (8, 7.5)], STEEL), line([(2, 12), (8, 7.5)], STEEL), line([(8, 7.5), (14, 7.5)], STEEL),
            arrow(3.5, 4, 6.5, 6.3, NAVY, 1, 2.5), arrow(3.5, 11, 6.5, 8.7, NAVY, 1, 2.5), dots([(8.5, 7.5)], RUST, 1.8)),  # merge
    picture(arc(7, 6, 4.5, 180, 360, RUST, 2.6), rect(1.5, 3, 4, 6, STEEL), rect(10, 3, 12.5, 6, STEEL),
            dots([(13.5, 13)], NAVY, 1.5)),                                                     # snap: a magnet
    picture(arc(7, 6, 4.5, 180, 360, RUST, 2.6), rect(1.5, 3, 4, 6, STEEL), rect(10, 3, 12.5, 6, STEEL),
            label(11, 9, 'A', NAVY, 1)),                                                        # auto snap
    picture(line([(8, 1), (8, 14)], INK), poly([(6.5, 3), (6.5, 12), (1.5, 12)], SKY, NAVY),
            poly([(9.5, 3), (9.5, 12), (14.5, 12)], None, NAVY)),                              # mirror across
    picture(line([(1, 7.5), (15, 7.5)], INK), poly([(3, 6), (12, 6), (12, 1.5)], SKY, NAVY),
            poly([(3, 9), (12, 9), (12, 13.5)], None, NAVY)),                                  # mirror up and down
    picture(handles(3, 3, 12.5, 12), arc(8, 7.5, 3, 90, -150, NAVY, 1.2, True)),                # transform
    picture(cube(1, 1, 7), arrow(7, 8, 10.5, 11, RUST, 1.3, 3), grid(9.5, 8.5, 15.5, 14.5)),    # selection to UV
    picture(line([(2, 12), (5, 5), (11, 3), (14, 11)], STEEL), rect(2.5, 2.5, 13.5, 12.5, None, NAVY, 1.3)),  # undeform
    picture(rect(5.5, 1.5, 9.5, 4.5, SKY, NAVY), rect(1.5, 4.5, 5.5, 8.5, SKY, NAVY), rect(5.5, 4.5, 9.5, 8.5, SKY, NAVY),
            rect(9.5, 4.5, 13.5, 8.5, SKY, NAVY), rect(5.5, 8.5, 9.5, 12.5, SKY, NAVY)),     # unwrap: an unfolded box
    picture(circle(8, 7.5, 5.5, (255, 240, 96), INK), [(lambda x, y: x > 8 and math.hypot(x - 8, y - 7.5) <= 5.5, (64, 64, 64))]),  # texture lightness
    picture(*[rect(2 + 3 * i, 2 + 3 * j, 5 + 3 * i, 5 + 3 * j, WHITE if (i + j) % 2 else DARK) for i in range(4) for j in range(4)]),  # alpha checker
    picture(rect(5.5, 1.5, 14.5, 8.5, (200, 224, 255), NAVY), rect(3.5, 3.5, 12.5, 10.5, (160, 192, 240), NAVY),
            rect(1.5, 5.5, 10.5, 12.5, SKY, NAVY)),                                            # background level
    picture(cube(7, 1, 8), arrow(7, 9, 3, 13, RUST, 1.3, 3), pointer(7.5, 5, 0.8)),              # selection from the object
    picture(cube(7, 1, 8), pointer(1.5, 2.5, 0.9), label(11, 9.5, 'A', NAVY, 1)),               # auto select in the object
    magnifier(),                                                                               # zoom
    picture(rect(4.5, 4.5, 11.5, 10.5, (96, 176, 96), LEAF), arrow(4, 4, 1.5, 1.5, INK, 1, 2.5), arrow(12, 4, 14.5, 1.5, INK, 1, 2.5),
            arrow(4, 11, 1.5, 13.5, INK, 1, 2.5), arrow(12, 11, 14.5, 13.5, INK, 1, 2.5)),   # fit the picture
    picture(grid(4.5, 4.5, 11.5, 10.5), arrow(4, 4, 1.5, 1.5, INK, 1, 2.5), arrow(12, 4, 14.5, 1.5, INK, 1, 2.5),
            arrow(4, 11, 1.5, 13.5, INK, 1, 2.5), arrow(12, 11, 14.5, 13.5, INK, 1, 2.5)),   # fit the UVs
    picture(dots([(6, 6.5), (10, 7), (7.5, 10)], RUST, 1.2), arrow(4, 4, 1.5, 1.5, INK, 1, 2.5), arrow(12, 4, 14.5, 1.5, INK, 1, 2.5),
            arrow(4, 11, 1.5, 13.5, INK, 1, 2.5), arrow(12, 11, 14.5, 13.5, INK, 1, 2.5)),   # fit the selection
])

# The status light: idle, update requested, model being written, viewer not connected.
light = canvas(128, 32, GREY)
for cell, colour in enumerate([(0, 160, 0), (230, 200, 0), (220, 60, 0), (96, 96, 96)]):
    for y in range(32):
        for x in range(32):
            if (x - 15.5) ** 2 + (y - 15.5) ** 2 <= 12 ** 2:
                light[y][cell * 32 + x] = colour
write_bmp('statusLight.bmp', 128, 32, light)

saved = canvas(64, 32, GREY)
text(saved, 13, 11, 'SAVED', (0, 128, 0), 2)
write_bmp('docSaved.bmp', 64, 32, saved)
changed = canvas(64, 32, GREY)
text(changed, 5, 11, 'CHANGED', (176, 0, 0), 2)
write_bmp('docChanged.bmp', 64, 32, changed)


# The splash pictures, one chosen at each start: the program's name on a dark ground.
def splash(name, ground, accent):
    width, height = 400, 240
    pixels = [[tuple(int(c * (0.6 + 0.4 * y / height)) for c in ground) for _ in range(width)] for y in range(height)]
    for x in range(20, width - 20):
        pixels[150][x] = pixels[151][x] = accent
    text(pixels, 60, 60, 'VORLIX2', (255, 255, 255), 10)
    text(pixels, 40, 172, 'MODEL EDITOR', accent, 3)
    # a shaded model with its wire edges and points, as the editor shows one
    apex, a, b, c = (330, 160), (282, 222), (345, 232), (380, 205)
    render(pixels, 270, 150, 120, 90, [(lambda x, y, s=s: inside(x + 270, y + 150, s), colour) for s, colour in (
        ([apex, a, b], (200, 220, 255)), ([apex, b, c], (90, 150, 230)))] + [
        (lambda x, y, p=p, q=q: _segment_distance(x + 270, y + 150, *p, *q) <= 1.2, (255, 255, 255))
        for p, q in ((apex, a), (apex, b), (apex, c), (a, b), (b, c))] + [
        (lambda x, y, p=p: math.hypot(x + 270 - p[0], y + 150 - p[1]) <= 3.5, accent) for p in (apex, a, b, c)])
    write_bmp(name, width, height, pixels)


def inside(x, y, pts):
    return _inside_polygon(x, y, pts)


splash('splashA.bmp', (24, 40, 96), (255, 200, 64))
splash('splashB.bmp', (16, 72, 48), (160, 230, 255))
# The side bars' pictures in the shared 16 x 16 strip (magenta shows through): 1 a named
# selection, 2 a level, 3 an animation phase, 4 a locked phase, 18 a member of a
# normalize group. The other cells are the options' pictures, kept as they are.
def read_bmp(name):
    with open(name, 'rb') as f:
        data = f.read()
    width, height = struct.unpack('<ii', data[18:26])
    offset = struct.unpack('<I', data[10:14])[0]
    row = (width * 3 + 3) & ~3
    pixels = canvas(width, height, GREY)
    for y in range(height):
        line = data[offset + (height - 1 - y) * row:]
        for x in range(width):
            b, g, r = line[3 * x:3 * x + 3]
            pixels[y][x] = (r, g, b)
    return pixels


MAGENTA = (255, 0, 255)
images = read_bmp('optionImages.bmp')


def cell(index, draw):
    for y in range(16):
        for x in range(16):
            images[y][index * 16 + x] = MAGENTA
    draw(lambda x, y, colour: images[y].__setitem__(index * 16 + x, colour))


def box(put, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if x in (x0, x1) or y in (y0, y1):
                put(x, y, colour)
            elif fill:
                put(x, y, fill)


def selection(put):  # dashed rectangle around three points
    for i in range(2, 14):
        if i % 3 != 1:
            for x, y in ((i, 2), (i, 13), (2, i), (13, i)):
                put(x, y, (0, 0, 160))
    for x, y in ((5, 5), (10, 6), (7, 10)):
        box(put, x - 1, y - 1, x + 1, y + 1, (176, 0, 0), (176, 0, 0))


def level(put):  # three stacked layers
    for k, colour in enumerate([(0, 96, 0), (0, 128, 0), (64, 176, 64)]):
        box(put, 2 + k, 10 - 3 * k, 13 - k, 12 - 3 * k, (0, 0, 0), colour)


def phase(put):  # a film frame
    box(put, 2, 2, 13, 13, (64, 64, 64), (224, 224, 224))
    for y in range(4, 12, 3):
        put(3, y, (64, 64, 64)), put(12, y, (64, 64, 64))
    box(put, 5, 5, 10, 10, (0, 0, 160), (160, 192, 255))


def locked(put):  # a padlock
    for x in range(5, 11):
        put(x, 3, (64, 64, 64))
    for y in range(3, 8):
        put(5, y, (64, 64, 64)), put(10, y, (64, 64, 64))
    box(put, 3, 7, 12, 14, (96, 64, 0), (230, 180, 0))
    box(put, 7, 10, 8, 11, (0, 0, 0), (0, 0, 0))


def member(put):  # the selection with an equals sign: weights summing to one
    selection(put)
    for x in range(8, 15):
        put(x, 11, (0, 128, 0)), put(x, 14, (0, 128, 0))


def converting(put):  # two turning arrows
    for x in range(4, 12):
        put(x, 4, (0, 0, 160)), put(x, 11, (0, 0, 160))
    for d in range(3):
        put(11 - d, 4 - d, (0, 0, 160)), put(11 - d, 4 + d, (0, 0, 160))
        put(4 + d, 11 - d, (0, 0, 160)), put(4 + d, 11 + d, (0, 0, 160))


def done(put):  # a green tick
    for k in range(4):
        put(3 + k, 8 + k, (0, 128, 0)), put(3 + k, 9 + k, (0, 128, 0))
    for k in range(7):
        put(7 + k, 10 - k, (0, 128, 0)), put(7 + k, 11 - k, (0, 128, 0))


def failed(put):  # a red cross
    for k in range(10):
        for d in (0, 1):
            put(3 + k + d, 3 + k, (176, 0, 0)), put(12 - k + d, 3 + k, (176, 0, 0))


def exists(put):  # a page with a yellow mark: already there
    box(put, 3, 1, 12, 14, (64, 64, 64), (255, 255, 255))
    box(put, 7, 4, 8, 9, (230, 180, 0), (230, 180, 0))
    box(put, 7, 11, 8, 12, (230, 180, 0), (230, 180, 0))


# 14 to 17: the states of a texture conversion (converting, done, failed, target exists).
for index, draw in ((1, selection), (2, level), (3, phase), (4, locked), (14, converting), (15, done), (16, failed),
                    (17, exists), (18, member)):
    cell(index, draw)
write_bmp('optionImages.bmp', len(images[0]), 16, images)


# The views' cursors: 32 x 32, black and white with transparency, the hot spot at the
# arrow's tip (0, 0). Below the arrow's right a picture of 16-unit shapes says what the
# mode does, drawn black on white; a shape's colour darker than middle grey draws black.
ARROW = ['1', '11', '121', '1221', '12221', '122221', '1222221', '12222221', '122222221', '1222221111',
         '1221221', '121 1221', '11  1221', '1    1221', '     1221', '      11']
B, W = INK, WHITE


def write_cur(name, shapes):
    black, white, clear = 0, 1, 2
    pixels = [[clear] * 32 for _ in range(32)]
    badge = canvas(17, 17, None)
    render(badge, 0, 0, 17, 17, scaled(shapes, 17))
    for y in range(17):
        for x in range(17):
            if badge[y][x] is not None:
                pixels[14 + y][14 + x] = black if sum(badge[y][x]) < 384 else white
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            if c != ' ':
                pixels[y][x] = black if c == '1' else white
    xor, mask = bytearray(), bytearray()
    for y in range(31, -1, -1):  # bottom-up rows of 4 bytes
        for byte in range(4):
            xb = mb = 0
            for bit in range(8):
                p = pixels[y][byte * 8 + bit]
                xb |= (p == white) << (7 - bit)
                mb |= (p == clear) << (7 - bit)
            xor.append(xb)
            mask.append(mb)
    info = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    image = info + bytes((0, 0, 0, 0, 255, 255, 255, 0)) + xor + mask
    head = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, 0, 0, len(image), 22)
    with open(name, 'wb') as f:
        f.write(head + image)


def c_triangle(fill=W):  # a face
    return poly([(8, 2.5), (14, 13), (2, 13)], fill, B, 1.3)


def c_dots(pts):  # points: black dots with a white rim
    return picture(*[circle(x, y, 2.4, W) for x, y in pts], *[circle(x, y, 1.6, B) for x, y in pts])


def c_box():  # an object: a box seen from above the corner
    return picture(poly([(2, 6), (6, 2), (14, 2), (14, 10), (10, 14), (2, 14)], W, B, 1.2),
                   line([(2, 6), (10, 6), (14, 2)], B, 1.2), line([(10, 6), (10, 14)], B, 1.2))


def c_lasso(inner):  # a loop with its rope, around what it catches
    return picture(ellipse(8.5, 6.5, 6.5, 5, W, B), ellipse(8.5, 6.5, 6.5, 5, None, B),
                   line([(4, 10.5), (3, 13), (5, 15.5)], B, 1.3), inner)


def c_cross_arrows():  # move: arrows to the four sides
    return picture(rect(6.5, 1, 9.5, 15, W), rect(1, 6.5, 15, 9.5, W),
                   arrow(8, 8, 8, 2, B, 1.2, 4), arrow(8, 8, 8, 14, B, 1.2, 4),
                   arrow(8, 8, 2, 8, B, 1.2, 4), arrow(8, 8, 14, 8, B, 1.2, 4))


def c_image(inner):  # a background picture: a frame with a hill
    return picture(rect(1.5, 2.5, 14.5, 13.5, W, B, 1.2), poly([(2.5, 12.5), (6.5, 7), (9, 10), (11, 8), (13.5, 12.5)], B), inner)


def c_turn(cx, cy, r, a0, a1, w=1.8, size=5.0):  # a bent arrow with a head that shows at cursor size
    end = lambda a: (cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)))
    step = 12 if a1 > a0 else -12
    return picture(arc(cx, cy, r, a0, a1, B, w), arrow_head(end(a1 - step), end(a1), B, size))


CURSORS = {  # resource id: (file, picture)
    156: ('drawFace.cur', picture(c_triangle(), line([(2, 13), (8, 2.5)], B, 2.2), c_dots([(8, 2.5), (14, 13)]))),  # a face drawn point by point
    162: ('dragScale.cur', picture(rect(1, 1, 15, 15, W), handles(3, 3, 13, 13, B), arrow(6, 6, 11, 11, B, 1.2, 3.5))),
    165: ('dragRotate.cur', picture(circle(8, 8, 7.5, W), c_turn(8, 8, 5, 210, -40))),
    167: ('outsideImage.cur', picture(c_image([]), rect(0.5, 0.5, 6, 6, W), line([(1, 1), (6, 1), (6, 6), (1, 6), (1, 1)], B, 1.0))),  # a band starts outside
    174: ('cylinder.cur', picture(rect(3, 4, 13, 12, W), ellipse(8, 12, 5, 2.5, W, B, True), line([(3, 4), (3, 12)], B, 1.2),
                                  line([(13, 4), (13, 12)], B, 1.2), ellipse(8, 4, 5, 2.5, W, B))),
    182: ('movePin.cur', picture(line([(8, 8), (8, 16)], B, 1.6), circle(8, 5, 4.2, W, B, 1.4), circle(8, 5, 1.6, B))),
    188: ('insideImage.cur', picture(rect(1.5, 2.5, 14.5, 13.5, W, B, 1.2), arrow(8, 8, 13, 8, B, 1.2, 3.5),
                                     arrow(8, 8, 3, 8, B, 1.2, 3.5), arrow(8, 8, 8, 4, B, 1.2, 3.5),
                                     arrow(8, 8, 8, 12, B, 1.2, 3.5))),  # the picture is moved
    192: ('zoom.cur', picture(line([(10, 10), (15, 15)], B, 3), circle(6.5, 6.5, 5, W, B, 1.4), line([(4, 6.5), (9, 6.5)], B, 1.2),
                              line([(6.5, 4), (6.5, 9)], B, 1.2))),
    193: ('dragShift.cur', c_cross_arrows()),
    194: ('selectObject.cur', c_box()),
    232: ('selectFaces.cur', c_triangle(B)),
    233: ('selectVertices.cur', c_dots([(3.5, 12.5), (8, 3.5), (12.5, 12.5)])),
    234: ('lassoObject.cur', c_lasso(rect(6, 4, 11, 9, B))),
    235: ('lassoFaces.cur', c_lasso(poly([(8.5, 3), (12, 9), (5, 9)], B))),
    236: ('lassoVertices.cur', c_lasso(circle(8.5, 6.5, 2, B))),
    244: ('touchFaces.cur', picture(c_triangle(), circle(8, 9.5, 3, B), circle(8, 9.5, 1.2, W))),  # a face under the finger tip
    254: ('paint.cur', picture(line([(14.5, 1.5), (8.5, 7.5)], B, 2.2), poly([(8, 5.5), (10.5, 8), (8.5, 10), (6, 7.5)], W, B),
                               poly([(6, 7.5), (8.5, 10), (4.5, 14), (1.5, 14.5), (2, 11.5)], B))),  # a brush
    300: ('turnEdge.cur', picture(poly([(1.5, 1.5), (14.5, 1.5), (14.5, 14.5), (1.5, 14.5)], W, B, 1.2),
                                  line([(1.5, 14.5), (14.5, 1.5)], B, 1.4), circle(8, 8, 5, W), c_turn(8, 8, 3.4, 150, -100, 1.4, 4))),
                                  # the shared edge turns to the other diagonal
    436: ('selectPolygons.cur', poly([(8, 1.5), (14.5, 6.5), (12, 14), (4, 14), (1.5, 6.5)], B, B)),
}
for file, shapes in CURSORS.values():
    write_cur(file, shapes)


# The read-only guard's icon (resource 286): a yellow warning triangle with a padlock, 32 x 32,
# 32 bits and opaque on the dialogs' face colour (as the browse button's icon), which
# draws the same wherever the icon is shown.
def write_ico(name, pixels, clear):
    size = len(pixels)
    face = (240, 240, 240)
    colour = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b = face if pixels[y][x] == clear else pixels[y][x]
            colour += bytes((b, g, r, 255))
    mask = bytes(size * size // 8)
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = info + colour + mask
    head = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 22)
    with open(name, 'wb') as f:
        f.write(head + image)


CLEAR = (255, 0, 255)
warning = canvas(32, 32, CLEAR)
for y in range(2, 30):
    half = (y - 2) * 15 // 27
    for x in range(16 - half - 1, 16 + half + 1):
        edge = y == 29 or x in (16 - half - 1, 16 + half)
        warning[y][x] = (96, 64, 0) if edge else (250, 210, 0)
render(warning, 0, 0, 32, 32, scaled(padlock(5.2, 6.2, body=(176, 176, 176)), 32))  # locked: the file may not be written
write_ico('readOnly.ico', warning, CLEAR)


# The gizmo mapping dialog's texture buttons: the texture list's current texture (199, a
# stack of textures) and the resource library's item (200, books on a shelf), in the
# read-only icon's form.
def shape_icon(name, shapes):
    icon = canvas(32, 32, CLEAR)
    render(icon, 0, 0, 32, 32, scaled(shapes, 32))
    write_ico(name, icon, CLEAR)


# the texture list: a stack of textures, the top one checkered
shape_icon('textureList.ico', picture(rect(5.5, 1.5, 14.5, 10.5, (200, 224, 255), NAVY), rect(3.5, 3.5, 12.5, 12.5, (160, 192, 240), NAVY),
                                      rect(1.5, 5.5, 10.5, 14.5, WHITE, NAVY),
                                      *[rect(1.5 + 3 * i, 5.5 + 3 * j, 4.5 + 3 * i, 8.5 + 3 * j, (40, 150, 40))
                                        for i in range(3) for j in range(3) if (i + j) % 2 == 0]))
# the resource library: books on a shelf
shape_icon('resourceLibrary.ico', picture(rect(1.5, 3, 4.5, 13, (176, 40, 40), INK), rect(4.5, 2, 7.5, 13, (40, 80, 176), INK),
                                          rect(7.5, 4, 10, 13, (40, 140, 60), INK), poly([(10, 13), (12.2, 4.2), (15, 5), (12.8, 13.8)], GOLD, INK),
                                          rect(0.5, 13, 15.5, 14.5, (128, 72, 0))))


# The face properties' colour button (469): four colour squares in a dark frame.
colours = canvas(32, 32, CLEAR)
for y in range(4, 28):
    for x in range(4, 28):
        edge = x in (4, 27) or y in (4, 27)
        quarter = (y >= 16) * 2 + (x >= 16)
        colours[y][x] = (40, 40, 40) if edge else [(220, 40, 40), (40, 180, 40), (40, 80, 220), (240, 200, 0)][quarter]
write_ico('colours.ico', colours, CLEAR)
# The resource library's tree pictures (magenta shows through): ten 16 x 16 item images
# (0 root, 1 folder, 2 texture, 3 material, 4 missing, 5 parent folder, 6 picture, 7 model,
# 8 section, 9 script) and the source-control states, 5 x 16 each (cell 0 is never shown;
# 1 not controlled, 2 controlled, 3 checked out here, 4 elsewhere, 5 deleted).
def strip(width, count, height=16):
    return canvas(width * count, height, MAGENTA)


def folder(put, colour):
    box(put, 1, 4, 14, 13, (96, 72, 0), colour)
    for x in range(2, 7):
        put(x, 3, (96, 72, 0))


items = strip(16, 10)
drawings = [
    lambda put: box(put, 2, 2, 13, 13, (0, 0, 96), (96, 128, 224)),
    lambda put: folder(put, (240, 208, 96)),
    None, None, None, None, None, None, None, None,
]


def text_put(put, x, y, letters, ink):
    pixels = canvas(16, 16, None)
    text(pixels, x, y, letters, ink)
    for yy in range(16):
        for xx in range(16):
            if pixels[yy][xx]:
                put(xx, yy, pixels[yy][xx])


for index, draw in enumerate(drawings):
    if draw:
        draw(lambda x, y, colour, i=index: items[y].__setitem__(i * 16 + x, colour))
# 2 to 9 drawn from shapes: a checkered texture, a shaded material ball, a page struck
# out, the folder with an arrow up, a landscape, a box, a page with a marked band, a page
# of code.
for index, shapes in ((2, picture(rect(1.5, 1.5, 14.5, 14.5, None, DARK),
                                  *[rect(2 + 3 * i, 2 + 3 * j, 5 + 3 * i, 5 + 3 * j, (40, 80, 200) if (i + j) % 2 else (200, 224, 255))
                                    for i in range(4) for j in range(4)])),
                      (3, picture(circle(8, 8, 6.5, (40, 120, 200), INK), circle(6, 6, 2.2, (200, 230, 255)))),
                      (4, picture(page(3.5, 1.5, 12.5, 14.5), line([(3, 5), (13, 14)], RUST, 2), line([(13, 5), (3, 14)], RUST, 2))),
                      (5, picture(rect(1.5, 4.5, 14.5, 13.5, FOLDER, (96, 72, 0)), line([(2, 3.5), (6.5, 3.5)], (96, 72, 0)),
                                  arrow(8, 12.5, 8, 7.5, INK, 1.4, 3.5))),
                      (6, picture(rect(1.5, 2.5, 14.5, 13.5, (160, 208, 255), DARK), circle(11, 5.5, 1.8, GOLD),
                                  poly([(2, 13), (6, 7), (9, 10), (11, 8.5), (14, 13)], (40, 150, 40)))),
                      (7, cube(1.5, 2, 12.5)),
                      (8, picture(page(3.5, 1.5, 12.5, 14.5), rect(3.5, 6.5, 12.5, 9.5, GOLD, DARK))),
                      (9, picture(page(3.5, 1.5, 12.5, 14.5), line([(6, 5), (9, 5)], NAVY), line([(7, 8), (11, 8)], NAVY),
                                  line([(7, 11), (10, 11)], NAVY), line([(6, 12.5), (9, 12.5)], NAVY)))):
    render(items, index * 16, 0, 16, 16, shapes)
write_bmp('resLibraryItems.bmp', 160, 16, items)

states = strip(5, 6)
for index, colour in enumerate([None, (160, 160, 160), (0, 160, 0), (220, 0, 0), (0, 0, 220), (0, 0, 0)]):
    if colour:
        for y in range(5, 12):
            for x in range(0, 4):
                states[y][index * 5 + x] = colour
write_bmp('resLibraryStates.bmp', 30, 16, states)

# The texture library's thumbnail of a picture it cannot read (bitmap 135).
unknown = canvas(48, 48, (255, 255, 255))
box(lambda x, y, colour: unknown[y].__setitem__(x, colour), 0, 0, 47, 47, (128, 128, 128))
render(unknown, 0, 0, 48, 48, scaled(picture(  # a picture struck out: its file cannot be read
    rect(2.5, 3.5, 13.5, 12.5, (160, 208, 255), DARK), circle(10.5, 6, 1.3, GOLD),
    poly([(3, 12), (6.5, 7.5), (9, 10), (10.5, 9), (13, 12)], (40, 150, 40)),
    line([(3, 3), (13, 13)], RUST, 1.4), line([(13, 3), (3, 13)], RUST, 1.4)), 48))
write_bmp('texUnknown.bmp', 48, 48, unknown)

# The frame's tree pictures (bitmap 429, magenta shows through): 22 cells of 16 x 16, of
# which the script menu manager's tree shows 8 (folder), 20 (script) and 21 (separator).
tree = strip(16, 22)


def page(put):  # a page with lines of text and a bent corner
    box(put, 3, 1, 12, 14, (64, 64, 64), (255, 255, 255))
    for y in range(4, 13, 2):
        for x in range(5, 11 if y > 4 else 9):
            put(x, y, (0, 0, 160))
    for d in range(3):
        put(12 - d, 1 + d, MAGENTA)
    put(10, 3, (64, 64, 64)), put(10, 2, (64, 64, 64)), put(11, 3, (64, 64, 64))


def rule(put):  # a separator: a sunken line across the cell
    for x in range(1, 15):
        put(x, 7, (128, 128, 128)), put(x, 8, (255, 255, 255))


for index, draw in ((8, lambda put: folder(put, (240, 208, 96))), (20, page), (21, rule)):
    draw(lambda x, y, colour, i=index: tree[y].__setitem__(i * 16 + x, colour))
write_bmp('treeImages.bmp', 16 * 22, 16, tree)


# The programs' icons at 32 x 32 and 16 x 16, 32 bits with a mask, drawn from the same
# shapes on a 16-unit square: the installer's (a box with an arrow going into it).
def write_program_icon(path, shapes):
    images = []
    for size in (32, 16):
        pixels = canvas(size, size, None)
        render(pixels, 0, 0, size, size, scaled(shapes, size))
        colour, mask = bytearray(), bytearray()
        for y in range(size - 1, -1, -1):
            bits = bytearray(((size + 31) // 32) * 4)
            for x in range(size):
                p = pixels[y][x]
                colour += bytes((p[2], p[1], p[0], 255)) if p else bytes(4)
                if not p:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
        images.append((size, info + colour + mask))
    head, offset = struct.pack('<HHH', 0, 1, len(images)), 6 + 16 * len(images)
    for size, image in images:
        head += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, 'wb') as f:
        f.write(head + b''.join(image for _, image in images))


write_program_icon('../../installer/app/res/setup.ico', picture(
    poly([(1, 7), (8, 9.5), (8, 15.5), (1, 13)], (200, 150, 80), (96, 64, 0)),
    poly([(8, 9.5), (15, 7), (15, 13), (8, 15.5)], (170, 120, 60), (96, 64, 0)),
    poly([(1, 7), (8, 4.5), (15, 7), (8, 9.5)], (110, 80, 40), (96, 64, 0)),
    arrow(8, 0.5, 8, 6.5, (0, 128, 0), 2.2, 5)))
