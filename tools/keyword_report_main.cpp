// keyword_report <count folder> <play list> <listing file>
// Prints the totals per group of the keyword rules the tests reached and writes the full list
// of keywords to the listing file.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/keyword_report.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: keyword_report <count folder> <play list> <listing file>\n");
        return 2;
    }
    VDR::CKeywordReport report;
    std::string error;
    if (VDR::LoadKeywordReport(&report, argv[1], argv[2], &error) != 0) {
        std::fprintf(stderr, "keyword_report: %s\n", error.c_str());
        return 1;
    }
    std::ofstream listing(argv[3], std::ios::binary);
    listing << report.Listing();
    listing.close();
    if (!listing) {
        std::fprintf(stderr, "keyword_report: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fputs(report.GroupTable().c_str(), stdout);
    std::printf("Every keyword: %s\n", argv[3]);
    return 0;
}
