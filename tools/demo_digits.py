"""The digits of the sample game's number fonts on the map and in the battle animation.

A number object draws its digits side by side, each its cell's width further left, so every
glyph here keeps clear columns on both sides of its cell: two digits never touch. The glyphs
are drawn on a 5 x 7 grid (rounded, so that a 3 never reads as a mirrored E) and stretched to
the glyph box a font asks for, with a dark outline that keeps them legible over pictures."""

# 0-9, then the minus and the plus (the order of a number symbol's sprites).
GLYPHS = [
    ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    ["01110", "10001", "00001", "00110", "00001", "10001", "01110"],
    ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
]


def digit_strip(cell_w, cell_h, glyph_w, glyph_h, ink, outline=(16, 14, 12)):
    """A pixel function (x, y) -> RGBA of twelve cells of cell_w x cell_h, left to right: each
    glyph stretched to glyph_w x glyph_h, centred in its cell, outlined one pixel wide. The cell
    must leave at least one clear column beside the outline."""
    assert glyph_w >= 5 and glyph_w + 3 <= cell_w and glyph_h + 2 <= cell_h, "digits would touch"
    x0, y0 = (cell_w - glyph_w) // 2, (cell_h - glyph_h) // 2

    def lit(cell, gx, gy):
        if not (0 <= gx < glyph_w and 0 <= gy < glyph_h):
            return False
        return GLYPHS[cell][gy * 7 // glyph_h][gx * 5 // glyph_w] == "1"

    def pixel(x, y):
        cell, cx, cy = x // cell_w, x % cell_w, y
        if cell >= len(GLYPHS):
            return (0, 0, 0, 0)
        gx, gy = cx - x0, cy - y0
        if lit(cell, gx, gy):
            return tuple(ink) + (255,)
        if outline and any(lit(cell, gx + dx, gy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            return tuple(outline) + (255,)
        return (0, 0, 0, 0)
    return pixel


def bold_digit_cell(cell, cx, cy, cell_w, cell_h):
    """Whether pixel (cx, cy) of a cell_w x cell_h cell is inked for glyph `cell` (0-9, minus,
    plus): the 5 x 7 glyph one pixel a column, each stroke doubled to the right (six wide),
    rows stretched evenly to the most of the cell's height a whole multiple of seven allows,
    centred. Two clear columns stay on each side of a cell of ten."""
    glyph_h = cell_h // 7 * 7
    x0, y0 = (cell_w - 6) // 2, (cell_h - glyph_h) // 2
    gx, gy = cx - x0, cy - y0
    if not (0 <= gy < glyph_h) or not (0 <= gx < 6) or not 0 <= cell < len(GLYPHS):
        return False
    row = GLYPHS[cell][gy * 7 // glyph_h]
    return (gx < 5 and row[gx] == "1") or (gx >= 1 and row[gx - 1] == "1")
