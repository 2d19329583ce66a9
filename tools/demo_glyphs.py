"""Japanese words drawn into the sample game's pictures, from the IPA Gothic font that setup.sh
installs (package fonts-ipafont-gothic), the face the game itself writes its Gothic texts with.
Only the generator uses this; the game reads the finished pictures.

Two ways: word_ink and centred_ink render through FreeType, thresholded (button plates);
Writing blends words with 4 x 4 samples a pixel from the font's outlines, read here (name
plates, the chips, the ending's and the notice's lines)."""
import ctypes
import ctypes.util
import functools
import struct

FONT_FILES = ["/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"]


class _Vector(ctypes.Structure):
    _fields_ = [("x", ctypes.c_long), ("y", ctypes.c_long)]


class _Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class _GlyphSlot(ctypes.Structure):
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", ctypes.c_void_p * 2), ("metrics", ctypes.c_long * 8),
                ("linearHoriAdvance", ctypes.c_long), ("linearVertAdvance", ctypes.c_long), ("advance", _Vector),
                ("format", ctypes.c_uint), ("bitmap", _Bitmap), ("bitmap_left", ctypes.c_int),
                ("bitmap_top", ctypes.c_int)]


class _Face(ctypes.Structure):
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long), ("face_flags", ctypes.c_long),
                ("style_flags", ctypes.c_long), ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int), ("available_sizes", ctypes.c_void_p),
                ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p), ("generic", ctypes.c_void_p * 2),
                ("bbox", ctypes.c_long * 4), ("units_per_EM", ctypes.c_ushort), ("ascender", ctypes.c_short),
                ("descender", ctypes.c_short), ("height", ctypes.c_short), ("max_advance_width", ctypes.c_short),
                ("max_advance_height", ctypes.c_short), ("underline_position", ctypes.c_short),
                ("underline_thickness", ctypes.c_short), ("glyph", ctypes.POINTER(_GlyphSlot))]


FT_LOAD_RENDER = 1 << 2
FT_LOAD_NO_BITMAP = 1 << 3


@functools.lru_cache(maxsize=None)
def _face(size):
    lib = ctypes.CDLL(ctypes.util.find_library("freetype") or "libfreetype.so.6")
    library = ctypes.c_void_p()
    if lib.FT_Init_FreeType(ctypes.byref(library)) != 0:
        raise RuntimeError("FreeType did not start")
    face = ctypes.POINTER(_Face)()
    for path in FONT_FILES:
        if lib.FT_New_Face(library, path.encode(), 0, ctypes.byref(face)) == 0:
            break
    else:
        raise RuntimeError("no IPA Gothic font (setup.sh installs fonts-ipafont-gothic)")
    lib.FT_Set_Pixel_Sizes(face, 0, size)
    return lib, face


def word_ink(words, size):
    """The pixels of words at a pixel size: (width, height, set of (x, y)), the ink thresholded at
    half coverage so the pictures keep one look whatever FreeType's smoothing."""
    lib, face = _face(size)
    ascender = size * 7 // 8
    ink, pen = set(), 0
    for ch in words:
        if lib.FT_Load_Char(face, ord(ch), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0:
            raise RuntimeError("no glyph for %r" % ch)
        slot = face.contents.glyph.contents
        bitmap = slot.bitmap
        for row in range(bitmap.rows):
            for col in range(bitmap.width):
                if bitmap.buffer[row * bitmap.pitch + col] >= 128:
                    ink.add((pen + slot.bitmap_left + col, ascender - slot.bitmap_top + row))
        pen += slot.advance.x >> 6
    return pen, size, ink


def centred_ink(words, size, width, height):
    """The pixels of words drawn centred in a width x height cell."""
    w, h, ink = word_ink(words, size)
    if not ink:
        return set()
    left = min(x for x, _ in ink)
    right = max(x for x, _ in ink) + 1
    top = min(y for _, y in ink)
    bottom = max(y for _, y in ink) + 1
    dx = (width - (right - left)) // 2 - left
    dy = (height - (bottom - top)) // 2 - top
    return {(x + dx, y + dy) for x, y in ink}


# ---- outlines read here, blended with 4 x 4 samples ----

FONT_PATHS = ["/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
              "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"]
SAMPLES = 4


class Font:
    def __init__(self, path):
        self.data = data = open(path, "rb").read()
        count = struct.unpack_from(">H", data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units = struct.unpack_from(">H", data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", data, head + 50)[0] == 1
        hhea = self.tables["hhea"][0]
        self.ascender, self.descender = struct.unpack_from(">hh", data, hhea + 4)
        self.metrics = struct.unpack_from(">H", data, hhea + 34)[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        data, base = self.data, self.tables["cmap"][0]
        count = struct.unpack_from(">H", data, base + 2)[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
            sub = base + offset
            if platform == 3 and encoding == 1 and struct.unpack_from(">H", data, sub)[0] == 4:
                return self._format4(sub)
        raise ValueError("no Unicode character map")

    def _format4(self, sub):
        data = self.data
        segs = struct.unpack_from(">H", data, sub + 6)[0] // 2
        ends = struct.unpack_from(">%dH" % segs, data, sub + 14)
        starts = struct.unpack_from(">%dH" % segs, data, sub + 16 + 2 * segs)
        deltas = struct.unpack_from(">%dh" % segs, data, sub + 16 + 4 * segs)
        range_at = sub + 16 + 6 * segs
        ranges = struct.unpack_from(">%dH" % segs, data, range_at)
        table = {}
        for i in range(segs):
            for code in range(starts[i], ends[i] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[i] == 0:
                    glyph = (code + deltas[i]) & 0xFFFF
                else:
                    at = range_at + 2 * i + ranges[i] + 2 * (code - starts[i])
                    glyph = struct.unpack_from(">H", data, at)[0]
                    glyph = (glyph + deltas[i]) & 0xFFFF if glyph else 0
                table[code] = glyph
        return table

    def advance(self, glyph):
        hmtx = self.tables["hmtx"][0]
        return struct.unpack_from(">H", self.data, hmtx + 4 * min(glyph, self.metrics - 1))[0]

    def _glyph_range(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            a, b = struct.unpack_from(">II", self.data, loca + 4 * glyph)
        else:
            a, b = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * glyph))
        return self.tables["glyf"][0] + a, b - a

    def contours(self, glyph, dx=0, dy=0):
        """The glyph's closed outlines in font units, each a list of (x, y, on-curve)."""
        at, length = self._glyph_range(glyph)
        if length == 0:
            return []
        data = self.data
        count = struct.unpack_from(">h", data, at)[0]
        if count < 0:
            return self._composite(at + 10, dx, dy)
        ends = struct.unpack_from(">%dH" % count, data, at + 10)
        points = ends[-1] + 1 if count else 0
        at += 10 + 2 * count
        at += 2 + struct.unpack_from(">H", data, at)[0]
        flags = []
        while len(flags) < points:
            flag = data[at]
            at += 1
            flags.append(flag)
            if flag & 8:
                flags.extend([flag] * data[at])
                at += 1
        coords = []
        for short, same in ((2, 16), (4, 32)):
            value, out = 0, []
            for flag in flags[:points]:
                if flag & short:
                    step = data[at]
                    at += 1
                    value += step if flag & same else -step
                elif not flag & same:
                    value += struct.unpack_from(">h", data, at)[0]
                    at += 2
                out.append(value)
            coords.append(out)
        result, start = [], 0
        for end in ends:
            result.append([(coords[0][i] + dx, coords[1][i] + dy, flags[i] & 1) for i in range(start, end + 1)])
            start = end + 1
        return result

    def _composite(self, at, dx, dy):
        data, result = self.data, []
        while True:
            flags, glyph = struct.unpack_from(">HH", data, at)
            at += 4
            if flags & 1:
                ox, oy = struct.unpack_from(">hh", data, at)
                at += 4
            else:
                ox, oy = struct.unpack_from(">bb", data, at)
                at += 2
            at += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
            result += self.contours(glyph, dx + ox, dy + oy)
            if not flags & 0x20:
                return result


_font = None


def font():
    global _font
    if _font is None:
        for path in FONT_PATHS:
            try:
                _font = Font(path)
                break
            except OSError:
                continue
        else:
            raise SystemExit("demo_glyphs: no IPA Gothic font (install fonts-ipafont-gothic)")
    return _font


def _segments(contour, scale, ox, oy):
    """The contour as straight edges in pixel space (y down), curves cut into eight pieces."""
    pts = [(ox + x * scale, oy - y * scale, on) for x, y, on in contour]
    n = len(pts)
    if n < 2:
        return []
    # Start on a point that lies on the curve (or midway between two that do not).
    first = next((i for i in range(n) if pts[i][2]), None)
    if first is None:
        a, b = pts[0], pts[1]
        pts = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 1)] + pts[1:] + pts[:1]
        first = 0
    pts = pts[first:] + pts[:first]
    out, cur, ctrl = [], pts[0][:2], None
    for x, y, on in pts[1:] + [pts[0]]:
        if on:
            if ctrl is None:
                out.append((cur, (x, y)))
            else:
                out += _curve(cur, ctrl, (x, y))
                ctrl = None
            cur = (x, y)
        elif ctrl is None:
            ctrl = (x, y)
        else:
            mid = ((ctrl[0] + x) / 2, (ctrl[1] + y) / 2)
            out += _curve(cur, ctrl, mid)
            cur, ctrl = mid, (x, y)
    return out


def _curve(a, c, b, pieces=8):
    out, prev = [], a
    for i in range(1, pieces + 1):
        t = i / pieces
        u = 1 - t
        p = (u * u * a[0] + 2 * u * t * c[0] + t * t * b[0], u * u * a[1] + 2 * u * t * c[1] + t * t * b[1])
        out.append((prev, p))
        prev = p
    return out


def text_mask(words, size):
    """The coverage (0..1) of words set in one line at a pixel size: (width, height, rows)."""
    f = font()
    scale = size / f.units
    ascent = f.ascender * scale
    height = int(round((f.ascender - f.descender) * scale))
    edges, pen = [], 0.0
    for ch in words:
        glyph = f.cmap.get(ord(ch), 0)
        for contour in f.contours(glyph):
            edges += _segments(contour, scale, pen, ascent)
        pen += f.advance(glyph) * scale
    width = max(1, int(pen + 0.999))
    cover = [[0] * width for _ in range(height)]
    for sy in range(height * SAMPLES):
        y = (sy + 0.5) / SAMPLES
        hits = []
        for (x0, y0), (x1, y1) in edges:
            if (y0 <= y < y1) or (y1 <= y < y0):
                hits.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
        hits.sort()
        wind, row = 0, cover[sy // SAMPLES]
        for i, (x, w) in enumerate(hits):
            wind += w
            if wind != 0 and i + 1 < len(hits):
                left, right = x, hits[i + 1][0]
                s0 = max(0, int(left * SAMPLES + 0.5))
                s1 = min(width * SAMPLES, int(right * SAMPLES + 0.5))
                for sx in range(s0, s1):
                    row[sx // SAMPLES] += 1
    full = SAMPLES * SAMPLES
    return width, height, [[min(1.0, v / full) for v in row] for row in cover]


def text_width(words, size):
    f = font()
    return sum(f.advance(f.cmap.get(ord(ch), 0)) for ch in words) * size / f.units


class Writing:
    """Lines of words placed on a picture; pixel(x, y, under) blends them over what lies under."""

    def __init__(self):
        self.marks = []

    def add(self, words, size, x, y, colour, centre=False, shadow=None):
        w, h, rows = text_mask(words, size)
        if centre:
            x -= w // 2
        if shadow:
            self.marks.append((x + 1, y + 1, w, h, rows, shadow))
        self.marks.append((x, y, w, h, rows, colour))
        return w

    def pixel(self, x, y, under):
        out = under
        for mx, my, w, h, rows, colour in self.marks:
            if mx <= x < mx + w and my <= y < my + h:
                a = rows[y - my][x - mx]
                if a > 0:
                    base = out[:3]
                    mixed = tuple(int(base[i] + (colour[i] - base[i]) * a + 0.5) for i in range(3))
                    out = mixed + tuple(out[3:]) if len(out) > 3 else mixed
                    if len(out) > 3 and out[3] < 255:
                        out = mixed + (max(out[3], int(255 * a)),)
        return out
