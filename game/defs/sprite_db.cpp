/*
 * Reads sprite definition files into records of plane id, rectangle and offset, and joins a record
 * with its plane when GetSprite asks for it. LoadFile reads a file and ParseSprites runs the
 * grammar, which loads plane files and nested sprite files as it meets them and passes each
 * finished sprite to DefineSprite. Plane names become ids during the parse, so the planes must be
 * loaded before the sprites that use them; the grammar puts those elements first. Since records
 * hold plane ids, Clear drops sprites and planes together.
 */
#include "game/defs/sprite_db.h"

#include "engine/core/error_log.h"
#include "game/defs/definition_keywords.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// [<?xml ...?>] <spritedef> (<planedef src="F"/> | <include src="F" [pre="P"]/>)*
// (<sprite name="N"> <plane name="K"/> <rect left= top= right= bottom=/> [<offset x= y=/>]
// </sprite>)* </spritedef>
struct CSpriteParser : sp::grammar<CSpriteParser> {
    CSpriteParser(CSpriteDb& db, const std::string& prefix) : db(db), loadPrefix(prefix) {}

    CSpriteDb& db;
    const std::string& loadPrefix;
    // Scratch values shared by all elements of one file, mutable because Spirit parses through a
    // const grammar. A nested file gets a parser of its own, so it cannot overwrite them.
    mutable std::string prefix, name, source, pre;
    // The end of the last element read, for the log of a parse that stops.
    mutable const char* reached = nullptr;
    mutable SpriteRecord record;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, spritedef, planedef, include, sprite, planeElement, rectElement,
            offsetElement, srcValue, preValue, nameValue;

        explicit definition(const CSpriteParser& self)
        {
            using namespace sp;
            const CSpriteParser* g = &self;
            auto start = [g](const char*, const char* l) { g->prefix = g->loadPrefix; g->reached = l; };
            auto mark = [g](const char*, const char* l) { g->reached = l; };
            auto clearPre = [g](const char*, const char*) { g->pre.clear(); };
            auto setSource = [g](const char* f, const char* l) { g->source = DefinitionValue(f, l); };
            auto setPre = [g](const char* f, const char* l) { g->pre = DefinitionValue(f, l); };
            auto setName = [g](const char* f, const char* l) { g->name = DefinitionValue(f, l); };
            // Qualified because the two-argument LoadFile of this class hides the plane one.
            // Forced, since after the first plane file m_loadNeeded is false and a second would be
            // skipped.
            auto loadPlanes = [g](const char*, const char*) { g->db.CPlaneDb::LoadFile(g->source, g->prefix, true); };
            // The nested file receives this element's own prefix alone; the current one is not put
            // in front of it.
            auto loadInclude = [g](const char*, const char*) { g->db.LoadFile(g->source, g->pre); };
            // A sprite without an offset element must get the default offset, not that of the
            // sprite before it. The record is assigned in place, so the references the number
            // actions hold into it stay valid.
            auto beginSprite = [g](const char*, const char*) { g->record = SpriteRecord(); };
            // The name is looked up as written, with no prefix added: a plane filed as "cmn_back"
            // has to be named "cmn_back" here.
            auto setPlane = [g](const char*, const char*) { g->record.planeId = g->db.FindPlane(g->name); };
            auto fileSprite = [g](const char*, const char*) { g->db.DefineSprite(g->spriteName, g->record); };
            // The plane element inside the sprite reads its own name into the same field, so the
            // sprite's name is set aside before that happens and is still there when the closing
            // tag files the record.
            auto keepName = [g](const char*, const char*) { g->spriteName = g->name; };
            // Builds the parser of one numeric attribute. The target is captured by reference and
            // written on a later match, so it must be a field of the parser's record, not a local.
            // The literal includes the opening quote; attributes match only in the order the rules
            // list them.
            auto intAttribute = [](const char* literal, int& target) {
                return str_p(literal) >> int_p[([&target](int v) { target = BoundDefinitionCoordinate(v); })]
                    >> ch_p('"');
            };
            SpriteRecord& r = g->record;

            file = !declaration >> str_p("<spritedef>")[start] >> *(planedef | include) >> *sprite
                >> str_p("</spritedef>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            planedef = str_p("<planedef") >> srcValue >> str_p("/>")[loadPlanes][mark];
            include = str_p("<include")[clearPre] >> srcValue >> !preValue >> str_p("/>")[loadInclude][mark];
            // Filing waits for the closing tag, so a sprite that breaks off midway leaves no
            // record, while those before it stay.
            sprite = str_p("<sprite")[beginSprite] >> nameValue[keepName] >> ch_p('>') >> planeElement
                >> rectElement >> !offsetElement >> str_p("</sprite>")[fileSprite][mark];
            planeElement = str_p("<plane") >> nameValue[setPlane] >> str_p("/>");
            rectElement = str_p("<rect") >> intAttribute("left=\"", r.rect.left) >> intAttribute("top=\"", r.rect.top)
                >> intAttribute("right=\"", r.rect.right) >> intAttribute("bottom=\"", r.rect.bottom) >> str_p("/>");
            offsetElement = str_p("<offset") >> intAttribute("x=\"", r.offset.x) >> intAttribute("y=\"", r.offset.y)
                >> str_p("/>");
            srcValue = str_p("src=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setSource]] >> ch_p('"');
            preValue = str_p("pre=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setPre]] >> ch_p('"');
            nameValue = str_p("name=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setName]] >> ch_p('"');
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };

    mutable std::string spriteName;
};

} // namespace

bool CSpriteDb::ParseSprites(const std::string& text, const std::string& prefix, std::size_t* stopOffset)
{
    CSpriteParser parser(*this, prefix);
    // The text ends at its first 0 byte.
    const char* begin = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(begin, parser);
    // Until the root tag matches there is no element to point to, so Spirit's stop is given. After
    // it, reached moves on only past whole elements: a sprite broken in its rectangle reports the
    // end of the element before it.
    if (stopOffset)
        *stopOffset = info.full || !parser.reached ? static_cast<std::size_t>(info.stop - begin)
                                                   : static_cast<std::size_t>(parser.reached - begin);
    return info.full;
}

void CSpriteDb::LoadFile(const std::string& name, const std::string& prefix)
{
    // The first sprite of a name stays, and the planes of the same prefix are read already.
    CIncludeScope scope(m_spriteChain, "sprite definition", name, prefix);
    if (!scope.Entered())
        return;
    std::string text;
    std::vector<std::size_t> lineStarts;
    // An unreadable file defines nothing.
    if (ReadDefinitionText(name, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("sprite definition file \"%s\" cannot be read%s", name.c_str(),
                                                 scope.IncludedAt().c_str());
        scope.Unread();
        return;
    }
    // Plane and sprite files loaded from inside this parse run under watches of their own, so
    // their failures are not reported as this file's.
    CParseWatch watch(text);
    std::size_t stop = 0;
    if (!ParseSprites(text, prefix, &stop))
        LogDefinitionStop("sprite definition", name, lineStarts, watch.Stop(stop));
}

int CSpriteDb::Clear()
{
    // Plane ids are handed out afresh after a clear, so a record kept here would point at
    // whichever plane gets its old id next.
    m_sprites.clear();
    int r = CPlaneDb::Clear();
    m_spriteNames.Clear();
    m_spriteChain.ForgetRead();
    return r;
}

void CSpriteDb::DefineSprite(const std::string& name, const SpriteRecord& record)
{
    m_spriteNames.Add(name, static_cast<std::int32_t>(m_spriteNames.Size()));
    // emplace leaves an existing entry alone. If "hero" has id 0 and is defined again, Find gives
    // 0 and the second record is dropped, whereas DefinePlane lets a later path replace the first.
    m_sprites.emplace(m_spriteNames.Find(name), record);
}

CSpriteValue CSpriteDb::GetSprite(int id)
{
    // An id with no sprite is not reported: the default record is used, and its plane id goes to
    // GetPlane like any other.
    SpriteRecord record;
    auto it = m_sprites.find(id);
    if (it != m_sprites.end())
        record = it->second;
    CSpriteValue value;
    value.plane = GetPlane(record.planeId);
    value.rect = record.rect;
    value.offset = record.offset;
    return value;
}

// Leaves *record untouched when the name has no sprite, so the caller must set it beforehand to
// tell the cases apart.
void CSpriteDb::FindByName(const std::string& name, SpriteRecord* record) const
{
    auto it = m_sprites.find(FindSpriteId(name));
    if (it != m_sprites.end())
        *record = it->second;
}

} // namespace VDR
