/*
 * Turns plane definition files into a table of keys, ids and image paths. LoadFile decides whether
 * a file is due, reads it and hands the text to ParsePlanes, whose grammar acts while it matches:
 * an include calls LoadFile again from inside the parse, and a plane goes straight to DefinePlane.
 * Nothing filed is undone when a later element fails, so a broken file still leaves the planes
 * before the stop. Clear resets the names, the planes and both things that hold back a second
 * read, m_loadNeeded and m_planeChain.
 */
#include "game/defs/plane_db.h"

#include "engine/core/error_log.h"
#include "game/defs/definition_keywords.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// <?xml ...?> <planedef> <include src="F" [pre="P"]/>* <plane name="N" src="F"/>* </planedef>
struct CPlaneParser : sp::grammar<CPlaneParser> {
    CPlaneParser(CPlaneDb& db, const std::string& prefix) : db(db), loadPrefix(prefix) {}

    CPlaneDb& db;
    // Held by reference, so the caller's string must outlive the parser. An include passes a
    // joined temporary, which lives until the nested LoadFile returns.
    const std::string& loadPrefix;
    // Per parse: the prefix of this file and the attributes of the element being read.
    mutable std::string prefix, name, source, pre;
    // The end of the last element read, for the log of a parse that stops.
    mutable const char* reached = nullptr;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, planedef, include, plane, srcValue, preValue, nameValue;

        explicit definition(const CPlaneParser& self)
        {
            using namespace sp;
            const CPlaneParser* g = &self;
            auto start = [g](const char*, const char* l) { g->prefix = g->loadPrefix; g->reached = l; };
            auto mark = [g](const char*, const char* l) { g->reached = l; };
            // The prefix attribute is optional; without this, an include that has none would take
            // the value left by the include before it.
            auto clearPre = [g](const char*, const char*) { g->pre.clear(); };
            auto setSource = [g](const char* f, const char* l) { g->source = DefinitionValue(f, l); };
            auto setPre = [g](const char* f, const char* l) { g->pre = DefinitionValue(f, l); };
            auto setName = [g](const char* f, const char* l) { g->name = DefinitionValue(f, l); };
            // Forced, because the first include to finish sets m_loadNeeded to false and the next
            // would then be passed over. Prefixes add up: under "a_", an include with "b_" files
            // "back" as "a_b_back". The result is ignored, so an unreadable include does not stop
            // this file.
            auto loadInclude = [g](const char*, const char*) { g->db.LoadFile(g->source, g->prefix + g->pre, true); };
            auto filePlane = [g](const char*, const char*) { g->db.DefinePlane(g->prefix + g->name, g->source); };

            file = declaration >> str_p("<planedef>")[start] >> *include >> *plane >> str_p("</planedef>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            include = str_p("<include")[clearPre] >> srcValue >> !preValue >> str_p("/>")[loadInclude][mark];
            // The plane is filed once its source value has matched, before the element closes. One
            // whose end is malformed is therefore filed although the parse stops there, and
            // reached stays at the element before it.
            plane = str_p("<plane") >> nameValue >> srcValue[filePlane] >> str_p("/>")[mark];
            srcValue = str_p("src=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setSource]] >> ch_p('"');
            preValue = str_p("pre=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setPre]] >> ch_p('"');
            nameValue = str_p("name=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setName]] >> ch_p('"');
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

} // namespace

bool CPlaneDb::ParsePlanes(const std::string& text, const std::string& prefix, std::size_t* stopOffset)
{
    CPlaneParser parser(*this, prefix);
    // The text ends at its first 0 byte.
    const char* begin = text.c_str();
    sp::parse_info<const char*> info = ParseDefinition(begin, parser);
    // If reached is unset, the root tag never matched and Spirit's own stop is used. Otherwise,
    // when the last whole element ended at byte 120 and the next one breaks, the offset is 120.
    if (stopOffset)
        *stopOffset = info.full || !parser.reached ? static_cast<std::size_t>(info.stop - begin)
                                                   : static_cast<std::size_t>(parser.reached - begin);
    return info.full;
}

int CPlaneDb::LoadFile(const std::string& name, const std::string& prefix, bool force)
{
    if (!force && !m_loadNeeded)
        return 0;
    // Read again under the same prefix and image folder, a file files the same paths under
    // the same keys.
    CIncludeScope scope(m_planeChain, "plane definition", name, prefix + '\0' + GetPathPrefix());
    if (!scope.Entered())
        return 0;
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(name, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("plane definition file \"%s\" cannot be read%s", name.c_str(),
                                                 scope.IncludedAt().c_str());
        scope.Unread();
        return 1;
    }
    // Must exist before the parse and cover the same buffer, since notes are compared with it by
    // address. A file included during the parse sets up its own watch and restores this one on
    // return.
    CParseWatch watch(text);
    std::size_t stop = 0;
    if (!ParsePlanes(text, prefix, &stop))
        LogDefinitionStop("plane definition", name, lineStarts, watch.Stop(stop));
    // Set even after a stopped parse, so an unforced load does not retry a malformed file; the
    // unreadable case returned earlier and can be retried.
    m_loadNeeded = false;
    return 0;
}

int CPlaneDb::DefinePlane(const std::string& key, const std::string& fileName)
{
    m_planeNames.Add(key, static_cast<std::int32_t>(m_planeNames.Size()));
    // The id is looked up rather than taken from the size offered above: a key filed before keeps
    // its first id, and the new path goes in under that.
    int id = m_planeNames.Find(key);
    Insert(id, CreateEntry(GetPathPrefix() + fileName));
    return id;
}

int CPlaneDb::Clear()
{
    SetEnabled(true);
    m_loadNeeded = true;
    m_planeNames.Clear();
    m_planeChain.ForgetRead();
    return CPlaneCache::Clear();
}

} // namespace VDR
