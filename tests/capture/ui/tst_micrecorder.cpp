/*
 * Exercises the audio recorder window end to end against a private PulseAudio server, which main
 * starts before QApplication so that Qt's device list includes the server's sine source. Helpers
 * read back what was written: Analyse measures the peak and frequency of a wave, EarlierRecording
 * builds a valid wave to sit at the destination, and SourceBack restores the server's source after
 * a test unloads it. Tests drive the window only through its buttons and text fields, with
 * ScriptedDialogs collecting every message and answer. Failures are forced with FullDiskLayer,
 * FailingFileLayer or an unloaded source. Tests that need the server skip through
 * REQUIRE_SOUND_SERVER when it did not start.
 */
#include "base/ProductProfile.h"
#include "capture/FullDiskLayer.h"
#include "capture/WaveFile.h"
#include "capture/ui/cWave.h"
#include "capture/ui/g_frmMicRecorder.h"
#include "engine/MediaEngine.h"
#include "lists/ItemsGrid.h"
#include "support/FailingFileLayer.h"
#include "support/PulseServer.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QAudioDevice>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QStatusBar>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Set by main to the server on main's stack for the whole run; tests use it for its frequency and
// to unload and reload its source.
PulseServer *g_pulse = nullptr;
// False when the server failed to start; sound tests then skip, and windowOpensWithItsChoices
// leaves out only its device checks.
bool g_pulseUp = false;

// Wrapped in do/while(0) so it acts as one statement after an if; QSKIP returns from the function
// it is in, so the macro belongs directly in a test slot.
#define REQUIRE_SOUND_SERVER()                                                                                         \
    do {                                                                                                               \
        if (!g_pulseUp)                                                                                                \
            QSKIP(qPrintable(QStringLiteral("needs a private PulseAudio server: ") + g_pulse->error()));               \
    } while (0)

// Both fields stay zero when the file cannot be read as a wave.
struct SignalFacts
{
    int peak = 0;            // on the meter's 0..120 scale
    double frequency = 0;    // from the zero crossings of the first channel
};

// Reads the data chunk of the wave at path; the peak comes from PeakLevel, and the frequency from
// counting sign changes in the first channel's samples.
SignalFacts Analyse(const QString &path)
{
    SignalFacts facts;
    WaveFileDescription d;
    // An unreadable file gives zero peak and zero frequency, which then fail the callers' peak and
    // frequency checks.
    if (!ReadWaveFile(path, d))
        return facts;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    file.seek(d.dataOffset);
    const QByteArray data = file.read(d.dataBytes);
    facts.peak = PeakLevel(data.constData(), data.size(), d.format.wBitsPerSample);
    // One frame is nBlockAlign bytes, so reading at i*step takes the first channel's sample and
    // skips the others; e.g. 16-bit stereo gives a step of 4.
    const int step = d.format.nBlockAlign;
    int crossings = 0;
    bool wasPositive = false;
    const qint64 frames = data.size() / step;
    for (qint64 i = 0; i < frames; ++i) {
        const char *p = data.constData() + i * step;
        // 8-bit wave samples are unsigned around 128, so subtracting 128 centres them on zero; any
        // other width is read as 16-bit little-endian signed, which covers the 8 and 16 bits these
        // tests record.
        const int v = d.format.wBitsPerSample == 8 ? int(static_cast<unsigned char>(*p)) - 128
                                                   : int(qFromLittleEndian<qint16>(p));
        // Zero counts as not positive, so silence yields no crossings.
        const bool positive = v > 0;
        if (i > 0 && positive != wasPositive)
            ++crossings;
        wasPositive = positive;
    }
    // Each period has two crossings, and frames divided by the rate is the duration; e.g. 880
    // crossings over 44100 frames at 44100 Hz gives 440 Hz. The guard keeps an empty data chunk at
    // frequency 0 instead of dividing by zero.
    if (frames > 0)
        facts.frequency = crossings / 2.0 / (double(frames) / d.format.nSamplesPerSec);
    return facts;
}

// An earlier recording: a valid wave of 963,540 bytes.
QByteArray EarlierRecording()
{
    // The 44-byte header plus 963,496 data bytes make the stated size; the i*7 pattern makes the
    // contents distinctive, so the byte-for-byte comparisons catch any overwrite.
    const WAVEFORMATEX format = MakeWaveFormat(16, 44100, 2);
    QByteArray sound(963540 - 44, '\0');
    for (int i = 0; i < sound.size(); ++i)
        sound[i] = char(i * 7);
    return WaveHeader(format, quint32(sound.size())) + sound;
}

// Asks Qt's current device list, which follows the server's source being unloaded or loaded only
// after a delay, so callers poll it with QTRY.
bool SineSourceListed()
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    return std::any_of(inputs.begin(), inputs.end(),
                       [](const QAudioDevice &d) { return d.description().startsWith(QLatin1String("Sine source")); });
}

// Puts the sound server's source back when a test took it away.
struct SourceBack
{
    // Runs when the test's scope ends, including when a failed check returns early, so a test that
    // unloaded the source still gives it back to the tests after it.
    ~SourceBack()
    {
        if (!SineSourceListed()) {
            g_pulse->loadSource();
            QTRY_VERIFY_WITH_TIMEOUT(SineSourceListed(), 5000);
        }
    }
};

} // namespace

// Each slot builds its own TestEnvironment, dialogs and window as locals, so they are destroyed
// when the slot ends.
class TestMicRecorder : public QObject
{
    Q_OBJECT

private:
    // Picks items by text, so a text not in a combo box leaves its previous choice in place.
    static void choose(g_frmMicRecorder &w, const QString &bits, const QString &rate, const QString &channels)
    {
        w.cboBitPerSample->setCurrentText(bits);
        w.cboSamplesPerSec->setCurrentText(rate);
        w.cboChannels->setCurrentText(channels);
    }
    // Records for the given time through the window's buttons; returns the
    // time between Record and Stop in milliseconds.
    static qint64 record(g_frmMicRecorder &w, int ms)
    {
        // The returned time covers the click handlers as well as the wait.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        QTest::qWait(ms);
        QTest::mouseClick(w.cmdStopRec, Qt::LeftButton);
        return clock.elapsed();
    }

private slots:
    // Sets the product profile once for the whole run, before any window is built.
    void initTestCase() { SetProductProfile(); }

    void windowOpensWithItsChoices()
    {
        TestEnvironment env;
        g_frmMicRecorder w(nullptr, nullptr);
        QCOMPARE(w.windowTitle(), QStringLiteral("Audio Recorder"));
        QCOMPARE(w.cboBitPerSample->currentText(), QStringLiteral("16"));
        QCOMPARE(w.cboSamplesPerSec->currentText(), QStringLiteral("44100"));
        QCOMPARE(w.cboChannels->currentText(), QStringLiteral("Stereo"));
        QCOMPARE(w.prgMeter->maximum(), 120);
        QCOMPARE(w.tmSlider->interval(), 100);
        QVERIFY(!w.tmSlider->isActive());
        // The default destination must lie in a folder that already exists.
        QVERIFY(w.txtAudioFile->text().endsWith(QStringLiteral("/wave_file.wav")));
        QVERIFY(QFileInfo(QFileInfo(w.txtAudioFile->text()).path()).isDir());
        QVERIFY(w.cWave1->MeterIn());
        // Device checks run only with the private server up; its sine source is expected first,
        // numbered 0.
        if (g_pulseUp) {
            QVERIFY(w.cboDevices->count() >= 1);
            QVERIFY2(w.cboDevices->itemText(0).startsWith(QStringLiteral("0 - Sine source")),
                     qPrintable(w.cboDevices->itemText(0)));
        }
    }

    void recordsTheSourceIntoAWave_data()
    {
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<int>("nChannels");
        QTest::addColumn<int>("nBlockAlign");
        QTest::addColumn<int>("nAvgBytesPerSec");
        // Expected header values: 16-bit stereo gives 2*2 = 4 bytes per frame and 4*44100 = 176400
        // bytes per second; 8-bit mono gives 1 and 22050.
        QTest::newRow("initial choices") << "16" << "44100" << "Stereo" << 2 << 4 << 176400;
        QTest::newRow("8-bit 22050 mono") << "8" << "22050" << "Mono" << 1 << 1 << 22050;
    }

    void recordsTheSourceIntoAWave()
    {
        REQUIRE_SOUND_SERVER();
        QFETCH(QString, bits);
        QFETCH(QString, rate);
        QFETCH(QString, channels);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("take.wav"));
        w.txtAudioFile->setText(path);
        choose(w, bits, rate, channels);
        // The spy shows that the meter was fed during the recording, even though the bar is back
        // at zero afterwards.
        QSignalSpy levels(w.cWave1, &cWave::LevelReport);

        // The clock starts before Record, so its time bounds the sound written; the file's length
        // must be within 10% of it.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        // On failure the report lists whatever the dialogs showed, which says why the recording
        // did not start.
        QVERIFY2(w.cWave1->IsRecording(), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
        QTest::qWait(2500);
        // Mid-way the sound goes to a hidden file beside the destination,
        // already a valid wave holding sound; the destination's name is not
        // taken before the recording ends.
        QVERIFY(!QFileInfo::exists(path));
        const QStringList live = TestFiles::filesIn(env.path(QString()));
        QCOMPARE(live.filter(QStringLiteral(".take.wav.")).size(), 1);
        WaveFileDescription partial;
        QVERIFY(ReadWaveFile(env.path(live.filter(QStringLiteral(".take.wav.")).first()), partial));
        QVERIFY(partial.dataBytes > 0);
        QTest::qWait(1500);
        QTest::mouseClick(w.cmdStopRec, Qt::LeftButton);
        // Seconds from just before Record to just after Stop: about 4 s here, from 2.5 s plus 1.5
        // s of waiting.
        const double recorded = clock.elapsed() / 1000.0;
        QVERIFY(!w.cWave1->IsRecording());
        QVERIFY(dialogs.asked.isEmpty());
        QVERIFY(w.cWave1->RecordSaved());
        // After Stop, no hidden file remains beside the destination.
        QVERIFY(TestFiles::filesIn(env.path(QString())).filter(QStringLiteral(".take.wav.")).isEmpty());

        WaveFileDescription d;
        QVERIFY(ReadWaveFile(path, d));
        QCOMPARE(d.format.wFormatTag, quint16(1));
        QTEST(int(d.format.nChannels), "nChannels");
        QCOMPARE(d.format.nSamplesPerSec, quint32(rate.toInt()));
        QTEST(int(d.format.nBlockAlign), "nBlockAlign");
        QTEST(int(d.format.nAvgBytesPerSec), "nAvgBytesPerSec");
        QCOMPARE(int(d.format.wBitsPerSample), bits.toInt());
        // Bytes divided by bytes per second gives seconds; e.g. 705600 bytes at 176400 B/s is 4.0
        // s, which passes for a measured time of about 3.64 to 4.44 s.
        const double length = double(d.dataBytes) / d.format.nAvgBytesPerSec;
        QVERIFY2(std::abs(length - recorded) <= 0.1 * recorded,
                 qPrintable(QStringLiteral("%1 s of sound for %2 s of recording").arg(length).arg(recorded)));
        const SignalFacts facts = Analyse(path);
        // A peak of at least 20 on the 0..120 scale shows real sound rather than silence.
        QVERIFY2(facts.peak >= 20, qPrintable(QString::number(facts.peak)));
        // The zero-crossing frequency must be within 10% of the frequency the server's sine is set
        // to.
        QVERIFY2(std::abs(facts.frequency - g_pulse->frequency()) < 0.1 * g_pulse->frequency(),
                 qPrintable(QString::number(facts.frequency)));
        QVERIFY(!levels.isEmpty());
        // The last level reported, read as short, must also show sound.
        QVERIFY(levels.last().at(0).value<short>() >= 20);
        QCOMPARE(w.prgMeter->value(), 0); // back to rest after the recording
    }

    void pauseLeavesThePausedTimeOut()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("paused.wav"));
        w.txtAudioFile->setText(path);
        choose(w, QStringLiteral("16"), QStringLiteral("22050"), QStringLiteral("Mono"));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        QTest::qWait(3000);
        QTest::mouseClick(w.cmdPauseIn, Qt::LeftButton);
        QVERIFY(w.cWave1->IsRecordPaused());
        QTest::qWait(3000);
        QTest::mouseClick(w.cmdUnPauseIn, Qt::LeftButton);
        QVERIFY(!w.cWave1->IsRecordPaused());
        QTest::qWait(3000);
        QTest::mouseClick(w.cmdStopRec, Qt::LeftButton);
        const double total = clock.elapsed() / 1000.0;
        WaveFileDescription d;
        QVERIFY(ReadWaveFile(path, d));
        // At 16-bit mono and 22050 Hz, the file holds 44100 bytes per second.
        const double length = double(d.dataBytes) / d.format.nAvgBytesPerSec;
        // About 6 s of the 9: the 3 paused seconds are not in the file.
        QVERIFY2(length <= total - 2.4 && length >= 4.5,
                 qPrintable(QStringLiteral("%1 s of sound for %2 s with 3 s paused").arg(length).arg(total)));
    }

    void playsBackWithTheTimer()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("play.wav"));
        {
            // Four seconds of 16-bit mono silence at 8000 Hz is 16000 bytes per second and 64000
            // bytes in all, so the total length label must read 0:00:04. The writer is closed
            // inside the block before the window opens the file.
            const WAVEFORMATEX format = MakeWaveFormat(16, 8000, 1);
            WaveFileWriter writer;
            QVERIFY(writer.open(path, format));
            const QByteArray silence(format.nAvgBytesPerSec * 4, '\0');
            QVERIFY(writer.append(silence.constData(), silence.size()));
            QVERIFY(writer.close());
        }
        w.txtAudioFile->setText(path);
        QSignalSpy done(w.cWave1, &cWave::DonePlay);
        QTest::mouseClick(w.cmdPlay, Qt::LeftButton);
        QVERIFY2(w.cWave1->IsPlaying(), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
        QVERIFY(w.tmSlider->isActive());
        QCOMPARE(w.lbTotalLengthSec->text(), QStringLiteral("0:00:04"));
        // Waits for the timer to move the slider before trying a second Play.
        QTRY_VERIFY_WITH_TIMEOUT(w.cSlider1->value() > 0, 3000);
        // Play while playing changes nothing.
        const int before = w.cSlider1->value();
        QTest::mouseClick(w.cmdPlay, Qt::LeftButton);
        // The check is >= because the timer can move the slider between the two reads; a second
        // Play must not move it back.
        QVERIFY(w.cSlider1->value() >= before);
        // Halfway through the four seconds, the position label reads 0:00:02.
        QTRY_COMPARE_WITH_TIMEOUT(w.lblCurrentPositionSec->text(), QStringLiteral("0:00:02"), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 6000);
        QVERIFY(!w.cWave1->IsPlaying());
        // When playback ends the slider sits at 100, and it stays there while the timer keeps
        // running.
        QTRY_COMPARE(w.cSlider1->value(), 100);
        QVERIFY(w.tmSlider->isActive()); // runs on until Stop
        // Only Stop halts the timer and puts the slider back to 0.
        QTest::mouseClick(w.cmdStop, Qt::LeftButton);
        QVERIFY(!w.tmSlider->isActive());
        QCOMPARE(w.cSlider1->value(), 0);
        QVERIFY(dialogs.asked.isEmpty());
    }

    // Buttons pressed in the wrong order or twice do no harm.
    void buttonsOutOfOrder()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        // On the heap so it can be closed and deleted mid-recording, before its file is checked.
        auto *w = new g_frmMicRecorder(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("again.wav"));
        w->txtAudioFile->setText(path);
        QTest::mouseClick(w->cmdUnPauseIn, Qt::LeftButton); // not recording, not paused
        QTest::mouseClick(w->cmdStopRec, Qt::LeftButton);
        QTest::mouseClick(w->cmdRecord, Qt::LeftButton);
        QTest::mouseClick(w->cmdUnPauseIn, Qt::LeftButton); // recording, not paused
        QVERIFY(w->cWave1->IsRecording());
        QVERIFY(!w->cWave1->IsRecordPaused());
        // A second Record while recording gives exactly one message, containing "already running",
        // and leaves the first recording going.
        QTest::mouseClick(w->cmdRecord, Qt::LeftButton);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().at(0).contains(QStringLiteral("already running")));
        QTest::qWait(2500);
        // Closing mid-recording finishes the file.
        w->close();
        delete w;
        WaveFileDescription d;
        QVERIFY(ReadWaveFile(path, d));
        QVERIFY(d.dataBytes > 0);
        // The size is 44 header bytes, the data, and one pad byte when the data size is odd, since
        // RIFF chunks are padded to even length; e.g. 1001 data bytes give a 1046-byte file.
        QCOMPARE(QFileInfo(path).size(), 44 + d.dataBytes + (d.dataBytes & 1));
    }

    void recordingIntoAFolderThatCannotBeWritten()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmMicRecorder w(nullptr, nullptr);
        // None of these folders exist, so Record fails before any recording starts, and its single
        // message names the full path.
        const QString path = env.path(QStringLiteral("no/such/folder/take.wav"));
        w.txtAudioFile->setText(path);
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        QVERIFY(!w.cWave1->IsRecording());
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().at(0).contains(path));
    }

    void addAndPlayRules_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("bytes"); // -1: no file
        QTest::addColumn<QString>("message"); // %1 = path; empty: none
        QTest::addColumn<bool>("added");
        // The rows put the limit between 64 and 65 bytes: a 64-byte file counts as empty, while a
        // 65-byte file is added to the grid.
        QTest::newRow("add 64 bytes") << "cmdAdd" << 64 << "The file:%1 is empty." << false;
        QTest::newRow("add 65 bytes") << "cmdAdd" << 65 << "" << true;
        QTest::newRow("add missing") << "cmdAdd" << -1 << "The file:%1 was not found." << false;
        QTest::newRow("play missing") << "cmdPlay" << -1 << "The audio file %1 doesn't exists" << false;
    }

    void addAndPlayRules()
    {
        QFETCH(QString, button);
        QFETCH(int, bytes);
        QFETCH(QString, message);
        QFETCH(bool, added);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        // Add goes through a scripted engine whose InfoDuration is fixed at one second, while the
        // file itself holds only 'x' bytes.
        engine.InfoDuration = QStringLiteral("00:00:01");
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        QWidget main;
        // Parented to a plain widget and deleted on close, so an Add that closes the window also
        // destroys it; the QPointer detects that.
        auto *w = new g_frmMicRecorder(&main, &grid, &engine);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<g_frmMicRecorder> alive(w);
        w->show();
        const QString path = env.path(QStringLiteral("rec.wav"));
        if (bytes >= 0)
            QVERIFY(TestFiles::writeBytes(path, QByteArray(bytes, 'x')));
        w->txtAudioFile->setText(path);
        // The button is found by object name, so the row's button string must match the child's
        // objectName.
        QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(dialogs.messages().isEmpty());
        } else {
            QCOMPARE(dialogs.messages(), QStringList{message.arg(path)});
            // The message box must use the information icon.
            QVERIFY(dialogs.asked.at(0).icon == MsgIcon::Information);
        }
        QCOMPARE(grid.Rows(), added ? 1 : 0);
        if (added)
            QTRY_VERIFY(alive.isNull()); // the window unloads after adding
        else
            QVERIFY(alive->isVisible());
        // When Add already destroyed the window, the QPointer is null and the delete does nothing;
        // otherwise it deletes the window that is still open.
        delete alive.data();
    }

    void chooseDestination_data()
    {
        QTest::addColumn<QString>("chosen");   // relative to the test folder; empty = cancelled
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");       // to the overwrite question
        QTest::addColumn<QString>("result");   // empty = unchanged
        QTest::newRow("new file") << "new.wav" << false << 0 << "new.wav";
        // A name without an extension gets .wav added.
        QTest::newRow("no extension") << "voice" << false << 0 << "voice.wav";
        QTest::newRow("existing, yes") << "old.wav" << true << int(MsgAnswer::Yes) << "old.wav";
        // Declining the overwrite leaves the previous destination text.
        QTest::newRow("existing, no") << "old.wav" << true << int(MsgAnswer::No) << "";
        QTest::newRow("cancelled") << "" << false << 0 << "";
    }

    void chooseDestination()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, result);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString before = w.txtAudioFile->text();
        // An empty chosen path is what the rows call cancelled; it is still queued as the save
        // dialog's answer.
        const QString path = chosen.isEmpty() ? QString() : env.path(chosen);
        if (exists)
            QVERIFY(TestFiles::writeBytes(path, QByteArray(100, 'x')));
        // The save dialog's answer is queued first; the overwrite answer is queued only when the
        // file exists, because only then is the question asked.
        dialogs.saveAnswers << path;
        if (exists)
            dialogs.answers << MsgAnswer(answer);
        QTest::mouseClick(w.cmdPath, Qt::LeftButton);
        // asked[0] is the save dialog; when the file exists, asked[1] is the overwrite question.
        QCOMPARE(dialogs.asked.at(0).kind, QStringLiteral("save"));
        QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("Save as WAV file"));
        QCOMPARE(dialogs.asked.at(0).filter, QStringLiteral("Audio Wav File (*.wav)"));
        if (exists) {
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("The file ") + path
                                                     + QStringLiteral(" is already exists, overwrite it?")});
            QVERIFY(dialogs.asked.at(1).buttons == MsgButtons::YesNo);
        }
        QCOMPARE(w.txtAudioFile->text(), result.isEmpty() ? before : env.path(result));
        if (exists)
            QCOMPARE(QFileInfo(path).size(), qint64(100)); // written only by the next recording
    }

    void helpOpensItsPage()
    {
        TestEnvironment env;
        // RecordingShell collects help requests in help, where the test reads the page name.
        RecordingShell shell;
        g_frmMicRecorder w(nullptr, nullptr);
        QTest::mouseClick(w.title.cmdHelp, Qt::LeftButton);
        QCOMPARE(shell.help, QStringList{QStringLiteral("Audio Recorder")});
    }

    // The input vanishing mid-recording (a microphone unplugged) stops the
    // recording with a message naming the device; the earlier file at the
    // destination stays, and what was recorded is kept beside it.
    void inputVanishesWhileRecording()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("unplugged.wav"));
        const QByteArray earlier = EarlierRecording();
        QFile::remove(path);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        w.txtAudioFile->setText(path);
        // DoneRecord must fire once, even though the stop comes from the input vanishing rather
        // than from Stop.
        QSignalSpy done(w.cWave1, &cWave::DoneRecord);
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        QVERIFY(w.cWave1->IsRecording());
        QTest::qWait(2500);
        // Declared before the unload, so its destructor reloads the source even if a check below
        // fails.
        SourceBack back;
        QVERIFY(g_pulse->unloadSource());
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
        QVERIFY(!w.cWave1->IsRecording());
        QVERIFY(!w.cWave1->RecordSaved());
        QCOMPARE(dialogs.messages().size(), 1);
        // The recorded sound is kept under the destination's name with " (unfinished)" before the
        // extension.
        const QString kept = env.path(QStringLiteral("unplugged (unfinished).wav"));
        const QString message = dialogs.messages().at(0);
        QVERIFY2(message.startsWith(QStringLiteral("The sound input Sine source ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("saved as %1. %2 was left as it was.").arg(kept, path)),
                 qPrintable(message));
        QCOMPARE(TestFiles::readAll(path), earlier);
        WaveFileDescription d;
        QVERIFY(ReadWaveFile(kept, d));
        QVERIFY(d.dataBytes > 0);
        QCOMPARE(QFileInfo(kept).size(), 44 + d.dataBytes + (d.dataBytes & 1));
        // Only the earlier file and the unfinished file remain; no hidden file is left.
        QCOMPARE(TestFiles::filesIn(env.path(QString())).filter(QStringLiteral("unplugged")),
                 (QStringList{QStringLiteral("unplugged (unfinished).wav"), QStringLiteral("unplugged.wav")}));
    }

    // A recording that ends by an error shows the window at rest while the
    // error is on screen and after it: the meter at zero, the status saying
    // the recording failed (not "Recording to ..." or "Recording paused").
    void errorStopPutsTheWindowAtRest_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("input gone while recording") << "input gone";
        QTest::newRow("input gone while paused") << "input gone paused";
        QTest::newRow("disk full") << "disk full";
    }

    void errorStopPutsTheWindowAtRest()
    {
        REQUIRE_SOUND_SERVER();
        QFETCH(QString, fault);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        SourceBack back;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("stopped.wav"));
        w.txtAudioFile->setText(path);
        QSignalSpy done(w.cWave1, &cWave::DoneRecord);
        QSignalSpy levels(w.cWave1, &cWave::LevelReport);
        QString statusWhileOpen;
        int meterWhileOpen = -1;
        // Runs while the error dialog is open, capturing the status text and meter value at that
        // moment, so the window is checked at rest during the dialog as well as after it.
        dialogs.whileOpen = [&] {
            statusWhileOpen = w.StatusBar1->currentMessage();
            meterWhileOpen = w.prgMeter->value();
        };
        std::unique_ptr<FullDiskLayer> disk;
        // The disk-full row allows 100 * 1024 bytes before writes fail.
        if (fault == QLatin1String("disk full"))
            disk = std::make_unique<FullDiskLayer>(100 * 1024);
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        QVERIFY2(w.cWave1->IsRecording(), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
        if (fault.startsWith(QLatin1String("input gone"))) {
            // Waits for sound on the meter, so the check on reported levels can hold and a pause
            // happens mid-recording.
            QTRY_VERIFY_WITH_TIMEOUT(w.prgMeter->value() > 0, 5000);
            if (fault.endsWith(QLatin1String("paused"))) {
                QTest::mouseClick(w.cmdPauseIn, Qt::LeftButton);
                QCOMPARE(w.StatusBar1->currentMessage(), QStringLiteral("Recording paused"));
            }
            QVERIFY(g_pulse->unloadSource());
        }
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        // The disk layer is dropped once the recording has ended, before the checks.
        disk.reset();
        QVERIFY(!w.cWave1->IsRecording());
        QCOMPARE(dialogs.messages().size(), 1);
        // The meter had something to show before the error.
        QVERIFY(std::any_of(levels.begin(), levels.end(), [](const QList<QVariant> &a) { return a.at(0).toInt() > 0; }));
        const QString failed = QStringLiteral("The recording to %1 failed").arg(path);
        QCOMPARE(statusWhileOpen, failed);
        QCOMPARE(meterWhileOpen, 0);
        QCOMPARE(w.StatusBar1->currentMessage(), failed);
        QCOMPARE(w.prgMeter->value(), 0);
    }

    // A recording that cannot start leaves an earlier recording at the
    // destination byte for byte, leaves no file behind, and says why,
    // naming the file or the device.
    void startThatFailsLeavesTheEarlierFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // %1 = the destination
        // Reasons are regular expressions; [^\n]* leaves open the rest of the device's name after
        // Sine source.
        QTest::newRow("device gone") << "device gone"
                                     << "The sound input Sine source[^\n]* is no longer there \\(unplugged, or the sound server "
                                        "restarted\\)\\.";
        QTest::newRow("no permission") << "create" << "Could not create %1: permission denied\\.";
        QTest::newRow("disk full at the header") << "write" << "Could not write to %1: no space left on device\\.";
    }

    void startThatFailsLeavesTheEarlierFile()
    {
        REQUIRE_SOUND_SERVER();
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        SourceBack back;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("earlier.wav"));
        const QByteArray earlier = EarlierRecording();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        const QStringList before = TestFiles::filesIn(env.path(QString()));
        w.txtAudioFile->setText(path);
        std::unique_ptr<FailingFileLayer> failing;
        if (fault == QLatin1String("device gone")) {
            QVERIFY(g_pulse->unloadSource());
            // Waits until Qt no longer lists the source, so Record tries a device that is gone.
            QTRY_VERIFY_WITH_TIMEOUT(!SineSourceListed(), 5000);
        } else if (fault == QLatin1String("create")) {
            // Creating the file fails with EACCES; the last row lets creation pass and fails a
            // write with ENOSPC, the row named disk full at the header.
            failing = std::make_unique<FailingFileLayer>(FailingFileLayer::Step::Create, EACCES);
        } else {
            failing = std::make_unique<FailingFileLayer>(FailingFileLayer::Step::Write, ENOSPC);
        }
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        QVERIFY(!w.cWave1->IsRecording());
        QCOMPARE(dialogs.messages().size(), 1);
        // reason is changed in place: the escaped path replaces %1, and the anchors require the
        // message to be exactly the prefix followed by the reason.
        const QRegularExpression expected(QStringLiteral("^Could not start recording: ")
                                          + reason.replace(QStringLiteral("%1"), QRegularExpression::escape(path))
                                          + QLatin1Char('$'));
        QVERIFY2(expected.match(dialogs.messages().at(0)).hasMatch(), qPrintable(dialogs.messages().at(0)));
        QCOMPARE(TestFiles::readAll(path), earlier);
        // The folder listing must match the one taken before the attempt, so no hidden or
        // unfinished file is left.
        QCOMPARE(TestFiles::filesIn(env.path(QString())), before);
    }

    // The disk fills while recording: the recording stops with the
    // system's reason naming the file; the earlier file at the destination
    // stays byte for byte; the sound that reached the disk is kept beside
    // it when there is any, and nothing is left otherwise.
    void diskFillsWhileRecording_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("kept");
        // 100 KiB leaves room for sound after the header; 46 bytes is only two bytes past the
        // 44-byte header, so writes fail before any sound is kept.
        QTest::newRow("after some sound") << 100 * 1024 << true;
        QTest::newRow("before any sound") << 46 << false;
    }

    void diskFillsWhileRecording()
    {
        REQUIRE_SOUND_SERVER();
        QFETCH(int, room);
        QFETCH(bool, kept);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmMicRecorder w(nullptr, nullptr);
        const QString path = env.path(QStringLiteral("full.wav"));
        const QByteArray earlier = EarlierRecording();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        w.txtAudioFile->setText(path);
        QSignalSpy done(w.cWave1, &cWave::DoneRecord);
        {
            // The layer lives only for this block and is gone before the file checks below.
            FullDiskLayer disk(room);
            QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
            QVERIFY2(w.cWave1->IsRecording(), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        }
        QVERIFY(!w.cWave1->IsRecording());
        QVERIFY(!w.cWave1->RecordSaved());
        QCOMPARE(dialogs.messages().size(), 1);
        const QString message = dialogs.messages().at(0);
        QVERIFY2(message.startsWith(QStringLiteral("Could not write to %1: no space left on device.").arg(path)),
                 qPrintable(message));
        QCOMPARE(TestFiles::readAll(path), earlier);
        const QString unfinished = env.path(QStringLiteral("full (unfinished).wav"));
        if (kept) {
            QVERIFY2(message.endsWith(QStringLiteral("saved as %1. %2 was left as it was.").arg(unfinished, path)),
                     qPrintable(message));
            WaveFileDescription d;
            QVERIFY(ReadWaveFile(unfinished, d));
            QVERIFY(d.dataBytes > 0);
            // The unfinished file cannot be larger than the room the layer allowed.
            QVERIFY(QFileInfo(unfinished).size() <= room);
        } else {
            QVERIFY2(message.endsWith(QStringLiteral("nothing was saved. %1 was left as it was.").arg(path)),
                     qPrintable(message));
        }
        // The expected list holds full (unfinished).wav before full.wav when the sound was kept.
        QStringList expected{QStringLiteral("full.wav")};
        if (kept)
            expected.prepend(QStringLiteral("full (unfinished).wav"));
        QCOMPARE(TestFiles::filesIn(env.path(QString())).filter(QStringLiteral("full")), expected);
        QCOMPARE(w.StatusBar1->currentMessage(), QStringLiteral("The recording to %1 failed").arg(path));
    }

    // Add while recording stops the recording first; when that recording
    // cannot be saved, the earlier file at the path is not added in its
    // place and the window stays open.
    void addWhileARecordingCannotBeSaved()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        engine.InfoDuration = QStringLiteral("00:00:05");
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        QWidget main;
        auto *w = new g_frmMicRecorder(&main, &grid, &engine);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<g_frmMicRecorder> alive(w);
        const QString path = env.path(QStringLiteral("voice.wav"));
        const QByteArray earlier = EarlierRecording();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        w->txtAudioFile->setText(path);
        {
            // Closing the file fails with EIO, so the recording that Add stops cannot be saved.
            FailingFileLayer failing(FailingFileLayer::Step::Close, EIO);
            QTest::mouseClick(w->cmdRecord, Qt::LeftButton);
            QVERIFY(w->cWave1->IsRecording());
            QTest::qWait(1500);
            // Add during a recording must stop the recording first; since saving then fails,
            // nothing is added.
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        }
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().at(0).startsWith(QStringLiteral("Could not close %1: input/output error.").arg(path)),
                 qPrintable(dialogs.messages().at(0)));
        QCOMPARE(grid.Rows(), 0);
        // The window stays open because nothing was added.
        QVERIFY(!alive.isNull());
        QCOMPARE(TestFiles::readAll(path), earlier);
        delete alive.data();
    }

    // The device list is read again whenever the window is shown and after
    // a recording failed to start: a list made stale by an unplugged
    // microphone or a restarted sound server fails one attempt, not every
    // one.
    void deviceListIsReadAgain()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        SourceBack back;
        g_frmMicRecorder w(nullptr, nullptr);
        // Reads made while the window was built; each show and each failed start must add exactly
        // one.
        const int loaded = w.cWave1->DeviceListReads();
        QVERIFY(loaded >= 1);
        w.show();
        QCOMPARE(w.cWave1->DeviceListReads(), loaded + 1);
        const QString path = env.path(QStringLiteral("again.wav"));
        w.txtAudioFile->setText(path);
        QVERIFY(w.cboDevices->findText(QStringLiteral("Sine source"), Qt::MatchContains) >= 0);

        QVERIFY(g_pulse->unloadSource());
        QTRY_VERIFY_WITH_TIMEOUT(!SineSourceListed(), 5000);
        // Qt no longer lists the source, but the combo box still does until the next show or
        // failed start reads the list again.
        QVERIFY(w.cboDevices->findText(QStringLiteral("Sine source"), Qt::MatchContains) >= 0); // stale
        QTest::mouseClick(w.cmdRecord, Qt::LeftButton);
        QVERIFY(!w.cWave1->IsRecording());
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().at(0).contains(QStringLiteral("is no longer there")),
                 qPrintable(dialogs.messages().at(0)));
        // The failed start read the list again, and the source dropped out of the combo box.
        QCOMPARE(w.cWave1->DeviceListReads(), loaded + 2);
        QCOMPARE(w.cboDevices->findText(QStringLiteral("Sine source"), Qt::MatchContains), -1);
        // The failed start created no file at the destination.
        QVERIFY(!QFileInfo::exists(path));

        QVERIFY(g_pulse->loadSource());
        QTRY_VERIFY_WITH_TIMEOUT(SineSourceListed(), 5000);
        // Hiding and showing again triggers another read, which now finds the reloaded source.
        w.hide();
        w.show();
        QCOMPARE(w.cWave1->DeviceListReads(), loaded + 3);
        const int sine = w.cboDevices->findText(QStringLiteral("Sine source"), Qt::MatchContains);
        QVERIFY(sine >= 0);
        w.cboDevices->setCurrentIndex(sine);
        record(w, 3000);
        // Still only the one message from the failed attempt, so this recording succeeded.
        QCOMPARE(dialogs.messages().size(), 1);
        WaveFileDescription d;
        QVERIFY(ReadWaveFile(path, d));
        QVERIFY(d.dataBytes > 0);
    }

    // A recording from the sound server goes through Add into the list,
    // read by the real engine.
    void recordingReachesTheList()
    {
        REQUIRE_SOUND_SERVER();
        TestEnvironment env;
        ScriptedDialogs dialogs;
        // The real engine is made here and deleted at the end of the test, after the window is
        // gone.
        MediaEngine *engine = CreateMediaEngine();
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        QWidget main;
        auto *w = new g_frmMicRecorder(&main, &grid, engine);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<g_frmMicRecorder> alive(w);
        w->txtAudioFile->setText(env.path(QStringLiteral("voice.wav")));
        record(*w, 3000);
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        // Adding a real recording through the real engine raises no message.
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(QLatin1Char('\n'))));
        QCOMPARE(grid.Rows(), 1);
        QTRY_VERIFY(alive.isNull());
        delete engine;
    }
};

int main(int argc, char **argv)
{
    // The sound server must exist before Qt looks for sound devices.
    PulseServer pulse;
    // The server lives on main's stack, so it stays up for the whole run and stops only after
    // qExec returns.
    g_pulse = &pulse;
    g_pulseUp = pulse.start();
    // A failed start only warns: tests that need sound then skip rather than fail.
    if (!g_pulseUp)
        qWarning("no private sound server: %s", qPrintable(pulse.error()));
    QApplication app(argc, argv);
    TestMicRecorder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_micrecorder.moc"
