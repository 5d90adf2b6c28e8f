/*
 * Exercises ConversionRun, which converts a list of RunItems one job at a time through an engine
 * and reports every step to a ConversionRunView. The test plays the engine's side by calling
 * emitProgress, emitError and finish on a ScriptedEngine; each finish ends the current job and
 * lets the run move on to the next item. RecordingView stores every view call, so tests can check
 * log lines, grid states, bars, captions, buttons and run endings. ScriptedDialogs and
 * RecordingPower are never handed to the run, yet tests read the questions asked and the inhibits
 * held from them, so creating them is enough to connect them. init builds fresh objects for each
 * test.
 */
#include "core/ProductProfile.h"
#include "platform/TextFiles.h"
#include "scenarios/ConversionRun.h"
#include "support/RecordingPower.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "tools/EndEvents.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Records everything a run shows, in order.
class RecordingView : public ConversionRunView
{
public:
    QStringList log;
    // The percent flag appends '%': itemState(1, "100", true) stores "1:100%".
    QStringList states;  // "row:text" or "row:text%"
    QStringList currents;
    QString timeLeft, caption, mainCaptionText, total, fps;
    int runValue = -1, runMax = -1;
    QString runText, itemText;
    bool errorLink = false;
    // Starts in the idle pattern that a finished run restores; a running job shows {false, true,
    // false}.
    QList<bool> buttonsState{true, false, true};
    // One entry per runEnded call, so a run that ends twice would show two entries.
    QList<int> ended; // 1 aborted, 0 not

    void itemState(int row, const QString &text, bool percent) override
    {
        states << QStringLiteral("%1:%2%3").arg(row).arg(text, percent ? QStringLiteral("%") : QString());
    }
    void currentLabel(const QString &t) override { currents << t; }
    void totalLabel(const QString &t) override { total = t; }
    void itemBar(int, const QString &t) override { itemText = t; }
    void runBar(int v, int m, const QString &t) override { runValue = v, runMax = m, runText = t; }
    void fpsText(const QString &t) override { fps = t; }
    void timeLeftText(const QString &t) override { timeLeft = t; }
    void windowCaption(const QString &t) override { caption = t; }
    void mainCaption(const QString &t) override { mainCaptionText = t; }
    void logLine(const QString &t) override { log << t; }
    void errorLinkVisible(bool v) override { errorLink = v; }
    void buttons(bool s, bool a, bool e) override { buttonsState = {s, a, e}; }
    void runEnded(bool aborted) override { ended << (aborted ? 1 : 0); }

    QString lastState(int row) const
    {
        // Searches from the newest entry backwards and returns the text after the first ':'; the
        // "row:" prefix keeps row 1 from matching "10:". An empty string means the row never got a
        // state. Rows in these tests start at 1.
        for (qsizetype i = states.size() - 1; i >= 0; --i)
            if (states[i].startsWith(QString::number(row) + QLatin1Char(':')))
                return states[i].mid(states[i].indexOf(QLatin1Char(':')) + 1);
        return QString();
    }
};

RunItem Item(const QString &source)
{
    RunItem item;
    item.sourcePath = source;
    // The display name is the last path component, e.g. "clip1.avi" for ".../src/clip1.avi".
    item.displayName = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    // A rangeAll of "1" makes the run ignore the range and size texts and send -1 for each (see
    // rangeAndSizeLimit).
    item.rangeAll = QStringLiteral("1");
    return item;
}

} // namespace

class TestConversionRun : public QObject
{
    Q_OBJECT

    TestEnvironment *env = nullptr;
    ScriptedDialogs *dlg = nullptr;
    RecordingPower *pow = nullptr;
    ScriptedEngine *engine = nullptr;
    RecordingView *view = nullptr;
    RunItemList *items = nullptr;
    ConversionRun *run = nullptr;

    // Ends with '/', so tests append file names directly.
    QString dest() const { return env->path(QStringLiteral("out/")); }

    void addItems(int count)
    {
        for (int i = 1; i <= count; ++i)
            items->items << Item(env->path(QStringLiteral("src/clip%1.avi").arg(i)));
    }
    void start(const QString &nameTemplate = QStringLiteral("[file_name].[convert_extension]"))
    {
        // The callback is applied to the engine during Start, which is what makes oneItemConverts
        // find OutputFormat at 7; the default template turns "clip1.avi" with the MP4 text into
        // "clip1.mp4".
        run->Start({dest(), nameTemplate, QStringLiteral("MP4 - MPEG4 Container"),
                    [](MediaEngine &e) { e.OutputFormat = 7; }});
    }
    void touch(const QString &path)
    {
        // Opening for writing creates an empty file, and QFile closes it when it goes out of
        // scope; a failed QVERIFY here returns from this helper only, though the failure is still
        // recorded.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void init()
    {
        // init and cleanup run around every test function and every data row, so no state carries
        // between them.
        env = new TestEnvironment;
        dlg = new ScriptedDialogs;
        pow = new RecordingPower;
        engine = new ScriptedEngine;
        view = new RecordingView;
        items = new RunItemList;
        run = new ConversionRun(*engine, *items, *view);
        QDir().mkpath(dest());
        // Tests that expect false prove that Start clears the flag rather than finding it already
        // clear.
        g_bRunError = true; // left over from an earlier run
    }
    void cleanup()
    {
        // The run holds references to the engine, items and view, so it is deleted before them.
        delete run;
        delete items;
        delete view;
        delete engine;
        delete pow;
        delete dlg;
        delete env;
    }

    void oneItemConverts()
    {
        addItems(1);
        // Expands to "clip1 #1": the file name without its extension, and the item number for
        // [123].
        items->items[0].tagTitle = QStringLiteral("[file_name] #[123]");
        start();
        QVERIFY(run->isRunning());
        QVERIFY(!g_bRunError);
        QCOMPARE(view->buttonsState, QList<bool>({false, true, false}));
        QCOMPARE(pow->inhibitsHeld, 1);
        QCOMPARE(engine->OutputFormat, 7L);
        QCOMPARE(engine->jobs.size(), 1);
        QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest() + QStringLiteral("clip1.mp4"));
        QCOMPARE(engine->jobs[0].value(QStringLiteral("InputFile")).toString(), items->items[0].sourcePath);
        QVERIFY(engine->jobs[0].value(QStringLiteral("TagsEnabled")).toBool());
        QCOMPARE(engine->jobs[0].value(QStringLiteral("TagTitle")).toString(), QStringLiteral("clip1 #1"));
        // -1 because Item sets rangeAll to "1".
        QCOMPARE(engine->jobs[0].value(QStringLiteral("RangeStart")).toLongLong(), -1LL);
        QCOMPARE(view->currents.last(), QStringLiteral("Converting - clip1.avi"));

        // Only the last fps reading is shown, and the item bar and grid show the latest
        // percentage.
        engine->emitProgress(10, 10, 31);
        engine->emitProgress(50, 50, 25);
        engine->emitProgress(100, 100, 25);
        QCOMPARE(view->fps, QStringLiteral("FPS:25"));
        QCOMPARE(view->itemText, QStringLiteral("100 %"));
        QCOMPARE(view->lastState(1), QStringLiteral("100%"));
        // With one item this last finish also ends the run: Success and Done are logged, buttons
        // and power are restored, and the window caption keeps "(100 %)" while the main caption
        // goes back to the bare title.
        engine->finish();

        QCOMPARE(view->log, QStringList({QStringLiteral(" - Opening clip1.avi"), QStringLiteral(" - Start convert..."),
                                         QStringLiteral(" - Success."), QStringLiteral(" - Done.")}));
        QCOMPARE(view->lastState(1), QStringLiteral("Done."));
        QCOMPARE(view->runValue, 100);
        QCOMPARE(view->runMax, 100);
        QCOMPARE(view->runText, QStringLiteral("100 %"));
        QCOMPARE(view->caption, QStringLiteral("(100 %) ") + ApplicationTitle());
        QCOMPARE(view->mainCaptionText, ApplicationTitle());
        QCOMPARE(view->currents.last(), QStringLiteral("Ready"));
        QCOMPARE(view->timeLeft, QStringLiteral("Time Left: 0:00:00"));
        QCOMPARE(view->buttonsState, QList<bool>({true, false, true}));
        QCOMPARE(view->ended, QList<int>({0}));
        QCOMPARE(pow->inhibitsHeld, 0);
        QVERIFY(!run->isRunning());
        QCOMPARE(run->results()[0].outcome, ConversionRun::Outcome::Done);
        QVERIFY(dlg->asked.isEmpty());
    }

    void twoItemsShowTheRunShare()
    {
        addItems(2);
        start();
        QCOMPARE(view->total, QStringLiteral("Total (1/2)"));
        // A zero reading leaves the row at "Preparing...", so no 0 % state is shown.
        engine->emitProgress(0, 0, 25); // ignored
        QCOMPARE(view->lastState(1), QStringLiteral("Preparing..."));
        // The run bar's maximum is 100 per item: 50 of 200 for two items, which shows as 25 %.
        engine->emitProgress(50, 50, 25);
        QCOMPARE(view->runValue, 50);
        QCOMPARE(view->runMax, 200);
        QCOMPARE(view->runText, QStringLiteral("25 %"));
        QCOMPARE(view->mainCaptionText, QStringLiteral("(25 %) ") + ApplicationTitle());
        engine->finish();
        QCOMPARE(view->total, QStringLiteral("Total (2/2)"));
        // The second item's bar starts after the first item's 100, so 50 gives 150 of 200, or 75
        // %.
        engine->emitProgress(50, 50, 25);
        QCOMPARE(view->runValue, 150);
        QCOMPARE(view->runText, QStringLiteral("75 %"));
        engine->finish();
        QCOMPARE(engine->jobs.size(), 2);
        QCOMPARE(view->log.count(QStringLiteral(" - Success.")), 2);
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MsgAnswer::Yes);
        QTest::newRow("no") << int(MsgAnswer::No);
        QTest::newRow("cancel") << int(MsgAnswer::Cancel);
    }
    void overwriteQuestion()
    {
        QFETCH(int, answer);
        addItems(2);
        // Only clip1's output exists, so exactly one question is asked, before any job starts.
        touch(dest() + QStringLiteral("clip1.mp4"));
        dlg->answers << MsgAnswer(answer);
        start();
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(dlg->asked[0].text, OverwriteQuestionText(dest() + QStringLiteral("clip1.mp4")));
        // Cancel stops the whole run before any job starts: item 1 is marked aborted, item 2 is
        // never touched, and nothing is logged.
        if (answer == int(MsgAnswer::Cancel)) {
            QVERIFY(engine->jobs.isEmpty());
            QCOMPARE(view->lastState(1), QStringLiteral("Aborted."));
            QCOMPARE(view->lastState(2), QString());
            QCOMPARE(view->currents.last(), QStringLiteral("Aborted"));
            QCOMPARE(view->ended, QList<int>({1}));
            QVERIFY(view->log.isEmpty());
            return;
        }
        // No skips item 1 without converting it, yet still shows it as Done, and the run goes
        // straight on to clip2.
        if (answer == int(MsgAnswer::No)) {
            QCOMPARE(view->lastState(1), QStringLiteral("Done."));
            QCOMPARE(run->results()[0].outcome, ConversionRun::Outcome::Skipped);
            QCOMPARE(engine->jobs.size(), 1);
            QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest() + QStringLiteral("clip2.mp4"));
            QCOMPARE(view->log, QStringList({QStringLiteral(" - Opening clip2.avi"), QStringLiteral(" - Start convert...")}));
        } else {
            QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest() + QStringLiteral("clip1.mp4"));
        }
        engine->finish();
        // Yes converts both items, so two finishes are needed before the run ends.
        if (answer == int(MsgAnswer::Yes))
            engine->finish();
        QCOMPARE(view->ended, QList<int>({0}));
    }

    void sameNameAsksAgain()
    {
        addItems(2);
        // Both items now build the same output name.
        items->items[1].displayName = items->items[0].displayName;
        start();
        // The file appears only after Start, so no question can come from a check made at Start;
        // the one that follows is asked when the second item begins.
        touch(engine->OutputFile); // the first job wrote its file
        dlg->answers << MsgAnswer::Yes;
        engine->finish();
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(engine->jobs[1].value(QStringLiteral("OutputFile")).toString(), engine->jobs[0].value(QStringLiteral("OutputFile")).toString());
    }

    void ignoredErrors_data()
    {
        QTest::addColumn<long>("code");
        QTest::addColumn<QString>("text");
        // Code 6 with any text, or text containing "Audio encoding failed", is dropped completely:
        // nothing logged, no error flag, no dialog, no error file, and the item still ends Done.
        QTest::newRow("code 6") << 6L << "Error: anything\r\n";
        QTest::newRow("audio encoding") << 3L << "x: Audio encoding failed\r\n";
    }
    void ignoredErrors()
    {
        QFETCH(long, code);
        QFETCH(QString, text);
        addItems(1);
        start();
        const QStringList logBefore = view->log;
        engine->emitError(code, text);
        QCOMPARE(view->log, logBefore);
        QVERIFY(!g_bRunError);
        QVERIFY(dlg->asked.isEmpty());
        QVERIFY(!QFile::exists(env->home() + QStringLiteral("/last_error.txt")));
        engine->finish();
        QCOMPARE(view->lastState(1), QStringLiteral("Done."));
    }

    void errorsLoggedShownOnce()
    {
        addItems(2);
        start();
        // A multi-line error text: the grid shows only the code, the current label shows the full
        // text plus the code, and the log keeps only part of the first line.
        engine->emitError(12, QStringLiteral("Error opening codec\r\nlibx264 refused the size"));
        QCOMPARE(view->lastState(1), QStringLiteral("Conversion Error (12)"));
        QCOMPARE(view->currents.last(), QStringLiteral("Error opening codec\r\nlibx264 refused the size (12)"));
        QCOMPARE(view->log.last(), QStringLiteral(" opening codec\r (12)"));
        QVERIFY(g_bRunError);
        // The dialog text and its trailing padding of 17 spaces are compared exactly.
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(dlg->asked[0].text, QStringLiteral("Erorr: opening codec\r (12)\n\nFormat is not supported!\n\n"
                                                    "Try to set a different Codec, FPS, Rate or the format himself.")
                                         + QString(17, QLatin1Char(' ')));
        QCOMPARE(dlg->asked[0].icon, MsgIcon::Information);
        // finish(false) marks the job failed, which adds the cannot-convert log line and shows the
        // error link.
        engine->finish(false);
        // A failed item keeps its error in the grid.
        QCOMPARE(view->lastState(1), QStringLiteral("Conversion Error (12)"));
        QVERIFY(view->log.contains(QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")));
        QVERIFY(view->errorLink);

        // A second error in the same run is logged but asks no second question, and last_error.txt
        // now holds this latest error's text.
        engine->emitError(7, QStringLiteral("single line"));
        QCOMPARE(view->log.last(), QStringLiteral(" (7)"));
        QCOMPARE(dlg->asked.size(), 1);
        QCOMPARE(*TextFiles::readText(env->home() + QStringLiteral("/last_error.txt")), QStringLiteral("single line"));
        engine->finish();
        // Failed items log neither Success nor Done, yet the run still ends without being counted
        // as aborted.
        QVERIFY(!view->log.contains(QStringLiteral(" - Success.")));
        QVERIFY(!view->log.contains(QStringLiteral(" - Done.")));
        QCOMPARE(view->ended, QList<int>({0}));
        QCOMPARE(run->results()[0].outcome, ConversionRun::Outcome::Failed);
        QCOMPARE(run->results()[1].outcome, ConversionRun::Outcome::Failed);
    }

    void failedJobWithoutError()
    {
        addItems(1);
        start();
        // A failed finish with no error reported still sets the flag, shows the link and adds one
        // line: after the two opening lines the log holds only the cannot-convert line, with no
        // "Done.".
        engine->finish(false);
        QVERIFY(g_bRunError);
        QVERIFY(view->errorLink);
        QCOMPARE(view->lastState(1), QStringLiteral("Failed."));
        QCOMPARE(view->log.mid(2), QStringList({QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")}));
        QCOMPARE(view->ended, QList<int>({0}));
    }

    void longNameIsShortened()
    {
        // 60 characters, so the label keeps the first 50 and appends "...".
        const QString name = QString(56, QLatin1Char('n')) + QStringLiteral(".avi");
        QCOMPARE(name.size(), 60);
        items->items << Item(env->path(QStringLiteral("src/") + name));
        start();
        QCOMPARE(view->currents.last(), QStringLiteral("Converting - ") + name.left(50) + QStringLiteral("..."));
    }

    void timeLeft()
    {
        addItems(1);
        engine->InfoDurationSeconds = 100;
        start();
        run->TimerTick();
        // Without a progress reading there is no rate yet, so the estimate stays at zero.
        QCOMPARE(view->timeLeft, QStringLiteral("Time Left: 0:00:00")); // no position yet
        engine->emitProgress(20, 20, 25);
        for (int i = 0; i < 8; ++i)
            run->TimerTick();
        QCOMPARE(run->lElapsedSec, 10L);
        // 0:00:40 matches 10 s spent on the first 20 of 100, scaled to the remaining 80.
        QCOMPARE(view->timeLeft, QStringLiteral("Time Left: 0:00:40"));
    }

    void rangeAndSizeLimit_data()
    {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("lengthText");
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<long>("start");
        QTest::addColumn<long>("length");
        QTest::addColumn<long>("size");
        // Range and size are read only when rangeAll is "0". They are read leniently, with half
        // rounded to even: 12.5 gives 12, and " 7.5 s" gives 8 despite the blanks and unit. An
        // empty text sends -1, while a non-number such as "abc" sends 0.
        QTest::newRow("whole file") << "1" << "5" << "6" << "7" << -1L << -1L << -1L;
        QTest::newRow("time range") << "0" << "12" << "30" << "" << 12L << 30L << -1L;
        QTest::newRow("halves to even") << "0" << "12.5" << " 7.5 s" << "" << 12L << 8L << -1L;
        QTest::newRow("size limit") << "0" << "" << "" << "3" << -1L << -1L << 3L;
        QTest::newRow("not a number") << "0" << "abc" << "" << "x" << 0L << 0L << 0L;
    }
    void rangeAndSizeLimit()
    {
        QFETCH(QString, all);
        QFETCH(QString, startText);
        QFETCH(QString, lengthText);
        QFETCH(QString, sizeText);
        QFETCH(long, start);
        QFETCH(long, length);
        QFETCH(long, size);
        addItems(2);
        RunItem &item = items->items[0];
        item.rangeAll = all;
        item.rangeStart = startText;
        item.rangeLength = lengthText;
        item.sizeLimit = sizeText;
        this->start();
        QCOMPARE(engine->jobs[0].value(QStringLiteral("RangeStart")).toLongLong(), qlonglong(start));
        QCOMPARE(engine->jobs[0].value(QStringLiteral("RangeDuration")).toLongLong(), qlonglong(length));
        QCOMPARE(engine->jobs[0].value(QStringLiteral("SizeLimit")).toLongLong(), qlonglong(size));
        // The next item converts whole: nothing of this range is left behind.
        engine->finish();
        QCOMPARE(engine->jobs[1].value(QStringLiteral("RangeStart")).toLongLong(), -1LL);
        QCOMPARE(engine->jobs[1].value(QStringLiteral("RangeDuration")).toLongLong(), -1LL);
        QCOMPARE(engine->jobs[1].value(QStringLiteral("SizeLimit")).toLongLong(), -1LL);
    }

    void openFailureHaltsUntilAbort()
    {
        addItems(2);
        // A nonzero open result makes the run report the error and wait: it stays running with the
        // running buttons and sends no job until the user aborts.
        engine->openResult = 1;
        start();
        QCOMPARE(dlg->messages(), QStringList({QStringLiteral("Error opening the source file.")}));
        QCOMPARE(view->log.last(), QStringLiteral("Error opening the source file."));
        QVERIFY(run->isRunning());
        QCOMPARE(view->buttonsState, QList<bool>({false, true, false}));
        QVERIFY(engine->jobs.isEmpty());

        dlg->answers << MsgAnswer::Yes;
        // Abort returns whether the user confirmed; the question is a Yes/No with the padding
        // compared exactly.
        QVERIFY(run->Abort());
        QCOMPARE(dlg->asked.last().text, QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' ')));
        QCOMPARE(dlg->asked.last().buttons, MsgButtons::YesNo);
        QVERIFY(!run->isRunning());
        QCOMPARE(view->lastState(1), QStringLiteral("Aborted."));
        QCOMPARE(view->buttonsState, QList<bool>({true, false, true}));
        QCOMPARE(view->ended, QList<int>({1}));
        QCOMPARE(engine->jobs.size(), 0);
    }

    void abortDuringJob()
    {
        addItems(2);
        start();
        engine->emitProgress(30, 30, 25);
        dlg->answers << MsgAnswer::No;
        // Declining leaves the job alone: Abort returns false and the engine receives no abort
        // call.
        QVERIFY(!run->Abort());
        QVERIFY(!engine->calls.contains(QStringLiteral("AbortConversion")));

        dlg->answers << MsgAnswer::Yes;
        QVERIFY(run->Abort());
        QVERIFY(engine->calls.contains(QStringLiteral("AbortConversion")));
        // While the engine winds down, the third button is enabled too, and the end arrives later.
        QCOMPARE(view->buttonsState, QList<bool>({false, true, true}));
        // QTRY_VERIFY processes events and polls until the run stops, because the ending is not
        // immediate.
        QTRY_VERIFY(!run->isRunning());
        QCOMPARE(view->lastState(1), QStringLiteral("Aborted."));
        QCOMPARE(view->lastState(2), QString());
        QVERIFY(view->log.contains(QStringLiteral("Aborted")));
        QVERIFY(!view->log.contains(QStringLiteral(" - Done.")));
        QVERIFY(!view->log.contains(QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")));
        QCOMPARE(view->currents.last(), QStringLiteral("Aborted"));
        QCOMPARE(view->mainCaptionText, ApplicationTitle());
        QCOMPARE(view->ended, QList<int>({1}));
        QCOMPARE(pow->inhibitsHeld, 0);
        // Item 2 never gets a job, and its grid row never gets a state.
        QCOMPARE(engine->jobs.size(), 1);
    }

    void unsafeOutputsAreRefused_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        // In the second row the source lies in the destination folder, and the template rebuilds
        // its own name there, so the output path equals the source path.
        QTest::addColumn<bool>("intoSourceFolder");
        QTest::newRow("empty name") << "[file_name]" << false;
        QTest::newRow("output is the source") << "[file_name].[source_extension]" << true;
    }
    void unsafeOutputsAreRefused()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(bool, intoSourceFolder);
        RunItem item = Item(dest() + QStringLiteral("clip.avi"));
        if (!intoSourceFolder)
            item.displayName = QStringLiteral("README");
        touch(item.sourcePath);
        items->items << item << Item(env->path(QStringLiteral("src/other.avi")));
        // Both templates make item 1 fail without any question, and its source file survives,
        // while the run goes on to convert item 2.
        start(nameTemplate);
        QVERIFY(dlg->asked.isEmpty());
        QVERIFY(g_bRunError);
        QCOMPARE(view->lastState(1), QStringLiteral("Failed."));
        QCOMPARE(run->results()[0].outcome, ConversionRun::Outcome::Failed);
        QCOMPARE(engine->jobs.size(), 1); // the next item goes on
        QCOMPARE(engine->jobs[0].value(QStringLiteral("InputFile")).toString(), items->items[1].sourcePath);
        QVERIFY(QFile::exists(item.sourcePath));
    }

    void emptyListEndsAtOnce()
    {
        // An empty list finishes during Start itself: only Done is logged, and the run ends
        // without being counted as aborted.
        start();
        QVERIFY(!run->isRunning());
        QCOMPARE(view->log, QStringList({QStringLiteral(" - Done.")}));
        QCOMPARE(view->ended, QList<int>({0}));
    }
};

// The GUI-less main uses QCoreApplication, which still gives QTRY_VERIFY an event loop to process.
QTEST_GUILESS_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"
