// The file layer: LZSS expansion and compression of definition-like text beside a plain copy,
// and a data-file read from a folder archive of 2000 entries beside the same file on disk.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/files/data_file.h"
#include "engine/files/lzss_codec.h"

namespace {

std::vector<std::uint8_t> DefinitionText(size_t n)
{
    std::string text;
    for (int i = 0; text.size() < n; ++i)
        text += "<panel name=\"PANEL_" + std::to_string(i % 97) + "\" x=\"" + std::to_string(i * 7 % 640) +
                "\" y=\"" + std::to_string(i * 13 % 480) + "\" visible=\"true\"/>\r\n";
    return std::vector<std::uint8_t>(text.begin(), text.begin() + n);
}

std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out(data.size() - 8);
    std::uint32_t length = 0;
    orvascoEngine::CLzssCodec codec;
    codec.Encode(data.data(), static_cast<std::uint32_t>(data.size()), out.data(), &length);
    out.resize(length);
    return out;
}

void BM_LzssDecode(benchmark::State& state)
{
    auto data = DefinitionText(static_cast<size_t>(state.range(0)));
    auto packed = Packed(data);
    std::vector<std::uint8_t> out(data.size());
    orvascoEngine::CLzssCodec codec;
    for (auto _ : state) {
        codec.Decode(packed.data(), packed.size(), out.data(), static_cast<std::uint32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LzssDecode)->Arg(64 << 10)->Arg(1 << 20);

void BM_Memcpy(benchmark::State& state)
{
    auto data = DefinitionText(static_cast<size_t>(state.range(0)));
    std::vector<std::uint8_t> out(data.size());
    for (auto _ : state) {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Memcpy)->Arg(64 << 10)->Arg(1 << 20);

void BM_LzssEncode(benchmark::State& state)
{
    auto data = DefinitionText(static_cast<size_t>(state.range(0)));
    std::vector<std::uint8_t> out(data.size());
    orvascoEngine::CLzssCodec codec;
    for (auto _ : state) {
        std::uint32_t length = 0;
        codec.Encode(data.data(), static_cast<std::uint32_t>(data.size()), out.data(), &length);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LzssEncode)->Arg(64 << 10);

// A folder with data1.dat (2000 compressed entries, the one read is the last) and the same
// content as a plain file.
class ArchiveFolder {
public:
    ArchiveFolder()
    {
        root = std::filesystem::temp_directory_path() / ("vdr_files_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "plain");
        content = DefinitionText(16 << 10);
        auto packed = Packed(content);
        const int count = 2000;
        std::vector<std::uint8_t> archive(orvascoEngine::kArchiveMagics[1], orvascoEngine::kArchiveMagics[1] + 8);
        auto put = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                archive.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put(count);
        std::uint32_t offset = 12 + 44 * count;
        for (int i = 0; i < count; ++i) {
            std::string name = "gui\\panel" + std::to_string(i) + ".xml";
            name.resize(32, '\0');
            archive.insert(archive.end(), name.begin(), name.end());
            put(offset);
            put(static_cast<std::uint32_t>(content.size()));
            put(static_cast<std::uint32_t>(packed.size()));
        }
        for (int i = 0; i < count; ++i)
            archive.insert(archive.end(), packed.begin(), packed.end());
        std::ofstream(root / "data1.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
        std::ofstream(root / "plain" / "panel.xml", std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        orvascoEngine::SetBaseFolder(root.string());
    }
    ~ArchiveFolder() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::vector<std::uint8_t> content;
};

ArchiveFolder& Folder()
{
    static ArchiveFolder folder;
    return folder;
}

void BM_ReadFromArchive(benchmark::State& state)
{
    Folder();
    orvascoEngine::CDataFile file;
    for (auto _ : state) {
        if (file.Read("data1/gui/panel1999.xml") != 0)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(file.GetData());
    }
}
BENCHMARK(BM_ReadFromArchive);

void BM_ReadFromDisk(benchmark::State& state)
{
    Folder();
    orvascoEngine::CDataFile file;
    for (auto _ : state) {
        if (file.Read("plain/panel.xml") != 0)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(file.GetData());
    }
}
BENCHMARK(BM_ReadFromDisk);

} // namespace

BENCHMARK_MAIN();
