// Generated script and dictionary texts for the benchmarks: the shapes of the sample game's
// files (the same elements, CP932 texts, comments), repeated to a size. Names resolve through
// the tables that FillScriptNames fills.
#pragma once

#include <cstddef>
#include <string>

#include "game/tables/global_tables.h"

namespace vdr_bench {

// "テスト" and "見張り番" in CP932.
inline const std::string kSjisTest = "\x83\x65\x83\x58\x83\x67";
inline const std::string kSjisWatch = "\x8C\xA9\x92\xA3\x82\xE8\x94\xD4";

// The character, face, flag and sound names the generated texts use.
inline void FillScriptNames()
{
    VDR::CGlobalTables& t = VDR::GlobalTables();
    t.faceNames.Add("FACE_DOVAN", 0);
    t.faceNames.Add("FACE_MIRETH", 1);
    t.charaIds.Add("PLAYER_DOVAN", 0);
    t.charaIds.Add("PLAYER_MIRETH", 1);
    t.charaIds.Add("RAIDER", 2);
    t.flagIds.Add("VICTORY", 0);
    t.flagIds.Add("MET_MESSENGER", 1);
    t.musicNames.Add("TITLE", 0);
    t.soundEffectNames.Add("SE_CLICK", 0);
}

// One three-line message text (two "\n" markers).
inline std::string ThreeLineMessage(int n)
{
    return kSjisWatch + kSjisTest + std::to_string(n) + "\\n" + kSjisTest + kSjisWatch + kSjisTest + "\\n" +
           kSjisWatch + kSjisWatch;
}

// An adventure script of `messages` messages in functions of ten, each message followed by an
// input wait, with the other elements of a scene between them.
inline std::string AdventureScript(int messages)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<adv>\r\n";
    const int functions = (messages + 9) / 10;
    for (int f = 0; f < functions; ++f) {
        t += "<!-- " + kSjisTest + " scene " + std::to_string(f) + " -->\r\n<fun name=\"F" + std::to_string(f) +
             "\">\r\n";
        t += "  <state side=\"LEFT\" ctrl=\"VISIBLE\" flag=\"true\"/>\r\n  <bgm ctrl=\"PLAY\" id=\"TITLE\"/>\r\n";
        for (int m = 0; m < 10 && f * 10 + m < messages; ++m) {
            const char* side = m % 2 ? "RIGHT" : "LEFT";
            const char* chara = m % 2 ? "FACE_MIRETH" : "FACE_DOVAN";
            t += std::string("  <msg side=\"") + side + "\" chara=\"" + chara + "\" face=\"NORMAL\"" +
                 (m % 5 == 4 ? " mask=\"true\"" : "") + ">" + ThreeLineMessage(f * 10 + m) + "</msg>\r\n";
            t += "  <wait kind=\"INPUT\"/>\r\n";
        }
        t += "  <cond flag=\"MET_MESSENGER\" value=\"0\"><se ctrl=\"PLAY\" id=\"SE_CLICK\"/></cond>\r\n";
        t += "  <fade ctrl=\"FADE_IN\" frame=\"20\" color=\"BLACK\"/>\r\n  <wait kind=\"FADE\"/>\r\n</fun>\r\n";
    }
    t += "<main>\r\n";
    for (int f = 0; f < functions; ++f)
        t += "  <call name=\"F" + std::to_string(f) + "\"/>\r\n";
    return t + "</main>\r\n</adv>\r\n";
}

// The body of one map-script function of about `bytes` bytes: units added and placed, messages
// with waits, flag and sound commands, a conditional call.
inline std::string MapScriptBody(int n, std::size_t bytes)
{
    std::string t;
    for (int k = 0; t.size() < bytes; ++k) {
        const std::string unit = k % 2 ? "BOSS" : "HERO";
        t += "  <!-- " + kSjisTest + " -->\r\n";
        t += "  <addchara slg=\"" + unit + "\" train=\"-1\" chara=\"PLAYER_DOVAN\" phase=\"PLAYER\" action=\"NORMAL\"/>\r\n";
        t += "  <addmap slg=\"" + unit + "\" index=\"" + std::to_string((n * 7 + k) % 900) +
             "\" way=\"RIGHT\" effect=\"NO\"/>\r\n";
        t += "  <setweapon slg=\"" + unit + "\"/>\r\n";
        t += "  <msg side=\"LEFT\" slg=\"" + unit + "\" face=\"NORMAL\">" + ThreeLineMessage(k) + "</msg>\r\n";
        t += "  <wait kind=\"INPUT\"/>\r\n";
        t += "  <bgm ctrl=\"PLAY\" id=\"TITLE\"/>\r\n";
        t += "  <cond_call name=\"OPENING\"><flag name=\"OPENED\" value=\"0\"/><flag type=\"SET\" name=\"OPENED\" "
             "value=\"1\"/></cond_call>\r\n";
    }
    return t;
}

// A condition text of about `bytes` bytes: flags, phases, unit tests and groups.
inline std::string ConditionText(std::size_t bytes)
{
    std::string t;
    while (t.size() < bytes) {
        t += "<!-- " + kSjisTest + " --><or><flag name=\"OPENED\" value=\"1\"/><phase cond=\"GT\" turn=\"9\"/></or>";
        t += "<not><chara id=\"HERO\" type=\"EXIST\" value=\"0\"/></not><death type=\"ALL\" phase=\"ENEMY\"/>";
        t += "<and><phase turn=\"2\" phase=\"ENEMY\"/><flag type=\"COND_GLOBAL\" name=\"VICTORY\" value=\"-1\"/></and>\r\n";
    }
    return t;
}

// A battle list of `functions` functions of about `functionBytes` bytes each, with the
// training, flag, unit-name, declaration and victory sections of the sample game's lists.
// Its result screen is named but read only into a bound GUI definition set (none here), so a
// load reads this file alone.
inline std::string BattleList(int functions, std::size_t functionBytes)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<slg>\r\n<!-- " + kSjisTest +
                    " -->\r\n<map src=\"map/generated.map\"/>\r\n"
                    "<victory src=\"data1/gui/slg_result.xml\"/>\r\n";
    t += "<train name=\"RAIDER\">\r\n  <lv value=\"2\"/>\r\n  <exp value=\"120\"/>\r\n</train>\r\n";
    t += "<cond expert=\"HARD\">\r\n<train name=\"RAIDER\">\r\n  <lv value=\"6\"/>\r\n  <exp value=\"300\"/>\r\n</train>\r\n</cond>\r\n";
    t += "<flag>\r\n  <id name=\"OPENED\" init=\"0\"/>\r\n  <id name=\"CHIEF_ARRIVED\" init=\"0\"/>\r\n</flag>\r\n";
    t += "<id>\r\n  <map slg=\"HERO\"/>\r\n  <map slg=\"BOSS\"/>\r\n</id>\r\n<def>\r\n";
    for (int f = 0; f < functions; ++f)
        t += "  <fun name=\"G" + std::to_string(f) + "\"/>\r\n";
    t += "  <fun name=\"OPENING\"/>\r\n</def>\r\n";
    t += "<vic init=\"0\">\r\n  <check><flag name=\"CHIEF_ARRIVED\" value=\"1\"/><death type=\"ALL\" "
         "phase=\"ENEMY\"/></check>\r\n</vic>\r\n";
    t += "<lose>\r\n  <check><or><not><chara id=\"HERO\" type=\"EXIST\" value=\"0\"/></not><phase cond=\"GT\" "
         "turn=\"9\"/></or></check>\r\n</lose>\r\n";
    t += "<expert init=\"0\">\r\n  <check><phase cond=\"LT\" turn=\"5\"/><death type=\"ALL_ALIVE\" "
         "phase=\"PLAYER\"/></check>\r\n</expert>\r\n";
    for (int f = 0; f < functions; ++f)
        t += "<fun name=\"G" + std::to_string(f) + "\">\r\n" + MapScriptBody(f, functionBytes) + "</fun>\r\n";
    return t + "</slg>\r\n";
}

// A character dictionary of `entries` blocks with texts of several pages.
inline std::string CharaDictionary(int entries)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dictionary>\r\n";
    for (int n = 1; n <= entries; ++n) {
        const std::string id = n % 3 ? "ENEMY_" + std::to_string(n) : "PLAYER_" + std::to_string(n);
        t += "<!-- " + kSjisTest + " -->\r\n<chara><no>" + std::to_string(n) + "</no><id>" + id + "</id><name>" +
             kSjisWatch + std::to_string(n) + "</name><ruby>" + kSjisTest + "</ruby><origin>MOOR</origin><ncv>" +
             kSjisWatch + "</ncv><ncv_in></ncv_in><profile>";
        for (int line = 0; line < 9; ++line)
            t += kSjisWatch + kSjisTest + "\\n";
        t += "</profile><intro>" + ThreeLineMessage(n) + "</intro><comment>" + ThreeLineMessage(n + 1) +
             "</comment></chara>\r\n";
    }
    return t + "</dictionary>\r\n";
}

// A sound dictionary of `entries` blocks.
inline std::string SoundDictionary(int entries)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dictionary>\r\n";
    for (int n = 0; n < entries; ++n)
        t += "<!-- " + kSjisTest + " -->\r\n<sound><no>" + std::to_string(n) + "</no><id>TRACK" + std::to_string(n) +
             "</id><title>" + kSjisWatch + std::to_string(n) + "</title><composer>" + kSjisTest +
             "</composer><use>" + kSjisWatch + "</use><comment>" + ThreeLineMessage(n) + "</comment></sound>\r\n";
    return t + "</dictionary>\r\n";
}

} // namespace vdr_bench
