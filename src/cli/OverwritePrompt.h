#pragma once

#include "base/DestinationFolder.h"
#include "cli/CliOptions.h"

class CliConsole;
class ProgressLine;

// The question before an existing output file is replaced, the same for
// conversions, joins and splits. --overwrite and --skip-existing answer it;
// with nobody to ask (no terminal) the file is kept; else the user types
// yes, no or cancel on standard error's terminal until one of them is given.
class OverwritePrompt
{
public:
    OverwritePrompt(CliConsole &console, CliOptions::Existing existing, ProgressLine &line);

    OverwriteAnswer ask(const QString &path);

    // The last question got no answer (Cancel): the input ended or a signal
    // broke off the read (ReceivedInterrupt() says which).
    bool unanswered() const { return m_unanswered; }
    // Cancel was typed at a question.
    bool cancelled() const { return m_cancelled; }

private:
    CliConsole &m_console;
    CliOptions::Existing m_existing;
    ProgressLine &m_line;
    bool m_unanswered = false;
    bool m_cancelled = false;
};
