// The "<train" block of battle-list files: a unit's level, experience, training and equipment
// without saved progress. The enclosing grammar points target at the roster record to fill
// before the block is parsed; values stored before a failing element stay.
#pragma once

#include <cstdint>

#include "game/data/fund_grammar.h"
#include "game/data/keyword_symbols.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"

namespace VDR {

// Stores values into the target record while matching. Each completed element also sets its bit in
// trainTags, which tells a value read from the text apart from one the record already held.
struct train_grammar : boost::spirit::classic::grammar<train_grammar> {
    explicit train_grammar(CRosterRecord*& target) : target(target) {}

    // A reference to the pointer, not a copy: the actions look it up when they run, so the
    // enclosing grammar can aim it at another record between blocks. While it is null, the block
    // is still matched but nothing is stored.
    CRosterRecord*& target;

    template <class ScannerT>
    struct definition {
        boost::spirit::classic::rule<ScannerT> block, name, level, exp, penalty, fp, kill, battle, weapon, skill,
            talent, item;
        // The skill words serve both the skill and the talent elements; items have their own
        // table.
        KeywordTable skillKeys, itemKeys;
        // Receives the fund values while they are read; the record gets them only after the whole
        // fund part has matched.
        CFundValues fundValues;
        // Declared after fundValues, because members are built in this order and the fund grammar
        // is given that object.
        fund_grammar fund;
        // Holds the id and value of the skill, talent or item being read. One is enough, since
        // these elements never nest.
        CIdValue entry;

        explicit definition(const train_grammar& self) : fund(fundValues)
        {
            using namespace boost::spirit::classic;
            // The actions run long after this constructor has returned. Capturing t by reference
            // is sound because it refers to the grammar's target and not to a local; members,
            // indexes and tags are captured by value, as those parameters are gone by then.
            CRosterRecord*& t = self.target;
            FillKeywordSymbols(skillKeys, SkillKeys);
            FillKeywordSymbols(itemKeys, ItemKeys);
            // An int attribute value stored through a member of the target record.
            auto intTo = [&t](std::int32_t CRosterRecord::*member) {
                // The value is stored as soon as the number matches, before the quote and the
                // closing "/>". An element broken after its number therefore leaves a value
                // without its tag bit.
                return int_p[([&t, member](int v) {
                           if (t)
                               t->*member = v;
                       })] >>
                       ch_p('"');
            };
            auto stepTo = [&t](int index) {
                // The same as intTo, but for one place in the trainSteps array.
                return int_p[([&t, index](int v) {
                           if (t)
                               t->trainSteps[index] = v;
                       })] >>
                       ch_p('"');
            };
            // Notes on the target that the block held the element.
            auto wrote = [&t](int tag) {
                return [&t, tag](const char*, const char*) {
                    // Each tag is a bit position: tag 3 sets the bit with the value 8. Bits are
                    // only added here, so a record used again keeps its old ones.
                    if (t)
                        t->trainTags |= 1u << tag;
                };
            };
            CIdValue& e = entry;
            auto entryId = [&e](std::int32_t k) { e.id = k; };
            auto entryValue = int_p[([&e](int v) { e.value = v; })] >> ch_p('"');

            // The order is fixed: level and exp are required, the other parts may be missing but
            // not change places. A skill after a talent, for instance, is not taken by any rule
            // and stops the block before "</train>". The kTrain bit is set by that closing tag, so
            // it marks a block that matched to its end.
            block = str_p("<train") >> name >> ch_p('>') >> level >> exp >> !penalty >> !fp >> !kill >>
                    !(fund[([&t, this](const char*, const char*) {
                        if (t) {
                            t->trainFund = fundValues;
                            t->trainTags |= 1u << train_tag::kFund;
                        }
                    })]) >>
                    !battle >> !weapon >> *skill >> *talent >> *item >>
                    str_p("</train>")[wrote(train_tag::kTrain)];
            // The name is matched and dropped. lexeme_d turns skipping off so that blanks inside
            // the quotes belong to the name, which may also be empty.
            name = str_p("name=\"") >> lexeme_d[*(anychar_p - ch_p('"'))] >> ch_p('"');
            level = str_p("<lv") >> str_p("value=\"") >> intTo(&CRosterRecord::level) >>
                    str_p("/>")[wrote(train_tag::kLv)];
            exp = str_p("<exp") >> str_p("value=\"") >> intTo(&CRosterRecord::expNext) >>
                  str_p("/>")[wrote(train_tag::kExp)];
            penalty = str_p("<penalty") >> str_p("value=\"") >> intTo(&CRosterRecord::penalty) >>
                      str_p("/>")[wrote(train_tag::kPenalty)];
            fp = str_p("<fp") >> str_p("value=\"") >> intTo(&CRosterRecord::fp) >>
                 str_p("/>")[wrote(train_tag::kFp)];
            kill = str_p("<kill") >> str_p("value=\"") >> intTo(&CRosterRecord::killCount) >>
                   str_p("/>")[wrote(train_tag::kKill)];
            // The element carries four of the steps. Move and jump have no attribute, so they are
            // set to 0 once the element is complete, and older values in the record do not
            // survive.
            battle = str_p("<battle") >> str_p("hp=\"") >> stepTo(CBattleValues::kHp) >> str_p("en=\"") >>
                     stepTo(CBattleValues::kEn) >> str_p("tough=\"") >> stepTo(CBattleValues::kTough) >>
                     str_p("quick=\"") >> stepTo(CBattleValues::kQuick) >>
                     str_p("/>")[([&t](const char*, const char*) {
                         if (t) {
                             t->trainSteps[CBattleValues::kMove] = 0;
                             t->trainSteps[CBattleValues::kJump] = 0;
                             t->trainTags |= 1u << train_tag::kBattle;
                         }
                     })];
            weapon = str_p("<weapon") >> str_p("value=\"") >> intTo(&CRosterRecord::weaponLevel) >>
                     str_p("/>")[wrote(train_tag::kWeapon)];
            // Entries are appended in the order of the text, and nothing here clears the list or
            // looks for duplicates. Filling a record twice therefore doubles them.
            skill = str_p("<skill") >> str_p("id=\"") >> skillKeys[entryId] >> ch_p('"') >> str_p("attr=\"") >>
                    entryValue >> str_p("/>")[([&t, &e](const char*, const char*) {
                        if (t) {
                            t->skillLevels.push_back(e);
                            t->trainTags |= 1u << train_tag::kSkill;
                        }
                    })];
            // A talent has no attr, so 0 is stored. The shared entry may still hold the value of
            // the skill before it: after a skill with attr 3, e.value is 3.
            talent = str_p("<talent") >> str_p("id=\"") >> skillKeys[entryId] >> ch_p('"') >>
                     str_p("/>")[([&t, &e](const char*, const char*) {
                         if (t) {
                             t->talents.emplace_back(e.id, 0);
                             t->trainTags |= 1u << train_tag::kTalent;
                         }
                     })];
            item = str_p("<item") >> str_p("id=\"") >> itemKeys[entryId] >> ch_p('"') >> str_p("attr=\"") >>
                   entryValue >> str_p("/>")[([&t, &e](const char*, const char*) {
                       if (t) {
                           t->items.push_back(e);
                           t->trainTags |= 1u << train_tag::kItem;
                       }
                   })];
        }
        const boost::spirit::classic::rule<ScannerT>& start() const { return block; }
    };
};

// One block alone, as the battle-list grammar would read it; true when the whole text matched.
bool ParseTrainBlock(const std::string& text, CRosterRecord* record, size_t* stop = nullptr);

} // namespace VDR
