/*
 * Turns a parsed script into a graph of clip nodes without decoding anything; each node carries
 * the facts (picture size, rate, duration, sound) of the clip it will give. The Evaluator walks
 * the statements in order and keeps the variables, `last` among them. For each call it binds the
 * arguments to the function's parameter table and runs that function's builder, which checks the
 * arguments and computes the new node's facts from its inputs. Source nodes get their facts from
 * the SourceOpener. Every new node is checked against the limits on sources and filters before the
 * script continues.
 */
#include "engine/script/ScriptPlan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace avs {

int64_t ClipFacts::frames() const
{
    // The frame count is rounded from duration and rate: 10.02 s at 25 fps is 250.5 frames, which
    // llround makes 251. A clip without a picture has 0 frames.
    return hasVideo ? static_cast<int64_t>(std::llround(duration * fps())) : 0;
}

namespace {

struct Value
{
    // Only the member matching `kind` holds the value; the others keep their defaults.
    enum Kind { Empty, Clip, Int, Float, Str, Bool } kind = Empty;
    ClipPtr clip;
    int64_t i = 0;
    double f = 0;
    std::string s;
    bool b = false;
};

// Parameter types; Num accepts both whole and decimal numbers (see fits).
enum class T { Clip, Int, Num, Str, Bool };

struct Param
{
    const char *name;
    T type;
    bool required;
};

// Arguments bound to a function's parameters by position in its table; an empty optional means the
// argument was not given, and each accessor then returns its fallback.
struct Bound
{
    std::string function; // as the script wrote it
    int line = 0;
    std::vector<std::optional<Value>> values;

    bool has(size_t i) const { return i < values.size() && values[i].has_value(); }
    // Reads the slot without checking it, so it is used only for clip parameters that are
    // required, which call has filled before the builder runs.
    const ClipPtr &clip(size_t i) const { return values[i]->clip; }
    int64_t integer(size_t i, int64_t fallback) const { return has(i) ? values[i]->i : fallback; }
    double number(size_t i, double fallback) const
    {
        // A whole number given for a decimal parameter is widened here.
        return !has(i) ? fallback : values[i]->kind == Value::Float ? values[i]->f : double(values[i]->i);
    }
    std::string text(size_t i, const std::string &fallback) const { return has(i) ? values[i]->s : fallback; }
    bool flag(size_t i, bool fallback) const { return has(i) ? values[i]->b : fallback; }
};

using Builder = std::function<bool(const Bound &, ClipPtr *, std::string *)>;

struct Function
{
    std::vector<Param> params;
    Builder build;
};

int64_t saturatingSum(int64_t a, int64_t b, int64_t cap)
{
    // The counts it adds are each already held at cap or below, so they never grow past the cap. A
    // count of kMax + 1 makes withinBounds refuse the node.
    return std::min(cap, a + b);
}

std::shared_ptr<ClipNode> derived(const Bound &b, ClipNode::Op op, const ClipPtr &input)
{
    // A node with a single input starts with that input's facts and source count, and one more
    // filter than the input.
    auto node = std::make_shared<ClipNode>();
    node->op = op;
    node->line = b.line;
    node->facts = input->facts;
    node->inputs.push_back(input);
    node->sourceCount = input->sourceCount;
    node->nodeCount = saturatingSum(input->nodeCount, 1, kMaxNodes + 1);
    return node;
}

bool colorArg(const Bound &b, size_t i, int64_t fallback, int64_t *color, std::string *why)
{
    const int64_t value = b.integer(i, fallback);
    // Accepts 0 to 0xFFFFFFFF. For example, 0x80FF0000 keeps only 0xFF0000.
    if (value < 0 || value > 0xFFFFFFFFLL) {
        *why = b.function + ": the colour " + std::to_string(value) + " is not an RGB number (red*65536 + green*256 + blue)";
        return false;
    }
    *color = value & 0xFFFFFF; // a top byte (transparency) is ignored
    return true;
}

bool needsPicture(const Bound &b, const ClipPtr &clip, std::string *why)
{
    if (clip->facts.hasVideo)
        return true;
    *why = b.function + ": the clip has no picture";
    return false;
}

bool sizeFits(const Bound &b, int64_t w, int64_t h, std::string *why)
{
    if (w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide)
        return true;
    *why = b.function + ": the picture would be " + std::to_string(w) + "x" + std::to_string(h) + " (from 1x1 to "
           + std::to_string(kMaxPictureSide) + "x" + std::to_string(kMaxPictureSide) + ")";
    return false;
}

bool simple(ClipNode::Op op, const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &in = b.clip(0);
    // Reverse also takes a clip with sound only; every other plain operation needs a picture.
    if (op != ClipNode::Reverse && !needsPicture(b, in, why))
        return false;
    auto node = derived(b, op, in);
    // A quarter turn swaps the picture's sides and also its sample aspect ratio, so the shape
    // shown stays right.
    if (op == ClipNode::TurnLeft || op == ClipNode::TurnRight) {
        std::swap(node->facts.width, node->facts.height);
        std::swap(node->facts.sarNum, node->facts.sarDen);
    }
    if (op == ClipNode::Reverse) {
        const ClipFacts &f = in->facts;
        // Estimates the decoded pictures at 1.5 bytes a pixel (8-bit 4:2:0). For example, 60 s of
        // 1920x1080 at 25 fps is 1500 × 2073600 × 1.5 ≈ 4.7e9 bytes. A clip without a picture
        // counts 0 bytes, so only its duration is checked.
        const double bytes = double(f.frames()) * f.width * f.height * 1.5;
        if (f.duration > kMaxReverseSeconds || bytes > double(kMaxReverseBytes)) {
            *why = b.function + ": the clip is too long to reverse (" + std::to_string(std::lround(f.duration))
                   + " s; Reverse takes up to " + std::to_string(int(kMaxReverseSeconds)) + " s and "
                   + std::to_string(kMaxReverseBytes >> 30) + " GB of decoded pictures); cut it shorter first";
            return false;
        }
    }
    *out = node;
    return true;
}

bool addBorders(const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &in = b.clip(0);
    if (!needsPicture(b, in, why))
        return false;
    auto node = derived(b, ClipNode::AddBorders, in);
    // Arguments 1 to 4 are left, top, right and bottom. n[0] and n[2] widen the picture; n[1] and
    // n[3] make it taller.
    for (int i = 0; i < 4; ++i) {
        node->n[i] = b.integer(size_t(i) + 1, 0);
        if (node->n[i] < 0 || node->n[i] > kMaxPictureSide) {
            *why = b.function + ": argument " + std::to_string(i + 2) + " must be from 0 to "
                   + std::to_string(kMaxPictureSide);
            return false;
        }
    }
    node->facts.width = int(in->facts.width + node->n[0] + node->n[2]);
    node->facts.height = int(in->facts.height + node->n[1] + node->n[3]);
    // The size is checked with 64-bit sums of the input side and both borders. For example, 640 +
    // 16 + 16 gives 672 wide.
    if (!sizeFits(b, int64_t(in->facts.width) + node->n[0] + node->n[2],
                  int64_t(in->facts.height) + node->n[1] + node->n[3], why)
        || !colorArg(b, 5, 0, &node->color, why))
        return false;
    *out = node;
    return true;
}

// Width and height of zero or below count from the right and bottom edges.
bool crop(const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &in = b.clip(0);
    if (!needsPicture(b, in, why))
        return false;
    const int64_t w = in->facts.width, h = in->facts.height;
    const int64_t left = b.integer(1, 0), top = b.integer(2, 0);
    int64_t width = b.integer(3, 0), height = b.integer(4, 0);
    // A width of 0 reaches the right edge, and -20 stops 20 pixels short of it: in a 640-wide
    // picture with left 10, the width becomes 640 − 10 − 20 = 610.
    if (width <= 0)
        width = w - left + width;
    if (height <= 0)
        height = h - top + height;
    // The area, once resolved, must lie wholly inside the input picture and be at least 1x1.
    if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > w || top + height > h) {
        *why = b.function + ": the area " + std::to_string(width) + "x" + std::to_string(height) + " at "
               + std::to_string(left) + "," + std::to_string(top) + " does not lie inside the " + std::to_string(w)
               + "x" + std::to_string(h) + " picture";
        return false;
    }
    auto node = derived(b, ClipNode::Crop, in);
    node->n[0] = left;
    node->n[1] = top;
    node->n[2] = width;
    node->n[3] = height;
    node->facts.width = int(width);
    node->facts.height = int(height);
    *out = node;
    return true;
}

bool letterbox(const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &in = b.clip(0);
    if (!needsPicture(b, in, why))
        return false;
    auto node = derived(b, ClipNode::Letterbox, in);
    for (int i = 0; i < 4; ++i)
        node->n[i] = b.integer(size_t(i) + 1, 0);
    const int64_t w = in->facts.width, h = in->facts.height;
    // n[0] and n[1] (top and bottom) are measured against the height; n[2] and n[3] (x1 and x2)
    // against the width. The picture keeps its size, since the bars cover it.
    if (std::any_of(node->n, node->n + 4, [](int64_t v) { return v < 0; }) || node->n[0] + node->n[1] > h
        || node->n[2] + node->n[3] > w) {
        *why = b.function + ": the bars do not fit the " + std::to_string(w) + "x" + std::to_string(h) + " picture";
        return false;
    }
    if (!colorArg(b, 5, 0, &node->color, why))
        return false;
    *out = node;
    return true;
}

bool convolution(ClipNode::Op op, double low, double high, const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &in = b.clip(0);
    if (!needsPicture(b, in, why))
        return false;
    const double amount = b.number(1, 0);
    // The 1e-9 margin lets a limit written exactly, such as 1.58, pass despite rounding. Written
    // as a negation, the test also refuses NaN.
    if (!(amount >= low - 1e-9 && amount <= high + 1e-9)) {
        char text[128];
        std::snprintf(text, sizeof text, ": the amount %g is outside %g to %g", amount, low, high);
        *why = b.function + text;
        return false;
    }
    auto node = derived(b, op, in);
    node->amount = amount;
    *out = node;
    return true;
}

bool fade(ClipNode::Op op, const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &in = b.clip(0);
    const int64_t frames = b.integer(1, 0);
    // The fps argument is used only for a clip without a picture; its default is 24.
    const double fps = b.number(3, 24);
    if (frames < 0 || frames > 10000000) {
        *why = b.function + ": the number of frames must be from 0 to 10000000";
        return false;
    }
    if (!(fps > 0 && fps <= 1000)) {
        *why = b.function + ": fps must be above 0 and at most 1000";
        return false;
    }
    auto node = derived(b, op, in);
    node->n[0] = frames;
    // The fade's length in seconds: 48 frames on a sound-only clip with the default fps give 2 s.
    node->amount = double(frames) / (in->facts.hasVideo ? in->facts.fps() : fps);
    if (!colorArg(b, 2, 0, &node->color, why))
        return false;
    *out = node;
    return true;
}

bool subtitle(const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &in = b.clip(0);
    if (!needsPicture(b, in, why))
        return false;
    auto node = derived(b, ClipNode::Subtitle, in);
    node->text = b.text(1, {});
    // Size is read first because y defaults to it; it is checked below, after all the fields are
    // set.
    const int64_t size = b.integer(7, 18);
    // n[0] is x, n[1] y, n[2] size and n[3] the first frame; n[4] is the last frame, where
    // anything below -1 is clamped to -1.
    node->n[0] = b.integer(2, 8);
    node->n[1] = b.integer(3, size);
    node->n[2] = size;
    node->n[3] = b.integer(4, 0);
    node->n[4] = b.has(5) ? std::max<int64_t>(b.integer(5, 0), -1) : -1; // -1: to the end
    node->font = b.text(6, "Arial");
    if (size < 1 || size > 1000) {
        *why = b.function + ": size must be from 1 to 1000";
        return false;
    }
    if (std::abs(node->n[0]) > 100000 || std::abs(node->n[1]) > 100000) {
        *why = b.function + ": the position lies far outside the picture";
        return false;
    }
    if (node->text.find('\0') != std::string::npos || node->font.find('\0') != std::string::npos) {
        *why = b.function + ": the text contains a NUL character";
        return false;
    }
    // Text is yellow (0xFFFF00) unless a colour is given.
    if (!colorArg(b, 8, 0xFFFF00, &node->color, why))
        return false;
    *out = node;
    return true;
}

bool dub(bool ex, const Bound &b, ClipPtr *out, std::string *why)
{
    const ClipPtr &first = b.clip(0), &second = b.clip(1);
    auto node = std::make_shared<ClipNode>();
    node->op = ClipNode::Dub;
    node->line = b.line;
    node->inputs = {first, second};
    // AudioDub always takes the picture from the first clip and the sound from the second. The Ex
    // form falls back to the other clip for a kind its preferred clip lacks. For example, a
    // sound-only first clip and a second with both take picture and sound from the second
    // (videoFrom = audioFrom = 1).
    node->videoFrom = ex && !first->facts.hasVideo ? 1 : 0;
    node->audioFrom = ex && !second->facts.hasAudio ? 0 : 1;
    const ClipFacts &v = node->inputs[size_t(node->videoFrom)]->facts;
    const ClipFacts &a = node->inputs[size_t(node->audioFrom)]->facts;
    if (!v.hasVideo) {
        *why = b.function + (ex ? ": neither clip has a picture" : ": the first clip has no picture");
        return false;
    }
    if (!a.hasAudio) {
        *why = b.function + (ex ? ": neither clip has sound" : ": the second clip has no sound");
        return false;
    }
    // Facts, duration included, come from the clip giving the picture; only the sound's rate and
    // channel count come from the other.
    node->facts = v;
    node->facts.hasAudio = true;
    node->facts.sampleRate = a.sampleRate;
    node->facts.channels = a.channels;
    node->sourceCount = saturatingSum(first->sourceCount, second->sourceCount, kMaxSources + 1);
    // Counts the filters of both inputs plus this node, held at the cap.
    node->nodeCount = saturatingSum(saturatingSum(first->nodeCount, second->nodeCount, kMaxNodes + 1), 1, kMaxNodes + 1);
    *out = node;
    return true;
}

bool hasSuffix(const std::string &text, const std::string &suffix)
{
    // Only the tail of `text` is lowered, so `suffix` must be given in lower case.
    return text.size() >= suffix.size() && lowerName(text.substr(text.size() - suffix.size())) == suffix;
}

class Evaluator
{
public:
    Evaluator(const SourceOpener &opener, const EvalOptions &options)
        : m_opener(opener)
        , m_options(options)
    {
        registerFunctions();
    }

    // The script's result is the value of a closing `return`, else of a
    // closing bare expression, else `last`; anything but a clip is refused
    // with the line that gave it (the renderer and every caller take a
    // clip for granted).
    bool run(const Script &script, ClipPtr *clip, ScriptError *error)
    {
        m_error = error;
        // The line of the last statement, reported when nothing gives a clip.
        int lastLine = 1;
        int resultLine = 1;
        std::optional<Value> result;
        for (const Statement &st : script.statements) {
            lastLine = st.line;
            Value v;
            if (!eval(*st.value, &v))
                return false;
            // An assignment clears any bare result before it; variable names are kept in lower
            // case, so `Last` and `last` are the same.
            if (st.kind == Statement::Assign) {
                const std::string name = lowerName(st.name);
                if (name == "last")
                    m_lastLine = st.line;
                m_vars[name] = v;
                result.reset();
                continue;
            }
            if (st.kind == Statement::Return)
                return takeResult(v, st.line, clip);
            // A bare clip becomes `last`, clearing an earlier bare non-clip value. So a script
            // ending in `5` fails with "it is the number 5", while `5` followed by a clip gives
            // that clip.
            if (v.kind == Value::Clip) {
                m_vars["last"] = v;
                m_lastLine = st.line;
                result.reset();
            } else {
                result = v;
                resultLine = st.line;
            }
        }
        if (result)
            return takeResult(*result, resultLine, clip);
        const auto last = m_vars.find("last");
        if (last == m_vars.end())
            return fail(lastLine, std::string(kNotAClip) + " (nothing in the script gives a clip)");
        return takeResult(last->second, m_lastLine, clip);
    }

private:
    static constexpr const char *kNotAClip = "the script's result is not a clip";

    bool fail(int line, const std::string &text)
    {
        *m_error = {line, text};
        return false;
    }

    // What a value is, for the reasons that name one: "the number 5".
    static std::string describe(const Value &v)
    {
        switch (v.kind) {
        case Value::Empty:
            return "nothing";
        case Value::Clip:
            return "a clip";
        case Value::Int:
            return "the number " + std::to_string(v.i);
        case Value::Float: {
            char text[64];
            std::snprintf(text, sizeof text, "the number %g", v.f);
            return text;
        }
        case Value::Str:
            return "a text";
        case Value::Bool:
            return v.b ? "the value true" : "the value false";
        }
        return "nothing";
    }

    bool takeResult(const Value &v, int line, ClipPtr *clip)
    {
        // A Clip value with no node counts as no clip.
        if (v.kind != Value::Clip || !v.clip)
            return fail(line, std::string(kNotAClip) + " (it is " + describe(v) + ")");
        *clip = v.clip;
        return true;
    }

    bool eval(const Expr &e, Value *out)
    {
        switch (e.kind) {
        case Expr::String:
            out->kind = Value::Str;
            out->s = e.text;
            return true;
        case Expr::Int:
            out->kind = Value::Int;
            out->i = e.intValue;
            return true;
        case Expr::Float:
            out->kind = Value::Float;
            out->f = e.floatValue;
            return true;
        case Expr::Bool:
            out->kind = Value::Bool;
            out->b = e.boolValue;
            return true;
        case Expr::Name: {
            // A variable shadows a function of the same name.
            const auto found = m_vars.find(lowerName(e.text));
            if (found != m_vars.end()) {
                *out = found->second;
                return true;
            }
            if (m_functions.count(lowerName(e.text))) // a call without parentheses
                return call(e, out);
            return fail(e.line, "unknown name " + e.text);
        }
        case Expr::Call:
            return call(e, out);
        case Expr::Splice:
            return splice(e, out);
        }
        return fail(e.line, "unknown expression");
    }

    bool splice(const Expr &e, Value *out)
    {
        auto node = std::make_shared<ClipNode>();
        node->op = ClipNode::Splice;
        node->line = e.line;
        for (size_t i = 0; i < e.args.size(); ++i) {
            Value v;
            if (!eval(*e.args[i].value, &v))
                return false;
            if (v.kind != Value::Clip)
                return fail(e.args[i].line, e.text + ": part " + std::to_string(i + 1) + " of the splice is not a clip");
            const ClipFacts &f = v.clip->facts;
            // Every part must match the first part in having a picture or not. Sound is taken from
            // the first part that has any.
            if (i > 0 && f.hasVideo != node->facts.hasVideo)
                return fail(e.args[i].line, e.text + ": part " + std::to_string(i + 1)
                                                + (f.hasVideo ? " has a picture and the first part has none"
                                                              : " has no picture and the first part has one"));
            if (i == 0)
                node->facts = f;
            else
                node->facts.duration += f.duration;
            if (f.hasAudio && !node->facts.hasAudio) {
                node->facts.hasAudio = true;
                node->facts.sampleRate = f.sampleRate;
                node->facts.channels = f.channels;
            }
            node->sourceCount = saturatingSum(node->sourceCount, v.clip->sourceCount, kMaxSources + 1);
            // Each part adds its own filters plus one.
            node->nodeCount = saturatingSum(node->nodeCount, v.clip->nodeCount + 1, kMaxNodes + 1);
            node->inputs.push_back(v.clip);
            // Checked after every part, so an oversized splice is refused without evaluating the
            // parts still to come.
            if (!withinBounds(*node, e.line))
                return false;
        }
        out->kind = Value::Clip;
        out->clip = node;
        return true;
    }

    bool withinBounds(const ClipNode &node, int line)
    {
        // Source counts add up along every path, so one source variable used twice in a splice
        // counts as two sources.
        if (node.sourceCount > kMaxSources)
            return fail(line, "the script opens more than " + std::to_string(kMaxSources)
                                  + " source clips (every use of a clip counts)");
        if (node.nodeCount > kMaxNodes)
            return fail(line, "the script needs more than " + std::to_string(kMaxNodes) + " filters");
        return true;
    }

    static const char *typeName(T type)
    {
        switch (type) {
        case T::Clip:
            return "a clip";
        case T::Int:
            return "a whole number";
        case T::Num:
            return "a number";
        case T::Str:
            return "a text in double quotes";
        case T::Bool:
            return "true or false";
        }
        return "";
    }

    static bool fits(const Value &v, T type)
    {
        switch (type) {
        case T::Clip:
            return v.kind == Value::Clip;
        case T::Int:
            return v.kind == Value::Int;
        case T::Num:
            return v.kind == Value::Int || v.kind == Value::Float;
        case T::Str:
            return v.kind == Value::Str;
        case T::Bool:
            return v.kind == Value::Bool;
        }
        return false;
    }

    bool call(const Expr &e, Value *out)
    {
        const auto found = m_functions.find(lowerName(e.text));
        if (found == m_functions.end())
            return fail(e.line, "unknown function " + e.text);
        const Function &fn = found->second;
        Bound b;
        b.function = e.text;
        b.line = e.line;
        b.values.resize(fn.params.size());
        // Positional arguments, with `last` in front when the first one
        // is not a clip.
        std::vector<std::pair<const Arg *, Value>> positional;
        std::vector<std::pair<const Arg *, Value>> named;
        for (const Arg &arg : e.args) {
            Value v;
            // An argument written without a value is kept, not evaluated, so the binding below can
            // report it as empty by its position.
            if (arg.value && !eval(*arg.value, &v))
                return false;
            (arg.name.empty() ? positional : named).emplace_back(&arg, std::move(v));
        }
        size_t shift = 0;
        const auto last = m_vars.find("last");
        // Puts `last` in front when the function takes a clip first and `last` exists, and either
        // no positional argument is given or the first is a non-empty non-clip. For example, after
        // a source statement, Crop(10, 0, -10, 0) binds `last` as the clip and 10 as left.
        if (!fn.params.empty() && fn.params[0].type == T::Clip && last != m_vars.end()
            && (positional.empty() || (positional[0].second.kind != Value::Clip && positional[0].first->value))) {
            if (last->second.kind != Value::Clip)
                return fail(e.line,
                            e.text + ": it works on last, which is not a clip (it is " + describe(last->second) + ")");
            b.values[0] = last->second;
            shift = 1;
        }
        // Counts `last`, when put in front, as one of the arguments.
        if (positional.size() + shift > fn.params.size())
            return fail(e.line,
                        e.text + ": too many arguments (it takes at most " + std::to_string(fn.params.size()) + ")");
        for (size_t i = 0; i < positional.size(); ++i) {
            // Positional arguments fill the parameters after `last`, when it was put in front.
            // Error messages number them as the script wrote them.
            const Param &p = fn.params[i + shift];
            const std::string number = "argument " + std::to_string(i + 1);
            if (!positional[i].first->value)
                return fail(positional[i].first->line, e.text + ": " + number + " is empty");
            if (!fits(positional[i].second, p.type))
                return fail(positional[i].first->line,
                            e.text + ": " + number + " (" + p.name + ") must be " + typeName(p.type));
            b.values[i + shift] = std::move(positional[i].second);
        }
        for (auto &[arg, value] : named) {
            const std::string key = lowerName(arg->name);
            const auto p = std::find_if(fn.params.begin(), fn.params.end(),
                                        [&key](const Param &param) { return key == param.name; });
            if (p == fn.params.end())
                return fail(arg->line, e.text + ": unknown argument " + arg->name);
            const size_t index = size_t(p - fn.params.begin());
            // Also refuses a named argument whose slot a positional argument or `last` already
            // filled, such as clip=... on a call that took `last`.
            if (b.values[index])
                return fail(arg->line, e.text + ": argument " + arg->name + " is given twice");
            if (!arg->value)
                return fail(arg->line, e.text + ": argument " + arg->name + " is empty");
            if (!fits(value, p->type))
                return fail(arg->line, e.text + ": argument " + arg->name + " must be " + typeName(p->type));
            b.values[index] = std::move(value);
        }
        for (size_t i = 0; i < fn.params.size(); ++i)
            if (fn.params[i].required && !b.values[i])
                return fail(e.line, e.text + ": argument " + std::to_string(i + 1 - shift) + " (" + fn.params[i].name
                                        + ") is missing");
        ClipPtr clip;
        std::string why;
        if (!fn.build(b, &clip, &why))
            return fail(e.line, why);
        // The builder's node is checked against the limits too, not only splices.
        if (!withinBounds(*clip, e.line))
            return false;
        out->kind = Value::Clip;
        out->clip = clip;
        return true;
    }

    bool source(const Bound &b, bool wav, ClipPtr *out, std::string *why)
    {
        const std::string written = b.text(0, {});
        std::string reason;
        // An empty result means the path was refused; `reason` tells why.
        const std::string path = resolveSourcePath(written, m_options.scriptFolder, &reason);
        if (path.empty()) {
            *why = "cannot open source " + written + ": " + reason;
            return false;
        }
        // Counts every source call whose path resolves, including those refused below, so failed
        // opens also use up the limit.
        if (++m_opens > kMaxOpens) {
            *why = "the script opens more than " + std::to_string(kMaxOpens) + " sources";
            return false;
        }
        if (hasSuffix(path, ".avs")) {
            *why = "cannot open source " + written + ": a script cannot open another script";
            return false;
        }
        auto node = std::make_shared<ClipNode>();
        node->op = ClipNode::Source;
        node->line = b.line;
        node->path = path;
        node->sourceCount = 1;
        node->nodeCount = 1;
        if (!m_opener.open(path, &node->facts, &reason)) {
            *why = "cannot open source " + written + ": " + reason;
            return false;
        }
        // WAVSource uses sound only. DirectShowSource's audio (3) and video (4) flags default to
        // true, and each one counts only when the file holds that kind.
        node->useVideo = !wav && b.flag(4, true) && node->facts.hasVideo;
        node->useAudio = (wav || b.flag(3, true)) && node->facts.hasAudio;
        if (!wav && b.has(1)) {
            const double fps = b.number(1, 0);
            if (!(fps > 0 && fps <= 240)) {
                *why = b.function + ": fps must be above 0 and at most 240";
                return false;
            }
            // The rate is kept in thousandths: 29.97 becomes 29970/1000. It replaces the rate the
            // source reported.
            node->wantFpsNum = int(std::lround(fps * 1000));
            node->wantFpsDen = 1000;
            node->facts.fpsNum = node->wantFpsNum;
            node->facts.fpsDen = 1000;
        }
        if (wav && !node->useAudio) {
            *why = b.function + ": " + written + " holds no sound";
            return false;
        }
        if (!node->useVideo && !node->useAudio) {
            *why = b.function + ": nothing of " + written + " is left to use";
            return false;
        }
        // From here on, the facts show only the streams that are used.
        node->facts.hasVideo = node->useVideo;
        node->facts.hasAudio = node->useAudio;
        *out = node;
        return true;
    }

    void add(const char *name, std::vector<Param> params, Builder build)
    {
        // Names are registered in lower case; call looks them up lowered.
        m_functions[name] = Function{std::move(params), std::move(build)};
    }

    void registerFunctions()
    {
        using namespace std::placeholders;
        const Param clip{"clip", T::Clip, true};
        add("directshowsource",
            {{"filename", T::Str, true},
             {"fps", T::Num, false},
             {"seek", T::Bool, false},
             {"audio", T::Bool, false},
             {"video", T::Bool, false}},
            [this](const Bound &b, ClipPtr *o, std::string *w) { return source(b, false, o, w); });
        add("wavsource", {{"filename", T::Str, true}},
            [this](const Bound &b, ClipPtr *o, std::string *w) { return source(b, true, o, w); });
        // The bound first argument chooses plain or Ex; the placeholders pass on the Bound, the
        // output and the reason.
        add("audiodub", {clip, {"clip2", T::Clip, true}}, std::bind(dub, false, _1, _2, _3));
        add("audiodubex", {clip, {"clip2", T::Clip, true}}, std::bind(dub, true, _1, _2, _3));
        const std::pair<const char *, ClipNode::Op> plain[] = {{"turnleft", ClipNode::TurnLeft},
                                                               {"turnright", ClipNode::TurnRight},
                                                               {"turn180", ClipNode::Turn180},
                                                               {"fliphorizontal", ClipNode::FlipHorizontal},
                                                               {"flipvertical", ClipNode::FlipVertical},
                                                               {"reverse", ClipNode::Reverse}};
        for (const auto &[name, op] : plain)
            add(name, {clip}, std::bind(simple, op, _1, _2, _3));
        add("addborders",
            {clip,
             {"left", T::Int, true},
             {"top", T::Int, true},
             {"right", T::Int, true},
             {"bottom", T::Int, true},
             {"color", T::Int, false}},
            addBorders);
        add("crop",
            {clip,
             {"left", T::Int, true},
             {"top", T::Int, true},
             {"width", T::Int, true},
             {"height", T::Int, true},
             {"align", T::Bool, false}},
            crop);
        add("letterbox",
            {clip,
             {"top", T::Int, true},
             {"bottom", T::Int, true},
             {"x1", T::Int, false},
             {"x2", T::Int, false},
             {"color", T::Int, false}},
            letterbox);
        // The ranges are mirror images: Blur takes -1 to 1.58, Sharpen -1.58 to 1.
        add("blur", {clip, {"amount", T::Num, true}}, std::bind(convolution, ClipNode::Blur, -1.0, 1.58, _1, _2, _3));
        add("sharpen", {clip, {"amount", T::Num, true}}, std::bind(convolution, ClipNode::Sharpen, -1.58, 1.0, _1, _2, _3));
        const std::vector<Param> fadeParams{clip, {"frames", T::Int, true}, {"color", T::Int, false}, {"fps", T::Num, false}};
        add("fadein", fadeParams, std::bind(fade, ClipNode::FadeIn, _1, _2, _3));
        add("fadeout", fadeParams, std::bind(fade, ClipNode::FadeOut, _1, _2, _3));
        add("subtitle",
            {clip,
             {"text", T::Str, true},
             {"x", T::Int, false},
             {"y", T::Int, false},
             {"first_frame", T::Int, false},
             {"last_frame", T::Int, false},
             {"font", T::Str, false},
             {"size", T::Int, false},
             {"text_color", T::Int, false}},
            subtitle);
    }

    const SourceOpener &m_opener;
    const EvalOptions &m_options;
    std::map<std::string, Function> m_functions;
    std::map<std::string, Value> m_vars;
    int m_opens = 0;
    int m_lastLine = 1; // the statement that gave `last` its value
    ScriptError *m_error = nullptr;
};

} // namespace

std::string resolveSourcePath(const std::string &written, const std::string &folder, std::string *why)
{
    // An empty path is refused before any character is read.
    if (written.empty()) {
        *why = "the path is empty";
        return {};
    }
    const bool drive = written.size() >= 3 && std::isalpha(static_cast<unsigned char>(written[0])) && written[1] == ':'
                       && (written[2] == '\\' || written[2] == '/');
    const bool unc = written.rfind("\\\\", 0) == 0;
    if (drive || unc) {
        *why = "it is a Windows path; write the path as this computer names it "
               "(a relative path starts at the script's folder)";
        return {};
    }
    // An absolute path, or any path when no script folder is known, is returned unchanged.
    if (written[0] == '/' || folder.empty())
        return written;
    // Joins with one slash: folder /media/scripts and clips/a.mp4 give /media/scripts/clips/a.mp4.
    return folder.back() == '/' ? folder + written : folder + "/" + written;
}

bool evaluateScript(const Script &script, const SourceOpener &opener, const EvalOptions &options, ClipPtr *clip,
                    ScriptError *error)
{
    // A fresh Evaluator for each script, so variables and the source count do not carry over
    // between scripts.
    return Evaluator(opener, options).run(script, clip, error);
}

bool loadScriptText(const std::string &text, const SourceOpener &opener, const EvalOptions &options, ClipPtr *clip,
                    ScriptError *error)
{
    Script script;
    // When parsing fails, `error` holds the parse error and no source is opened.
    return parseScript(text, &script, error) && evaluateScript(script, opener, options, clip, error);
}

} // namespace avs
