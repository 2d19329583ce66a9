#include "engine/files/lzss_codec.h"

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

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

TEST(LzssEncode, ShortInputsAndTheSeventeenZeros)
{
    CLzssCodec codec;
    Buffer sixteen(16, 0);
    Buffer out(64, 0xAA);
    std::uint32_t length = 99;
    EXPECT_EQ(codec.Encode(sixteen.data(), 16, out.data(), &length), 1);

    Buffer zeros(17, 0);
    ASSERT_EQ(codec.Encode(zeros.data(), 17, out.data(), &length), 0);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(out[0], 0x00);        // one reference
    EXPECT_EQ(out[2] & 0x0F, 14);   // of length 17
    int result = -1;
    EXPECT_EQ(DecodeAll(Buffer(out.begin(), out.begin() + 3), 17, &result), zeros);
    EXPECT_EQ(result, 0);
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
