#pragma once

#include "base/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The effects script: the text the creator writes for its two lists, the
// script files, and reading a script back into the two lists.
namespace AvsScript {

// The script text of a video list (source paths in row order) and an
// effects list (effect lines in row order). Lines end with CR LF; the
// return line has no line end of its own. An effect named "WavSource"
// becomes the "audio = " line and the return line dubs the audio in
// (AudioDubEx when audioDubEx is set).
QString CreateAVS(const QStringList &videoPaths, const QStringList &effectLines, bool audioDubEx);

// The bytes of a script file for a text: the text and a final CR LF, as
// 8-bit text. Scripts are written in UTF-8, the code page of the Linux
// systems the program runs on, without a byte order mark.
QByteArray ScriptFileBytes(const QString &text);

// Replaces the file's content with the script text (through the atomic
// writer: a failed write leaves the old file as it was).
SaveResult WriteScriptFile(const QString &path, const QString &text);

// What a script gives back: its video paths and video effect lines in file
// order, and the file's whole text with each line followed by CR LF.
struct Contents
{
    QStringList videoPaths;
    QStringList effectLines;
    QString text;
};

// Reads a script's text. Lines end at CR LF, LF or a lone CR. A line
// holding "Directshowsource(" gives a video path (the text after it and
// the quote, blanks removed, without the closing quote and parenthesis; a
// path in triple quotes is the text between them);
// a line holding "videoclip =" but not "videoclip = File1" gives the effect
// line after its first "=", blanks removed (an empty one is skipped: it is
// the join line of an empty video list). Every other line is ignored.
Contents ParseScriptText(const QString &text);

// The decoded text of a script file's bytes: UTF-8 when the bytes are
// valid UTF-8, otherwise the Windows code page 1252, which scripts written
// on Windows use.
QString DecodeScriptBytes(const QByteArray &bytes);

// Reads a script file. False, with the message to show, when the file
// cannot be read (missing, not a regular file, too large, unreadable).
bool ReadScriptFile(const QString &path, Contents &contents, QString &error);

// "effects.avs" in the application folder: the script the test run opens.
QString TestScriptPath();

} // namespace AvsScript
