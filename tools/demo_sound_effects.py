"""The story's sound effects that are not plain PCM: a MIDI jingle (played by the synthesiser)
when the miller's son joins the party, and the mill wheel turning again as an IMA-ADPCM WAVE,
encoded here.

A compressed WAVE file keeps an extension of its own (".adp"): the stream factory hands ".wav"
files to the plain-PCM reader first, which refuses a compressed one with a log line, while any
other extension goes straight to the compressed reader. Both are sound effects: music tracks are
always streamed wave sounds, so a MIDI file plays only through the sound-effect list."""
import math
import struct

from demo_common import *  # noqa: F401,F403

JOIN_SE = ("JOIN", "sound\\se\\join.mid")
WHEEL_SE = ("WHEEL", "sound\\se\\wheel.adp")
SOUND_EFFECTS.extend([JOIN_SE, WHEEL_SE])


# ---------------------------------------------------------------------------------------------
# MIDI: a standard MIDI file of format 0.

def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def midi_file(events, division=480):
    """events: (tick, bytes) in time order; written as one track with an end-of-track meta."""
    track = bytearray()
    now = 0
    for tick, data in events:
        track += var_len(tick - now) + bytes(data)
        now = tick
    track += var_len(0) + b"\xFF\x2F\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) +
            b"MTrk" + struct.pack(">I", len(track)) + bytes(track))


def join_jingle():
    """A rising call on a glockenspiel over a held horn chord: about 1.6 s at 132 beats a minute."""
    beat = 480
    events = [(0, b"\xFF\x51\x03" + struct.pack(">I", 454545)[1:]),
              (0, (0xC0, 9)), (0, (0xC1, 60)), (0, (0xB0, 7, 110)), (0, (0xB1, 7, 90))]
    notes = []  # (start, length, channel, key, velocity)
    for i, key in enumerate((72, 76, 79)):
        notes.append((i * beat // 2, beat // 2, 0, key, 100))
    notes.append((3 * beat // 2, beat * 2, 0, 84, 112))
    for key in (60, 64, 67):
        notes.append((3 * beat // 2, beat * 2, 1, key, 80))
    timed = []
    for start, length, channel, key, velocity in notes:
        timed.append((start, 1, (0x90 | channel, key, velocity)))
        timed.append((start + length, 0, (0x80 | channel, key, 0)))
    # Note-offs before note-ons at the same tick.
    events += [(tick, data) for tick, _, data in sorted(timed)]
    return midi_file(events)


# ---------------------------------------------------------------------------------------------
# IMA ADPCM: 4 bits a sample, mono blocks of 256 bytes (a 4-byte header, then 505 samples).

IMA_STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767]
IMA_INDEX_SHIFT = [-1, -1, -1, -1, 2, 4, 6, 8]
IMA_BLOCK = 256
IMA_SAMPLES_PER_BLOCK = (IMA_BLOCK - 4) * 2 + 1


def ima_block(samples, index):
    """One block: the first sample is stored whole in the header, each next one as a nibble (low
    nibble first), coded against the decoder's own running prediction."""
    out = bytearray(struct.pack("<hBB", samples[0], index, 0))
    predictor = samples[0]
    nibbles = []
    for sample in samples[1:]:
        step = IMA_STEPS[index]
        diff = sample - predictor
        code = 8 if diff < 0 else 0
        diff = abs(diff)
        delta = step >> 3
        for bit, part in ((4, step), (2, step >> 1), (1, step >> 2)):
            if diff >= part:
                code |= bit
                diff -= part
                delta += part
        predictor += -delta if code & 8 else delta
        predictor = max(-32768, min(32767, predictor))
        index = max(0, min(88, index + IMA_INDEX_SHIFT[code & 7]))
        nibbles.append(code)
    nibbles += [0] * (2 * (IMA_BLOCK - 4) - len(nibbles))
    for i in range(0, len(nibbles), 2):
        out.append(nibbles[i] | (nibbles[i + 1] << 4))
    return bytes(out), index


def ima_adpcm_wave(samples, rate):
    """A RIFF WAVE file of format tag 0x11 with its "fact" chunk (the count of samples)."""
    data = bytearray()
    index = 0
    for start in range(0, len(samples), IMA_SAMPLES_PER_BLOCK):
        block = samples[start:start + IMA_SAMPLES_PER_BLOCK]
        block += [block[-1]] * (IMA_SAMPLES_PER_BLOCK - len(block))
        encoded, index = ima_block(block, index)
        data += encoded
    bytes_per_sec = rate * IMA_BLOCK // IMA_SAMPLES_PER_BLOCK
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, rate, bytes_per_sec, IMA_BLOCK, 4, 2, IMA_SAMPLES_PER_BLOCK)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"fact" + struct.pack("<II", 4, len(samples)) +
            b"data" + struct.pack("<I", len(data)) + bytes(data))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wheel_samples(rate=22050):
    """Three wooden knocks of the wheel's paddles, then the water running over them: 1.3 s."""
    seed = 0x2468ACE
    samples = []
    water = 0.0
    for i in range(int(rate * 1.3)):
        t = i / rate
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = seed / 0x3FFFFFFF - 1.0
        v = 0.0
        for k, at in enumerate((0.0, 0.32, 0.64)):
            d = t - at
            if d >= 0:
                env = math.exp(-d * 22)
                v += env * (0.8 * math.sin(2 * math.pi * (120 - 10 * k) * d) + 0.35 * noise * math.exp(-d * 60))
        # A low-passed rush that swells after the last knock.
        water += 0.08 * (noise - water)
        v += 1.6 * water * min(1.0, max(0.0, (t - 0.5) / 0.5)) * min(1.0, (1.3 - t) / 0.3)
        samples.append(max(-32767, min(32767, int(v * 12000))))
    return samples


def write():
    put(JOIN_SE[1].replace("\\", "/"), join_jingle())
    put(WHEEL_SE[1].replace("\\", "/"), ima_adpcm_wave(wheel_samples(), 22050))
