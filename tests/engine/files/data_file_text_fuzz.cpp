// Fuzzes the text readers of a loaded file: lines into a small buffer, quoted texts over
// several lines, and fixed-size byte reads. The first input byte picks the buffer and read
// sizes; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;
    // A buffer of one byte holds only the terminator and never moves past anything: callers
    // give room for at least one byte of the line.
    const int bufferSize = 2 + data[0] % 40;
    const std::uint32_t chunk = 1 + data[0] / 40;
    const std::string name = orvascoEngine::RegisterMemoryFile(data + 1, static_cast<std::uint32_t>(size - 1));
    orvascoEngine::CDataFile file;
    if (file.Read(name) == 0) {
        // Every call either consumes input or ends, so the content bounds the calls.
        const std::size_t most = size + 2;
        std::vector<char> buffer(static_cast<size_t>(bufferSize) + 8, '\x7F');
        std::size_t calls = 0;
        int r;
        while ((r = file.ReadLine(buffer.data(), bufferSize)) == 0 || r == 2) {
            if (std::memchr(buffer.data(), 0, static_cast<size_t>(bufferSize)) == nullptr || buffer[bufferSize] != '\x7F' ||
                ++calls > most)
                __builtin_trap();
        }
        file.Rewind();
        std::string text;
        calls = 0;
        while (file.ReadQuotedText(&text) == 0)
            if (++calls > most)
                __builtin_trap();
        file.Rewind();
        std::vector<std::uint8_t> bytes(chunk);
        calls = 0;
        while (file.ReadBytes(bytes.data(), chunk) == 0)
            if (++calls > most)
                __builtin_trap();
    }
    orvascoEngine::UnregisterMemoryFile(name);
    return 0;
}
