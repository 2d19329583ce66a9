// Definitions of the status menu's upgrade and item pages for the intermission's tests: every
// element the pages look for, numbers with three digit sets, buttons without pictures.
#pragma once

#include <initializer_list>
#include <string>

namespace VDR::test {

// Returns one markup string that defines the panels, buttons and graphics the upgrade and item
// pages build their screens from. Small panels come first and larger ones name them, so a path
// such as EN/RIGHT_UP passes from a page's row into the shared row panel. Four local helpers write
// the repeated widgets, and one long expression joins their output with literal text. Callers put
// the result in the factory's extraGui before entering the scene, and some tests first search it
// for exact fragments to replace, so spelling and spacing matter here.
inline std::string UpgradeGui()
{
    // Both ends are included: from 0 to 9 gives ten widgets, from 2 to 2 gives just one, and from
    // above to gives an empty string. obj is copied in as markup, unescaped.
    auto widgets = [](const char* prefix, int from, int to, const std::string& obj) {
        std::string out;
        // The number becomes part of the name, so the start matters: marks run M0 to M9, while
        // rows and items count from 1.
        for (int i = from; i <= to; ++i)
            out += std::string("<widget name=\"") + prefix + std::to_string(i) + "\">" + obj + "</widget>";
        return out;
    };
    // The name attribute is repeated on purpose, once per digit set; the tests tell looks 0, 1 and
    // 2 apart. Strict XML would refuse the repetition.
    auto nums = [](std::initializer_list<const char*> names) {
        std::string out;
        // The leading std::string makes the joins below string additions, since two character
        // pointers cannot be added.
        for (const char* n : names)
            out += std::string("<widget name=\"") + n + "\"><num name=\"NONE\" name=\"NONE\" name=\"NONE\"/></widget>";
        return out;
    };
    // The type matters: tests cast the widget found at such a path to CButton before pressing it.
    auto buttons = [](std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names)
            out += std::string("<widget name=\"") + n + "\"><obj type=\"BUTTON\"/></widget>";
        return out;
    };
    // Gives several differently named widgets the same panel, so HP and EN each get their own NOW,
    // UP and BP. def must name a panel defined in this text.
    auto rows = [](std::initializer_list<const char*> names, const char* def) {
        std::string out;
        for (const char* n : names)
            out += std::string("<widget name=\"") + n + "\"><panel name=\"" + def + "\"/></widget>";
        return out;
    };
    // Counts here fix what the tests address. Three GET columns of seven rows hold skill indices 0
    // to 20, so index 19 is GET3/ROW6 (19 / 7 = 2, 19 % 7 = 5). Four item rows of seven make 28
    // places, and SET1 to SET4 hold one to four slots. Neighbouring literals join by themselves; a
    // plus needs a std::string on one side.
    return "<interface>"
           "<panel name=\"UP_EMPTY\"></panel>"
           "<panel name=\"UP_MARK\" type=\"CTRL\"><widget name=\"P\"><panel name=\"UP_EMPTY\"/></widget>"
           "<widget name=\"B\"><panel name=\"UP_EMPTY\"/></widget></panel>"
           "<panel name=\"UP_MARKS\">" + widgets("M", 0, 9, "<panel name=\"UP_MARK\"/>") + "</panel>"
           "<panel name=\"UP_BROW\">" + nums({"NOW", "UP", "BP"}) +
           "<widget name=\"YOUSEI_LEVEL\"><panel name=\"UP_MARKS\"/></widget>" + buttons({"LEFT_DOWN", "RIGHT_UP"}) +
           "</panel>"
           "<panel name=\"PANEL_YOUSEI_BATTLE\">" + rows({"HP", "EN", "QUICK", "TOUGH"}, "UP_BROW") +
           nums({"SUM", "REMAIN"}) + buttons({"RESET", "OK"}) + "</panel>"
           "<panel name=\"UP_FROW\">" + nums({"NOW", "TRAIN", "PLUS", "SPEND_FP"}) + buttons({"DOWN", "UP"}) + "</panel>"
           "<panel name=\"PANEL_YOUSEI_FND\">" + rows({"STR", "MGC", "HIT", "AVO", "DEF", "SKL"}, "UP_FROW") +
           nums({"FP_SUM", "FP_REMAIN"}) + buttons({"RESET", "OK"}) + "</panel>"
           "<panel name=\"UP_WLINE\">" + nums({"ATK", "ATK_UP"}) + "</panel>"
           "<panel name=\"WEAPON_PANEL_T\">" + widgets("LINE", 1, 3, "<panel name=\"UP_WLINE\"/>") + "</panel>"
           "<panel name=\"UP_TURNER\">" + buttons({"BUTTON"}) + nums({"PAGE"}) + "</panel>"
           "<panel name=\"PANEL_YOUSEI_WEAPON\"><widget name=\"YOUSEI_LEVEL\"><panel name=\"UP_MARKS\"/></widget>" +
           nums({"YOUSEI_PERCENT", "BP_SPEND", "BP_REMAINS"}) + buttons({"DOWN", "UP", "OK"}) +
           "<widget name=\"WEAPON_PANEL\"><obj/></widget><widget name=\"CHANGE\"><panel name=\"UP_TURNER\"/></widget>"
           "</panel>"
           "<panel name=\"UP_SROW\"><widget name=\"SHORTBAR\"><obj type=\"KEEP\"/></widget>"
           "<widget name=\"SKILLNAME\"><text type=\"POPUP\">x</text></widget>" + nums({"SKILLPOINT"}) + "</panel>"
           "<panel name=\"UP_HAVE\">" + widgets("ROW", 1, 6, "<panel name=\"UP_SROW\"/>") + "</panel>"
           "<panel name=\"UP_GET\">" + widgets("ROW", 1, 7, "<panel name=\"UP_SROW\"/>") + "</panel>"
           "<panel name=\"PANEL_YOUSEI_SKILL\">" + rows({"HAVE"}, "UP_HAVE") + rows({"GET1", "GET2", "GET3"}, "UP_GET") +
           nums({"REMAIN"}) + buttons({"OK"}) + "</panel>"
           "<button name=\"EMPTY_ITEM\"><symbol name=\"NONE\"/></button>"
           "<panel name=\"UP_IROW\">" + widgets("ITEM", 1, 7, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_VALUES\">" + nums({"HP", "EN", "QUICK", "TOUGH", "MOVE", "JUMP"}) + "</panel>"
           "<panel name=\"UP_SET1\">" + widgets("ITEM", 1, 1, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SET2\">" + widgets("ITEM", 1, 2, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SET3\">" + widgets("ITEM", 1, 3, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SET4\">" + widgets("ITEM", 1, 4, "<obj type=\"BUTTON\"/>") + "</panel>"
           "<panel name=\"UP_SETS\" type=\"CTRL\">" + widgets("SET", 1, 1, "<panel name=\"UP_SET1\"/>") +
           widgets("SET", 2, 2, "<panel name=\"UP_SET2\"/>") + widgets("SET", 3, 3, "<panel name=\"UP_SET3\"/>") +
           widgets("SET", 4, 4, "<panel name=\"UP_SET4\"/>") + "</panel>"
           "<panel name=\"UP_VIEW\">" + rows({"ROW1", "ROW2", "ROW3", "ROW4"}, "UP_IROW") + "</panel>"
           "<panel name=\"PANEL_ITEM1\">" + rows({"ITEM_VIEW"}, "UP_VIEW") + nums({"ITEM_NUMBER"}) +
           rows({"SET_ITEMS"}, "UP_SETS") + rows({"CURRENT_STATUS", "CHANGE_STATUS"}, "UP_VALUES") + "</panel>"
           "<graphic name=\"PERGE_G\"><symbol name=\"NONE\"/></graphic>"
           "<panel name=\"SET_CHARAS\">" + widgets("CHIP", 1, 9, "<obj/>") + "</panel>"
           "<panel name=\"PANEL_ITEM2\"><widget name=\"SETITEM\"><obj type=\"GRAPHIC\"/></widget>"
           "<widget name=\"CHANGEITEM\"><obj type=\"GRAPHIC\"/></widget><widget name=\"SET_CHARAS\"><obj/></widget>" +
           rows({"CURRENT_STATUS", "CHANGE_STATUS"}, "UP_VALUES") + "</panel>"
           "</interface>";
}

} // namespace VDR::test
