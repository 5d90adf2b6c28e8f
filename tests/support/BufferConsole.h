#pragma once

#include "cli/CliConsole.h"

#include <QString>
#include <QStringList>

#include <optional>

// A console for quorvane-convert's run in a test: its output is kept and its
// answers to questions are scripted.
class BufferConsole : public CliConsole
{
public:
    QString outText, errText;
    QStringList answers;
    bool terminal = false;
    bool interactive = false;

    void out(const QString &text) override { outText += text; }
    void err(const QString &text) override { errText += text; }
    std::optional<QString> readLine() override
    {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    bool outIsTerminal() const override { return terminal; }
    bool canAsk() const override { return interactive; }
};
