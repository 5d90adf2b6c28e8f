#pragma once

// The syntax of effect scripts (".avs"): `#` comments, blank lines,
// `name = expression`, `return expression`, a bare expression (which
// becomes `last`), the splice operators `++` and `+`, function calls with
// positional and `name=value` arguments (an argument may be left empty, as
// in `Crop(clip, , 0, 0, 0)`, which the evaluator reports), method calls
// (`clip.Crop(8, 0, 0, 0)`), and string, integer (decimal or `$` hex),
// decimal and true/false literals. A string is `"text"`, or `"""text"""`
// when the text holds double quotes (`"""say "hi" """`). Lines end with
// CR LF, LF or CR alone.
//
// The parser is linear in its input and its recursion is bounded: calls and
// parentheses nest at most kMaxDepth deep, a splice is one flat node however
// many clips it joins.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace avs {

constexpr int kMaxDepth = 64;

struct ScriptError
{
    int line = 0;
    std::string text;
    // "line 7: Crop: argument 2 is empty"
    std::string full() const { return "line " + std::to_string(line) + ": " + text; }
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Arg
{
    std::string name; // empty: positional
    ExprPtr value;    // null: left empty
    int line = 0;
};

struct Expr
{
    enum Kind { String, Int, Float, Bool, Name, Call, Splice } kind = Int;
    int line = 0;
    std::string text;    // string value, variable name or function name
    int64_t intValue = 0;
    double floatValue = 0;
    bool boolValue = false;
    std::vector<Arg> args; // Call: its arguments; Splice: the clips joined (positional)
};

struct Statement
{
    enum Kind { Assign, Return, Bare } kind = Bare;
    int line = 0;
    std::string name; // Assign
    ExprPtr value;
};

struct Script
{
    std::vector<Statement> statements;
};

// Parses UTF-8 script text. False with the first error's line and reason.
bool parseScript(const std::string &text, Script *script, ScriptError *error);

// Lower-cased ASCII, for the language's case-insensitive names.
std::string lowerName(const std::string &name);

} // namespace avs
