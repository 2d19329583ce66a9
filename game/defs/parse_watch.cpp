#include "game/defs/parse_watch.h"

#include "engine/core/text_util.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace VDR {

namespace {

thread_local CParseWatch* t_currentWatch = nullptr;

// Enough alternatives to say what a place takes; more would only lengthen the log line.
constexpr std::size_t kMaxExpectations = 6;
// A word is cut here: a long run without a delimiter is not a word an author typed.
constexpr std::size_t kMaxWordBytes = 32;
// A keyword list is cut here, so a long list leaves room for the rest of the line.
constexpr std::size_t kMaxWordListBytes = 160;

bool SameExpect(const CParseExpect& a, const CParseExpect& b)
{
    return a.kind == b.kind && a.ch == b.ch &&
        (a.first == b.first ||
         (a.first && b.first && a.last - a.first == b.last - b.first &&
          std::memcmp(a.first, b.first, static_cast<std::size_t>(a.last - a.first)) == 0));
}

std::string Describe(const CParseExpect& e)
{
    switch (e.kind) {
    // Built by appending: GCC 12 takes `"x" + std::string(...)` for an overlapping copy.
    case CParseExpect::Literal: {
        std::string text(1, '"');
        text.append(e.first, e.last);
        text += '"';
        return text;
    }
    case CParseExpect::Char: {
        // A character in single quotes, so that a quote expected reads '"'.
        std::string text(1, '\'');
        text += e.ch;
        text += '\'';
        return text;
    }
    case CParseExpect::Number:
        return "a number";
    case CParseExpect::Words: {
        std::string words(e.first, e.last);
        if (words.size() > kMaxWordListBytes) {
            const std::size_t cut = words.rfind(", ", kMaxWordListBytes);
            words = words.substr(0, cut == std::string::npos ? kMaxWordListBytes : cut) + ", ...";
        }
        words.insert(0, "one of ");
        return words;
    }
    }
    return std::string();
}

// The summary of what was not read is cut here, so the rest of the line still fits the log.
constexpr std::size_t kMaxUnreadBytes = 200;

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameByte(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

// The elements that start after stop at the level the stop is in, or at a level the text goes
// back up to after it: those the reading would have read next. Tags are told by their angle
// brackets (a quoted value may hold one), comments and declarations are passed over; "<" and
// ">" are never a CP932 trail byte.
std::string DescribeUnread(const char* first, const char* last, const char* stop)
{
    std::vector<std::pair<std::string, int>> counts;
    int depth = 0;
    int level = 0;
    bool past = false;
    const char* p = first;
    auto find = [&last](const char* from, const char* what) {
        const std::size_t n = std::strlen(what);
        const char* at = std::search(from, last, what, what + n);
        return at == last ? last : at + n;
    };
    while (p < last) {
        const char* open = std::find(p, last, '<');
        if (open == last)
            break;
        if (!past && open >= stop) {
            past = true;
            level = depth;
        }
        const char* next = open + 1;
        if (next < last && *next == '!') {
            p = find(next, "-->");
            continue;
        }
        if (next < last && *next == '?') {
            p = find(next, "?>");
            continue;
        }
        if (next < last && *next == '/') {
            depth = std::max(depth - 1, 0);
            if (past)
                level = std::min(level, depth);
            p = std::find(next, last, '>');
            continue;
        }
        if (next == last || !IsNameStart(*next)) {
            p = next;
            continue;
        }
        const char* nameEnd = next;
        while (nameEnd < last && IsNameByte(*nameEnd))
            ++nameEnd;
        const char* close = nameEnd;
        bool quoted = false;
        for (; close < last && (quoted || *close != '>'); ++close)
            if (*close == '"')
                quoted = !quoted;
        const bool empty = close > nameEnd && close < last && close[-1] == '/';
        if (past && open > stop && depth <= level) {
            const std::string name(next, nameEnd);
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
            if (it == counts.end())
                counts.emplace_back(name, 1);
            else
                ++it->second;
        }
        if (!empty)
            ++depth;
        p = close;
    }
    std::string text;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::string item = (counts[i].second > 1 ? std::to_string(counts[i].second) + " " : std::string()) + "<" +
            counts[i].first + ">";
        const char* joint = i == 0 ? "" : i + 1 == counts.size() ? " and " : ", ";
        if (text.size() + item.size() + 2 > kMaxUnreadBytes)
            return text + " and more";
        text += joint + item;
    }
    return text;
}

} // namespace

CParseWatch::CParseWatch(const char* first, const char* last)
    : m_outer(t_currentWatch), m_first(first), m_last(last)
{
    t_currentWatch = this;
}

CParseWatch::CParseWatch(const std::string& text)
    : CParseWatch(text.c_str(), text.c_str() + std::strlen(text.c_str()))
{
}

CParseWatch::~CParseWatch() { t_currentWatch = m_outer; }

CParseWatch* CParseWatch::Current() { return t_currentWatch; }

void CParseWatch::Note(const char* at, const CParseExpect& expect)
{
    if (at < m_first || at > m_last || (m_furthest && at < m_furthest))
        return;
    if (at != m_furthest) {
        m_furthest = at;
        m_expected.clear();
        m_more = false;
    }
    for (const CParseExpect& seen : m_expected)
        if (SameExpect(seen, expect))
            return;
    if (m_expected.size() < kMaxExpectations)
        m_expected.push_back(expect);
    else
        m_more = true;
}

const std::string& KeepWordList(const std::string& words)
{
    static std::mutex lock;
    static std::set<std::string> kept;
    std::lock_guard<std::mutex> hold(lock);
    return *kept.insert(words).first;
}

CParseStop CParseWatch::Stop(std::size_t spiritStop) const
{
    const char* first = m_first;
    const char* last = m_last;
    const char* spiritAt = first + std::min(spiritStop, static_cast<std::size_t>(last - first));
    CParseStop stop;
    // The notes lie in this text only when the furthest is inside it (a nested parse has its own watch).
    const bool noted = m_furthest && m_furthest >= spiritAt;
    const char* at = noted ? m_furthest : spiritAt;
    stop.offset = static_cast<std::size_t>(at - first);
    if (noted) {
        for (std::size_t i = 0; i < m_expected.size(); ++i)
            stop.expected += (i ? " or " : "") + Describe(m_expected[i]);
        if (m_more)
            stop.expected += " or another";
    } else {
        stop.expected = "the end of the text";
    }
    const std::size_t left = static_cast<std::size_t>(last - at);
    if (left >= 4 && std::memcmp(at, "<!--", 4) == 0) {
        const std::string rest(at + 4, last);
        stop.openComment = rest.find("-->") == std::string::npos;
    }
    stop.byteOrderMark = left >= 3 && std::memcmp(at, "\xEF\xBB\xBF", 3) == 0;
    stop.unread = DescribeUnread(first, last, at);
    // The word: up to white space, a quote, an angle bracket, "=" or "/", with a leading "<" or "</"
    // kept so that a tag reads as written.
    const char* p = at;
    if (p < last && *p == '<')
        ++p;
    if (p < last && *p == '/')
        ++p;
    while (p < last && static_cast<std::size_t>(p - at) < kMaxWordBytes) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c == '"' || c == '<' || c == '>' || c == '=' || c == '/')
            break;
        if (orvascoEngine::IsSjisLeadByte(c) && p + 1 < last) {
            if (static_cast<std::size_t>(p + 2 - at) > kMaxWordBytes)
                break;
            p += 2;
        } else {
            ++p;
        }
    }
    // A lone delimiter is the word itself (a stray ">" or quote).
    if (p == at && p < last)
        ++p;
    stop.word.assign(at, p);
    return stop;
}

} // namespace VDR
