#!/usr/bin/env python3
"""Writes the seed corpus of the sound fuzz target under tests/fuzz/sound/.

The first byte of a seed picks the reader (0 RIFF WAVE, 1 MP3 checks, 2 SMF tempo map); the
rest is a small file made here from scratch.
Run from the repository root: python3 tools/make_sound_fuzz_corpus.py
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "sound")


def chunk(tag, body):
    pad = b"\0" if len(body) % 2 else b""
    return tag + struct.pack("<I", len(body)) + body + pad


def wave(fmt_tag=1, channels=2, bits=16, rate=22050, data=b"\1\2\3\4" * 8, fmt_size=16, extra=b""):
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * align, align, bits)
    fmt = (fmt + b"\0" * 4)[:fmt_size]
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"data", data) + extra
    return b"RIFF" + struct.pack("<I", len(body)) + body


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, (v & 0x7F) | 0x80)
        v >>= 7
    return bytes(out)


def smf(tracks, division=480, fmt=1):
    out = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    for t in tracks:
        out += b"MTrk" + struct.pack(">I", len(t)) + t
    return out


def main():
    os.makedirs(ROOT, exist_ok=True)
    tempo = b"\0\xff\x51\x03\x07\xa1\x20"
    notes = b"\0\x90\x3c\x64" + varlen(480) + b"\x3c\x00" + varlen(480) + b"\x80\x3c\x00\0\xff\x2f\0"
    mp3 = b"\xff\xfb\x90\x64" + b"\0" * 400
    seeds = {
        "wave_pcm": b"\0" + wave(),
        "wave_list_after_data": b"\0" + wave(extra=chunk(b"LIST", b"INFOICMT\0\0\0\0")),
        "wave_fmt18": b"\0" + wave(fmt_size=18),
        "wave_adpcm": b"\0" + wave(fmt_tag=2, bits=4),
        "wave_cut": b"\0" + wave()[:40],
        "mp3_plain": b"\1" + mp3,
        "mp3_id3v24_footer_tag": b"\1" + b"ID3\x04\0\x10\0\0\0\x10" + b"\0" * 36 + mp3 + b"TAG" + b"\0" * 125,
        "mp3_mpeg2": b"\1" + b"\xff\xf3\x90\x64" + b"\0" * 200,
        "smf_tempo_change": b"\2" + smf([tempo + b"\x83\x60\xff\x51\x03\x03\xd0\x90\0\xff\x2f\0", notes]),
        "smf_smpte": b"\2" + smf([notes], division=0xE728, fmt=0),
        "smf_running_sysex": b"\2" + smf([b"\0\xf0\x03\x7e\x7f\xf7\0\x90\x3c\x64\x60\x3c\x00\0\xff\x2f\0"], fmt=0),
    }
    for name, data in seeds.items():
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
