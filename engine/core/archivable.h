// The serialisation stream of the options, save and continue files: values follow each
// other in call order with no header. A record that can be kept derives from IArchivable
// and has one Serialize operation that both stores and loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvascoEngine {

class ISaveArchive;

class IArchivable {
public:
    virtual void Serialize(ISaveArchive* archive) = 0;
    virtual ~IArchivable() = default;
};

class ISaveArchive {
public:
    virtual void Clear() = 0;
    virtual bool IsStoring() const = 0;
    virtual std::uint8_t* GetStoringFlag() = 0;
    virtual void SetStoring(bool storing) = 0;
    virtual void SetStoringFlag(bool storing) = 0;
    virtual std::vector<std::uint8_t>* GetBuffer() = 0;
    virtual ISaveArchive& SerializeArchive(ISaveArchive* other) = 0;
    virtual ISaveArchive& SerializeDwordVector(std::vector<std::uint32_t>* v) = 0;
    virtual ISaveArchive& SerializeWordVector(std::vector<std::uint16_t>* v) = 0;
    virtual ISaveArchive& SerializeStringVector(std::vector<std::string>* v) = 0;
    virtual ISaveArchive& SerializeByteVector(std::vector<std::uint8_t>* v) = 0;
    virtual ISaveArchive& SerializeBoolVector(std::vector<bool>* v) = 0;
    virtual ISaveArchive& SerializeIntVector(std::vector<std::int32_t>* v) = 0;
    virtual ISaveArchive& SerializeDword(std::uint32_t* v) = 0;
    virtual ISaveArchive& SerializeWord(std::uint16_t* v) = 0;
    virtual ISaveArchive& SerializeString(std::string* v) = 0;
    virtual ISaveArchive& SerializeChar(char* v) = 0;
    virtual ISaveArchive& SerializeByte(std::uint8_t* v) = 0;
    virtual ISaveArchive& SerializeInt(std::int32_t* v) = 0;
    virtual ISaveArchive& SerializeObject(IArchivable* record) = 0;
    virtual void CopyFrom(const ISaveArchive* other) = 0;
    virtual int Save(const std::string& fileName) = 0;
    virtual int Load(const std::string& fileName) = 0;
    virtual std::int32_t* GetReadIndex() = 0;
    virtual const std::vector<std::uint8_t>* GetBuffer() const = 0;
    virtual std::int32_t GetReadIndexValue() const = 0;
    // While loading: true when count items of at least minItemBytes each can still follow;
    // otherwise the failure mark is set and nothing further is read. Storing: always true.
    virtual bool CheckCount(std::int32_t count, std::size_t minItemBytes) = 0;
    // Sticky mark set when a load ran past the end of the buffer (or a count could not fit);
    // such loads yield zeros. Cleared by Clear, SetStoring and a successful Load; an archive
    // loaded as another's nested archive takes the mark of the stream it came from.
    virtual bool Failed() const = 0;
    virtual ~ISaveArchive() = default;
};

}  // namespace orvascoEngine
