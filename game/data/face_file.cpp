// The face file grammar.
#include "engine/core/error_log.h"
#include "game/data/face_table.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

struct FaceParseState {
    CFaceEntry* entry = nullptr;
    std::string text;
    // Copied from text when "<faceinfo" opens, because the sprite names that follow overwrite
    // text.
    std::string variant;
    std::int32_t sprites[2] = {-1, -1};
    int spriteIndex = 0;
    // Number of the next variant. It starts at 0 and counts over the whole file, so beginInfo does
    // not reset it.
    std::int32_t number = 0;
};

struct CFaceParser : sp::grammar<CFaceParser> {
    explicit CFaceParser(FaceParseState& state) : state(state) {}

    FaceParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, root, spriteDef, faceInfo, sprite, value;

        explicit definition(const CFaceParser& self)
        {
            using namespace sp;
            FaceParseState& s = self.state;
            auto setText = [&s](const char* a, const char* b) { s.text = DefinitionValue(a, b); };
            // Loads the sprites at once. addSprite looks names up in what is loaded so far, so a
            // "<spritedef" has to stand before the blocks that use it.
            auto loadSprites = [&s](const char*, const char*) { s.entry->Sprites().LoadFile(s.text, ""); };
            auto beginInfo = [&s](const char*, const char*) {
                s.variant = s.text;
                s.spriteIndex = 0;
                s.sprites[0] = s.sprites[1] = -1;
            };
            auto addSprite = [&s](const char*, const char*) {
                // The mask keeps the index at 0 or 1, the two entries of sprites. beginInfo sets
                // the count to 0, so the first sprite of a block goes to 0 and the second to 1.
                s.sprites[s.spriteIndex & 1] = s.entry->Sprites().FindSpriteId(s.text);
                ++s.spriteIndex;
            };
            // Runs only at "</faceinfo>", so a block that stops early defines no variant and uses
            // up no number.
            auto endInfo = [&s](const char*, const char*) {
                s.entry->DefineVariant(s.variant, s.number, s.sprites[0], s.sprites[1]);
                ++s.number;
            };

            value = lexeme_d[(*(anychar_p - ch_p('"')))[setText]] >> ch_p('"');
            file = !declaration >> root;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            root = str_p("<face") >> ch_p('>') >> *(spriteDef | faceInfo) >> str_p("</face>");
            spriteDef = str_p("<spritedef") >> str_p("src=\"") >> value >> str_p("/>")[loadSprites];
            // Takes exactly two sprites; a block with one or three does not match.
            faceInfo = str_p("<faceinfo") >> str_p("name=\"") >> value >> str_p(">")[beginInfo] >> sprite >> sprite >>
                       str_p("</faceinfo>")[endInfo];
            sprite = str_p("<sprite") >> str_p("name=\"") >> value >> str_p("/>")[addSprite];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

bool ParseFaceText(CFaceEntry* entry, const std::string& text, size_t* stop)
{
    FaceParseState state;
    state.entry = entry;
    CFaceParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<size_t>(info.stop - first);
    return info.full;
}

// Returns 0 when the whole text matched, 1 when the file cannot be read and 2 when the parse
// stopped. Variants defined before the stop remain in the entry.
int LoadFaceFile(CFaceEntry* entry, const std::string& path)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("face file %s cannot be read", path.c_str());
        return 1;
    }
    CParseWatch watch(text);
    size_t stop = 0;
    if (!ParseFaceText(entry, text, &stop)) {
        LogDefinitionStop("face", path, lineStarts, watch.Stop(stop));
        return 2;
    }
    return 0;
}

} // namespace VDR
