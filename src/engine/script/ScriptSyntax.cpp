/*
 * Turns script text into a Script in two passes. The Lexer first scans the whole text into a
 * vector of tokens, each tagged with its line, and always ends that vector with a Newline and an
 * End token. Only then does the Parser walk the vector by recursive descent (statement,
 * expression, term, primary, arguments) and build Expr trees. The lexer's count of open
 * parentheses decides which line ends become Newline tokens, and the parser needs one after every
 * statement. The first error stops the pass it occurs in and fills ScriptError with the line and
 * reason, and a depth count passed down the parser keeps recursion within kMaxDepth.
 */
#include "engine/script/ScriptSyntax.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace avs {

namespace {

// One lexed unit. Its text holds the identifier, the string's content without its quotes, the
// number as decimal digits, or the operator; it is empty for Newline and End.
struct Token
{
    enum Kind { Ident, Str, Int, Float, Op, Newline, End } kind = End;
    std::string text;
    // The lexer's line at the moment of the push. A Newline token carries the line it ends,
    // because m_line is raised only after it is pushed.
    int line = 1;
};

bool identStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool identChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Cuts long texts in error messages to their first 20 characters plus "...", so a 25-character
// text shows its first 20 characters and the dots.
std::string shown(const std::string &text)
{
    return text.size() > 20 ? text.substr(0, 20) + "..." : text;
}

// Splits the text into tokens; newlines inside parentheses are dropped, so
// a call may run over several lines.
class Lexer
{
public:
    // Holds a reference to text, so the string must outlive the Lexer; parseScript passes its own
    // argument and uses the Lexer only within the call.
    explicit Lexer(const std::string &text)
        : m_text(text)
    {
    }

    bool run(std::vector<Token> *tokens, ScriptError *error)
    {
        // Every branch either moves m_pos forward or returns false, so the loop always ends.
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\r' || c == '\n') {
                newline(tokens, c);
            } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (c == '#') {
                // The comment stops before the line end and leaves it for newline(), so the line
                // count and the Newline token still happen.
                while (m_pos < m_text.size() && m_text[m_pos] != '\r' && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '"') {
                if (!string(tokens, error))
                    return false;
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
                if (!number(tokens, error))
                    return false;
            } else if (identStart(c)) {
                const size_t start = m_pos;
                while (m_pos < m_text.size() && identChar(m_text[m_pos]))
                    ++m_pos;
                push(tokens, Token::Ident, m_text.substr(start, m_pos - start));
            } else if (!op(tokens, error)) {
                return false;
            }
        }
        // The closing Newline lets a last statement with no line end finish like any other, and
        // End marks where the parser stops.
        push(tokens, Token::Newline, {});
        push(tokens, Token::End, {});
        return true;
    }

private:
    void push(std::vector<Token> *tokens, Token::Kind kind, std::string text)
    {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = m_line;
        tokens->push_back(std::move(t));
    }

    void newline(std::vector<Token> *tokens, char c)
    {
        ++m_pos;
        if (c == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        // Inside parentheses the line end is skipped but still counted, so later tokens keep their
        // real line numbers.
        if (m_parens == 0)
            push(tokens, Token::Newline, {});
        ++m_line;
    }

    // "text", or """text""" for a text that holds double quotes: it ends at
    // the last three quotes of the first run of three or more, so a text may
    // also end in a quote ("""say "hi"""" is `say "hi"`). Neither form may
    // run over a line end.
    bool string(std::vector<Token> *tokens, ScriptError *error)
    {
        // Three quotes at the start choose the triple form. `""` followed by other text is an
        // empty ordinary string, since its second quote closes it.
        const bool triple = m_text.compare(m_pos, 3, "\"\"\"") == 0;
        const size_t start = m_pos += triple ? 3 : 1;
        size_t end = std::string::npos;
        while (m_pos < m_text.size() && m_text[m_pos] != '\r' && m_text[m_pos] != '\n') {
            if (m_text[m_pos] != '"') {
                ++m_pos;
                continue;
            }
            if (!triple) {
                end = m_pos;
                break;
            }
            // Within a triple text, a run of one or two quotes is content and the scan jumps past
            // it. A run of three or more ends the text, with its last three quotes as the closer.
            size_t run = m_pos;
            while (run < m_text.size() && m_text[run] == '"')
                ++run;
            if (run - m_pos >= 3) {
                end = run - 3;
                m_pos = end;
                break;
            }
            m_pos = run;
        }
        // Reached at a line end or at the end of the text; the message shows what was read so far.
        if (end == std::string::npos) {
            *error = {m_line, std::string("the text ")
                                  .append(triple ? "\"\"\"" : "\"")
                                  .append(shown(m_text.substr(start, m_pos - start)))
                                  .append(" has no closing quote")};
            return false;
        }
        push(tokens, Token::Str, m_text.substr(start, end - start));
        m_pos = end + (triple ? 3 : 1);
        return true;
    }

    bool number(std::vector<Token> *tokens, ScriptError *error)
    {
        const size_t start = m_pos;
        // One to eight hex digits may follow '$'. For example, "$FF0000" becomes the Int token
        // "16711680", so the parser reads every Int token as decimal.
        if (m_text[m_pos] == '$') {
            ++m_pos;
            while (m_pos < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
            if (m_pos == start + 1 || m_pos - start > 9) {
                *error = {m_line, std::string("\"")
                                      .append(shown(m_text.substr(start, m_pos - start + 1)))
                                      .append("\" is not a colour number")};
                return false;
            }
            push(tokens, Token::Int, std::to_string(std::strtoll(m_text.c_str() + start + 1, nullptr, 16)));
            return true;
        }
        // A '.' joins the number only once, and only when a digit follows it. So "1.5" is a Float,
        // "3.Foo" is the Int 3 followed by a '.' method call, and "1.2.3" stops after "1.2".
        bool decimal = false;
        while (m_pos < m_text.size()
               && (std::isdigit(static_cast<unsigned char>(m_text[m_pos]))
                   || (m_text[m_pos] == '.' && !decimal && m_pos + 1 < m_text.size()
                       && std::isdigit(static_cast<unsigned char>(m_text[m_pos + 1]))))) {
            decimal = decimal || m_text[m_pos] == '.';
            ++m_pos;
        }
        // With at most 18 characters, every integer stays below the int64 maximum of about 9.2e18
        // (19 digits), so strtoll in the parser cannot overflow.
        if (m_pos - start > 18) {
            *error = {m_line, "the number " + shown(m_text.substr(start, m_pos - start)) + " is too long"};
            return false;
        }
        push(tokens, decimal ? Token::Float : Token::Int, m_text.substr(start, m_pos - start));
        return true;
    }

    bool op(std::vector<Token> *tokens, ScriptError *error)
    {
        const char c = m_text[m_pos];
        // "++" is matched before a single '+', so the two splice operators stay distinct.
        if (c == '+' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '+') {
            m_pos += 2;
            push(tokens, Token::Op, "++");
            return true;
        }
        if (c == '(' || c == ')' || c == ',' || c == '=' || c == '.' || c == '+' || c == '-') {
            if (c == '(')
                ++m_parens;
            // A ')' with no open '(' leaves the count at 0, so a stray ')' cannot make later line
            // ends vanish.
            if (c == ')' && m_parens > 0)
                --m_parens;
            ++m_pos;
            push(tokens, Token::Op, std::string(1, c));
            return true;
        }
        // Any other character fails: NUL gets its own message, printable ASCII is quoted, and any
        // other byte is shown in hex, such as 0xC3.
        const unsigned char u = static_cast<unsigned char>(c);
        char code[16];
        std::snprintf(code, sizeof code, "0x%02X", u);
        *error = {m_line, u == 0 ? std::string("the script contains a NUL character")
                                 : (u >= 0x20 && u < 0x7f ? "unexpected character '" + std::string(1, c) + "'"
                                                          : "unexpected character " + std::string(code))};
        return false;
    }

    const std::string &m_text;
    size_t m_pos = 0;
    int m_line = 1;
    // Count of '(' not yet closed; newline() pushes a Newline token only while it is 0.
    int m_parens = 0;
};

// Newline and End read alike, since the lexer ends every text with a Newline just before End.
std::string describe(const Token &t)
{
    switch (t.kind) {
    case Token::Newline:
    case Token::End:
        return "the end of the line";
    case Token::Str:
        return "the text \"" + shown(t.text) + "\"";
    default:
        return std::string("'").append(shown(t.text)).append("'");
    }
}

// Owns its own copy of the tokens and a cursor m_pos. Each parse method reads from m_pos, leaves
// it just after what it consumed, and returns false once m_error is filled.
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens)
        : m_tokens(std::move(tokens))
    {
    }

    bool run(Script *script, ScriptError *error)
    {
        m_error = error;
        // Runs of Newline tokens (blank lines) are skipped between statements. Statements parsed
        // before an error stay in script.
        while (peek().kind != Token::End) {
            if (peek().kind == Token::Newline) {
                ++m_pos;
                continue;
            }
            Statement st;
            if (!statement(&st))
                return false;
            script->statements.push_back(std::move(st));
        }
        return true;
    }

private:
    // Positions past the end read the last token, which the lexer always makes End, so lookahead
    // never leaves the vector.
    const Token &peek(size_t ahead = 0) const { return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)]; }
    bool isOp(const char *op, size_t ahead = 0) const
    {
        return peek(ahead).kind == Token::Op && peek(ahead).text == op;
    }
    bool fail(const Token &at, const std::string &text)
    {
        *m_error = {at.line, text};
        return false;
    }

    // The parser wanted `wanted` and found something else. Inside
    // parentheses line ends are not tokens, so when that something starts a
    // later line the fault is at the end of the line the expression stopped
    // on (a missing ')'), and that line is the one reported.
    bool unexpected(const std::string &prefix, const std::string &wanted)
    {
        const Token &last = m_tokens[m_pos > 0 ? m_pos - 1 : 0];
        if (peek().kind != Token::End && peek().kind != Token::Newline && peek().line > last.line)
            return fail(last, prefix + wanted + " expected at the end of the line");
        return fail(peek(), prefix + wanted + " expected, not " + describe(peek()));
    }

    bool statement(Statement *st)
    {
        // A statement's line is the line of its first token.
        st->line = peek().line;
        // "return" is matched in any case and before the assignment test, so "return = 5" is a
        // return whose expression fails at '='.
        if (peek().kind == Token::Ident && lowerName(peek().text) == "return") {
            ++m_pos;
            st->kind = Statement::Return;
        } else if (peek().kind == Token::Ident && isOp("=", 1)) {
            st->kind = Statement::Assign;
            st->name = peek().text;
            m_pos += 2;
        }
        if (!expression(&st->value, 0))
            return false;
        // Anything left before the line end fails; for example, "x = 1 2" gives "unexpected '2'
        // after the expression".
        if (peek().kind != Token::Newline)
            return fail(peek(), "unexpected " + describe(peek()) + " after the expression");
        ++m_pos;
        return true;
    }

    // expression := term { ("++" | "+") term }, kept as one flat splice.
    bool expression(ExprPtr *out, int depth)
    {
        // depth counts the calls, parentheses and method links that enclose this expression.
        if (depth > kMaxDepth)
            return fail(peek(), "the expression is nested more than " + std::to_string(kMaxDepth) + " levels deep");
        ExprPtr first;
        if (!term(&first, depth))
            return false;
        if (!isOp("++") && !isOp("+")) {
            *out = std::move(first);
            return true;
        }
        // Two or more terms joined become one Splice whose args hold the clips in order as
        // positional arguments. text keeps only the first operator, so "a ++ b + c" is one "++"
        // splice of three clips.
        auto splice = std::make_unique<Expr>();
        splice->kind = Expr::Splice;
        splice->line = first->line;
        splice->text = peek().text;
        splice->args.push_back(Arg{{}, std::move(first), splice->line});
        while (isOp("++") || isOp("+")) {
            ++m_pos;
            ExprPtr next;
            if (!term(&next, depth))
                return false;
            const int line = next->line;
            splice->args.push_back(Arg{{}, std::move(next), line});
        }
        *out = std::move(splice);
        return true;
    }

    // term := primary { "." name [ "(" arguments ")" ] }
    bool term(ExprPtr *out, int depth)
    {
        if (!primary(out, depth))
            return false;
        // Each '.' link counts one level on top of depth, so the 65th method call chained on one
        // value fails even without parentheses.
        int chain = depth;
        while (isOp(".")) {
            if (++chain > kMaxDepth)
                return fail(peek(), "the expression is nested more than " + std::to_string(kMaxDepth) + " levels deep");
            ++m_pos;
            if (peek().kind != Token::Ident)
                return fail(peek(), "a function name must follow '.', not " + describe(peek()));
            auto call = std::make_unique<Expr>();
            call->kind = Expr::Call;
            call->line = peek().line;
            call->text = peek().text;
            ++m_pos;
            // The value before '.' becomes the call's first positional argument. "clip.Crop(8, 0,
            // 0, 0)" is Crop with args clip, 8, 0, 0, 0, and "clip.Foo" without parentheses is a
            // call whose only argument is clip.
            call->args.push_back(Arg{{}, std::move(*out), call->line});
            if (isOp("(") && !arguments(call.get(), depth + 1))
                return false;
            *out = std::move(call);
        }
        return true;
    }

    bool primary(ExprPtr *out, int depth)
    {
        const Token &t = peek();
        auto e = std::make_unique<Expr>();
        e->line = t.line;
        bool negative = false;
        // '-' is a sign only before a number literal, so "-5" is the Int -5, while "-x" or "-(1)"
        // fail with "unexpected '-'".
        if (isOp("-") && (peek(1).kind == Token::Int || peek(1).kind == Token::Float)) {
            negative = true;
            ++m_pos;
        }
        const Token &v = peek();
        switch (v.kind) {
        case Token::Str:
            e->kind = Expr::String;
            e->text = v.text;
            ++m_pos;
            break;
        case Token::Int:
            e->kind = Expr::Int;
            e->intValue = std::strtoll(v.text.c_str(), nullptr, 10) * (negative ? -1 : 1);
            ++m_pos;
            break;
        case Token::Float:
            e->kind = Expr::Float;
            e->floatValue = std::strtod(v.text.c_str(), nullptr) * (negative ? -1 : 1);
            ++m_pos;
            break;
        case Token::Ident:
            e->text = v.text;
            ++m_pos;
            // true and false are matched in any case, so True or FALSE is always a Bool literal
            // and never a variable name.
            if (const std::string lower = lowerName(e->text); lower == "true" || lower == "false") {
                e->kind = Expr::Bool;
                e->boolValue = lower == "true";
            } else if (isOp("(")) {
                e->kind = Expr::Call;
                if (!arguments(e.get(), depth + 1))
                    return false;
            } else {
                e->kind = Expr::Name;
            }
            break;
        case Token::Op:
            // A parenthesized expression replaces e entirely, and the result carries the inner
            // expression's line.
            if (v.text == "(") {
                ++m_pos;
                if (!expression(out, depth + 1))
                    return false;
                if (!isOp(")"))
                    return unexpected({}, "')'");
                ++m_pos;
                return true;
            }
            // Any other operator, such as ')' or ',', falls through to the error.
            [[fallthrough]];
        default:
            return fail(v, "unexpected " + describe(v));
        }
        *out = std::move(e);
        return true;
    }

    // "(" [argument { "," argument }] ")"; an argument may be empty.
    bool arguments(Expr *call, int depth)
    {
        if (depth > kMaxDepth)
            return fail(peek(), "the expression is nested more than " + std::to_string(kMaxDepth) + " levels deep");
        // Kept so that an unclosed '(' is reported on the line of the parenthesis itself.
        const Token &open = peek();
        ++m_pos; // "("
        if (isOp(")")) {
            ++m_pos;
            return true;
        }
        while (true) {
            Arg arg;
            arg.line = peek().line;
            // `name=` makes a named argument; without it the name stays empty, which means
            // positional.
            if (peek().kind == Token::Ident && isOp("=", 1)) {
                arg.name = peek().text;
                m_pos += 2;
            }
            // A ',' or ')' here means the argument was left empty and its value stays null.
            // "Crop(clip, , 0, 0, 0)" gives a null second argument, and "f(x=)" a named argument
            // with no value.
            if (!isOp(",") && !isOp(")") && !expression(&arg.value, depth))
                return false;
            call->args.push_back(std::move(arg));
            if (isOp(",")) {
                ++m_pos;
                continue;
            }
            if (isOp(")")) {
                ++m_pos;
                return true;
            }
            // Inside parentheses only the text's end makes a line end.
            if (peek().kind == Token::End || peek().kind == Token::Newline)
                return fail(open, call->text + ": the '(' is never closed");
            return unexpected(call->text + ": ", "',' or ')'");
        }
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    ScriptError *m_error = nullptr;
};

} // namespace

std::string lowerName(const std::string &name)
{
    std::string lower = name;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Lexing finishes over the whole text before parsing starts, so a bad character anywhere is
// reported even when an earlier line has a syntax error.
bool parseScript(const std::string &text, Script *script, ScriptError *error)
{
    std::vector<Token> tokens;
    if (!Lexer(text).run(&tokens, error))
        return false;
    return Parser(std::move(tokens)).run(script, error);
}

} // namespace avs
