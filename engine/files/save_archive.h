// The in-memory save archive and its file form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/archivable.h"

namespace orvascoEngine {

// The in-memory stream: 4- and 2-byte values little-endian, strings with a 0 byte, vectors
// as a 4-byte count and their items. Loads never read outside the buffer: a load past its end
// yields zeros (empty strings and vectors) and sets the failure mark.
class CSaveArchive : public ISaveArchive {
public:
    CSaveArchive() = default;

    void Clear() override;
    bool IsStoring() const override { return m_storing != 0; }
    std::uint8_t* GetStoringFlag() override { return &m_storing; }
    // Sets the direction and read index 0; storing also empties the buffer.
    void SetStoring(bool storing) override;
    void SetStoringFlag(bool storing) override { m_storing = storing ? 1 : 0; }
    std::vector<std::uint8_t>* GetBuffer() override { return &m_buffer; }
    const std::vector<std::uint8_t>* GetBuffer() const override { return &m_buffer; }
    ISaveArchive& SerializeArchive(ISaveArchive* other) override;
    ISaveArchive& SerializeDwordVector(std::vector<std::uint32_t>* v) override;
    ISaveArchive& SerializeWordVector(std::vector<std::uint16_t>* v) override;
    ISaveArchive& SerializeStringVector(std::vector<std::string>* v) override;
    ISaveArchive& SerializeByteVector(std::vector<std::uint8_t>* v) override;
    ISaveArchive& SerializeBoolVector(std::vector<bool>* v) override;
    ISaveArchive& SerializeIntVector(std::vector<std::int32_t>* v) override;
    ISaveArchive& SerializeDword(std::uint32_t* v) override;
    ISaveArchive& SerializeWord(std::uint16_t* v) override;
    ISaveArchive& SerializeString(std::string* v) override;
    ISaveArchive& SerializeChar(char* v) override;
    ISaveArchive& SerializeByte(std::uint8_t* v) override;
    ISaveArchive& SerializeInt(std::int32_t* v) override;
    ISaveArchive& SerializeObject(IArchivable* record) override;
    void CopyFrom(const ISaveArchive* other) override;
    // Writes the whole buffer to the file (CDataFile::WriteVector): 0, or its failure code.
    int Save(const std::string& fileName) override;
    // Reads the whole file into the buffer (CDataFile::ReadToVector): 0, or the read result;
    // a failed load leaves the buffer as it was. The read index does not move.
    int Load(const std::string& fileName) override;
    // The same for a file of a format that holds at most maxBytes: a larger file is refused
    // before it is read (CDataFile::kTooLarge, logged).
    int Load(const std::string& fileName, std::uint64_t maxBytes);
    std::int32_t* GetReadIndex() override { return &m_readIndex; }
    std::int32_t GetReadIndexValue() const override { return m_readIndex; }
    bool CheckCount(std::int32_t count, std::size_t minItemBytes) override;
    bool Failed() const override { return m_failed; }

private:
    // Bytes left to load; 0 (and the failure mark) for an index outside the buffer.
    std::size_t Remaining();
    // Copies n bytes at the read index into out, or zeros and the failure mark.
    bool Take(void* out, std::size_t n);
    void Put(const void* in, std::size_t n);
    void Fail();
    template <class T, class Item>
    ISaveArchive& SerializeVector(std::vector<T>* v, std::size_t minItemBytes, Item item);

    std::vector<std::uint8_t> m_buffer;
    std::uint8_t m_storing = 1;
    std::int32_t m_readIndex = 0;
    bool m_failed = false;
};

} // namespace orvascoEngine
