/*
 * Converts each effect page of the effects editor to and from one script line. EffectPages lists
 * the pages, each with a key and an icon number among its values. InitialEffectFields supplies a
 * page's default option and box values. BuildEffectLine checks the boxes and writes a line such as
 * "Crop (videoclip, 0, 0, 0, 0)". ParseEffectLine goes the other way: it finds the page from the
 * name before "(", starts from the defaults, and overwrites boxes through the Set functions, which
 * split the arguments with SplitEffectArguments. The box names (txt…) are the keys both directions
 * share.
 */
#include "effects/EffectLines.h"

#include <QLatin1StringView>

namespace {

using Fields = QMap<QString, QString>;

// The clip every built line passes as its first argument, before the page's own values.
const QString kClip = QStringLiteral("videoclip");

// An argument that names its parameter (", x1=16"): the keyword part of a
// line as it is appended, and what reads it back.
QString keywordPart(const QString &keyword, const QString &value)
{
    // An empty box leaves its argument out. keywordPart("x1=", "16") gives ", x1=16", and
    // keywordPart("x1=", "") gives "".
    return value.isEmpty() ? QString() : QStringLiteral(", ") + keyword + value;
}

QString leftTrimmed(const QString &text)
{
    // Only spaces are skipped; tabs stay.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// True when the piece, after its leading blanks, starts with the keyword.
bool startsWithKeyword(const QString &piece, QLatin1StringView keyword)
{
    return leftTrimmed(piece).startsWith(keyword);
}

// The value of a keyword piece: " x1=16" gives "16". A piece written
// without the keyword (a positional colour) loses as many characters as the
// keyword with its leading blank has, as the pieces the window writes do.
QString keywordValue(const QString &piece, QLatin1StringView keyword)
{
    const QString rest = leftTrimmed(piece);
    // " color=$FF" becomes "color=$FF" after the blanks are skipped, and the value is "$FF".
    if (rest.startsWith(keyword))
        return rest.mid(keyword.size());
    return piece.mid(keyword.size() + 1);
}

const QString kTripleQuote = QStringLiteral("\"\"\"");

// Piece 0 is the clip, so names[i] takes pieces[i+1]. Names with no piece keep their current
// value: "videoclip, 2, 4" fills Crop left "2" and top "4", and width and height stay "0".
void setTrimmedPieces(const QStringList &pieces, const QStringList &names, EffectFields &fields)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (i + 1 < pieces.size())
            fields.fields[names[i]] = TrimBlanks(pieces[i + 1]);
}

QString buildSubtitle(const EffectFields &f)
{
    // The text is always written as a quoted literal, while every other argument appears only when
    // its box is non-empty. A text of "Hi" with x "10" gives Subtitle (videoclip, "Hi", x=10).
    return QStringLiteral("Subtitle (videoclip, ") + ScriptTextLiteral(f.field(QStringLiteral("txtSubTitleText")))
           + keywordPart(QStringLiteral("x="), f.field(QStringLiteral("txtSubTitleX")))
           + keywordPart(QStringLiteral("y="), f.field(QStringLiteral("txtSubTitleY")))
           + (f.field(QStringLiteral("txtSubTitleFont")).isEmpty()
                  ? QString()
                  : QStringLiteral(", font=") + ScriptTextLiteral(f.field(QStringLiteral("txtSubTitleFont"))))
           + keywordPart(QStringLiteral("size="), f.field(QStringLiteral("txtSubTitleSize")))
           + keywordPart(QStringLiteral("text_color="), f.field(QStringLiteral("txtSubTitleColor")))
           + keywordPart(QStringLiteral("first_frame="), f.field(QStringLiteral("txtSubTitleFirstFrame")))
           + keywordPart(QStringLiteral("last_frame="), f.field(QStringLiteral("txtSubTitleLastFrame")))
           + QLatin1Char(')');
}

// "Name (videoclip, a, b, ...)" with every positional box written, empty
// or not.
QString positionalLine(const QString &name, const EffectFields &f, const QStringList &boxes,
                       const QString &tail = QString())
{
    // The tail goes in before ")", so it carries a page's keyword arguments after the positional
    // ones.
    QString line = name + QStringLiteral(" (") + kClip;
    for (const QString &box : boxes)
        line += QStringLiteral(", ") + f.field(box);
    return line + tail + QLatin1Char(')');
}

QString buildLine(const EffectFields &f)
{
    const QString &page = f.page;
    if (page == QLatin1String("Rotates")) {
        // Any option other than ptnTurnRight or ptnTurn180, an empty one included, writes
        // TurnLeft.
        if (f.option == QLatin1String("ptnTurnRight"))
            return QStringLiteral("TurnRight (videoclip)");
        if (f.option == QLatin1String("ptnTurn180"))
            return QStringLiteral("Turn180 (videoclip)");
        return QStringLiteral("TurnLeft (videoclip)");
    }
    if (page == QLatin1String("SubTitle"))
        return buildSubtitle(f);
    if (page == QLatin1String("Reverse"))
        return QStringLiteral("Reverse (videoclip)");
    if (page == QLatin1String("Flip"))
        return f.option == QLatin1String("ptnFlipVertical") ? QStringLiteral("FlipVertical (videoclip)")
                                                            : QStringLiteral("FlipHorizontal (videoclip)");
    // With default boxes this gives "AddBorders (videoclip, 0, 0, 0, 0)", followed by ", color=…"
    // only when a colour is set.
    if (page == QLatin1String("Borders"))
        return positionalLine(QStringLiteral("AddBorders"), f,
                              {QStringLiteral("txtBroderLeft"), QStringLiteral("txtBroderTop"),
                               QStringLiteral("txtBroderRight"), QStringLiteral("txtBroderBottom")},
                              keywordPart(QStringLiteral("color="), f.field(QStringLiteral("txtBroderColor"))));
    if (page == QLatin1String("Crop"))
        return positionalLine(QStringLiteral("Crop"), f,
                              {QStringLiteral("txtCropLeft"), QStringLiteral("txtCropTop"),
                               QStringLiteral("txtCropWidth"), QStringLiteral("txtCropHeight")});
    // Top and bottom are positional, and x1, x2 and color are optional keywords. For example:
    // "Letterbox (videoclip, 0, 0, x1=16)".
    if (page == QLatin1String("Letterbox"))
        return positionalLine(QStringLiteral("Letterbox"), f,
                              {QStringLiteral("txtLetterboxTop"), QStringLiteral("txtLetterboxBottom")},
                              keywordPart(QStringLiteral("x1="), f.field(QStringLiteral("txtLetterboxX1")))
                                  + keywordPart(QStringLiteral("x2="), f.field(QStringLiteral("txtLetterboxX2")))
                                  + keywordPart(QStringLiteral("color="), f.field(QStringLiteral("txtLetterboxColor"))));
    if (page == QLatin1String("Blur"))
        return positionalLine(QStringLiteral("Blur"), f, {QStringLiteral("txtBlurAmount")});
    if (page == QLatin1String("Sharpen"))
        return positionalLine(QStringLiteral("Sharpen"), f, {QStringLiteral("txtSharpenAmount")});
    if (page == QLatin1String("Fade"))
        // Colour and rate are always written, even when their boxes are empty.
        return positionalLine(f.option == QLatin1String("ptnFadeOut") ? QStringLiteral("FadeOut")
                                                                      : QStringLiteral("FadeIn"),
                              f, {QStringLiteral("txtFadeFrames")},
                              QStringLiteral(", color=") + f.field(QStringLiteral("txtFadeColor"))
                                  + QStringLiteral(", fps=") + f.field(QStringLiteral("txtFadeFps")));
    // This line takes no clip argument. CreateAVS recognises it by the name WavSource and assigns
    // it to audio.
    if (page == QLatin1String("AudioDub"))
        return QStringLiteral("WavSource (") + ScriptTextLiteral(f.field(QStringLiteral("txtAudioDubWavFile")))
               + QLatin1Char(')');
    // Reached only for a page none of the branches above names.
    return QString();
}

void setFade(const QString &sValue, EffectFields &fields)
{
    // Piece 1 is the frame count, piece 2 the colour and piece 3 the rate, with or without their
    // keywords. "videoclip, 50, color=$000000, fps=25" gives "50", "$000000" and "25".
    const QStringList pieces = SplitEffectArguments(sValue);
    if (pieces.size() > 1)
        fields.fields[QStringLiteral("txtFadeFrames")] = TrimBlanks(pieces[1]);
    if (pieces.size() > 2)
        fields.fields[QStringLiteral("txtFadeColor")] = TrimBlanks(keywordValue(pieces[2], QLatin1StringView("color=")));
    if (pieces.size() > 3)
        fields.fields[QStringLiteral("txtFadeFps")] = TrimBlanks(keywordValue(pieces[3], QLatin1StringView("fps=")));
}

} // namespace

const QList<EffectPage> &EffectPages()
{
    // The icon numbers must match the table in GetIconEffectIdByName, which maps script names to
    // the same numbers. The list is a function-local static, so pointers into it stay valid for
    // the rest of the run.
    static const QList<EffectPage> pages = {
        {"Rotates", "froRotates", "Rotates", "Rotates the clip 90 degrees counter-clockwise / 90 degrees clockwise.", 21},
        {"SubTitle", "froSubTitle", "SubTitle", "Adds a single line of anti-aliased text to a range of frames. ", 22},
        {"Reverse", "froReverse", "Reverse", "This filter makes a clip play in reverse. ", 23},
        {"Flip", "froFlip", "Flip", "Flips the video from left to right/upside-down. ", 24},
        {"Borders", "froAddBorders", "AddBorders",
         "AddBorders adds black (or specified color) borders around the image, with the specified widths (in "
         "pixels). ",
         25},
        {"Crop", "froCrop", "Crop", "Crops excess pixels off of each frame. ", 26},
        {"Letterbox", "froLetterbox", "Letterbox",
         "Letterbox simply blackens out the top and the bottom and optionally left and right side of each frame. ", 27},
        {"Blur", "froBlur", "Blur", "This a simple 3x3-kernel blurring filter", 28},
        {"Sharpen", "froSharpen", "Sharpen", "This a simple 3x3-kernel sharpening filter", 29},
        {"Fade", "froFade", "Fade", "Causes the video stream to fade linearly to black at the start or end.", 30},
        {"AudioDub", "froAudioDub", "Audio Dub",
         "AudioDub takes the video stream from the first argument and the audio stream from the second argument and "
         "combines them.",
         17},
    };
    return pages;
}

const EffectPage *FindEffectPage(const QString &key)
{
    // The key comparison is exact and case-sensitive, and the search is linear over the pages.
    for (const EffectPage &page : EffectPages())
        if (key == QLatin1String(page.key))
            return &page;
    return nullptr;
}

EffectFields InitialEffectFields(const QString &page)
{
    // Pages that offer a choice get their default option here, and the other pages get an empty
    // option.
    static const QMap<QString, std::pair<QString, Fields>> initial = {
        {QStringLiteral("Rotates"), {QStringLiteral("ptnTurnLeft"), {}}},
        {QStringLiteral("SubTitle"),
         {QString(),
          {{QStringLiteral("txtSubTitleText"), QStringLiteral("Text")},
           {QStringLiteral("txtSubTitleX"), QString()},
           {QStringLiteral("txtSubTitleY"), QString()},
           {QStringLiteral("txtSubTitleFont"), QString()},
           {QStringLiteral("txtSubTitleSize"), QString()},
           {QStringLiteral("txtSubTitleColor"), QString()},
           {QStringLiteral("txtSubTitleFirstFrame"), QString()},
           {QStringLiteral("txtSubTitleLastFrame"), QString()}}}},
        {QStringLiteral("Reverse"), {QString(), {}}},
        {QStringLiteral("Flip"), {QStringLiteral("ptnFlipHorizontal"), {}}},
        {QStringLiteral("Borders"),
         {QString(),
          {{QStringLiteral("txtBroderLeft"), QStringLiteral("0")},
           {QStringLiteral("txtBroderTop"), QStringLiteral("0")},
           {QStringLiteral("txtBroderRight"), QStringLiteral("0")},
           {QStringLiteral("txtBroderBottom"), QStringLiteral("0")},
           {QStringLiteral("txtBroderColor"), QString()}}}},
        {QStringLiteral("Crop"),
         {QString(),
          {{QStringLiteral("txtCropLeft"), QStringLiteral("0")},
           {QStringLiteral("txtCropTop"), QStringLiteral("0")},
           {QStringLiteral("txtCropWidth"), QStringLiteral("0")},
           {QStringLiteral("txtCropHeight"), QStringLiteral("0")}}}},
        {QStringLiteral("Letterbox"),
         {QString(),
          {{QStringLiteral("txtLetterboxTop"), QStringLiteral("0")},
           {QStringLiteral("txtLetterboxBottom"), QStringLiteral("0")},
           {QStringLiteral("txtLetterboxX1"), QString()},
           {QStringLiteral("txtLetterboxX2"), QString()},
           {QStringLiteral("txtLetterboxColor"), QString()}}}},
        {QStringLiteral("Blur"), {QString(), {{QStringLiteral("txtBlurAmount"), QStringLiteral("0")}}}},
        {QStringLiteral("Sharpen"), {QString(), {{QStringLiteral("txtSharpenAmount"), QStringLiteral("0")}}}},
        {QStringLiteral("Fade"),
         {QStringLiteral("ptnFadeIn"),
          {{QStringLiteral("txtFadeFrames"), QStringLiteral("100")},
           {QStringLiteral("txtFadeColor"), QStringLiteral("0")},
           {QStringLiteral("txtFadeFps"), QStringLiteral("24.0")}}}},
        {QStringLiteral("AudioDub"), {QString(), {{QStringLiteral("txtAudioDubWavFile"), QString()}}}},
    };
    EffectFields fields;
    const auto found = initial.constFind(page);
    // An unknown page gives an empty EffectFields, for which BuildEffectLine writes no line.
    if (found == initial.constEnd())
        return fields;
    fields.page = page;
    fields.option = found->first;
    fields.fields = found->second;
    return fields;
}

BuiltEffectLine BuildEffectLine(const EffectFields &fields)
{
    BuiltEffectLine built;
    const EffectPage *page = FindEffectPage(fields.page);
    if (!page)
        return built;
    // The checks run in order: the page is known, the subtitle text is set, then the quote check.
    // The first failure sets problem and problemBox, the box to point the user at, and leaves line
    // empty.
    if (fields.page == QLatin1String("SubTitle") && fields.field(QStringLiteral("txtSubTitleText")).isEmpty()) {
        built.problem = QStringLiteral("SubTitle text must be specified.");
        built.problemBox = QStringLiteral("txtSubTitleText");
        return built;
    }
    // These three boxes are the only ones written through ScriptTextLiteral. A value holding three
    // quotes in a row would end the triple-quoted literal early.
    for (const char *box : {"txtSubTitleText", "txtSubTitleFont", "txtAudioDubWavFile"}) {
        if (!ScriptTextWritable(fields.field(QLatin1String(box)))) {
            built.problem = QStringLiteral("A text cannot hold three double quotes in a row.");
            built.problemBox = QLatin1String(box);
            return built;
        }
    }
    built.line = buildLine(fields);
    built.icon = page->icon;
    return built;
}

QString TrimBlanks(const QString &text)
{
    // Only spaces are removed, on both ends: "  a b " gives "a b".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString EffectLineName(const QString &line)
{
    // "WavSource (\"x\")" gives "WavSource". A line with no "(" gives an empty name.
    const qsizetype open = line.indexOf(QLatin1Char('('));
    return open < 0 ? QString() : TrimBlanks(line.left(open));
}

QString ScriptTextLiteral(const QString &text)
{
    // a"b becomes """a"b""", and ab becomes "ab".
    return text.contains(QLatin1Char('"')) ? kTripleQuote + text + kTripleQuote
                                           : QLatin1Char('"') + text + QLatin1Char('"');
}

bool ScriptTextWritable(const QString &text)
{
    return !text.contains(kTripleQuote);
}

QString ScriptTextValue(const QString &literal)
{
    // A literal of at least six characters with three quotes at each end loses three from each
    // side. Anything else loses its first and last characters, and shorter than two gives empty:
    // "\"abc\"" gives abc.
    if (literal.size() >= 6 && literal.startsWith(kTripleQuote) && literal.endsWith(kTripleQuote))
        return literal.mid(3, literal.size() - 6);
    return literal.size() < 2 ? QString() : literal.mid(1, literal.size() - 2);
}

QStringList SplitEffectArguments(const QString &sValue)
{
    // Splits at commas outside quoted text and keeps each piece's blanks and quotes. videoclip,
    // "a, b", x=5 gives ["videoclip", " \"a, b\"", " x=5"]. There is always at least one piece,
    // and empty input gives [""].
    QStringList pieces;
    QString piece;
    bool quoted = false;
    bool triple = false;
    for (qsizetype i = 0; i < sValue.size(); ++i) {
        const QChar c = sValue[i];
        if (c == QLatin1Char('"')) {
            // A run of quotes: three or more open a triple-quoted text
            // outside one and close it inside one; a single one toggles a
            // plain text and is part of a triple-quoted one.
            qsizetype run = i;
            // Measures the whole run of consecutive quotes, so that the run is judged by its
            // length.
            while (run < sValue.size() && sValue[run] == QLatin1Char('"'))
                ++run;
            const qsizetype length = run - i;
            if (triple) {
                // Inside a triple-quoted text, only a run of three or more closes it; a shorter
                // run stays part of the text.
                triple = length < 3;
            } else if (!quoted && length >= 3) {
                // In "\"\"\"a\"b\"\"\", 5", the first run of 3 opens, the single quote stays
                // inside, the last run of 3 closes, and the comma then splits.
                triple = true;
                // Quotes beyond the opening three belong to the text; the
                // text may end right after them.
                if (length >= 6)
                    triple = false;
            } else if (length % 2 == 1) {
                // An odd run toggles plain quoting, while an even run such as "" leaves the state
                // unchanged.
                quoted = !quoted;
            }
            // The whole run is kept in the piece, and i moves to the run's last quote so the
            // loop's ++i lands just after it.
            piece += sValue.mid(i, length);
            i = run - 1;
            continue;
        }
        if (c == QLatin1Char(',') && !quoted && !triple) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece is always added, so a trailing comma gives a final empty piece.
    pieces << piece;
    return pieces;
}

void SetBlur(const QString &sValue, EffectFields &fields)
{
    // Only the first argument after the clip is read.
    setTrimmedPieces(SplitEffectArguments(sValue), {QStringLiteral("txtBlurAmount")}, fields);
}

void SetSharpen(const QString &sValue, EffectFields &fields)
{
    setTrimmedPieces(SplitEffectArguments(sValue), {QStringLiteral("txtSharpenAmount")}, fields);
}

void SetCrop(const QString &sValue, EffectFields &fields)
{
    setTrimmedPieces(SplitEffectArguments(sValue),
                     {QStringLiteral("txtCropLeft"), QStringLiteral("txtCropTop"), QStringLiteral("txtCropWidth"),
                      QStringLiteral("txtCropHeight")},
                     fields);
}

void SetBroders(const QString &sValue, EffectFields &fields)
{
    const QStringList pieces = SplitEffectArguments(sValue);
    // Pieces 1–4 are the four widths. Piece 5, with or without "color=", is the colour:
    // "videoclip, 1, 2, 3, 4, color=$FF0000" gives "$FF0000".
    setTrimmedPieces(pieces,
                     {QStringLiteral("txtBroderLeft"), QStringLiteral("txtBroderTop"), QStringLiteral("txtBroderRight"),
                      QStringLiteral("txtBroderBottom")},
                     fields);
    if (pieces.size() > 5)
        fields.fields[QStringLiteral("txtBroderColor")] = TrimBlanks(keywordValue(pieces[5], QLatin1StringView("color=")));
}

void SetLetterbox(const QString &sValue, EffectFields &fields)
{
    const QStringList pieces = SplitEffectArguments(sValue);
    setTrimmedPieces(pieces, {QStringLiteral("txtLetterboxTop"), QStringLiteral("txtLetterboxBottom")}, fields);
    // After top and bottom, pieces are matched by keyword in any order. Pieces with no known
    // keyword are ignored.
    for (qsizetype i = 3; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        if (startsWithKeyword(piece, QLatin1StringView("x1=")))
            fields.fields[QStringLiteral("txtLetterboxX1")] = keywordValue(piece, QLatin1StringView("x1="));
        else if (startsWithKeyword(piece, QLatin1StringView("x2=")))
            fields.fields[QStringLiteral("txtLetterboxX2")] = keywordValue(piece, QLatin1StringView("x2="));
        else if (startsWithKeyword(piece, QLatin1StringView("color=")))
            fields.fields[QStringLiteral("txtLetterboxColor")] = TrimBlanks(
                keywordValue(piece, QLatin1StringView("color=")));
    }
}

void SetFadeIn(const QString &sValue, EffectFields &fields)
{
    // FadeIn and FadeOut read the same arguments; ParseEffectLine sets the option from the name.
    setFade(sValue, fields);
}

void SetFadeOut(const QString &sValue, EffectFields &fields)
{
    setFade(sValue, fields);
}

void SetSubTitle(const QString &sValue, EffectFields &fields)
{
    static const struct
    {
        const char *keyword;
        const char *box;
    } keywords[] = {{"x=", "txtSubTitleX"},
                    {"y=", "txtSubTitleY"},
                    {"font=", "txtSubTitleFont"},
                    {"size=", "txtSubTitleSize"},
                    {"text_color=", "txtSubTitleColor"},
                    {"first_frame=", "txtSubTitleFirstFrame"},
                    {"last_frame=", "txtSubTitleLastFrame"}};
    const QStringList pieces = SplitEffectArguments(sValue);
    // Piece 1 is the text literal, unquoted by ScriptTextValue.
    if (pieces.size() > 1)
        fields.fields[QStringLiteral("txtSubTitleText")] = ScriptTextValue(TrimBlanks(pieces[1]));
    // From piece 2 on, each piece is matched by keyword in any order, and the first keyword that
    // matches wins. Unmatched pieces are ignored.
    for (qsizetype i = 2; i < pieces.size(); ++i) {
        for (const auto &k : keywords) {
            const QLatin1StringView keyword(k.keyword);
            if (!startsWithKeyword(pieces[i], keyword))
                continue;
            QString value = keywordValue(pieces[i], keyword);
            // The font is a quoted literal, so it is unquoted. The text colour is trimmed. Other
            // values keep what follows the keyword, so " x=10" gives "10".
            if (keyword == QLatin1StringView("font="))
                value = ScriptTextValue(value);
            else if (keyword == QLatin1StringView("text_color="))
                value = TrimBlanks(value);
            fields.fields[QLatin1String(k.box)] = value;
            break;
        }
    }
}

EffectFields ParseEffectLine(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    const QString name = TrimBlanks(line.left(open));
    // Drops the last character, the ")" of a complete line.
    QString args = line.mid(open + 1);
    args.chop(1);

    // The keys are script names and are compared case-sensitively. For example, "Subtitle" here
    // maps to the page key "SubTitle".
    static const QMap<QString, std::pair<QString, QString>> pages = {
        {QStringLiteral("Subtitle"), {QStringLiteral("SubTitle"), QString()}},
        {QStringLiteral("TurnLeft"), {QStringLiteral("Rotates"), QStringLiteral("ptnTurnLeft")}},
        {QStringLiteral("TurnRight"), {QStringLiteral("Rotates"), QStringLiteral("ptnTurnRight")}},
        {QStringLiteral("Turn180"), {QStringLiteral("Rotates"), QStringLiteral("ptnTurn180")}},
        {QStringLiteral("Reverse"), {QStringLiteral("Reverse"), QString()}},
        {QStringLiteral("FlipHorizontal"), {QStringLiteral("Flip"), QStringLiteral("ptnFlipHorizontal")}},
        {QStringLiteral("FlipVertical"), {QStringLiteral("Flip"), QStringLiteral("ptnFlipVertical")}},
        {QStringLiteral("AddBorders"), {QStringLiteral("Borders"), QString()}},
        {QStringLiteral("Crop"), {QStringLiteral("Crop"), QString()}},
        {QStringLiteral("Letterbox"), {QStringLiteral("Letterbox"), QString()}},
        {QStringLiteral("Blur"), {QStringLiteral("Blur"), QString()}},
        {QStringLiteral("Sharpen"), {QStringLiteral("Sharpen"), QString()}},
        {QStringLiteral("FadeIn"), {QStringLiteral("Fade"), QStringLiteral("ptnFadeIn")}},
        {QStringLiteral("FadeOut"), {QStringLiteral("Fade"), QStringLiteral("ptnFadeOut")}},
        {QStringLiteral("WavSource"), {QStringLiteral("AudioDub"), QString()}},
    };
    const auto found = pages.constFind(name);
    // A line with no "(" or an unknown name gives an empty EffectFields.
    if (found == pages.constEnd())
        return {};
    // Defaults go in first, so boxes the line does not mention keep them. "Crop (videoclip, 8, 0,
    // 640, 480)" fills "8", "0", "640" and "480".
    EffectFields fields = InitialEffectFields(found->first);
    // Only names that pick a choice on their page set the option; the others keep the page's
    // default.
    if (!found->second.isEmpty())
        fields.option = found->second;

    if (name == QLatin1String("Subtitle"))
        SetSubTitle(args, fields);
    else if (name == QLatin1String("AddBorders"))
        SetBroders(args, fields);
    else if (name == QLatin1String("Crop"))
        SetCrop(args, fields);
    else if (name == QLatin1String("Letterbox"))
        SetLetterbox(args, fields);
    else if (name == QLatin1String("Blur"))
        SetBlur(args, fields);
    else if (name == QLatin1String("Sharpen"))
        SetSharpen(args, fields);
    else if (name == QLatin1String("FadeIn"))
        SetFadeIn(args, fields);
    else if (name == QLatin1String("FadeOut"))
        SetFadeOut(args, fields);
    else if (name == QLatin1String("WavSource")) {
        // The text between the quotes: after "(", without the last
        // character (the ")") and the quotes.
        const QString rest = line.mid(open + 1);
        // "\"a.wav\")" loses its ")" and then its quotes, giving a.wav.
        fields.fields[QStringLiteral("txtAudioDubWavFile")] = ScriptTextValue(rest.left(rest.size() - 1));
    }
    return fields;
}

int GetIconEffectIdByName(const QString &sName)
{
    static const struct
    {
        const char *text;
        int icon;
    } tests[] = {{"Turn", 21},      {"Subtitle", 22}, {"Reverse", 23}, {"Flip", 24}, {"Borders", 25},  {"Crop", 26},
                 {"Letterbox", 27}, {"Blur", 28},     {"Sharpen", 29}, {"Fade", 30}, {"WavSource", 17}};
    // This is a substring test: "TurnLeft" matches "Turn" and "AddBorders" matches "Borders". A
    // later entry that also matches overrides an earlier one, and no match gives 0.
    int icon = 0;
    for (const auto &test : tests)
        if (sName.contains(QLatin1String(test.text)))
            icon = test.icon;
    return icon;
}
