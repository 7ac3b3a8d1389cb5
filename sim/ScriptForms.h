#pragma once

// The forms a script line may take, written as the help shows them ("camera look YAW PITCH DURATION"), and
// the check of a line's words against them, so that a script is refused before anything plays.
//
// A form is its verb, then words: lower-case words stand for themselves, "a|b|c" for one of them, "[...]"
// for what may be left out (nested: "[ID [NAME]]"), a quoted word for any text; an upper-case word is an
// argument, checked by its name: DURATION a duration a run can reach, N a whole number from 0, FACTOR a
// number above 0, X Y Z X1 Y1 X2 Y2 DX DY DZ YAW PITCH DEGREES finite numbers, any other name any word.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct VerbForm {
    std::string_view form;  // the verb and its words
    std::string_view note;  // what the line does, for the help; may be empty
};

// The longest duration a line may give: a day of simulated time is over five million frames, more than
// any session plays, and a longer wait would not end in a usable time.
inline constexpr double kLongestDuration = 24 * 60 * 60;

// The verb of a form: its first word.
std::string_view VerbOf(std::string_view form);
// Why a line's words do not fit a form: the argument that is wrong (`argument` set, `at` its word), or
// only a usage when the words are too many, too few or other words.
struct FormMismatch {
    std::string why;
    bool argument = false;
    size_t at = 0;
};

// Nothing when the words fit the form.
std::optional<FormMismatch> MatchForm(std::string_view form, const std::vector<std::string>& words);
// Nothing when the words fit one of the forms of their verb; else the message for the line.
std::optional<std::string> MatchForms(const std::vector<std::string_view>& forms,
                                      const std::vector<std::string>& words);

}  // namespace sim
