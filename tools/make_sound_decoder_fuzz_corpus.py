#!/usr/bin/env python3
"""Writes the seed corpus of the sound decoder fuzz target under tests/fuzz/sound_decoder/.

The first byte of a seed picks the decoder by its low two bits (0 compressed WAVE, 1 MP3,
2 Ogg Vorbis, 3 MIDI) and where the target seeks by the rest; the rest is a small file made
here from scratch: WAVE files in the compressed formats built block by block, MP3 frames of
silence and of noise, MIDI songs, and Ogg Vorbis files encoded by tools/ogg_encode (found as
tools/demo_common.py finds it; VDR_OGG_ENCODE names it elsewhere).
Run from the repository root: python3 tools/make_sound_decoder_fuzz_corpus.py
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_common import find_ogg_encoder  # noqa: E402
from make_sound_fuzz_corpus import chunk, varlen, smf as plain_smf  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "sound_decoder")


def noise(n, seed):
    """n bytes of a fixed pseudo-random sequence."""
    out = bytearray()
    x = seed
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(x >> 16 & 0xFF)
    return bytes(out)


def wave(fmt, data, frames=None):
    body = b"WAVE" + chunk(b"fmt ", fmt)
    if frames is not None:
        body += chunk(b"fact", struct.pack("<I", frames))
    body += chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt_record(tag, channels, rate, avg, align, bits, extra=None):
    out = struct.pack("<HHIIHH", tag, channels, rate, avg, align, bits)
    if extra is not None:
        out += struct.pack("<H", len(extra)) + extra
    return out


def ima_adpcm(channels, blocks, align=256, rate=11025):
    per_block = (align - 4 * channels) * 8 // (4 * channels) + 1
    fmt = fmt_record(0x11, channels, rate, rate * align // per_block, align, 4, struct.pack("<H", per_block))
    data = b""
    for b in range(blocks):
        for c in range(channels):
            data += struct.pack("<hBB", 1000 * (b + 1) * (1 if c == 0 else -1), 20 + 10 * c, 0)
        data += noise(align - 4 * channels, 7 + b)
    return wave(fmt, data, per_block * blocks)


MS_COEFFICIENTS = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]


def ms_adpcm(channels, blocks, align=256, rate=8000):
    per_block = (align - 7 * channels) * 8 // (4 * channels) + 2
    extra = struct.pack("<HH", per_block, len(MS_COEFFICIENTS))
    for a, b in MS_COEFFICIENTS:
        extra += struct.pack("<hh", a, b)
    fmt = fmt_record(2, channels, rate, rate * align // per_block, align, 4, extra)
    data = b""
    for b in range(blocks):
        head = bytes((b + c) % 7 for c in range(channels))
        head += b"".join(struct.pack("<h", 16 + 40 * c) for c in range(channels))
        head += b"".join(struct.pack("<h", 300 - 50 * c) for c in range(channels))
        head += b"".join(struct.pack("<h", -200 + 25 * c) for c in range(channels))
        data += head + noise(align - 7 * channels, 11 + b)
    return wave(fmt, data, per_block * blocks)


def companded(tag, channels, frames, rate=8000):
    fmt = fmt_record(tag, channels, rate, rate * channels, channels, 8, b"")
    tone = bytes(int(128 + 100 * math.sin(i / 3.0)) & 0xFF for i in range(frames * channels))
    return wave(fmt, tone, frames)


def gsm610(blocks):
    fmt = fmt_record(0x31, 1, 8000, 1625, 65, 0, struct.pack("<H", 320))
    return wave(fmt, noise(65 * blocks, 3), 320 * blocks)


def float_wave(channels, frames, rate=22050):
    fmt = fmt_record(3, channels, rate, rate * 4 * channels, 4 * channels, 32, b"")
    data = b"".join(struct.pack("<f", 0.5 * math.sin(i / 5.0)) for i in range(frames * channels))
    return wave(fmt, data, frames)


def extensible_pcm(channels, frames, rate=16000):
    pcm_guid = struct.pack("<IHH", 1, 0, 0x10) + bytes((0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71))
    extra = struct.pack("<HI", 16, 3 if channels == 2 else 4) + pcm_guid
    fmt = fmt_record(0xFFFE, channels, rate, rate * 2 * channels, 2 * channels, 16, extra)
    data = b"".join(struct.pack("<h", int(8000 * math.sin(i / 4.0))) for i in range(frames * channels))
    return wave(fmt, data)


BITRATES = {1: [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
            2: [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
            3: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]}
RATES = [44100, 48000, 32000]


def mpeg_frame(layer, bit_index, rate_index, mono=False, crc=False, body=None, padding=0):
    """One MPEG-1 audio frame; its body is zeros (silence) unless given (cut or padded to fit)."""
    header = bytes((0xFF, 0xF8 | ((4 - layer) << 1) | (0 if crc else 1),
                    bit_index << 4 | rate_index << 2 | padding << 1, 0xC0 if mono else 0x00))
    kbit = BITRATES[layer][bit_index]
    if layer == 1:
        length = (12 * kbit * 1000 // RATES[rate_index] + padding) * 4
    else:
        length = 144 * kbit * 1000 // RATES[rate_index] + padding
    rest = length - 4
    body = (body or b"")[:rest]
    return header + body + b"\0" * (rest - len(body))


def xing_frame(frames, bytes_total):
    """A silent layer III frame that carries an info header with the frame and byte counts."""
    side = b"\0" * 32
    info = b"Xing" + struct.pack(">II", 3, frames) + struct.pack(">I", bytes_total)
    return mpeg_frame(3, 9, 0, body=side + info)


def id3v2(version, size, footer=False):
    flags = 0x10 if footer else 0
    size_bytes = bytes((size >> 21 & 0x7F, size >> 14 & 0x7F, size >> 7 & 0x7F, size & 0x7F))
    frame = b"TIT2" + struct.pack(">I", 9) + b"\0\0" + b"\0a title"
    body = (frame + b"\0" * size)[:size]
    out = b"ID3" + bytes((version, 0, flags)) + size_bytes + body
    if footer:
        out += b"3DI" + bytes((version, 0, flags)) + size_bytes
    return out


def smf(tracks, division=96, fmt=1):
    return plain_smf(tracks, division, fmt)


def track(events):
    """events: (delta, bytes) pairs; the end of track follows."""
    return b"".join(varlen(d) + e for d, e in events) + b"\0\xff\x2f\0"


def tempo(us_per_quarter):
    return b"\xff\x51\x03" + struct.pack(">I", us_per_quarter)[1:]


def melody(channel, notes, length=48, program=None):
    events = []
    if program is not None:
        events.append((0, bytes((0xC0 | channel, program))))
    for n in notes:
        events.append((0, bytes((0x90 | channel, n, 100))))
        events.append((length, bytes((0x80 | channel, n, 0))))
    return events


def ogg_crc(page):
    crc = 0
    for b in page:
        crc ^= b << 24
        for _ in range(8):
            crc = (crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def reserial(ogg, serial):
    """The same Ogg stream under another serial number, every page's checksum made again."""
    out = bytearray()
    at = 0
    while at < len(ogg):
        segments = ogg[at + 26]
        table = ogg[at + 27:at + 27 + segments]
        size = 27 + segments + sum(table)
        page = bytearray(ogg[at:at + size])
        page[14:18] = struct.pack("<I", serial)
        page[22:26] = b"\0\0\0\0"
        page[22:26] = struct.pack("<I", ogg_crc(page))
        out += page
        at += size
    return bytes(out)


def encode_ogg(encoder, channels, rate, frames, quality):
    data = b"".join(struct.pack("<h", int(12000 * math.sin(i * (c + 1) / 7.0)))
                    for i in range(frames) for c in range(channels))
    pcm = wave(fmt_record(1, channels, rate, rate * 2 * channels, 2 * channels, 16), data)
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.wav")
        target = os.path.join(folder, "out.ogg")
        with open(source, "wb") as f:
            f.write(pcm)
        subprocess.run([encoder, source, target, str(quality)], check=True)
        with open(target, "rb") as f:
            return f.read()


def main():
    os.makedirs(ROOT, exist_ok=True)
    silent = b"".join(mpeg_frame(3, 9, 0) for _ in range(4))
    noisy = b"".join(mpeg_frame(3, 9, 0, padding=i & 1, body=noise(420, 20 + i)) for i in range(4))
    seeds = {
        "wave_ima_adpcm_mono": b"\x00" + ima_adpcm(1, 2),
        "wave_ima_adpcm_stereo": b"\x44" + ima_adpcm(2, 1, align=512),
        "wave_ms_adpcm_mono": b"\x80" + ms_adpcm(1, 2),
        "wave_ms_adpcm_stereo": b"\xc0" + ms_adpcm(2, 1, align=512),
        "wave_mulaw": b"\x20" + companded(7, 1, 400),
        "wave_alaw_stereo": b"\x60" + companded(6, 2, 200),
        "wave_gsm610": b"\xa0" + gsm610(2),
        "wave_float": b"\x10" + float_wave(1, 200),
        "wave_extensible_pcm": b"\xf0" + extensible_pcm(2, 150),
        "mp3_layer3_silence": b"\x01" + silent,
        "mp3_layer3_noise": b"\x81" + noisy,
        "mp3_layer3_mono_crc_48k": b"\x41" + b"".join(
            mpeg_frame(3, 5, 1, mono=True, crc=True, body=noise(300, 40 + i)) for i in range(3)),
        "mp3_layer3_xing": b"\xc1" + xing_frame(4, 5 * 417) + silent,
        "mp3_layer2": b"\x21" + b"".join(mpeg_frame(2, 8, 0, body=noise(60, 50 + i)) for i in range(3)),
        "mp3_layer1_32k": b"\x61" + b"".join(mpeg_frame(1, 4, 2, body=noise(40, 60 + i)) for i in range(3)),
        "mp3_id3v2_and_v1_tags": b"\xa1" + id3v2(3, 40) + silent + b"TAG" + b"\0" * 125,
        "mp3_id3v24_footer": b"\xe1" + id3v2(4, 30, footer=True) + noisy,
        "midi_melody_format0": b"\x03" + smf([track(
            [(0, tempo(400000)), (0, b"\xb0\x07\x64"), (0, b"\xb0\x0a\x20")] +
            melody(0, [60, 62, 64, 65, 67], program=5) +
            [(0, b"\xe0\x00\x50"), (10, b"\xd0\x40"), (0, b"\xa0\x3c\x20"), (0, b"\xb0\x40\x7f"),
             (20, b"\xb0\x40\x00")])], fmt=0),
        "midi_three_tracks_tempo_changes": b"\x83" + smf([
            track([(0, tempo(500000)), (96, tempo(250000)), (192, tempo(750000)), (0, b"\xff\x58\x04\x04\x02\x18\x08")]),
            track(melody(1, [48, 55, 52, 60], length=96, program=33)),
            # Drums in running status after a text event.
            track([(0, b"\xff\x01\x04drum"), (0, b"\x99\x24\x64"), (24, b"\x26\x64"), (24, b"\x24\x00"),
                   (24, b"\x89\x26\x00")])]),
        "midi_sysex_and_escape": b"\x43" + smf([track(
            [(0, b"\xf0\x05\x7e\x7f\x09\x01\xf7"), (0, b"\xf7\x02\xf3\x01")] + melody(2, [70, 72], length=30))],
            fmt=0),
        "midi_smpte_division": b"\xc3" + smf([track(melody(3, [50, 53, 57], length=40))], division=0xE728, fmt=0),
        "midi_long_for_seeks": b"\xe3" + smf([track(
            [(0, tempo(300000 + 20000 * (i % 5))) if i % 8 == 0 else (0, bytes((0xB0, 1, i & 0x7F)))
             for i in range(64)] +
            melody(4, [40 + (i * 7) % 40 for i in range(60)], length=96, program=48))], fmt=0),
    }
    encoder = find_ogg_encoder()
    if encoder:
        mono = encode_ogg(encoder, 1, 8000, 800, 0.0)
        stereo = encode_ogg(encoder, 2, 11025, 600, -0.1)
        seeds["ogg_mono"] = b"\x02" + mono
        seeds["ogg_stereo"] = b"\x82" + stereo
        # Two streams one after the other: the decoder's chained-file paths.
        seeds["ogg_chained"] = b"\xc2" + mono + reserial(stereo, 0x10203)
    else:
        print("no tools/ogg_encode built; the Ogg seeds are left as they are", file=sys.stderr)
    for name, data in seeds.items():
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
