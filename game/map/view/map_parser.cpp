// The map-file grammar (its own translation unit, as every definition grammar).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/error_log.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"
#include "game/gui/graphic_object.h"
#include "game/map/view/map_view.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

namespace sp = boost::spirit::classic;

// The cell kinds are listed so that the report names them; as no rule reads a cell's kind,
// none of them is ever counted.
VDR_KEYWORD_FAMILY(g_mapKindWords, KeywordGroup::MapAi, "map kind", MapKindKeys);

// What the reading collects before the view takes it: a refused file leaves the view empty.
struct MapDraft {
    CSlgMap* map = nullptr;
    const char* begin = nullptr;
    int chipTags = 0;
    int size = 0;
    bool sized = false;
    std::vector<std::unique_ptr<CMapCell>> cells;
    std::string demo;
    CDrawContainer back;
    int rect[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int start = 0;
    // First refusal: text, offset, chip.
    std::string error;
    std::size_t errorOffset = 0;
    int errorChip = -1;
    // Parse scratch: a chip that is refused is read into a cell of its own.
    std::unique_ptr<CMapCell> scratch = std::make_unique<CMapCell>();
    CMapCell* cell = scratch.get();
    int chipIndex = -1;
    // The list that "<graphic" adds to, and the key of its next graphic.
    CGuiContainer* list = nullptr;
    int listKey = 0;
    CSpriteValue sprite;
    std::string text;
    int a = 0, b = 0, c = 0, d = 0;

    void Refuse(const char* what, const char* at)
    {
        if (!error.empty())
            return;
        error = what;
        errorOffset = static_cast<std::size_t>(at - begin);
        errorChip = chipIndex;
    }
    // A size past the chips written: the cells without one are named (the first few) from the
    // indexes the chips give, so the author knows which chip is missing.
    void RefuseMissingChips(const char* at)
    {
        std::set<int> written;
        for (const char* p = std::strstr(begin, "<chip"); p; p = std::strstr(p + 5, "<chip")) {
            const char* index = std::strstr(p, "index=\"");
            if (!index)
                break;
            const long n = std::strtol(index + 7, nullptr, 10);
            if (n >= 0 && n < a)
                written.insert(static_cast<int>(n));
        }
        const long missing = static_cast<long>(a) - static_cast<long>(written.size());
        std::vector<int> first;
        for (int cell = 0; cell < a && first.size() < 3; ++cell)
            if (!written.count(cell))
                first.push_back(cell);
        std::string cells;
        for (std::size_t i = 0; i < first.size(); ++i)
            cells += (i == 0 ? "" : i + 1 == first.size() && missing == static_cast<long>(first.size()) ? " and " : ", ") +
                std::to_string(first[i]);
        if (missing > static_cast<long>(first.size()))
            cells += " and " + std::to_string(missing - static_cast<long>(first.size())) + " more";
        const std::string what = (missing == 1 ? "cell " + cells + " has" : "cells " + cells + " have") +
            " no chip (map size " + std::to_string(a) + ", " + std::to_string(chipTags) + (chipTags == 1 ? " chip)" : " chips)");
        chipIndex = -1;
        Refuse(what.c_str(), at);
    }
};

// The elements that hold others (back, info, obj, graphic) may close their opening tag with
// ">" or leave it out.
// <?xml?> <map size=> <spritedef src=/> <back> <demo src=/> graphic* </back>
// <rect left= top= bottom= right=/> [<start index=/>]
// (<chip index=> <info> [need] [corect] [on] [back id=] [range] </info> <pos/> <obj> graphic* </obj> </chip>)*
// </map>
struct CMapParser : sp::grammar<CMapParser> {
    explicit CMapParser(MapDraft& draft) : draft(draft) {}
    MapDraft& draft;

    template <class ScannerT>
    struct definition {
        sp::rule<ScannerT> file, declaration, mapOpen, spritedef, back, demo, rect, startElement, chip, info, need, corect,
            on, kind, range, pos, obj, graphic, srcValue, nameValue, kindWord;

        explicit definition(const CMapParser& self)
        {
            using namespace sp;
            MapDraft* g = &self.draft;
            auto intAttribute = [](const char* literal, int& target) {
                return str_p(literal) >> int_p[assign_a(target)] >> ch_p('"');
            };
            auto setText = [g](const char* f, const char* l) { g->text = DefinitionValue(f, l); };
            auto setSize = [g](const char* at, const char*) {
                // Checked before sizing: every cell needs a chip of its own.
                if (g->sized) {
                    g->Refuse("second map size", at);
                    return;
                }
                if (g->a > g->chipTags && g->chipTags >= 1) {
                    g->RefuseMissingChips(at);
                    return;
                }
                if (g->a < 1 || g->a > g->chipTags) {
                    g->Refuse("map size outside 1 and the chip count", at);
                    return;
                }
                g->size = g->a;
                g->sized = true;
                g->cells.clear();
                g->cells.resize(static_cast<size_t>(g->a));
            };
            auto loadSprites = [g](const char*, const char*) { g->map->sprites.LoadFile(g->text, ""); };
            auto setDemo = [g](const char*, const char*) { g->demo = g->text; };
            auto beginBack = [g](const char*, const char*) {
                g->list = &g->back;
                g->listKey = 0;
            };
            auto setRect = [g](const char*, const char*) {
                g->rect[0] = g->a;  // left
                g->rect[1] = g->b;  // top
                g->rect[3] = g->c;  // bottom
                g->rect[2] = g->d;  // right
            };
            auto setStart = [g](const char*, const char*) { g->start = g->a; };
            auto beginChip = [g](const char* at, const char*) {
                g->chipIndex = g->a;
                g->scratch = std::make_unique<CMapCell>();
                g->cell = g->scratch.get();
                if (!g->sized || g->a < 0 || g->a >= g->size) {
                    g->Refuse("chip index outside the map", at);
                    return;
                }
                auto& slot = g->cells[static_cast<size_t>(g->a)];
                if (slot) {
                    g->Refuse("chip index repeated", at);
                    return;
                }
                slot = std::make_unique<CMapCell>();
                slot->index = g->a;
                g->cell = slot.get();
            };
            auto beginInfo = [g](const char*, const char*) {
                g->cell->CreateOverlay();
            };
            auto setNeed = [g](const char*, const char*) {
                // Taken as written: the move walk counts a cost below 1 as 0.
                g->cell->Model().terrain.moveCost = g->a;
                g->cell->Model().terrain.height = g->b;
            };
            auto setCorrect = [g](const char*, const char*) {
                CMapTerrain& t = g->cell->Model().terrain;
                t.hpChange = g->a;
                t.enChange = g->b;
                t.hitCorrection = g->c;
                t.defenceCorrection = g->d;
            };
            auto setLinks = [g](const char*, const char*) {
                CMapTerrain& t = g->cell->Model().terrain;
                t.SetLink(g->a, 1);  // left
                t.SetLink(g->b, 0);  // top
                t.SetLink(g->c, 3);  // right
                t.SetLink(g->d, 2);  // bottom
            };
            auto setRange = [g](const char*, const char*) {
                CRangeOverlayCell& o = *g->cell->overlay;
                o.left = g->a;
                o.top = g->b;
                o.bottom = g->c;
                o.right = g->d;
                // The file's rectangle is where the cell takes the pointer: the creation
                // rectangle (the top half of a 64 x 32 cell) reaches past a raised cell's drawn
                // diamond into the cells around it.
                o.SetHitRect({g->a, g->b, g->d, g->c});
            };
            auto setPos = [g](const char*, const char*) {
                g->cell->SetX(g->a);
                g->cell->SetY(g->b);
            };
            auto beginObj = [g](const char*, const char*) {
                // A new object layer each time, as the reader always made one.
                g->cell->DeleteChild(CMapCell::kObjectLayer);
                g->list = g->cell->ObjectLayer();
                g->listKey = 0;
            };
            auto setSprite = [g](const char*, const char*) {
                // A name the table lacks gives sprite -1: a graphic that draws nothing.
                g->sprite = g->map->sprites.GetSprite(g->map->sprites.FindSpriteId(g->text));
            };
            auto addGraphic = [g](const char*, const char*) {
                if (!g->list)
                    return;
                auto* graphic = new CGraphicObject();
                graphic->SetSprite(g->sprite);
                graphic->SetX(g->a);
                graphic->SetY(g->b);
                graphic->SetParentPointer(g->list);
                g->list->AddChild(graphic, g->listKey++);
            };
            int& a = g->a;
            int& b = g->b;
            int& c = g->c;
            int& d = g->d;

            file = !declaration >> mapOpen >> spritedef >> back >> rect >> !startElement >> *chip >> str_p("</map>");
            declaration = str_p("<?xml") >> lexeme_d[*(anychar_p - str_p("?>"))] >> str_p("?>");
            mapOpen = (str_p("<map") >> intAttribute("size=\"", a) >> ch_p('>'))[setSize];
            spritedef = str_p("<spritedef") >> srcValue >> str_p("/>")[loadSprites];
            back = str_p("<back")[beginBack] >> !ch_p('>') >> demo >> *graphic >> str_p("</back>");
            demo = str_p("<demo") >> srcValue >> str_p("/>")[setDemo];
            rect = (str_p("<rect") >> intAttribute("left=\"", a) >> intAttribute("top=\"", b)
                    >> intAttribute("bottom=\"", c) >> intAttribute("right=\"", d) >> str_p("/>"))[setRect];
            startElement = (str_p("<start") >> intAttribute("index=\"", a) >> str_p("/>"))[setStart];
            chip = (str_p("<chip") >> intAttribute("index=\"", a) >> ch_p('>'))[beginChip] >> info >> pos >> obj
                >> str_p("</chip>");
            info = str_p("<info")[beginInfo] >> !ch_p('>') >> !need >> !corect >> !on >> !kind >> !range
                >> str_p("</info>");
            need = (str_p("<need") >> intAttribute("move=\"", a) >> intAttribute("height=\"", b) >> str_p("/>"))[setNeed];
            corect = (str_p("<corect") >> intAttribute("hp=\"", a) >> intAttribute("en=\"", b)
                      >> intAttribute("hit=\"", c) >> intAttribute("defence=\"", d) >> str_p("/>"))[setCorrect];
            on = (str_p("<on") >> intAttribute("left=\"", a) >> intAttribute("top=\"", b) >> intAttribute("right=\"", c)
                  >> intAttribute("bottom=\"", d) >> str_p("/>"))[setLinks];
            kindWord = str_p(MapKindKeys[kMapKohjoOut]) | str_p(MapKindKeys[kMapKohjoIn]) |
                       str_p(MapKindKeys[kMapStreet]) | str_p(MapKindKeys[kMapKouen]) | str_p(MapKindKeys[kMapTest]);
            kind = str_p("<back") >> str_p("id=\"") >> kindWord >> ch_p('"') >> str_p("/>");
            range = (str_p("<range") >> intAttribute("left=\"", a) >> intAttribute("top=\"", b)
                     >> intAttribute("bottom=\"", c) >> intAttribute("right=\"", d) >> str_p("/>"))[setRange];
            pos = (str_p("<pos") >> intAttribute("x=\"", a) >> intAttribute("y=\"", b) >> str_p("/>"))[setPos];
            obj = str_p("<obj")[beginObj] >> !ch_p('>') >> *graphic >> str_p("</obj>");
            graphic = str_p("<graphic") >> !ch_p('>') >> str_p("<sprite") >> nameValue[setSprite] >> str_p("/>")
                >> (str_p("<pos") >> intAttribute("x=\"", a) >> intAttribute("y=\"", b) >> str_p("/>"))[addGraphic]
                >> str_p("</graphic>");
            srcValue = str_p("src=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setText]] >> ch_p('"');
            nameValue = str_p("name=\"") >> lexeme_d[(*(anychar_p - ch_p('"')))[setText]] >> ch_p('"');
        }
        const sp::rule<ScannerT>& start() const { return file; }
    };
};

int CountChipTags(const std::string& text)
{
    int n = 0;
    for (std::size_t at = text.find("<chip"); at != std::string::npos; at = text.find("<chip", at + 5))
        ++n;
    return n;
}

} // namespace

bool CSlgMap::LoadText(const std::string& text, const std::string& name, const std::vector<std::size_t>* lineStarts)
{
    Clear();
    MapDraft draft;
    draft.map = this;
    draft.chipTags = CountChipTags(text);
    const char* begin = text.c_str();
    draft.begin = begin;
    CMapParser parser(draft);
    CParseWatch watch(begin, begin + std::strlen(begin));
    sp::parse_info<const char*> info = ParseDefinition(begin, parser);
    if (draft.error.empty() && !info.hit) {
        // Where the grammar failed, the word there and what it expected, as every grammar says it.
        const CParseStop stop = watch.Stop(static_cast<std::size_t>(info.stop - begin));
        const std::string what =
            "no end of map: " +
            (stop.openComment    ? std::string("the comment \"<!--\" there is not closed by \"-->\"")
             : stop.byteOrderMark ? std::string("at a UTF-8 byte-order mark, the file is not Shift-JIS")
                                  : (stop.word.empty() ? std::string("at the end of the text") : "at \"" + stop.word + "\"") +
                     (stop.expected.empty() ? std::string() : ", expected " + stop.expected)) +
            ", what follows was not read";
        draft.Refuse(what.c_str(), begin + stop.offset);
    }
    if (draft.error.empty()) {
        for (int i = 0; i < draft.size; ++i) {
            if (!draft.cells[static_cast<size_t>(i)]) {
                draft.chipIndex = i;
                draft.Refuse("cell without a chip", info.stop);
                break;
            }
        }
    }
    if (!draft.error.empty()) {
        const std::string where = CDefinitionPlace{name, lineStarts, 0}.Describe(draft.errorOffset);
        const std::string chip = draft.errorChip >= 0 ? " (chip " + std::to_string(draft.errorChip) + ")" : std::string();
        orvascoEngine::CErrorLog::Instance().Out("map %s: %s%s; map refused", where.c_str(), draft.error.c_str(),
                                                 chip.c_str());
        Clear();
        return false;
    }
    cells = std::move(draft.cells);
    for (int i = 0; i < CellCount(); ++i)
        SetCell(std::move(cells[static_cast<size_t>(i)]), i);
    LogOneWayLinks(name);
    grid->demoBackground = draft.demo;
    for (CGuiObject* graphic : draft.back.Children()) {
        graphic->SetParentPointer(&background);
        background.AddChild(graphic, graphic->GetKey());
    }
    draft.back.ForgetAllChildren();
    scrollLeft = draft.rect[0];
    scrollTop = draft.rect[1];
    scrollRight = draft.rect[2];
    scrollBottom = draft.rect[3];
    startCell = draft.start;
    CenterOnCell(startCell);
    return true;
}

void CSlgMap::LogOneWayLinks(const std::string& name) const
{
    // Moves follow such a link but no route leads back along it; the data is accepted, and
    // said once.
    int count = 0, from = -1, to = -1;
    for (int i = 0; i < CellCount(); ++i) {
        const CMapCell* cell = GetCell(i);
        for (int slot = 0; cell && slot < CMapTerrain::kSlots; ++slot) {
            const CMapCell* next = GetCell(cell->Model().terrain.links[slot]);
            if (!next || next->Model().terrain.links[(slot + 2) % CMapTerrain::kSlots] == i)
                continue;
            if (count++ == 0) {
                from = i;
                to = next->index;
            }
        }
    }
    if (count > 0)
        orvascoEngine::CErrorLog::Instance().Out(
            "map file \"%s\": %d links do not lead back, the first from cell %d to cell %d", name.c_str(), count, from,
            to);
}

bool CSlgMap::Load(const std::string& fileName)
{
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(fileName, &text, &lineStarts) != 0) {
        Clear();
        // A battle list that names no map stopped before its <map> element and said so.
        if (!fileName.empty())
            orvascoEngine::CErrorLog::Instance().Out("map file \"%s\" cannot be read; map refused", fileName.c_str());
        return false;
    }
    return LoadText(text, fileName, &lineStarts);
}

} // namespace VDR
