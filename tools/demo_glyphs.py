"""Words drawn into the sample game's pictures (name plates, the chips, the ending's and the
notice's lines): a small reader of TrueType outlines and a rasteriser with 4 x 4 samples a pixel.

It reads the IPA Gothic font that setup.sh installs (package fonts-ipafont-gothic), so the
pictures come out the same on every machine with that package."""
import struct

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
