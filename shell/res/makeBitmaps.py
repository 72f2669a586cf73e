#!/usr/bin/env python3
# Writes the editor's bar pictures: the tool-bar strips (16 x 15 per button, light grey
# 192,192,192 shows through), the status light's strip of four 32 x 32 cells, the two
# pictures of the document-state bar, the side bars' pictures in the shared strip of
# small images, and the views' cursors (an arrow with the mode's letters). Run it from
# this folder after changing a picture.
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


def tool_bar(name, buttons):
    pixels = canvas(16 * len(buttons), 15, GREY)
    for i, (letters, colour) in enumerate(buttons):
        left = i * 16
        if callable(letters):  # a picture of its own instead of letters in a frame
            letters(lambda x, y, c, left=left: pixels[y].__setitem__(left + x, c))
            continue
        for x in range(left + 1, left + 15):  # a frame of the button's colour
            pixels[1][x] = pixels[13][x] = colour
        for y in range(1, 14):
            pixels[y][left + 1] = pixels[y][left + 14] = colour
        width = 4 * len(letters) - 1
        text(pixels, left + (16 - width) // 2, 5, letters, (0, 0, 0))
    write_bmp(name, len(pixels[0]), 15, pixels)


BLUE, GREEN, RED, BROWN, PURPLE = (0, 0, 160), (0, 128, 0), (176, 0, 0), (128, 96, 0), (128, 0, 128)


def wires_in_solid(put):  # a filled square with its wire edges and a diagonal drawn over it
    for y in range(2, 13):
        for x in range(2, 14):
            put(x, y, (96, 160, 224))
    for k in range(2, 14):
        put(k, 2, (0, 0, 0)), put(k, 12, (0, 0, 0))
    for k in range(2, 13):
        put(2, k, (0, 0, 0)), put(13, k, (0, 0, 0)), put(2 + (k - 2) * 11 // 10, k, (0, 0, 0))


tool_bar('mainToolBar.bmp', [('N', BLUE), ('O', BLUE), ('S', BLUE), ('<', BROWN), ('>', BROWN), ('OP', PURPLE)])
# Cell 5 of the view control bar: Wires In Solid.
tool_bar('viewToolBar.bmp', [('F', GREEN), ('L', GREEN), ('T', GREEN), ('3D', GREEN), ('4', GREEN),
                             (wires_in_solid, None)])
tool_bar('editToolBar.bmp', [('O', BLUE), ('F', BLUE), ('V', BLUE), ('P', BLUE), ('^', RED), ('*', RED),
                              ('L', BROWN), ('US', BROWN), ('MN', BROWN), ('LA', RED)])
tool_bar('selectionToolBar.bmp', [('C', PURPLE), ('-', PURPLE), ('+', PURPLE), ('X', PURPLE), ('CI', PURPLE),
                                   ('R', PURPLE)])
tool_bar('sourceToolBar.bmp', [('G', GREEN), ('CI', GREEN), ('U', RED), ('CO', GREEN), ('H', BLUE), ('R', BLUE)])
# The UV editor's tool bar beside its resources.
tool_bar('../uveditor/uvToolBar.bmp', [('+', GREEN), ('-', RED), ('ID', GREEN), ('<', BROWN), ('>', BROWN),
                                       ('C', BLUE), ('P', BLUE), ('X', RED), ('B', PURPLE), ('M', PURPLE),
                                       ('S', PURPLE), ('AS', PURPLE), ('H', PURPLE), ('V', PURPLE), ('T', PURPLE),
                                       ('SU', GREEN), ('UD', GREEN), ('UN', GREEN), ('L', BROWN), ('AC', BROWN),
                                       ('BL', BROWN), ('GS', BLUE), ('AU', BLUE), ('Z', GREEN), ('FB', GREEN),
                                       ('FU', GREEN), ('FS', GREEN)])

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
    text(pixels, 128, 172, 'MODEL EDITOR', accent, 3)
    write_bmp(name, width, height, pixels)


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
# arrow's tip (0, 0).
ARROW = ['1', '11', '121', '1221', '12221', '122221', '1222221', '12222221', '122222221', '1222221111',
         '1221221', '121 1221', '11  1221', '1    1221', '     1221', '      11']


def write_cur(name, letters):
    black, white, clear = 0, 1, 2
    pixels = [[clear] * 32 for _ in range(32)]
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            if c != ' ':
                pixels[y][x] = black if c == '1' else white
    width = 4 * len(letters) + 1
    left, top = 31 - width, 24
    for y in range(top, top + 7):
        for x in range(left, left + width):
            pixels[y][x] = white
    for i, letter in enumerate(letters):
        for r, bits in enumerate(FONT[letter]):
            for c, bit in enumerate(bits):
                if bit == '1':
                    pixels[top + 1 + r][left + 1 + 4 * i + c] = black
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


CURSORS = {  # resource id: (file, letters)
    156: ('drawFace.cur', 'DF'), 162: ('dragScale.cur', 'SC'), 165: ('dragRotate.cur', 'RO'),
    167: ('outsideImage.cur', 'O'), 174: ('cylinder.cur', 'CY'), 182: ('movePin.cur', 'P'),
    188: ('insideImage.cur', 'I'), 192: ('zoom.cur', 'Z'), 193: ('dragShift.cur', '+'),
    194: ('selectObject.cur', 'O'), 232: ('selectFaces.cur', 'F'), 233: ('selectVertices.cur', 'V'),
    234: ('lassoObject.cur', 'LO'), 235: ('lassoFaces.cur', 'LF'), 236: ('lassoVertices.cur', 'LV'),
    244: ('touchFaces.cur', 'TF'), 254: ('paint.cur', 'PA'), 300: ('turnEdge.cur', 'TE'),
    436: ('selectPolygons.cur', 'PO'),
}
for file, letters in CURSORS.values():
    write_cur(file, letters)


# The read-only guard's icon (resource 286): a yellow warning triangle with "RO", 32 x 32,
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
text(warning, 9, 17, 'RO', (0, 0, 0), 2)
write_ico('readOnly.ico', warning, CLEAR)


# The gizmo mapping dialog's texture buttons: the texture list's current texture (199, a
# striped picture with "TL") and the resource library's item (200, stacked books with
# "RL"), in the read-only icon's form.
def button_icon(name, letters, stripe):
    icon = canvas(32, 32, CLEAR)
    for y in range(4, 28):
        for x in range(4, 28):
            edge = x in (4, 27) or y in (4, 27)
            icon[y][x] = (40, 40, 40) if edge else stripe if (y // 4) % 2 else (250, 250, 250)
    for y in range(9, 23):
        for x in range(7, 25):
            icon[y][x] = (255, 255, 255)
    text(icon, 9, 11, letters, (0, 0, 160), 2)
    write_ico(name, icon, CLEAR)


button_icon('textureList.ico', 'TL', (120, 180, 120))
button_icon('resourceLibrary.ico', 'RL', (180, 140, 90))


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


def letter_cell(put, letters, ink, paper):
    box(put, 1, 1, 14, 14, (64, 64, 64), paper)
    pixels = canvas(16, 16, None)
    text(pixels, 8 - 2 * len(letters), 6, letters, ink)
    for y in range(16):
        for x in range(16):
            if pixels[y][x]:
                put(x, y, pixels[y][x])


items = strip(16, 10)
drawings = [
    lambda put: box(put, 2, 2, 13, 13, (0, 0, 96), (96, 128, 224)),
    lambda put: folder(put, (240, 208, 96)),
    lambda put: letter_cell(put, 'T', (0, 0, 160), (200, 224, 255)),
    lambda put: letter_cell(put, 'M', (0, 96, 0), (200, 255, 200)),
    lambda put: letter_cell(put, 'X', (176, 0, 0), (255, 220, 220)),
    lambda put: (folder(put, (240, 208, 96)), text_put(put, 6, 6, '^', (0, 0, 0))),
    lambda put: letter_cell(put, 'P', (96, 0, 96), (255, 230, 255)),
    lambda put: letter_cell(put, 'O', (64, 64, 64), (230, 230, 230)),
    lambda put: letter_cell(put, 'S', (0, 96, 96), (210, 250, 250)),
    lambda put: letter_cell(put, 'Z', (128, 64, 0), (255, 240, 210)),
]


def text_put(put, x, y, letters, ink):
    pixels = canvas(16, 16, None)
    text(pixels, x, y, letters, ink)
    for yy in range(16):
        for xx in range(16):
            if pixels[yy][xx]:
                put(xx, yy, pixels[yy][xx])


for index, draw in enumerate(drawings):
    draw(lambda x, y, colour, i=index: items[y].__setitem__(i * 16 + x, colour))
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
text(unknown, 6, 17, '???', (176, 0, 0), 3)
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
