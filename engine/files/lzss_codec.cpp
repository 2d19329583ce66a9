#include "engine/files/lzss_codec.h"

#include <algorithm>
#include <cstring>

namespace orvascoEngine {
namespace {
constexpr int N = CLzssCodec::kRingSize;
constexpr int F = CLzssCodec::kLookAhead;
constexpr int kFirstWrite = N - F;
} // namespace

int CLzssCodec::Decode(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* destination,
                       std::uint32_t length)
{
    if (length == 0)
        return kEmptyOutput;
    std::memset(m_ring, 0, sizeof m_ring);
    int r = kFirstWrite;
    unsigned flags = 0;
    std::size_t in = 0;
    std::uint32_t out = 0;
    while (out < length) {
        if (flags & 0x200) {
            flags >>= 1;
        } else {
            if (in >= sourceSize)
                return kTruncated;
            flags = source[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= sourceSize)
                return kTruncated;
            std::uint8_t c = source[in++];
            destination[out++] = c;
            m_ring[r] = c;
            r = (r + 1) & (N - 1);
        } else {
            if (sourceSize - in < 2)
                return kTruncated;
            int b0 = source[in++];
            int b1 = source[in++];
            int p = b0 | ((b1 & 0xF0) << 4);
            int count = (b1 & 0x0F) + kThreshold + 1;
            for (int k = 0; k < count && out < length; ++k) {
                std::uint8_t c = m_ring[(p + k) & (N - 1)];
                destination[out++] = c;
                m_ring[r] = c;
                r = (r + 1) & (N - 1);
            }
        }
    }
    return kDecoded;
}

int CLzssCodec::Decode(const std::uint8_t* source, std::size_t sourceSize, ref_ptr<std::uint8_t>* buffer,
                       std::uint32_t length)
{
    if (length == 0)
        return kEmptyOutput;
    if (buffer->get()) {
        // Writing into a held array: it must have room for every byte.
        if (static_cast<std::int64_t>(buffer->ElementCount()) - buffer->GetIndex() < static_cast<std::int64_t>(length))
            throw OTL::CIndexOutOfBoundsException();
        return Decode(source, sourceSize, buffer->CheckedGet(), length);
    }
    if (length > 0x7FFFFFFFu)
        throw OTL::CIndexOutOfBoundsException();
    ref_ptr<std::uint8_t> made;
    made.AllocateBytes(static_cast<int>(length));
    int result = Decode(source, sourceSize, made.get(), length);
    *buffer = made;
    return result;
}

void CLzssCodec::InitTree()
{
    for (int i = N + 1; i <= N + 256; ++i)
        m_right[i] = kNil;
    for (int i = 0; i < N; ++i)
        m_parent[i] = kNil;
}

// Inserts the string at r into the tree of its first byte, keeping the longest match met on
// the way; an identical 18-byte string takes the old node's place.
void CLzssCodec::InsertNode(int r)
{
    int cmp = 1;
    const std::uint8_t* key = &m_ring[r];
    int p = N + 1 + key[0];
    m_right[r] = m_left[r] = kNil;
    m_matchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (m_right[p] != kNil) {
                p = m_right[p];
            } else {
                m_right[p] = r;
                m_parent[r] = p;
                return;
            }
        } else {
            if (m_left[p] != kNil) {
                p = m_left[p];
            } else {
                m_left[p] = r;
                m_parent[r] = p;
                return;
            }
        }
        int i = 1;
        for (; i < F; ++i) {
            cmp = key[i] - m_ring[p + i];
            if (cmp != 0)
                break;
        }
        if (i > m_matchLength) {
            m_matchPosition = p;
            m_matchLength = i;
            if (m_matchLength >= F)
                break;
        }
    }
    m_parent[r] = m_parent[p];
    m_left[r] = m_left[p];
    m_right[r] = m_right[p];
    m_parent[m_left[p]] = r;
    m_parent[m_right[p]] = r;
    if (m_right[m_parent[p]] == p)
        m_right[m_parent[p]] = r;
    else
        m_left[m_parent[p]] = r;
    m_parent[p] = kNil;
}

void CLzssCodec::DeleteNode(int p)
{
    if (m_parent[p] == kNil)
        return;
    int q;
    if (m_right[p] == kNil) {
        q = m_left[p];
    } else if (m_left[p] == kNil) {
        q = m_right[p];
    } else {
        q = m_left[p];
        if (m_right[q] != kNil) {
            do {
                q = m_right[q];
            } while (m_right[q] != kNil);
            m_right[m_parent[q]] = m_left[q];
            m_parent[m_left[q]] = m_parent[q];
            m_left[q] = m_left[p];
            m_parent[m_left[p]] = q;
        }
        m_right[q] = m_right[p];
        m_parent[m_right[p]] = q;
    }
    m_parent[q] = m_parent[p];
    if (m_right[m_parent[p]] == p)
        m_right[m_parent[p]] = q;
    else
        m_left[m_parent[p]] = q;
    m_parent[p] = kNil;
}

int CLzssCodec::Encode(const std::uint8_t* source, std::uint32_t n, std::uint8_t* destination,
                       std::uint32_t* outputLength)
{
    *outputLength = 0;
    if (n <= 16)
        return 1;
    const std::uint32_t limit = n - 8;
    InitTree();
    std::memset(m_ring, 0, sizeof m_ring);

    std::uint8_t group[17];
    group[0] = 0;
    int groupSize = 1;
    unsigned mask = 1;
    std::uint32_t out = 0;
    std::uint32_t in = 0;

    int s = 0;
    int r = kFirstWrite;
    int len = 0;
    for (; len < F && in < n; ++len)
        m_ring[r + len] = source[in++];
    for (int i = 1; i <= F; ++i)
        InsertNode(r - i);
    InsertNode(r);
    do {
        if (m_matchLength > len)
            m_matchLength = len;
        if (m_matchLength <= kThreshold) {
            m_matchLength = 1;
            group[0] |= static_cast<std::uint8_t>(mask);
            group[groupSize++] = m_ring[r];
        } else {
            group[groupSize++] = static_cast<std::uint8_t>(m_matchPosition);
            group[groupSize++] =
                static_cast<std::uint8_t>(((m_matchPosition >> 4) & 0xF0) | (m_matchLength - (kThreshold + 1)));
        }
        mask = (mask << 1) & 0xFF;
        if (mask == 0) {
            out += static_cast<std::uint32_t>(groupSize);
            if (out >= limit) {
                *outputLength = out;
                return 1;
            }
            if (destination)
                std::memcpy(destination + out - groupSize, group, static_cast<size_t>(groupSize));
            group[0] = 0;
            groupSize = 1;
            mask = 1;
        }
        int last = m_matchLength;
        int i = 0;
        for (; i < last && in < n; ++i) {
            DeleteNode(s);
            std::uint8_t c = source[in++];
            m_ring[s] = c;
            if (s < F - 1)
                m_ring[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        while (i++ < last) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                InsertNode(r);
        }
    } while (len > 0);
    if (groupSize > 1) {
        out += static_cast<std::uint32_t>(groupSize);
        if (destination && out < limit)
            std::memcpy(destination + out - groupSize, group, static_cast<size_t>(groupSize));
    }
    *outputLength = out;
    return out < limit ? 0 : 1;
}

int CLzssCodec::Encode(const std::uint8_t* source, std::uint32_t n, ref_ptr<std::uint8_t>* buffer,
                       std::uint32_t* outputLength)
{
    if (buffer->get())
        return Encode(source, n, static_cast<std::uint8_t*>(nullptr), outputLength);
    if (n <= 16) {
        *outputLength = 0;
        return 1;
    }
    ref_ptr<std::uint8_t> room;
    if (n - 8 > 0x7FFFFFFFu)
        throw OTL::CIndexOutOfBoundsException();
    room.AllocateBytes(static_cast<int>(n - 8));
    int result = Encode(source, n, room.get(), outputLength);
    if (result != 0)
        return result;
    // The buffer owns exactly the compressed bytes.
    ref_ptr<std::uint8_t> made;
    made.AllocateBytes(static_cast<int>(*outputLength));
    std::memcpy(made.get(), room.get(), *outputLength);
    *buffer = made;
    return 0;
}

} // namespace orvascoEngine
