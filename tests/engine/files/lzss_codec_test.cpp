#include "engine/files/lzss_codec.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/engine/files/lzss_ring_decoder.h"

namespace {

using orvascoEngine::CLzssCodec;
using Buffer = std::vector<std::uint8_t>;

Buffer DecodeAll(const Buffer& stream, std::uint32_t length, int* result)
{
    Buffer out(length);
    CLzssCodec codec;
    *result = codec.Decode(stream.data(), stream.size(), out.data(), length);
    return out;
}

TEST(LzssDecode, HandWrittenStreams)
{
    struct Case {
        const char* what;
        Buffer stream;
        std::uint32_t length;
        Buffer expected;
    };
    const Case cases[] = {
        // Literal x, then a reference to its own ring position with length 18: a run.
        {"run through the write position", {0x01, 'x', 0xEE, 0xFF}, 19, Buffer(19, 'x')},
        // Nothing written yet: the ring holds zeros.
        {"reference before any write", {0x00, 0x00, 0x00}, 3, Buffer(3, 0)},
        // Flag bits are read from bit 0 up: literal, reference, literal.
        {"flag bits low first", {0x05, 'a', 0xEE, 0xF0, 'b'}, 5, {'a', 'a', 'a', 'a', 'b'}},
        // The output length stops the stream in the middle of a reference.
        {"stop inside a reference", {0x01, 'q', 0xEE, 0xFF}, 4, Buffer(4, 'q')},
        // A second group starts after 8 items.
        {"second flag byte", {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'}, 9,
         {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    };
    for (const Case& c : cases) {
        int result = -1;
        Buffer out = DecodeAll(c.stream, c.length, &result);
        EXPECT_EQ(result, CLzssCodec::kDecoded) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(LzssDecode, ZeroLengthTouchesNothing)
{
    std::uint8_t out[4] = {7, 7, 7, 7};
    const std::uint8_t stream[] = {0xFF, 1, 2, 3};
    CLzssCodec codec;
    EXPECT_EQ(codec.Decode(stream, sizeof stream, out, 0), CLzssCodec::kEmptyOutput);
    EXPECT_EQ(out[0], 7);
}

TEST(LzssDecode, TruncatedInputFailsWithinTheSource)
{
    Buffer data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>("orvasco"[i % 7] + (i / 500));
    Buffer packed(data.size());
    std::uint32_t length = 0;
    CLzssCodec codec;
    ASSERT_EQ(codec.Encode(data.data(), static_cast<std::uint32_t>(data.size()), packed.data(), &length), 0);
    packed.resize(length);
    // Every cut of the stream: a copy of exactly that size, so a read past it is caught.
    for (std::uint32_t cut = 0; cut < length; ++cut) {
        Buffer part(packed.begin(), packed.begin() + cut);
        int result = -1;
        DecodeAll(part, static_cast<std::uint32_t>(data.size()), &result);
        EXPECT_EQ(result, CLzssCodec::kTruncated) << "cut at " << cut;
    }
}

// The decoder copies from what it already wrote; the ring decoder is the reference. Both must
// give the same result and the same bytes (also up to a failure) for any stream and length.
void ExpectSameAsRing(const Buffer& stream, std::uint32_t length, const char* what)
{
    Buffer direct(length, 0xCD), ring(length, 0xCD);
    CLzssCodec codec;
    const int got = codec.Decode(stream.data(), stream.size(), direct.data(), length);
    const int want = vdr_test::RingDecode(stream.data(), stream.size(), ring.data(), length);
    ASSERT_EQ(got, want) << what << " length " << length;
    ASSERT_EQ(direct, ring) << what << " length " << length;
}

TEST(LzssDecode, DirectDecodingEqualsTheRingDecoder)
{
    std::mt19937 rng(12);
    // Random streams: references anywhere in the ring, before and after 4 KB of output.
    for (int trial = 0; trial < 400; ++trial) {
        Buffer stream(static_cast<size_t>(rng() % 3000));
        for (auto& b : stream)
            b = static_cast<std::uint8_t>(rng());
        // Mostly references (flag bits clear), so long outputs wrap the ring.
        for (size_t i = 0; i < stream.size(); i += 17)
            stream[i] &= static_cast<std::uint8_t>(rng());
        ExpectSameAsRing(stream, static_cast<std::uint32_t>(rng() % 20000 + 1), "random");
    }
    // References near the write position: runs with every distance 1..20 and length 3..18,
    // across the 4 KB boundary where the ring's zeros stop being reachable.
    for (unsigned back = 1; back <= 20; ++back) {
        Buffer stream;
        for (int group = 0; group < 600; ++group) {
            stream.push_back(static_cast<std::uint8_t>(group % 3 == 0 ? 0x01 : 0x00));
            for (int item = 0; item < 8; ++item) {
                if (group % 3 == 0 && item == 0) {
                    stream.push_back(static_cast<std::uint8_t>(group));
                    continue;
                }
                // Ring position of the write position minus back, after this many bytes.
                const unsigned p = (4078u + static_cast<unsigned>(group * 50 + item * 5) - back) & 4095u;
                stream.push_back(static_cast<std::uint8_t>(p));
                stream.push_back(static_cast<std::uint8_t>(((p >> 4) & 0xF0) | ((group + item) % 16)));
            }
        }
        for (std::uint32_t length : {1u, 17u, 4078u, 4096u, 4200u, 30000u})
            ExpectSameAsRing(stream, length, "near references");
    }
    // A reference to the write position's own slot reads a whole ring back.
    Buffer whole{0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    for (int i = 0; i < 600; ++i)
        whole.insert(whole.end(), {0xFF, 'i', 'j', 'k', 'l', 'm', 'n', 'o', static_cast<std::uint8_t>(i)});
    const unsigned slot = (4078u + 4808u) & 4095u;  // the write position's ring slot
    const auto b0 = static_cast<std::uint8_t>(slot), b1 = static_cast<std::uint8_t>(((slot >> 4) & 0xF0) | 15);
    whole.insert(whole.end(), {0x00, b0, b1, b0, b1});
    ExpectSameAsRing(whole, 4808 + 40, "a whole ring back");
    Buffer expect(4808 + 36);
    ASSERT_EQ(CLzssCodec().Decode(whole.data(), whole.size(), expect.data(), 4808 + 36), 0);
    EXPECT_EQ(expect[4808], expect[4808 - 4096]);  // the byte one ring back
    // The second reference names the same slot, now 18 bytes back: a copy of the first.
    EXPECT_EQ(expect[4808 + 18], expect[4808 - 4096]);
    // Real streams: round trips of text and of the packer's output of other data.
    for (int trial = 0; trial < 30; ++trial) {
        Buffer data(static_cast<size_t>(rng() % 40000 + 20));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(trial % 2 ? "<panel x=\"1\"/>\r\n"[i % 16] + (rng() % 50 == 0) : rng() % 4);
        Buffer packed(data.size());
        std::uint32_t length = 0;
        CLzssCodec codec;
        if (codec.Encode(data.data(), static_cast<std::uint32_t>(data.size()), packed.data(), &length) != 0)
            continue;
        packed.resize(length);
        ExpectSameAsRing(packed, static_cast<std::uint32_t>(data.size()), "round trip");
        Buffer back(data.size());
        ASSERT_EQ(codec.Decode(packed.data(), packed.size(), back.data(), static_cast<std::uint32_t>(back.size())), 0);
        ASSERT_EQ(back, data);
    }
}

// Every input of the fuzz corpus, read the way the fuzz target reads it.
// Past the first 4 KB, a last group of eight longest references (144 bytes) with fewer bytes
// left to write: the output stops at its length, as the ring decoder's does, and not one byte
// after it is written.
TEST(LzssDecode, TheLastGroupStopsAtTheLengthPastTheFirstRing)
{
    Buffer stream;
    for (int group = 0; group < 30; ++group) {
        stream.push_back(0x00);
        for (int item = 0; item < 8; ++item) {
            const unsigned p = static_cast<unsigned>(group * 37 + item * 11) & 4095u;
            stream.push_back(static_cast<std::uint8_t>(p));
            stream.push_back(static_cast<std::uint8_t>(((p >> 4) & 0xF0) | 0x0F));
        }
    }
    for (std::uint32_t left : {136u, 140u, 143u}) {
        const std::uint32_t length = 29 * 144 + left;
        Buffer expected(length);
        ASSERT_EQ(vdr_test::RingDecode(stream.data(), stream.size(), expected.data(), length), 0) << left;
        Buffer out(length + 16, 0xEE);
        CLzssCodec codec;
        EXPECT_EQ(codec.Decode(stream.data(), stream.size(), out.data(), length), 0) << left;
        EXPECT_EQ(Buffer(out.begin(), out.begin() + length), expected) << left;
        EXPECT_EQ(Buffer(out.begin() + length, out.end()), Buffer(16, 0xEE)) << left;
    }
}

TEST(LzssDecode, FuzzCorpusDecodesAsTheRingDecoder)
{
    const char* sourceDir = std::getenv("VDR_SOURCE_DIR");
    if (!sourceDir)
        GTEST_SKIP() << "VDR_SOURCE_DIR not set";
    int inputs = 0;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(sourceDir) / "tests/fuzz/lzss_codec")) {
        std::ifstream in(item.path(), std::ios::binary);
        const Buffer data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (data.size() < 2)
            continue;
        const Buffer stream(data.begin() + 2, data.end());
        ExpectSameAsRing(stream, data[0] | data[1] << 8, item.path().filename().c_str());
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

TEST(LzssEncode, ShortInputsAndTheSeventeenZeros)
{
    CLzssCodec codec;
    Buffer sixteen(16, 0);
    Buffer out(64, 0xAA);
    std::uint32_t length = 99;
    EXPECT_EQ(codec.Encode(sixteen.data(), 16, out.data(), &length), 1);
    EXPECT_EQ(length, 0u);  // nothing was counted
    orvascoEngine::ref_ptr<std::uint8_t> none;
    length = 99;
    EXPECT_EQ(codec.Encode(sixteen.data(), 16, &none, &length), 1);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(none);

    Buffer zeros(17, 0);
    ASSERT_EQ(codec.Encode(zeros.data(), 17, out.data(), &length), 0);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(out[0], 0x00);        // one reference
    EXPECT_EQ(out[2] & 0x0F, 14);   // of length 17
    int result = -1;
    EXPECT_EQ(DecodeAll(Buffer(out.begin(), out.begin() + 3), 17, &result), zeros);
    EXPECT_EQ(result, 0);
}

// Streams worked out by hand from the encoder's rules: the ring of zeros before 4078, the
// look-ahead of 18, a string's longest match found in its first byte's tree (the node met first
// among equal lengths), a reference as the position's low byte, then its high four bits over the
// length less 3, and each group's flag bits from bit 0 up (1 for a literal).
TEST(LzssEncode, ExactStreamsWorkedByHand)
{
    struct Case {
        const char* what;
        Buffer input;
        Buffer stream;
    };
    auto text = [](const char* s) { return Buffer(s, s + std::strlen(s)); };
    const Case cases[] = {
        // The 18 zero strings before 4078 are inserted in turn, each full match replacing the
        // last, so the tree of 0 holds 4060 (0xFDC) alone: one reference of length 17.
        {"seventeen zeros", Buffer(17, 0), {0x00, 0xDC, 0xFE}},
        // x, y, z as literals; at 4081 the string matches the one at 4078 (0xFEE) for 15 bytes
        // (the 16th is the Q read into ring[0] and its mirror); the Q last, alone in its tree.
        {"a run of xyz, then Q", text("xyzxyzxyzxyzxyzxyzQ"), {0x17, 'x', 'y', 'z', 0xEE, 0xFC, 'Q'}},
        // Ten literals over two groups (the first full: flag 0xFF), then the reference to 4078 of
        // the 16 bytes left, the second group's third item.
        {"ten letters and sixteen again", text("ABCDEFGHIJABCDEFGHIJABCDEF"),
         {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x03, 'I', 'J', 0xEE, 0xFD}},
        // Eighteen bytes, all in the look-ahead from the start, so every step after the first
        // item runs out of input and only moves on. An A, then 4078's A run for 9 (to the X);
        // the X alone in its tree; at 4089 (A X A X A X A and the mirror's zeros) the string at
        // 4087 (0xFF7: A X A X A X A X A) matches 7, the strings of the other A's 1.
        {"a run, then a pattern its last A starts", text("AAAAAAAAAAXAXAXAXA"),
         {0x05, 'A', 0xEE, 0xF6, 'X', 0xF7, 0xF4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLzssCodec codec;
        Buffer out(c.input.size(), 0xAA);
        std::uint32_t length = 0;
        ASSERT_EQ(codec.Encode(c.input.data(), static_cast<std::uint32_t>(c.input.size()), out.data(), &length), 0);
        EXPECT_EQ(Buffer(out.begin(), out.begin() + length), c.stream);
        int result = -1;
        EXPECT_EQ(DecodeAll(c.stream, static_cast<std::uint32_t>(c.input.size()), &result), c.input);
    }
}

// Whether each item of a stream of data takes the longest match its window holds: the strings at
// the 4078 places before it (and, at first, the 18 zero strings before 4078), 18 bytes each,
// the match cut to the bytes left, and a literal where that is 2 or less. Places past the data's
// end hold what the ring held there, the byte 4096 before (or its first zeros). The number of
// items that do not; -1 for a stream that does not give the data back.
int ItemsShortOfTheLongestMatch(const Buffer& data, const Buffer& stream)
{
    const long n = static_cast<long>(data.size());
    auto at = [&](long x) -> int {
        if (x >= n)
            x -= CLzssCodec::kRingSize;
        return x < 0 ? 0 : data[static_cast<size_t>(x)];
    };
    int shortItems = 0;
    size_t p = 0;
    unsigned flags = 0;
    for (long o = 0; o < n;) {
        if (!(flags & 0x100)) {
            if (p >= stream.size())
                return -1;
            flags = stream[p++] | 0xFF00u;
        }
        long longest = 0;
        for (long q = std::max(-18L, o - 4078); q < o; ++q) {
            long k = 0;
            while (k < 18 && at(q + k) == at(o + k))
                ++k;
            longest = std::max(longest, k);
        }
        longest = std::min(longest, n - o);
        long taken = 1;
        if (flags & 1) {
            if (p >= stream.size() || stream[p++] != data[static_cast<size_t>(o)])
                return -1;
        } else {
            if (p + 1 >= stream.size())
                return -1;
            const long from = stream[p] | ((stream[p + 1] & 0xF0) << 4);
            taken = (stream[p + 1] & 0x0F) + 3;
            p += 2;
            // The reference is one of the window's strings and gives the data's bytes.
            const long ring = CLzssCodec::kRingSize;
            const long q = o - ((o + 4078 - from) % ring + ring) % ring;
            if (q == o || q < std::max(-18L, o - 4078))
                return -1;
            for (long k = 0; k < taken; ++k)
                if (at(q + k) != at(o + k))
                    return -1;
        }
        shortItems += (taken > 2 ? taken : 0) != (longest > 2 ? longest : 0);
        o += taken;
        flags >>= 1;
    }
    return shortItems;
}

// Past the first ring's length the encoder's trees lose strings as new ones come; each item still
// takes the longest match of its window.
TEST(LzssEncode, EveryItemTakesTheLongestMatchOfItsWindow)
{
    std::mt19937 rng(4099);
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        const std::uint32_t n = 4100 + rng() % 2000;
        const int alphabet = 2 + static_cast<int>(rng() % 3);
        Buffer data(n);
        for (auto& b : data)
            b = static_cast<std::uint8_t>('A' + rng() % alphabet);
        CLzssCodec codec;
        Buffer out(n);
        std::uint32_t length = 0;
        if (codec.Encode(data.data(), n, out.data(), &length) != 0)
            continue;
        out.resize(length);
        EXPECT_EQ(ItemsShortOfTheLongestMatch(data, out), 0) << "round " << round << ", " << n << " bytes";
        ++checked;
    }
    EXPECT_GT(checked, 8);
}

TEST(LzssEncode, IncompressibleDataFailsAndAllocatesNothing)
{
    std::mt19937 rng(7);
    Buffer noise(4096);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(rng());
    CLzssCodec codec;
    orvascoEngine::ref_ptr<std::uint8_t> buffer;
    std::uint32_t length = 0;
    EXPECT_EQ(codec.Encode(noise.data(), static_cast<std::uint32_t>(noise.size()), &buffer, &length), 1);
    EXPECT_FALSE(buffer);
    // Measuring gives the same verdict and writes nothing.
    EXPECT_EQ(codec.Encode(noise.data(), static_cast<std::uint32_t>(noise.size()), static_cast<std::uint8_t*>(nullptr),
                           &length),
              1);
    EXPECT_GE(length, noise.size() - 8);
}

TEST(LzssRoundTrip, RandomInputsOfManyShapes)
{
    std::mt19937 rng(20241214);
    for (int round = 0; round < 60; ++round) {
        std::uint32_t n = 17 + rng() % 20000;
        int alphabet = 1 + static_cast<int>(rng() % (round % 3 == 0 ? 4 : 40));
        Buffer data(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Runs, repeats far back and short alphabets exercise the trees and the ring's end.
            if (i > 5000 && rng() % 4 == 0)
                data[i] = data[i - 4100 + rng() % 10];
            else
                data[i] = static_cast<std::uint8_t>('A' + rng() % alphabet);
        }
        CLzssCodec codec;
        orvascoEngine::ref_ptr<std::uint8_t> packed;
        std::uint32_t length = 0;
        int encoded = codec.Encode(data.data(), n, &packed, &length);
        if (encoded != 0)
            continue; // did not shrink: stored plain by the callers
        ASSERT_EQ(packed.ElementCount(), static_cast<int>(length));
        std::uint32_t measured = 0;
        EXPECT_EQ(codec.Encode(data.data(), n, static_cast<std::uint8_t*>(nullptr), &measured), 0);
        EXPECT_EQ(measured, length);
        Buffer stream(packed.get(), packed.get() + length);
        int result = -1;
        EXPECT_EQ(DecodeAll(stream, n, &result), data) << "round " << round;
        EXPECT_EQ(result, 0);
    }
}

TEST(LzssCountedBuffers, AllocateWhenEmptyAndCheckAHeldArray)
{
    const Buffer stream = {0x01, 'x', 0xEE, 0xFF};
    CLzssCodec codec;
    orvascoEngine::ref_ptr<std::uint8_t> made;
    ASSERT_EQ(codec.Decode(stream.data(), stream.size(), &made, 19), 0);
    ASSERT_EQ(made.ElementCount(), 19);
    EXPECT_EQ(made.get()[18], 'x');

    orvascoEngine::ref_ptr<std::uint8_t> small;
    small.AllocateBytes(10);
    EXPECT_THROW(codec.Decode(stream.data(), stream.size(), &small, 19), orvascoEngine::OTL::CIndexOutOfBoundsException);

    // A held array makes Encode measure only.
    Buffer zeros(40, 0);
    orvascoEngine::ref_ptr<std::uint8_t> held;
    held.AllocateBytes(4);
    std::uint32_t length = 0;
    EXPECT_EQ(codec.Encode(zeros.data(), 40, &held, &length), 0);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(held.get()[0], 0);
    EXPECT_EQ(held.ElementCount(), 4);
}

} // namespace
