// The "<fund" element shared by the character, status, training and weapon grammars: seven
// ints with defence before avoid in the file, stored in memory order.
#pragma once

#include <cstdint>

#include "game/data/chara_values.h"
#include "game/defs/skip_comment.h"

namespace VDR {

struct fund_grammar : boost::spirit::classic::grammar<fund_grammar> {
    explicit fund_grammar(CFundValues& target) : target(target) {}

    CFundValues& target;

    template <class ScannerT>
    struct definition {
        boost::spirit::classic::rule<ScannerT> fund;

        explicit definition(const fund_grammar& self)
        {
            using namespace boost::spirit::classic;
            CFundValues& t = self.target;
            auto value = [&t](int index) {
                return int_p[([&t, index](int v) { t[index] = v; })] >> ch_p('"');
            };
            fund = str_p("<fund") >> str_p("strength=\"") >> value(CFundValues::kStrength) >>
                   str_p("magic=\"") >> value(CFundValues::kMagic) >> str_p("hit=\"") >> value(CFundValues::kHit) >>
                   str_p("defence=\"") >> value(CFundValues::kDefence) >> str_p("avoid=\"") >>
                   value(CFundValues::kAvoid) >> str_p("skill=\"") >> value(CFundValues::kSkill) >>
                   str_p("sp=\"") >> value(CFundValues::kSp) >> str_p("/>");
        }
        const boost::spirit::classic::rule<ScannerT>& start() const { return fund; }
    };
};

} // namespace VDR
