"""Japanese words drawn into the sample game's pictures (button plates), rendered with FreeType
from the IPA Gothic font that setup.sh installs, the face the game itself writes its Gothic texts
with. Only the generator uses this; the game reads the finished pictures."""
import ctypes
import ctypes.util
import functools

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
