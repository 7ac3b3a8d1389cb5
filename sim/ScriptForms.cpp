/*
 * Checks the words of a script line against usage forms such as `camera look YAW PITCH DURATION`.
 * Parse turns a form into a tree of nodes, Matcher walks tree and words together, trying optional
 * groups both ways, and CheckArgument judges the words given for named arguments. MatchForm does
 * this for one form; MatchForms does it for a list and picks the reason worth reporting. In these
 * checks an empty optional means a fit, and a value is the complaint.
 */
#include "sim/ScriptForms.h"

#include "sim/SessionScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>

namespace sim {
namespace {

// One element of a parsed form. A Text node fills neither list, since any single word fits it.
struct Node {
    enum class Kind { Words, Text, Argument, Optional } kind = Kind::Words;
    std::vector<std::string> words;  // Words: the choices; Argument: its name
    std::vector<Node> children;      // Optional
};

// Splits the form into nodes; brackets may stand at either end of a word ("[CONNECTIONID", "[open]").
std::vector<Node> Parse(std::string_view form, size_t& at, int depth) {
    // All levels of the recursion share `at`. In "X [Y] Z" the nested call starts at index 3 and
    // returns with `at` at 5, just past the bracket, where the outer level goes on. A group that
    // is never closed ends with the form.
    std::vector<Node> nodes;
    while (at < form.size()) {
        while (at < form.size() && form[at] == ' ') ++at;
        if (at >= form.size()) break;
        if (form[at] == ']') {
            ++at;
            if (depth > 0) return nodes;
            // A closing bracket with no group open is skipped.
            continue;
        }
        if (form[at] == '[') {
            ++at;
            Node group{Node::Kind::Optional, {}, Parse(form, at, depth + 1)};
            nodes.push_back(std::move(group));
            continue;
        }
        // The character at `at` is neither a space nor a bracket here, so the word has at least
        // one character: front() is valid and the loop moves on.
        size_t end = form.find_first_of(" []", at);
        std::string_view word = form.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at += word.size();
        Node node;
        if (word.front() == '"') {
            node.kind = Node::Kind::Text;
        } else if (word.find('|') == std::string_view::npos &&
                   std::ranges::all_of(word, [](char c) { return !std::islower(static_cast<unsigned char>(c)); })) {
            // No bar and no lower-case letter makes an argument: DURATION is one, while `move` and
            // `ON|OFF` are literal choices.
            node.kind = Node::Kind::Argument;
            node.words.emplace_back(word);
        } else {
            // For "move|look" the first pass takes "move" up to the bar at 4, and the second
            // starts at 5, finds no bar, takes the rest and ends the loop.
            for (size_t from = 0;;) {
                size_t bar = word.find('|', from);
                node.words.emplace_back(word.substr(from, bar == std::string_view::npos ? bar : bar - from));
                if (bar == std::string_view::npos) break;
                from = bar + 1;
            }
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::optional<double> Number(const std::string& word) {
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Nothing when the word is a fit for the argument; else why not.
std::optional<std::string> CheckArgument(const std::string& name, const std::string& word) {
    static const std::vector<std::string_view> kNumbers = {"X",  "Y",  "Z",  "X1",  "Y1",    "X2",     "Y2",
                                                           "DX", "DY", "DZ", "YAW", "PITCH", "DEGREES"};
    if (name == "DURATION") {
        auto seconds = SessionRunner::ParseDuration(word);
        if (!seconds) return "the duration " + word + " is not a duration such as 2s, 500ms or 1m";
        if (*seconds > kLongestDuration) return "the duration " + word + " is longer than a run can play (24h)";
        return std::nullopt;
    }
    if (name == "N") {
        int value = -1;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // "12x" fails on the end pointer, a number too large for int on the error code, and "-1"
        // on the sign.
        if (ec != std::errc() || end != word.data() + word.size() || value < 0)
            return "N is a whole number from 0, not " + word;
        return std::nullopt;
    }
    if (name == "FACTOR") {
        auto value = Number(word);
        if (!value || *value <= 0) return "the factor is a number above 0, not " + word;
        return std::nullopt;
    }
    // A name that is in no list here, such as CONNECTIONID, accepts any word.
    if (std::ranges::find(kNumbers, name) != kNumbers.end() && !Number(word)) return name + " is a number, not " + word;
    return std::nullopt;
}

// Whether words[i..] fit nodes[n..] and then `rest`; `why` keeps the reason of the failure that got furthest.
struct Matcher {
    const std::vector<std::string>& words;
    std::optional<std::string> why;
    size_t whyAt = 0;

    // At equal positions the later reason replaces the earlier. Only bad arguments are reported
    // here; a wrong literal or a missing word leaves `why` as it was.
    void Fail(size_t at, std::string reason) {
        if (!why || at >= whyAt) why = std::move(reason), whyAt = at;
    }

    // `stack` holds the node lists from the whole form inwards to the current group, and `next`
    // the index to try in each, so both must have the same length. The pointers lead into the tree
    // that MatchForm keeps alive during the call.
    bool Match(const std::vector<const std::vector<Node>*>& stack, std::vector<size_t> next, size_t i) {
        // The form is used up; words left over mean no fit.
        if (stack.empty()) return i == words.size();
        // A group that is done goes on with what follows it.
        if (next.back() >= stack.back()->size()) {
            auto outer = stack;
            outer.pop_back();
            next.pop_back();
            return Match(outer, next, i);
        }
        const Node& node = (*stack.back())[next.back()];
        // Stepping on before the switch makes both ways through a group, taken or skipped,
        // continue after it.
        next.back()++;
        switch (node.kind) {
            case Node::Kind::Optional: {
                auto deeper = stack;
                deeper.push_back(&node.children);
                auto deeperNext = next;
                deeperNext.push_back(0);
                // First with the group, then without. For "a [b] c" and the words a, c, the group
                // fails because b is not c, and the skip then matches c.
                return Match(deeper, deeperNext, i) || Match(stack, next, i);
            }
            case Node::Kind::Words:
                if (i >= words.size() || std::ranges::find(node.words, words[i]) == node.words.end()) return false;
                return Match(stack, next, i + 1);
            case Node::Kind::Text:
                return i < words.size() && Match(stack, next, i + 1);
            case Node::Kind::Argument:
                if (i >= words.size()) return false;
                if (auto bad = CheckArgument(node.words.front(), words[i])) {
                    Fail(i, *bad);
                    return false;
                }
                return Match(stack, next, i + 1);
        }
        return false;
    }
};

}  // namespace

std::string_view VerbOf(std::string_view form) {
    // For a form of one word find gives npos, and substr returns the whole form.
    return form.substr(0, form.find(' '));
}

std::optional<FormMismatch> MatchForm(std::string_view form, const std::vector<std::string>& words) {
    size_t at = 0;
    auto nodes = Parse(form, at, 0);
    Matcher matcher{words, std::nullopt};
    // A reason noted on a path that was given up does not matter once another path fits.
    if (matcher.Match({&nodes}, {0}, 0)) return std::nullopt;
    if (matcher.why) return FormMismatch{*matcher.why, true, matcher.whyAt};
    return FormMismatch{"usage: " + std::string(form)};
}

std::optional<std::string> MatchForms(const std::vector<std::string_view>& forms,
                                      const std::vector<std::string>& words) {
    // The forms of the line's own sub-verb ("camera look"), when it names one; else all of them.
    std::vector<std::string_view> relevant;
    for (auto form : forms) {
        size_t at = form.find(' ');
        size_t end = at == std::string_view::npos ? at : form.find(' ', at + 1);
        std::string_view second = at == std::string_view::npos ? "" : form.substr(at + 1, end - at - 1);
        // An argument or a bracket in second place is not a sub-verb, so such a form is not picked
        // out here.
        bool literal = !second.empty() && std::islower(static_cast<unsigned char>(second.front()));
        if (literal && words.size() > 1) {
            for (size_t from = 0;;) {
                size_t bar = second.find('|', from);
                if (second.substr(from, bar == std::string_view::npos ? bar : bar - from) == words[1])
                    relevant.push_back(form);
                if (bar == std::string_view::npos) break;
                from = bar + 1;
            }
        }
    }
    // No sub-verb was recognised, so the usage text will list every form.
    if (relevant.empty()) relevant = forms;
    std::optional<FormMismatch> best;
    std::string usage;
    for (auto form : forms) {
        // Forms of other sub-verbs may still accept the line, but their complaints are left out.
        if (std::ranges::find(relevant, form) == relevant.end()) {
            if (!MatchForm(form, words)) return std::nullopt;
            continue;
        }
        auto mismatch = MatchForm(form, words);
        if (!mismatch) return std::nullopt;
        usage += (usage.empty() ? "" : " | ") + std::string(form);
        // The bad argument furthest along the line wins; on a tie the earlier form keeps its
        // place.
        if (mismatch->argument && (!best || mismatch->at > best->at)) best = std::move(mismatch);
    }
    if (best) return best->why + " (usage: " + usage + ")";
    return "usage: " + usage;
}

}  // namespace sim
