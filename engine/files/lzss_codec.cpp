#include "engine/files/lzss_codec.h"

#include <algorithm>
#include <cstring>

namespace orvascoEngine {
namespace {
constexpr int N = CLzssCodec::kRingSize;
constexpr int F = CLzssCodec::kLookAhead;
constexpr int kFirstWrite = N - F;
} // namespace

// Decoding needs no ring: the ring at any moment holds the last 4096 bytes written, so a
// reference is a copy from what was already written, `back` bytes before the write position.
// Only before 4096 bytes are out can a reference reach before the start, into the ring's
// initial zeros.
namespace {

// Copies count bytes from back bytes before out (1 <= back <= N); bytes before the start of
// the output read as 0. Stays inside [0, length).
inline std::uint32_t CopyReference(std::uint8_t* destination, std::uint32_t out, std::uint32_t length,
                                   std::uint32_t back, std::uint32_t count)
{
    if (count > length - out)
        count = length - out;
    std::uint8_t* to = destination + out;
    if (back > out) {
        // Reaches before the start: the ring's zeros first, then what follows them.
        const std::uint32_t zeros = std::min(count, back - out);
        std::memset(to, 0, zeros);
        for (std::uint32_t k = zeros; k < count; ++k)
            to[k] = destination[out + k - back];
        return out + count;
    }
    const std::uint8_t* from = to - back;
    std::uint32_t k = 0;
    if (back >= 8) {
        // Whole 8-byte steps never read what they write.
        for (; k + 8 <= count; k += 8) {
            std::uint64_t v;
            std::memcpy(&v, from + k, 8);
            std::memcpy(to + k, &v, 8);
        }
    } else if (back == 1) {
        std::memset(to, *from, count);
        k = count;
    }
    for (; k < count; ++k)
        to[k] = from[k];
    return out + count;
}

inline void Move8(std::uint8_t* to, const std::uint8_t* from)
{
    std::uint64_t v;
    std::memcpy(&v, from, 8);
    std::memcpy(to, &v, 8);
}

inline void Move4(std::uint8_t* to, const std::uint8_t* from)
{
    std::uint32_t v;
    std::memcpy(&v, from, 4);
    std::memcpy(to, &v, 4);
}

// Copies exactly count (3 to 18) bytes from back (at least 8) bytes before to, in a few
// overlapping moves. Each move reads only bytes that earlier moves or earlier output already
// made final, since back is at least the width of the moves before it; the last move may
// write again bytes an earlier one wrote, with the same values.
inline void CopyNear(std::uint8_t* to, std::uint32_t back, std::uint32_t count)
{
    const std::uint8_t* from = to - back;
    if (count >= 8) {
        Move8(to, from);
        if (count > 16)
            Move8(to + 8, from + 8);
        Move8(to + count - 8, from + count - 8);
    } else if (count >= 4) {
        Move4(to, from);
        Move4(to + count - 4, from + count - 4);
    } else {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

} // namespace

int CLzssCodec::Decode(const std::uint8_t* source, std::size_t sourceSize, std::uint8_t* destination,
                       std::uint32_t length)
{
    if (length == 0)
        return kEmptyOutput;
    // The ring position of output byte i is (kFirstWrite + i) mod N.
    std::size_t in = 0;
    std::uint32_t out = 0;
    while (out < length) {
        if (in >= sourceSize)
            return kTruncated;
        unsigned flags = source[in++];
        // Away from both ends, and once no reference can reach before the start, a flag
        // byte's eight items (at most 16 input bytes, 144 output bytes) need no checks.
        if (out >= static_cast<std::uint32_t>(N) && sourceSize - in >= 16 && length - out >= 8 * (F + 1)) {
            for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
                if (flags & 1) {
                    destination[out++] = source[in++];
                    continue;
                }
                const unsigned b0 = source[in], b1 = source[in + 1];
                in += 2;
                const unsigned p = b0 | ((b1 & 0xF0u) << 4);
                const std::uint32_t count = (b1 & 0x0Fu) + kThreshold + 1;
                std::uint32_t back = (static_cast<std::uint32_t>(kFirstWrite) + out - p) & (N - 1);
                if (back == 0)
                    back = N;
                if (back >= 8) {
                    CopyNear(destination + out, back, count);
                    out += count;
                } else {
                    out = CopyReference(destination, out, length, back, count);
                }
            }
            continue;
        }
        for (int bit = 0; bit < 8 && out < length; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (in >= sourceSize)
                    return kTruncated;
                destination[out++] = source[in++];
            } else {
                if (sourceSize - in < 2)
                    return kTruncated;
                const unsigned b0 = source[in], b1 = source[in + 1];
                in += 2;
                const unsigned p = b0 | ((b1 & 0xF0u) << 4);
                const std::uint32_t count = (b1 & 0x0Fu) + kThreshold + 1;
                // The write position's ring slot minus the reference's; 0 means a whole ring back.
                std::uint32_t back = (static_cast<std::uint32_t>(kFirstWrite) + out - p) & (N - 1);
                if (back == 0)
                    back = N;
                out = CopyReference(destination, out, length, back, count);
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
