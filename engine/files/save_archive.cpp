/*
 * Turns values into bytes in a memory buffer and back, the same Serialize calls serving both
 * directions: the storing flag decides whether a call appends to the buffer or takes from the read
 * index. A failure sticks, so a caller can load a whole record and test Failed once at the end.
 * Values must be loaded in the order they were stored, since the stream carries no types or names.
 */
#include "engine/files/save_archive.h"

#include <algorithm>
#include <cstring>

#include "engine/core/exception.h"
#include "engine/files/data_file.h"

namespace orvascoEngine {

void CSaveArchive::Clear()
{
    m_buffer.clear();
    m_readIndex = 0;
    m_storing = 1;
    m_failed = false;
}

// Switching to loading keeps the bytes and rewinds, so what was just stored can be read back from
// the start.
void CSaveArchive::SetStoring(bool storing)
{
    m_storing = storing ? 1 : 0;
    m_readIndex = 0;
    m_failed = false;
    if (storing)
        m_buffer.clear();
}

void CSaveArchive::Fail()
{
    // Everything after a failure loads as zeros: the rest of the stream cannot be trusted.
    m_failed = true;
    m_readIndex = static_cast<std::int32_t>(std::min<std::size_t>(m_buffer.size(), 0x7FFFFFFF));
}

std::size_t CSaveArchive::Remaining()
{
    if (m_failed)
        return 0;
    // The index can be out of range because GetReadIndex hands out a pointer to it and CopyFrom
    // takes it over from another archive.
    if (m_readIndex < 0 || static_cast<std::size_t>(m_readIndex) > m_buffer.size()) {
        Fail();
        return 0;
    }
    return m_buffer.size() - static_cast<std::size_t>(m_readIndex);
}

bool CSaveArchive::Take(void* out, std::size_t n)
{
    // All or nothing: with 3 bytes left, a 4-byte load gives zeros, not part of the value.
    if (Remaining() < n) {
        std::memset(out, 0, n);
        Fail();
        return false;
    }
    std::memcpy(out, m_buffer.data() + m_readIndex, n);
    m_readIndex += static_cast<std::int32_t>(n);
    return true;
}

void CSaveArchive::Put(const void* in, std::size_t n)
{
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    m_buffer.insert(m_buffer.end(), bytes, bytes + n);
}

bool CSaveArchive::CheckCount(std::int32_t count, std::size_t minItemBytes)
{
    if (IsStoring())
        return true;
    std::size_t left = Remaining();
    // Dividing avoids the overflow that count times minItemBytes could have: with 10 bytes left
    // and 4-byte items, 10 / 4 is 2, so a count of 3 fails. Testing m_failed also catches a count
    // of 0 that came from a failed read.
    if (count < 0 || (minItemBytes > 0 && static_cast<std::size_t>(count) > left / minItemBytes) || m_failed) {
        Fail();
        return false;
    }
    return true;
}

ISaveArchive& CSaveArchive::SerializeDword(std::uint32_t* v)
{
    std::uint8_t b[4];
    if (IsStoring()) {
        // Shifting fixes the byte order whatever the machine's own is: 0x12345678 is stored as 78
        // 56 34 12.
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<std::uint8_t>(*v >> (8 * i));
        Put(b, 4);
    } else {
        Take(b, 4);
        *v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
             (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    return *this;
}

ISaveArchive& CSaveArchive::SerializeInt(std::int32_t* v)
{
    std::uint32_t u = static_cast<std::uint32_t>(*v);
    SerializeDword(&u);
    *v = static_cast<std::int32_t>(u);
    return *this;
}

ISaveArchive& CSaveArchive::SerializeWord(std::uint16_t* v)
{
    std::uint8_t b[2];
    if (IsStoring()) {
        b[0] = static_cast<std::uint8_t>(*v);
        b[1] = static_cast<std::uint8_t>(*v >> 8);
        Put(b, 2);
    } else {
        Take(b, 2);
        *v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    return *this;
}

ISaveArchive& CSaveArchive::SerializeByte(std::uint8_t* v)
{
    if (IsStoring())
        Put(v, 1);
    else
        Take(v, 1);
    return *this;
}

ISaveArchive& CSaveArchive::SerializeChar(char* v)
{
    return SerializeByte(reinterpret_cast<std::uint8_t*>(v));
}

ISaveArchive& CSaveArchive::SerializeString(std::string* v)
{
    if (IsStoring()) {
        // Up to the first 0 byte, which ends the string on loading.
        Put(v->c_str(), std::strlen(v->c_str()) + 1);
        return *this;
    }
    std::size_t left = Remaining();
    const std::uint8_t* start = left ? m_buffer.data() + m_readIndex : nullptr;
    // The search stops at the buffer's end, so a string without its 0 byte becomes a failure, not
    // an overrun.
    const void* end = left ? std::memchr(start, 0, left) : nullptr;
    if (!end) {
        v->clear();
        Fail();
        return *this;
    }
    std::size_t n = static_cast<const std::uint8_t*>(end) - start;
    v->assign(reinterpret_cast<const char*>(start), n);
    m_readIndex += static_cast<std::int32_t>(n + 1);
    return *this;
}

// item gets the vector and an index, not a reference to the element, because std::vector<bool> has
// no addressable elements.
template <class T, class Item>
ISaveArchive& CSaveArchive::SerializeVector(std::vector<T>* v, std::size_t minItemBytes, Item item)
{
    std::int32_t count = IsStoring() ? static_cast<std::int32_t>(v->size()) : 0;
    if (IsStoring() && v->size() > 0x7FFFFFFFu)
        throw OTL::CRuntimeException();
    SerializeInt(&count);
    if (!IsStoring()) {
        // The count is checked against what is left before anything is allocated.
        if (!CheckCount(count, minItemBytes)) {
            v->clear();
            return *this;
        }
        // The vector has its full length before its items load, so a stream that ends midway
        // leaves the rest empty: a count of 3 strings with only "ab" and its 0 byte left gives
        // "ab", two empty strings and the failure mark.
        v->assign(static_cast<std::size_t>(count), T());
    }
    for (std::size_t i = 0; i < v->size(); ++i)
        item(*v, i);
    return *this;
}

ISaveArchive& CSaveArchive::SerializeDwordVector(std::vector<std::uint32_t>* v)
{
    return SerializeVector(v, 4, [this](std::vector<std::uint32_t>& w, std::size_t i) { SerializeDword(&w[i]); });
}

ISaveArchive& CSaveArchive::SerializeWordVector(std::vector<std::uint16_t>* v)
{
    return SerializeVector(v, 2, [this](std::vector<std::uint16_t>& w, std::size_t i) { SerializeWord(&w[i]); });
}

ISaveArchive& CSaveArchive::SerializeStringVector(std::vector<std::string>* v)
{
    return SerializeVector(v, 1, [this](std::vector<std::string>& w, std::size_t i) { SerializeString(&w[i]); });
}

ISaveArchive& CSaveArchive::SerializeByteVector(std::vector<std::uint8_t>* v)
{
    return SerializeVector(v, 1, [this](std::vector<std::uint8_t>& w, std::size_t i) { SerializeByte(&w[i]); });
}

ISaveArchive& CSaveArchive::SerializeIntVector(std::vector<std::int32_t>* v)
{
    return SerializeVector(v, 4, [this](std::vector<std::int32_t>& w, std::size_t i) { SerializeInt(&w[i]); });
}

ISaveArchive& CSaveArchive::SerializeBoolVector(std::vector<bool>* v)
{
    return SerializeVector(v, 1, [this](std::vector<bool>& w, std::size_t i) {
        std::uint8_t b = w[i] ? 1 : 0;
        SerializeByte(&b);
        // Any byte but 0 loads as true; when storing, this puts back the value already there.
        w[i] = b != 0;
    });
}

ISaveArchive& CSaveArchive::SerializeArchive(ISaveArchive* other)
{
    // Storing an archive into itself would never end: each item put grows the buffer the loop is
    // counting.
    if (other == this)
        throw OTL::CRuntimeException();
    if (IsStoring()) {
        // The loading branch must take these three in the same order. An archive holding 3 bytes
        // takes 4 + 3 + 1 + 4 = 12.
        SerializeByteVector(other->GetBuffer());
        SerializeByte(other->GetStoringFlag());
        SerializeInt(other->GetReadIndex());
        return *this;
    }
    // Restored exactly as stored, whatever the archive held before (a failure mark of its own
    // included); a stream that ends inside it leaves it failed, so that it reads zeros.
    CSaveArchive restored;
    SerializeByteVector(&restored.m_buffer);
    SerializeByte(&restored.m_storing);
    SerializeInt(&restored.m_readIndex);
    restored.m_failed = m_failed;
    other->CopyFrom(&restored);
    return *this;
}

ISaveArchive& CSaveArchive::SerializeObject(IArchivable* record)
{
    if (!record)
        throw OTL::CNullPointerException();
    record->Serialize(this);
    return *this;
}

void CSaveArchive::CopyFrom(const ISaveArchive* other)
{
    if (other == this)
        return;
    m_buffer = *other->GetBuffer();
    m_storing = other->IsStoring() ? 1 : 0;
    m_readIndex = other->GetReadIndexValue();
    m_failed = other->Failed();
}

// Only the bytes go to the file; the direction, read index and failure mark do not.
int CSaveArchive::Save(const std::string& fileName)
{
    CDataFile file;
    return file.WriteVector(fileName, m_buffer);
}

int CSaveArchive::Load(const std::string& fileName)
{
    return Load(fileName, 0xFFFFFFFEu);
}

int CSaveArchive::Load(const std::string& fileName, std::uint64_t maxBytes)
{
    std::vector<std::uint8_t> bytes;
    CDataFile file;
    file.SetSizeLimit(maxBytes);
    int result = file.ReadToVector(fileName, &bytes);
    if (result != 0)
        return result;
    // The direction stays as it was, and a new archive is storing: SetStoring(false) must follow
    // before the bytes can be read, while SetStoring(true) would empty them.
    m_buffer.swap(bytes);
    m_failed = false;
    return 0;
}

} // namespace orvascoEngine
