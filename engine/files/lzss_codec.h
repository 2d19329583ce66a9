// LZSS over a 4096-byte ring with binary search trees: the coder of the compressed entries of
// the folder archives and of the engine's own image format. A codec object serves one
// operation at a time; callers make one on the stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/ref_ptr.h"

namespace orvascoEngine {

class IDataCodec {
public:
    virtual ~IDataCodec() = default;
    // Expands into buffer: into its array when it holds one (too few elements throws
    // CIndexOutOfBoundsException), else into a new array of length bytes that it then owns.
    virtual int Decode(const std::uint8_t* source, std::size_t sourceSize, ref_ptr<std::uint8_t>* buffer,
                       std::uint32_t length) = 0;
    // Expands into length writable bytes at destination.
    virtual int Decode(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* destination,
                       std::uint32_t length) = 0;
    // Compresses into a new array that buffer then owns; when buffer already holds an array,
    // only measures.
    virtual int Encode(const std::uint8_t* source, std::uint32_t n, ref_ptr<std::uint8_t>* buffer,
                       std::uint32_t* outputLength) = 0;
    // Compresses into destination, which has room for n - 8 bytes; a null destination only
    // measures. outputLength receives the compressed size either way.
    virtual int Encode(const std::uint8_t* source, std::uint32_t n, std::uint8_t* destination,
                       std::uint32_t* outputLength) = 0;
};

class CLzssCodec : public IDataCodec {
public:
    static constexpr int kRingSize = 4096;
    static constexpr int kLookAhead = 18;
    static constexpr int kThreshold = 2;

    // Decode results.
    static constexpr int kDecoded = 0;
    static constexpr int kEmptyOutput = 1;
    static constexpr int kTruncated = 2;

    int Decode(const std::uint8_t* source, std::size_t sourceSize, ref_ptr<std::uint8_t>* buffer,
               std::uint32_t length) override;
    int Decode(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* destination,
               std::uint32_t length) override;
    // 0 with the compressed size; 1 when the input is 16 bytes or less or does not shrink
    // below n - 8 bytes.
    int Encode(const std::uint8_t* source, std::uint32_t n, ref_ptr<std::uint8_t>* buffer,
               std::uint32_t* outputLength) override;
    int Encode(const std::uint8_t* source, std::uint32_t n, std::uint8_t* destination,
               std::uint32_t* outputLength) override;

private:
    static constexpr int kNil = kRingSize;

    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);

    std::uint8_t m_ring[kRingSize + kLookAhead - 1] = {};
    int m_parent[kRingSize + 1] = {};
    int m_left[kRingSize + 1] = {};
    int m_right[kRingSize + 257] = {};
    int m_matchPosition = 0;
    int m_matchLength = 0;
};

} // namespace orvascoEngine
