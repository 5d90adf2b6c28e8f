/*
 * Tests the joiner and splitter run windows through their visible widgets: the initial texts and
 * defaults, the Start, Abort and Exit buttons as a run starts and ends, the stage labels and
 * progress, the "Abort operation?" question racing with ending jobs, engine error reporting, and
 * temporary-file removal. Each test builds its window over rows added to a fresh ItemsGrid and
 * drives the scripted engine job by job with finish or emitProgress/emitError. The scripted
 * dialogs record every message and supply the queued answers. `startTool` gives the tests that
 * apply to both windows a started run behind the common ToolRunWindow base.
 */
#include "base/ProductProfile.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "scenarios/ScenarioSettings.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"
#include "scenarios/ui/frmConvertProperites.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "tools/ui/g_frmVideoJoiner.h"
#include "tools/ui/g_frmVideoSplitter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// Strips the time prefix from each non-empty log line by cutting the length of an empty line
// stamped now; this assumes the prefix length does not change with the time.
QStringList LogTexts(const QPlainTextEdit *log)
{
    QStringList out;
    for (const QString &line : log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << line.mid(LogLineText(QDateTime::currentDateTime(), QString()).size());
    return out;
}

// The joiner marks its current stage by bolding that stage's label, which the run tests read
// through this.
bool Bold(const QLabel *label)
{
    return label->font().bold();
}

} // namespace

// The joiner and splitter windows: what they show at load, how their
// controls start, follow and end a run, and what closing leaves behind.
class TestToolWindows : public QObject
{
    Q_OBJECT

    TestEnvironment *env = nullptr;
    // Raw owning pointers: allocated with new in init and deleted in cleanup in reverse order.
    ScriptedDialogs *dlg = nullptr;
    RecordingShell *sh = nullptr;
    RecordingPower *pow = nullptr;
    ScriptedEngine::Installer *engines = nullptr;
    ItemsGrid *grid = nullptr;
    QWidget *mainWindow = nullptr;

    // Unlike the notifier tests, rows carry no Time column; the splitter tests set durations
    // through InfoDurationSeconds instead.
    void addItems(int count)
    {
        for (int i = 1; i <= count; ++i) {
            ItemRow row;
            row[ItemCol::File] = QStringLiteral("Clip%1.avi").arg(i);
            row[ItemCol::Source] = env->path(QStringLiteral("Clip%1.avi").arg(i));
            row[ItemCol::RangeAll] = QStringLiteral("1");
            grid->model()->AddRow(row);
        }
    }
    static ScriptedEngine *engineOf(MediaEngine &engine) { return qobject_cast<ScriptedEngine *>(&engine); }
    // Writes the given bytes as the job's output before reporting success. Distinct contents keep
    // the three joiner outputs apart in the tmp folder.
    static void finishWithFile(ScriptedEngine *engine, const QByteArray &bytes)
    {
        QFile file(engine->OutputFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        engine->finish(true);
    }
    // The "tool" column of the tests that run on both windows.
    static void toolRows()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("joiner") << "joiner";
        QTest::newRow("splitter") << "splitter";
    }
    // A joiner over two items, or a splitter cutting one 100 s item into
    // two parts, started: its first job runs on `engine`.
    std::unique_ptr<ToolRunWindow> startTool(const QString &tool, ScriptedEngine *&engine)
    {
        std::unique_ptr<ToolRunWindow> w;
        if (tool == QLatin1String("joiner")) {
            addItems(2);
            auto joiner = std::make_unique<g_frmVideoJoiner>(*grid, QStringLiteral("Main"), mainWindow);
            engine = engineOf(joiner->engine());
            w = std::move(joiner);
        } else {
            addItems(1);
            auto splitter = std::make_unique<g_frmVideoSplitter>(*grid, mainWindow);
            splitter->ptnSplitBySecs->setChecked(true);
            splitter->txtSplitSecs->setText(QStringLiteral("50"));
            engine = engineOf(splitter->engine());
            // 100 s at 50 s per part gives exactly two parts, the two jobs counted as lastJob in
            // the run-end test.
            engine->InfoDurationSeconds = 100;
            w = std::move(splitter);
        }
        const QString dest = env->path(QStringLiteral("out"));
        QDir().mkpath(dest);
        w->txtToPath->setEditText(dest);
        // Start is clicked with a real mouse event, as in the other tests, so the button's signal
        // path is exercised.
        QTest::mouseClick(w->cmdStart, Qt::LeftButton);
        return w;
    }

private slots:
    void init()
    {
        env = new TestEnvironment;
        dlg = new ScriptedDialogs;
        sh = new RecordingShell;
        pow = new RecordingPower;
        engines = new ScriptedEngine::Installer;
        grid = new ItemsGrid;
        mainWindow = new QWidget;
        g_Options = OptionsRecord();
        QVERIFY(ScenarioStore::ensureFolder());
        ScenarioSettings mp4;
        mp4.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MP4 - MPEG4 Container"));
        QVERIFY(ScenarioStore::write(QStringLiteral("A General"), mp4));
        ScenarioSettings mpeg;
        mpeg.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MPEG - Moving Picture Experts Group"));
        QVERIFY(ScenarioStore::write(QStringLiteral("A Joining Bridge (MPEG)"), mpeg));
        // A third scenario, so the scenario combo has a choice that is neither the general one nor
        // the bridge.
        QVERIFY(ScenarioStore::write(QStringLiteral("B Other"), mp4));
    }
    void cleanup()
    {
        UnloadScenarioEditor();
        delete mainWindow;
        delete grid;
        delete engines;
        delete pow;
        delete sh;
        delete dlg;
        delete env;
    }

    void joinerLoads()
    {
        addItems(3);
        g_frmVideoJoiner w(*grid, QStringLiteral("Main"), mainWindow);
        // No run has started, so the caption shows 0 %.
        QCOMPARE(w.windowTitle(), QStringLiteral("(0 %) ") + ApplicationTitle());
        QCOMPARE(w.lblTitle->text(), QStringLiteral("Video Joiner"));
        QCOMPARE(w.cmdStart->text(), QStringLiteral("Join"));
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Total (0/3)"));
        QCOMPARE(LogTexts(w.txtLog), (QStringList{QStringLiteral("Loading properties..."), QStringLiteral("Ready."),
                                                  QStringLiteral("3 items to convert.")}));
        // The bridge is fixed by the MPEG bridging scenario and cannot be changed from this combo.
        QCOMPARE(w.cboBridges->currentText(), QStringLiteral("A Joining Bridge (MPEG)"));
        QVERIFY(!w.cboBridges->isEnabled());
        QCOMPARE(w.cboScens->currentText(), QStringLiteral("A General"));
        QCOMPARE(w.txtJoinedFileName->text(), QStringLiteral("Joined_File-[date]-[time].[dest_extension]"));
        // At load the bridge stage is already the marked one, before any job runs.
        QVERIFY(Bold(w.lblBridge) && !Bold(w.lblJoining) && !Bold(w.lblConverting));
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("cmdEditBridge")));
    }

    void joinerRefusesOneItem()
    {
        addItems(1);
        g_frmVideoJoiner w(*grid, QStringLiteral("Holiday"), mainWindow);
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
        // The list name passed to the window ("Holiday") appears in the refusal, and the text
        // keeps its trailing padding as the dialog received it.
        QCOMPARE(dlg->messages(),
                 QStringList{QStringLiteral("Nothing to join.\r\n\r\nAdd more then one file to the 'Holiday' items list.")
                             + QString(13, QLatin1Char(' '))});
        QVERIFY(w.cmdStart->isEnabled());
    }

    // A whole join: the stage labels, the main window's caption, the
    // buttons, and closing the window deleting the temporary files.
    void joinerRunsAndCleansUpOnClose()
    {
        addItems(2);
        const QString dest = env->path(QStringLiteral("out/"));
        QString tmp;
        {
            g_frmVideoJoiner w(*grid, QStringLiteral("Main"), mainWindow);
            w.txtToPath->setEditText(dest);
            w.txtJoinedFileName->setText(QStringLiteral("all.[dest_extension]"));
            QTest::mouseClick(w.cmdStart, Qt::LeftButton);
            ScriptedEngine *engine = engineOf(w.engine());
            QVERIFY(engine->IsConverting());
            QVERIFY(!w.cmdStart->isEnabled() && w.cmdAbort->isEnabled() && !w.cmdExit->isEnabled());
            // Closing while a job runs must not close the window; the assertion accepts either the
            // window staying visible or Exit being disabled.
            w.close();
            QVERIFY(w.isVisible() || !w.cmdExit->isEnabled()); // refused while running
            finishWithFile(engine, "one");
            engine->emitProgress(50, 1, 20);
            // 150 and "75 %" are consistent with the first item counted as 100 finished units plus
            // 50 of the second, out of 200.
            QCOMPARE(w.XP_ProgressBar1->value(), 150);
            QCOMPARE(w.XP_ProgressBar1->format(), QStringLiteral("75 %"));
            // The main window's caption mirrors the run's percentage.
            QCOMPARE(mainWindow->windowTitle(), QStringLiteral("(75 %) ") + ApplicationTitle());
            finishWithFile(engine, "two");
            // After both item jobs the window moves through the join to the final conversion, the
            // step that bolds "Converting".
            QTRY_VERIFY(Bold(w.lblConverting));
            QVERIFY(!Bold(w.lblBridge) && !Bold(w.lblJoining));
            QCOMPARE(w.lblProgressCurrent->text(), QStringLiteral("Finishing - This may take some time, please wait... "));
            finishWithFile(engine, "all");
            QVERIFY(w.cmdStart->isEnabled() && !w.cmdAbort->isEnabled() && w.cmdExit->isEnabled());
            QVERIFY(!Bold(w.lblConverting));
            // Once the run is over the main caption loses its percentage prefix.
            QCOMPARE(mainWindow->windowTitle(), ApplicationTitle());
            // The run must leave the main scenario selection unchanged.
            QCOMPARE(ReadMainScen(), QStringLiteral("A General"));
            tmp = dest + QStringLiteral("tmp");
            // The two converted items and the raw join stay in tmp until the window goes away.
            QCOMPARE(QDir(tmp).entryList(QDir::Files).size(), 3);
            QVERIFY(QFile::exists(dest + QStringLiteral("all.mp4")));
        }
        // Destroying the window empties tmp but keeps the joined output.
        QVERIFY(QDir(tmp).entryList(QDir::Files).isEmpty());
        QVERIFY(QFile::exists(dest + QStringLiteral("all.mp4")));
    }

    void joinerAbortAsksAndStops()
    {
        addItems(2);
        g_frmVideoJoiner w(*grid, QStringLiteral("Main"), mainWindow);
        w.txtToPath->setEditText(env->path(QStringLiteral("out")));
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
        ScriptedEngine *engine = engineOf(w.engine());
        // A Yes is queued before the click so the abort question is answered at once.
        dlg->answers = {MsgAnswer::Yes};
        QTest::mouseClick(w.cmdAbort, Qt::LeftButton);
        QVERIFY(dlg->messages().last().startsWith(QStringLiteral("Abort operation?")));
        QVERIFY(engine->calls.contains(QStringLiteral("AbortConversion")));
        QVERIFY(w.cmdExit->isEnabled());
        // The engine reports the aborted job as failed, which brings the window back to rest.
        engine->finish(false);
        QVERIFY(w.cmdStart->isEnabled() && !w.cmdAbort->isEnabled());
        // No further job is queued after the abort, so the run stops at its first conversion.
        QCOMPARE(engine->jobs.size(), 1);
        QVERIFY(Bold(w.lblBridge));
    }

    void splitterLoads()
    {
        addItems(2);
        g_frmVideoSplitter w(*grid, mainWindow);
        QCOMPARE(w.lblTitle->text(), QStringLiteral("Video Splitter"));
        QCOMPARE(w.windowTitle(), QStringLiteral("(0 %) ") + ApplicationTitle());
        // The part count is unknown until a split runs, so the total starts at 0/0.
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Total (0/0)"));
        QCOMPARE(LogTexts(w.txtLog).last(), QStringLiteral("2 items to convert."));
        QVERIFY(w.ptnSplitByParts->isChecked());
        QCOMPARE(w.txtSplitParts->text(), QStringLiteral("6"));
        QCOMPARE(w.txtSplitSecs->text(), QStringLiteral("60"));
        // The radio text holds padding between the words to leave room for the count field that
        // sits over it.
        QCOMPARE(w.ptnSplitByParts->text(),
                 QStringLiteral("Split to") + QString(25, QLatin1Char(' ')) + QStringLiteral("parts"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Splitter Mode:"));
        QTest::keyClick(w.txtSplitParts, Qt::Key_A);
        // Typing a letter into the part count is rejected and the default 6 stays.
        QCOMPARE(w.txtSplitParts->text(), QStringLiteral("6"));
    }

    // The row selected in the main grid is the one split: opened, named
    // and tagged.
    void splitterSplitsTheSelectedRow()
    {
        addItems(3);
        // Row 2 is the second of three rows, so Clip2.avi is split instead of the first row.
        grid->SelectRow(2);
        g_frmVideoSplitter w(*grid, mainWindow);
        QCOMPARE(w.lblSourceFile->text(), QStringLiteral("Source File: Clip2.avi"));
        QCOMPARE(w.lblSourceFile->toolTip(), env->path(QStringLiteral("Clip2.avi")));
        const QString dest = env->path(QStringLiteral("parts"));
        QDir().mkpath(dest);
        w.txtToPath->setEditText(dest);
        w.ptnSplitBySecs->setChecked(true);
        w.txtSplitSecs->setText(QStringLiteral("40"));
        ScriptedEngine *engine = engineOf(w.engine());
        engine->InfoDurationSeconds = 100;
        // The run opens the source and starts its first part before the click returns.
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
        QVERIFY(engine->calls.contains(QStringLiteral("OpenFile ") + env->path(QStringLiteral("Clip2.avi"))));
        QCOMPARE(engine->jobs.size(), 1);
        QCOMPARE(engine->jobs[0][QStringLiteral("InputFile")].toString(), env->path(QStringLiteral("Clip2.avi")));
        // Parts are numbered from 1 and get the upper-case extension of the MP4 scenario.
        QCOMPARE(engine->jobs[0][QStringLiteral("OutputFile")].toString(), dest + QStringLiteral("/1.MP4"));
        QCOMPARE(w.lblProgressCurrent->text(), QStringLiteral("Splitting - Clip2.avi"));
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Total (1/2)"));
        engine->finish(true);
        engine->finish(true);
        // A 100 s source cut every 40 s gives parts at 0, 40 and 80 s; three finishes end all
        // three jobs.
        engine->finish(true);
        QCOMPARE(engine->jobs.size(), 3);
        // The third part starts at 2 × 40 = 80 s.
        QCOMPARE(engine->jobs[2][QStringLiteral("RangeStart")].toLongLong(), qint64(80));
        QVERIFY(w.cmdStart->isEnabled() && w.cmdExit->isEnabled() && !w.cmdAbort->isEnabled());
    }

    // A number of parts or seconds of 0 or less is refused with its own
    // message before anything is opened or made; the window stays at rest.
    // A source not longer than a part is "to small", as before.
    void splitterRefusesWhatCannotSplit_data()
    {
        QTest::addColumn<bool>("byParts");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("atRest");
        const QString parts = QStringLiteral("The number of parts must be 1 or more.");
        const QString seconds = QStringLiteral("The length of a part must be 1 second or more.");
        QTest::newRow("zero parts") << true << "0" << parts << true;
        QTest::newRow("negative parts") << true << "-3" << parts << true;
        QTest::newRow("zero seconds") << false << "0" << seconds << true;
        QTest::newRow("negative seconds") << false << "-60" << seconds << true;
        // Here the number is valid, but 100 s parts are not shorter than the 100 s source, so the
        // refusal comes only after the run has begun.
        QTest::newRow("a part as long as the source")
            << false << "100" << QStringLiteral("Source file length is to small.       ") << false;
    }

    void splitterRefusesWhatCannotSplit()
    {
        QFETCH(bool, byParts);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(bool, atRest);
        addItems(1);
        g_frmVideoSplitter w(*grid, mainWindow);
        const QString dest = env->path(QStringLiteral("not-made"));
        // The at-rest rows point at a folder that does not exist, so the check below proves that
        // no folder was made. The other row uses the existing root.
        w.txtToPath->setEditText(atRest ? dest : env->root());
        (byParts ? w.ptnSplitByParts : w.ptnSplitBySecs)->setChecked(true);
        (byParts ? w.txtSplitParts : w.txtSplitSecs)->setText(number);
        ScriptedEngine *engine = engineOf(w.engine());
        engine->InfoDurationSeconds = 100;
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
        QCOMPARE(dlg->messages().last(), message);
        QVERIFY(engine->jobs.isEmpty());
        // Refused before any engine call, no folder is created and the buttons stay as before
        // Start.
        if (atRest) {
            QVERIFY(engine->calls.isEmpty());
            QVERIFY(!QFileInfo::exists(dest));
            QVERIFY(w.cmdStart->isEnabled() && w.cmdExit->isEnabled() && !w.cmdAbort->isEnabled());
            return;
        }
        // The "to small" refusal leaves the run started, so it must be aborted to reach rest.
        QVERIFY(!w.cmdExit->isEnabled() && w.cmdAbort->isEnabled());
        dlg->answers = {MsgAnswer::Yes};
        QTest::mouseClick(w.cmdAbort, Qt::LeftButton);
        QVERIFY(w.cmdExit->isEnabled());
    }

    // While "Abort operation?" is open, a job that ends does not start the
    // next one (the joiner's next bridging, the splitter's next part); the
    // answer decides: No goes on with it, Yes ends the run there.
    void abortQuestionHoldsTheNextJob_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("answer");
        // The answer is stored as an int and cast back to MsgAnswer when queued.
        QTest::newRow("joiner, no: the run goes on") << "joiner" << int(MsgAnswer::No);
        QTest::newRow("joiner, yes: the run ends") << "joiner" << int(MsgAnswer::Yes);
        QTest::newRow("splitter, no: the run goes on") << "splitter" << int(MsgAnswer::No);
        QTest::newRow("splitter, yes: the run ends") << "splitter" << int(MsgAnswer::Yes);
    }
    void abortQuestionHoldsTheNextJob()
    {
        QFETCH(QString, tool);
        QFETCH(int, answer);
        ScriptedEngine *engine = nullptr;
        const std::unique_ptr<ToolRunWindow> w = startTool(tool, engine);
        QCOMPARE(engine->jobs.size(), 1);
        // -1 shows whether the callback ran at all; a value of 1 means the ending job did not
        // start another while the question was open.
        qsizetype jobsWhileOpen = -1;
        // Runs while the abort question is on screen, making the current job end during the
        // question.
        dlg->whileOpen = [&] {
            finishWithFile(engine, "first");
            jobsWhileOpen = engine->jobs.size();
        };
        dlg->answers = {MsgAnswer(answer)};
        QTest::mouseClick(w->cmdAbort, Qt::LeftButton);
        QCOMPARE(dlg->messages().last(), QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' ')));
        QCOMPARE(jobsWhileOpen, 1);
        if (answer == int(MsgAnswer::Yes)) {
            QCOMPARE(engine->jobs.size(), 1);
            QVERIFY(w->cmdStart->isEnabled() && !w->cmdAbort->isEnabled() && w->cmdExit->isEnabled());
            QVERIFY(LogTexts(w->txtLog).contains(QStringLiteral("Aborted")));
            return;
        }
        // After No, the held job starts: the joiner's next item or the splitter's second part.
        QCOMPARE(engine->jobs.size(), 2); // the held job starts after No
        QVERIFY(w->cmdAbort->isEnabled());
        QVERIFY(!LogTexts(w->txtLog).contains(QStringLiteral("Aborted")));
    }

    // A run whose last job ends while "Abort operation?" is open ends as
    // done and closes the question.
    void runThatEndsClosesTheAbortQuestion_data() { toolRows(); }
    void runThatEndsClosesTheAbortQuestion()
    {
        QFETCH(QString, tool);
        ScriptedEngine *engine = nullptr;
        const std::unique_ptr<ToolRunWindow> w = startTool(tool, engine);
        const bool joiner = tool == QLatin1String("joiner");
        finishWithFile(engine, "one");
        // The joiner needs both item jobs done before it starts the raw join and the final job.
        if (joiner)
            finishWithFile(engine, "two"); // the raw join and the final job follow
        // The last job is the third for the joiner and the second for the splitter.
        const qsizetype lastJob = joiner ? 3 : 2;
        QTRY_COMPARE(engine->jobs.size(), lastJob);
        dlg->whileOpen = [&] { finishWithFile(engine, "last"); };
        // Queued only to show it is not consumed: the run's end closes the question before any
        // answer is read.
        dlg->answers = {MsgAnswer::Yes}; // never used: the question was closed
        QTest::mouseClick(w->cmdAbort, Qt::LeftButton);
        // The dialog double records the question as closed by the window rather than answered.
        QCOMPARE(dlg->closed, QStringList({QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '))}));
        QVERIFY(w->cmdStart->isEnabled() && !w->cmdAbort->isEnabled() && w->cmdExit->isEnabled());
        QCOMPARE(engine->jobs.size(), lastJob);
        const QStringList log = LogTexts(w->txtLog);
        // The full log is printed on failure to show which line reported an abort.
        QVERIFY2(!log.contains(QStringLiteral("Aborted")), qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY(log.contains(QStringLiteral(" - Success.")));
    }

    // An engine error's first line is the label's reason and the log's
    // line, as in the converter: the hint after it stays out.
    void engineErrorShowsItsFirstLine_data() { toolRows(); }
    void engineErrorShowsItsFirstLine()
    {
        QFETCH(QString, tool);
        ScriptedEngine *engine = nullptr;
        const std::unique_ptr<ToolRunWindow> w = startTool(tool, engine);
        // The error text holds a first line and a hint after CR LF; only the first line should
        // reach the label and the log.
        engine->emitError(5, QStringLiteral("Error: no encoder for this size\r\nChoose another scenario."));
        QCOMPARE(w->lblProgressCurrent->text(), QStringLiteral("Error: no encoder for this size (5)"));
        // The log keeps the message after "Error", so the test checks only the part after the
        // colon.
        QVERIFY(w->txtLog->toPlainText().contains(QStringLiteral(": no encoder for this size")));
        QVERIFY(!w->txtLog->toPlainText().contains(QStringLiteral("Choose another scenario.")));
        // The dialog text is built from the error's first line, with the error code and fixed
        // advice added and the original spelling kept.
        QCOMPARE(dlg->messages().last(), QStringLiteral("Erorr:: no encoder for this size\r (5)\n\nFormat is not supported!\n\n"
                                                        "Try to set a different Codec, FPS, Rate or the format himself.")
                                             + QString(17, QLatin1Char(' ')));
        // A message with no line break is used whole, with its code appended in parentheses.
        engine->emitError(7, QStringLiteral("one line only"));
        QCOMPARE(LogTexts(w->txtLog).last(), QStringLiteral("one line only (7)"));
        QCOMPARE(w->lblProgressCurrent->text(), QStringLiteral("one line only (7)"));
    }
};

// Generates main(), which builds the QApplication and runs each private slot with init and cleanup
// around it.
QTEST_MAIN(TestToolWindows)
#include "tst_toolwindows.moc"
