// Runs one fuzz target's entry point once over every file of its seed corpus, so that the
// corpus is replayed under the sanitizers of an ordinary test build:
//   fuzz_replay <target> <corpus folder or file> ...
// A seed the target rejects (returns -1 for, as libFuzzer reads it: not worth keeping) fails it.
#include "tests/fuzz_replay_main.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    const VDR::test::FuzzEntry* target = nullptr;
    if (argc >= 2) {
        for (const VDR::test::FuzzEntry* e = VDR::test::kFuzzEntries; e->name; ++e)
            if (std::strcmp(e->name, argv[1]) == 0) target = e;
    }
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <corpus> ...\ntargets:", argv[0]);
        for (const VDR::test::FuzzEntry* e = VDR::test::kFuzzEntries; e->name; ++e)
            std::fprintf(stderr, " %s", e->name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    size_t runs = 0;
    std::vector<std::filesystem::path> rejected;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(root)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(root))
                if (e.is_regular_file()) files.push_back(e.path());
            // The same order on every machine, so a failure repeats the same way.
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(root);
        }
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", f.c_str());
                return 1;
            }
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // -1: the target rejects the input as reaching none of what it fuzzes.
            if (target->run(bytes.data(), bytes.size()) == -1)
                rejected.push_back(f);
            ++runs;
        }
    }
    // An empty corpus would make the replay test pass without exercising anything.
    if (runs == 0) {
        std::fprintf(stderr, "no corpus files found\n");
        return 1;
    }
    // A seed the target rejects tests nothing: a seed made wrong, or a target changed under it.
    if (!rejected.empty()) {
        for (const auto& f : rejected)
            std::fprintf(stderr, "%s rejects the seed %s\n", target->name, f.c_str());
        return 1;
    }
    std::printf("%s: replayed %zu inputs\n", target->name, runs);
    return 0;
}
