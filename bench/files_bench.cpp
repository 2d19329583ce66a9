// The file layer: LZSS expansion and compression of definition-like text beside a plain copy,
// and a data-file read from a folder archive of 2000 entries beside the same file on disk.
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/files/data_file.h"
#include "bench/bench_ratio.h"
#include "engine/files/lzss_codec.h"
#include "tests/engine/files/lzss_ring_decoder.h"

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
    if (out != data)
        state.SkipWithError("the decoder's output differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LzssDecode)->Name("lzss_decode_text/engine")->Arg(64 << 10)->Arg(1 << 20);

// The plain ring-buffer decoder (what the engine's decoder replaced), on the same streams.
void BM_LzssDecodeRing(benchmark::State& state)
{
    auto data = DefinitionText(static_cast<size_t>(state.range(0)));
    auto packed = Packed(data);
    std::vector<std::uint8_t> out(data.size());
    for (auto _ : state) {
        vdr_test::RingDecode(packed.data(), packed.size(), out.data(), static_cast<std::uint32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data)
        state.SkipWithError("the ring decoder's output differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LzssDecodeRing)->Name("lzss_decode_text/ring")->Arg(64 << 10)->Arg(1 << 20);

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
BENCHMARK(BM_Memcpy)->Name("lzss_decode_text/memcpy")->Arg(64 << 10)->Arg(1 << 20);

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
        // An installed game's files were written long before it runs: the platform trusts what
        // it learnt of a folder or an archive only once its last change lies a few seconds
        // back (a status-change time, which cannot be set back), so the set is left to settle.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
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

// Entry args: which entry of the archive is read (0 the first, 1999 the last).
void BM_ReadFromArchive(benchmark::State& state)
{
    Folder();
    orvascoEngine::CDataFile file;
    const std::string name = "data1/gui/panel" + std::to_string(state.range(0)) + ".xml";
    for (auto _ : state) {
        if (file.Read(name) != 0)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(file.GetData());
    }
    if (file.GetSize() != Folder().content.size() ||
        !std::equal(Folder().content.begin(), Folder().content.end(), file.GetData()))
        state.SkipWithError("the entry's content differs");
}
BENCHMARK(BM_ReadFromArchive)->Name("read_16k_entry/engine")->Arg(0)->Arg(1999);

// The same content as a plain file on disk.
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
BENCHMARK(BM_ReadFromDisk)->Name("read_16k_entry/plain_file")->Arg(0)->Arg(1999);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vdr_bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print();
    benchmark::Shutdown();
    return 0;
}
