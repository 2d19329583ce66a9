// The background file grammar.
#include "engine/core/error_log.h"
#include "game/adventure/back_table.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"
#include "game/gui/graphic_object.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// The grammar's actions share this for one ParseBackText call: text holds the last quoted value
// read, and the actions that need a value take it from there.
struct BackParseState {
    CBackTable* table = nullptr;
    CBackEntry* current = nullptr;
    CBackEntry scratch; // a key whose number already holds an entry: its values go nowhere
    std::string text;
};

// The actions change the table while matching is still going on and nothing takes them back, so a
// file that breaks off keeps the entries begun before that point.
struct CBackParser : sp::grammar<CBackParser> {
    explicit CBackParser(BackParseState& state) : state(state) {}

    BackParseState& state;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, root, spritedef, backinfo, sprite, value;

        explicit definition(const CBackParser& self)
        {
            using namespace sp;
            BackParseState& s = self.state;
            auto setText = [&s](const char* a, const char* b) { s.text = DefinitionValue(a, b); };
            auto loadSprites = [&s](const char*, const char*) { s.table->Sprites().LoadFile(s.text, ""); };
            auto beginEntry = [&s](const char*, const char*) {
                int number = RegisterBackKey(s.text);
                auto [it, filed] = s.table->Entries().try_emplace(number);
                // Per number the first entry stays.
                s.scratch = CBackEntry{};
                // Map nodes do not move when entries are added, so the pointer holds while the
                // rest of the element is read. A repeated number writes into scratch, wiped just
                // before.
                s.current = filed ? &it->second : &s.scratch;
            };
            auto setName = [&s](const char*, const char*) { s.current->placeName = s.text; };
            auto setSprite = [&s](const char*, const char*) {
                s.current->spriteId = s.table->Sprites().FindSpriteId(s.text);
            };

            // The inner action stores the characters before the closing quote, so an action hung
            // on the whole value, such as beginEntry, finds them in s.text.
            value = lexeme_d[(*(anychar_p - ch_p('"')))[setText]] >> ch_p('"');
            file = declaration >> root;
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            // spritedef has to come first, because setSprite looks names up in the database it
            // loads.
            root = str_p("<back>") >> spritedef >> *backinfo >> str_p("</back>");
            spritedef = str_p("<spritedef") >> str_p("src=\"") >> value >> str_p("/>")[loadSprites];
            // The attributes have a fixed order: id picks the entry that the name and the sprites
            // then write into. With several sprite elements the last one's id remains.
            backinfo = str_p("<backinfo") >> str_p("id=\"") >> value[beginEntry] >> str_p("name=\"") >>
                       value[setName] >> ch_p('>') >> *sprite >> str_p("</backinfo>");
            sprite = str_p("<sprite") >> str_p("name=\"") >> value >> str_p("/>")[setSprite];
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

int RegisterBackKey(const std::string& key)
{
    orvascoEngine::CNameTable& names = GlobalTables().backgroundNames;
    int number = names.Find(key);
    if (number < 0) {
        // The size is read before the key is added: with the numbers 0 to 2 given out, a new key
        // gets 3.
        number = static_cast<int>(names.Size());
        names.Add(key, number);
    }
    return number;
}

const CBackEntry* CBackTable::Find(int number) const
{
    auto it = m_entries.find(number);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool CBackTable::Show(CGraphicObject* picture, CTextObject* placeText, int number)
{
    const CBackEntry* entry = Find(number);
    if (!entry)
        return false;
    if (picture)
        picture->SetSprite(m_sprites.GetSprite(entry->spriteId));
    if (placeText)
        placeText->SetLabelText(entry->placeName);
    return true;
}

bool CBackTable::Prepare(int number)
{
    const CBackEntry* entry = Find(number);
    if (!entry)
        return false;
    auto sprite = m_sprites.Sprites().find(entry->spriteId);
    // The end test comes first, as a sprite id missing from the database has no plane to read.
    return sprite != m_sprites.Sprites().end() && m_sprites.PreparePlane(sprite->second.planeId);
}

void CBackTable::NoteScriptBack(int number)
{
    m_scriptOrder.push_back(number);
    // The number was just added, so sizes 1 and 2 pass and the script's third background waits for
    // PrepareAfter.
    if (m_scriptOrder.size() <= kPreparedAhead)
        orvascoEngine::RunAtOnce(m_work, [&] { Prepare(number); });
}

void CBackTable::PrepareAfter(int shown)
{
    // A negative number leaves the cursor where it is, which is 0 until a shown background has
    // been found.
    if (shown >= 0) {
        // Usually the command after the last one shown; a script that calls its functions out
        // of order is looked up from its start.
        std::size_t at = m_scriptCursor;
        // Searching onward from the cursor tells repeats apart: in the order 4, 7, 4, 9 with the
        // cursor at 1, showing 4 stops at index 2 and the cursor becomes 3.
        while (at < m_scriptOrder.size() && m_scriptOrder[at] != shown)
            ++at;
        if (at == m_scriptOrder.size())
            for (at = 0; at < m_scriptOrder.size() && m_scriptOrder[at] != shown; ++at) {
            }
        if (at < m_scriptOrder.size())
            m_scriptCursor = at + 1;
    }
    orvascoEngine::RunAtOnce(m_work, [&] {
        std::size_t asked = 0;
        // The background on screen is skipped without using up the count: with 4 shown, the cursor
        // at 1 and the order 4, 7, 4, 9, this asks for 7 and 9.
        for (std::size_t i = m_scriptCursor; i < m_scriptOrder.size() && asked < kPreparedAhead; ++i)
            if (m_scriptOrder[i] != shown) {
                Prepare(m_scriptOrder[i]);
                ++asked;
            }
    });
}

bool ParseBackText(CBackTable* table, const std::string& text, std::size_t* stop)
{
    BackParseState state;
    state.table = table;
    state.current = &state.scratch;
    CBackParser parser(state);
    const char* first = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(first, parser);
    if (stop)
        *stop = static_cast<std::size_t>(info.stop - first);
    return info.full;
}

int LoadBackFile(CBackTable* table, const std::string& path)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(path, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("background file %s cannot be read", path.c_str());
        return 1;
    }
    CParseWatch watch(text);
    std::size_t stop = 0;
    if (!ParseBackText(table, text, &stop)) {
        LogDefinitionStop("background", path, lineStarts, watch.Stop(stop));
        return 2;
    }
    return 0;
}

} // namespace VDR
