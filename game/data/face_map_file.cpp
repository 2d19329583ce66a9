// The face map grammar.
#include "engine/core/error_log.h"
#include "game/data/face_table.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

struct FaceMapParseState {
    CFaceTable* table = nullptr;
    std::string name;
    std::string source;
    // Kept apart from name, which each member of the group overwrites.
    std::int32_t groupKey = -1;
};

struct CFaceMapParser : sp::grammar<CFaceMapParser> {
    explicit CFaceMapParser(FaceMapParseState& state) : state(state) {}

    FaceMapParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, root, face, group, member, name, source;

        explicit definition(const CFaceMapParser& self)
        {
            using namespace sp;
            FaceMapParseState& s = self.state;
            auto setName = [&s](const char* a, const char* b) { s.name = DefinitionValue(a, b); };
            auto setSource = [&s](const char* a, const char* b) { s.source = DefinitionValue(a, b); };
            // AddFace gives the number before the face file is opened, and the result of
            // LoadFaceFile is not used. A face whose file cannot be read thus keeps its entry and
            // number, and the faces after it are still read.
            auto addFace = [&s](const char*, const char*) {
                std::int32_t number = 0;
                CFaceEntry* entry = s.table->AddFace(&number);
                // A repeated name keeps its first number; both faces get entries.
                GlobalTables().faceNames.Add(s.name, number);
                LoadFaceFile(entry, s.source);
            };
            // Names are looked up among the faces added so far, so a face has to be added before
            // the group that names it.
            auto beginGroup = [&s](const char*, const char*) { s.groupKey = GlobalTables().faceNames.Find(s.name); };
            auto addMember = [&s](const char*, const char*) {
                s.table->AddToGroup(s.groupKey, GlobalTables().faceNames.Find(s.name));
            };

            name = lexeme_d[(*(anychar_p - ch_p('"')))[setName]] >> ch_p('"');
            // A second rule with a field of its own: addFace runs at "/>" and needs name and
            // source together.
            source = lexeme_d[(*(anychar_p - ch_p('"')))[setSource]] >> ch_p('"');
            file = !declaration >> root;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            root = str_p("<facemap") >> ch_p('>') >> *(face | group) >> str_p("</facemap>");
            face = str_p("<face") >> str_p("name=\"") >> name >> str_p("src=\"") >> source >> str_p("/>")[addFace];
            group = str_p("<eq") >> str_p("id=\"") >> name >> str_p(">")[beginGroup] >> *member >> str_p("</eq>");
            // Starts like a face element but has no src; being inside "<eq" is what makes it a
            // group member.
            member = str_p("<face") >> str_p("name=\"") >> name >> str_p("/>")[addMember];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

// Fills the table while parsing, so false does not mean unchanged: faces and groups read before
// the stop remain. stop gets the offset reached either way.
bool ParseFaceMapText(CFaceTable* table, const std::string& text, size_t* stop)
{
    FaceMapParseState state;
    state.table = table;
    CFaceMapParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<size_t>(info.stop - first);
    return info.full;
}

// Returns 1 when the map cannot be read, which leaves the table as it was, and 2 when the map's
// own text stops the parse. Trouble in a single face file does not show in this result.
int LoadFaceMap(CFaceTable* table, const std::string& path)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("face map %s cannot be read", path.c_str());
        return 1;
    }
    CParseWatch watch(text);
    size_t stop = 0;
    if (!ParseFaceMapText(table, text, &stop)) {
        LogDefinitionStop("face map", path, lineStarts, watch.Stop(stop));
        return 2;
    }
    return 0;
}

} // namespace VDR
