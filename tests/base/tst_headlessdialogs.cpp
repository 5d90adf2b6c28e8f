/*
 * Checks HeadlessDialogs and the lookup that dialogs() performs. A data-driven test maps each
 * button set to the answer the headless service must give, and a second test shows that file,
 * folder and colour choices come back empty. The last test installs a desktop service and a test
 * service in turn and checks which one dialogs() returns after each step, down to the original
 * fallback.
 */
#include "base/Dialogs.h"

#include <QtTest>

// Without a window nobody can answer: every question takes the answer that
// changes nothing, and a desktop or test service replaces it when installed.
class TestHeadlessDialogs : public QObject
{
    Q_OBJECT

private slots:
    void questionsTakeTheAnswerThatChangesNothing_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<MsgAnswer>("answer");
        // Each row pairs a button set with the expected answer: OK when it is the only button, No
        // for Yes/No, Abort for Abort/Retry/Ignore, Cancel wherever Cancel is offered.
        QTest::newRow("OK") << MsgButtons::OK << MsgAnswer::OK;
        QTest::newRow("OK Cancel") << MsgButtons::OKCancel << MsgAnswer::Cancel;
        QTest::newRow("Yes No") << MsgButtons::YesNo << MsgAnswer::No;
        QTest::newRow("Yes No Cancel") << MsgButtons::YesNoCancel << MsgAnswer::Cancel;
        QTest::newRow("Retry Cancel") << MsgButtons::RetryCancel << MsgAnswer::Cancel;
        QTest::newRow("Abort Retry Ignore") << MsgButtons::AbortRetryIgnore << MsgAnswer::Abort;
    }

    void questionsTakeTheAnswerThatChangesNothing()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(MsgAnswer, answer);
        HeadlessDialogs headless;
        // The call goes through the Dialogs base reference, so it reaches the messageBox override.
        Dialogs &service = headless;
        QCOMPARE(service.messageBox(nullptr, QStringLiteral("Overwrite?"), buttons, MsgIcon::Question), answer);
    }

    void choicesComeBackEmpty()
    {
        HeadlessDialogs headless;
        QVERIFY(headless.openFiles(nullptr, QStringLiteral("t"), QStringLiteral("/"), QString(), true).isEmpty());
        QVERIFY(headless.saveFile(nullptr, QStringLiteral("t"), QStringLiteral("/a"), QString()).isEmpty());
        QVERIFY(headless.browseFolder(nullptr, QStringLiteral("t"), QStringLiteral("/")).isEmpty());
        // -1 stands for no colour chosen.
        QCOMPARE(headless.chooseColor(nullptr), qint64(-1));
    }

    void installedServicesComeFirst()
    {
        Dialogs *fallback = &dialogs();
        // With nothing installed, dialogs() must return a HeadlessDialogs fallback.
        QVERIFY(dynamic_cast<HeadlessDialogs *>(fallback));
        HeadlessDialogs desktop, test;
        setDesktopDialogs(&desktop);
        QCOMPARE(&dialogs(), static_cast<Dialogs *>(&desktop));
        // The test service wins over the desktop service; clearing it brings the desktop service
        // back, and clearing that returns the same fallback object as before.
        setDialogs(&test);
        QCOMPARE(&dialogs(), static_cast<Dialogs *>(&test));
        setDialogs(nullptr);
        QCOMPARE(&dialogs(), static_cast<Dialogs *>(&desktop));
        setDesktopDialogs(nullptr);
        QCOMPARE(&dialogs(), fallback);
    }
};

QTEST_MAIN(TestHeadlessDialogs)
#include "tst_headlessdialogs.moc"
