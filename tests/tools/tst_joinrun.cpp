#include "base/ProductProfile.h"
#include "core/Installer.h"
#include "engine/MediaEngine.h"
#include "run/EndEvents.h"
#include "run/RunTexts.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioStore.h"
#include "support/ChoicePositions.h"
#include "support/MediaFixtures.h"
#include "support/RecordingRunView.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "tools/JoinBridge.h"
#include "tools/JoinRun.h"

#include <QtTest>

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using Stage = JoinRun::Stage;

RunItem Item(const QString &name, const QString &path)
{
    return RunItem{name, path, QStringLiteral("1"), {}, {}, {}, QStringLiteral("T [123]"), {}, {}};
}

ScenarioSettings StockScenario(const QString &name)
{
    ScenarioSettings settings;
    const ScenarioDocument doc = ScenarioStore::read(name);
    for (auto it = doc.fields.cbegin(); it != doc.fields.cend(); ++it)
        settings.setValue(it.key(), it.value());
    return settings;
}

// Per stream kind: seconds from the first to the end of the last packet.
struct Lengths
{
    double video = -1, audio = -1;
};
Lengths StreamLengths(const QString &path)
{
    Lengths lengths;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return lengths;
    avformat_find_stream_info(in, nullptr);
    std::vector<double> first(in->nb_streams, 1e18), last(in->nb_streams, -1e18);
    AVPacket *pkt = av_packet_alloc();
    while (av_read_frame(in, pkt) >= 0) {
        const AVStream *st = in->streams[pkt->stream_index];
        if (pkt->pts != AV_NOPTS_VALUE) {
            const double t = pkt->pts * av_q2d(st->time_base);
            first[pkt->stream_index] = std::min(first[pkt->stream_index], t);
            last[pkt->stream_index] = std::max(last[pkt->stream_index], t + pkt->duration * av_q2d(st->time_base));
        }
        av_packet_unref(pkt);
    }
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const double length = last[i] - first[i];
        if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            lengths.video = length;
        else if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            lengths.audio = length;
    }
    av_packet_free(&pkt);
    avformat_close_input(&in);
    return lengths;
}

// The frame number each decoded picture shows (the fixtures' top-left
// brightness), by its time in seconds.
QList<QPair<double, int>> FrameNumbers(const QString &path)
{
    QList<QPair<double, int>> out;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(in, nullptr);
    const int index = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream *st = in->streams[index];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext *dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, st->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const double start = in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time / double(AV_TIME_BASE);
    const auto receive = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) {
            long sum = 0, count = 0;
            for (int y = frame->height / 8; y < frame->height * 3 / 8; ++y)
                for (int x = frame->width / 8; x < frame->width * 3 / 8; ++x, ++count)
                    sum += frame->data[0][y * frame->linesize[0] + x];
            const double t = frame->best_effort_timestamp * av_q2d(st->time_base) - start;
            out << qMakePair(t, MediaFixtures::frameOfBrightness(int(sum / qMax(1L, count))));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) >= 0)
            receive();
        av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    return out;
}

// The frame number shown nearest to the time.
int FrameAt(const QList<QPair<double, int>> &frames, double seconds)
{
    int best = -1;
    double distance = 1e9;
    for (const auto &f : frames)
        if (qAbs(f.first - seconds) < distance) {
            distance = qAbs(f.first - seconds);
            best = f.second;
        }
    return best;
}

// Every picture of a file's video, brought to width x height.
QVector<MediaFixtures::Picture> PicturesAt(const QString &path, int width, int height)
{
    return MediaFixtures::decodePictures(path, -1, width, height);
}

// Peak signal-to-noise ratio of a picture against the reference, in dB.
double Psnr(const MediaFixtures::Picture &picture, const MediaFixtures::Picture &reference)
{
    if (picture.rgb.size() != reference.rgb.size() || reference.rgb.isEmpty())
        return 0;
    double squares = 0;
    for (qsizetype i = 0; i < reference.rgb.size(); ++i) {
        const double d = double(picture.rgb[i]) - double(reference.rgb[i]);
        squares += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / qMax(squares / double(reference.rgb.size()), 1e-6));
}

// Mean PSNR of every third picture from the fourth on against the
// reference's, the pictures taken from `first` on; the pieces of a join
// meet within a frame, so the best of first - 1 .. first + 1 counts.
double MeanPsnr(const QVector<MediaFixtures::Picture> &pictures, int first, const QVector<MediaFixtures::Picture> &reference)
{
    double best = 0;
    for (int shift = -1; shift <= 1; ++shift) {
        double sum = 0;
        int count = 0;
        for (int i = 3; i + 3 < reference.size() && first + shift + i < pictures.size(); i += 3, ++count)
            sum += Psnr(pictures[first + shift + i], reference[i]);
        if (count > 0)
            best = qMax(best, sum / count);
    }
    return best;
}

// Converts one file with the real engine and a scenario; true when the
// output was written.
bool ConvertAlone(const QString &input, const QString &output, const ScenarioSettings &scenario)
{
    std::unique_ptr<MediaEngine> engine(CreateMediaEngine());
    bool finished = false;
    QObject::connect(engine.get(), &MediaEngine::Finished, [&finished] { finished = true; });
    if (engine->OpenFile(input) != 0)
        return false;
    ApplyScenarioToEngine(scenario, *engine);
    engine->InputFile = input;
    engine->OutputFile = output;
    engine->PrepareConversion();
    engine->StartConversion();
    return QTest::qWaitFor([&finished] { return finished; }, 240000) && !engine->OutputFile.isEmpty()
           && QFileInfo::exists(output);
}

} // namespace

// The join's three stages over a scripted engine (what is shown, asked and
// left behind), and a real join of clips of different kinds.
class TestJoinRun : public QObject
{
    Q_OBJECT

    TestEnvironment *env = nullptr;
    ScriptedDialogs *dialogs = nullptr;
    ScriptedEngine *engine = nullptr;
    RecordingRunView *view = nullptr;
    JoinRun *run = nullptr;
    QList<Stage> stages; // the stages the run went through, in order
    RunItemList items;
    JoinRun::Settings settings;

    QString dest() const { return env->path(QStringLiteral("out/")); }
    // The engine "writes" the bridged file of the job it runs.
    void finishBridge(const QByteArray &bytes)
    {
        QVERIFY(TestFiles::writeBytes(engine->OutputFile, bytes));
        engine->finish(true);
    }

private slots:
    void init()
    {
        env = new TestEnvironment;
        dialogs = new ScriptedDialogs;
        engine = new ScriptedEngine;
        view = new RecordingRunView;
        run = new JoinRun(*engine, items, *view);
        stages.clear();
        connect(run, &JoinRun::stageChanged, this, [this](Stage stage) { stages << stage; });
        items.items = {Item(QStringLiteral("One.avi"), env->path(QStringLiteral("One.avi"))),
                       Item(QStringLiteral("Two.mp4"), env->path(QStringLiteral("Two.mp4")))};
        settings = JoinRun::Settings();
        settings.destinationFolder = env->path(QStringLiteral("out"));
        settings.listName = QStringLiteral("Holiday");
        settings.nameTemplate = QStringLiteral("Joined.[dest_extension]");
        settings.destinationFormat = QStringLiteral("MP4 - MPEG4 Container");
    }
    void cleanup()
    {
        delete run;
        delete view;
        delete engine;
        delete dialogs;
        delete env;
    }

    void fewerThanTwoItemsJoinNothing()
    {
        items.items.removeLast();
        QVERIFY(!run->Start(settings));
        QCOMPARE(dialogs->messages(),
                 QStringList{QStringLiteral("Nothing to join.\r\n\r\nAdd more then one file to the 'Holiday' items "
                                            "list.             ")});
        QVERIFY(engine->calls.isEmpty());
        QVERIFY(!QFileInfo::exists(dest() + QStringLiteral("tmp")));
    }

    // Bridging, joining and converting in order, with the stage bar's
    // arithmetic (50 % of item 2 of 2 is 150 of 200, 75 %) and the files.
    void threeStagesInOrder()
    {
        QVERIFY(run->Start(settings));
        QCOMPARE(stages, (QList<Stage>{Stage::Bridging}));
        QCOMPARE(engine->jobs.size(), 1);
        QCOMPARE(engine->jobs[0][QStringLiteral("OutputFile")].toString(), dest() + QStringLiteral("tmp/1_One.avi.mpeg"));
        QVERIFY(engine->FillMissingStreams);
        finishBridge("first-");
        engine->emitProgress(50, 1, 25);
        QCOMPARE(view->runValues.last(), 150);
        QCOMPARE(view->runTexts.last(), QStringLiteral("75 %"));
        finishBridge("second");
        QTRY_COMPARE(engine->jobs.size(), 3);
        QCOMPARE(stages, (QList<Stage>{Stage::Bridging, Stage::Joining, Stage::Converting}));
        const QVariantMap final = engine->jobs[2];
        QCOMPARE(final[QStringLiteral("InputFile")].toString(), dest() + QStringLiteral("tmp/TempJoinedFile.mpeg"));
        QCOMPARE(final[QStringLiteral("OutputFile")].toString(), dest() + QStringLiteral("joined.mp4"));
        QCOMPARE(final[QStringLiteral("TagTitle")].toString(), QStringLiteral("T 1"));
        QVERIFY(!engine->FillMissingStreams);
        QFile joined(dest() + QStringLiteral("tmp/TempJoinedFile.mpeg"));
        QVERIFY(joined.open(QIODevice::ReadOnly));
        QCOMPARE(joined.readAll(), QByteArray("first-second"));
        QVERIFY(TestFiles::writeBytes(engine->OutputFile, "final"));
        engine->finish(true);
        QCOMPARE(view->endings(), 1);
        QVERIFY(!view->lastEndAborted());
        QCOMPARE(stages.last(), Stage::None);
        QCOMPARE(run->finalFile(), dest() + QStringLiteral("joined.mp4"));
        QCOMPARE(view->log.mid(view->log.size() - 2),
                 (QStringList{QStringLiteral(" - Success."), QStringLiteral(" - Done.")}));
        QVERIFY(view->log.contains(QStringLiteral(" - Start joining...")));
        run->RemoveWorkFiles();
        QVERIFY(QDir(dest() + QStringLiteral("tmp")).entryList(QDir::Files).isEmpty());
        QVERIFY(QFile::exists(dest() + QStringLiteral("joined.mp4")));
    }

    // A join by stream copy is one job of the converting stage: every item
    // a piece in order (a list item's range kept), no bridging, no raw
    // join, no work folder, no scenario; the joined length is the items'
    // lengths added up, so the bar follows it.
    void streamCopyIsOneJobOfEveryItem()
    {
        items.items[1].rangeAll = QStringLiteral("0");
        items.items[1].rangeStart = QStringLiteral("5");
        items.items[1].rangeLength = QStringLiteral("10");
        engine->InfoDurationSeconds = 30;
        settings.streamCopy = true;
        settings.destinationFormat = QStringLiteral("AVI");
        bool scenarioApplied = false;
        settings.applyScenario = [&](Stage, MediaEngine &) { scenarioApplied = true; };
        QVERIFY(run->Start(settings));
        QCOMPARE(stages, (QList<Stage>{Stage::Converting}));
        QCOMPARE(engine->jobs.size(), 1);
        const QVariantMap job = engine->jobs[0];
        QCOMPARE(job[QStringLiteral("CopyPieces")].toStringList(),
                 (QStringList{env->path(QStringLiteral("One.avi")) + QStringLiteral(" 0 -1"),
                              env->path(QStringLiteral("Two.mp4")) + QStringLiteral(" 5 15")}));
        QCOMPARE(job[QStringLiteral("OutputFile")].toString(), dest() + QStringLiteral("joined.avi"));
        QCOMPARE(job[QStringLiteral("TagTitle")].toString(), QStringLiteral("T 1"));
        QVERIFY(view->log.contains(RunTexts::startCopy()));
        QCOMPARE(run->joinedSeconds(), 40L); // 30 s and the 10 s range
        engine->emitProgress(10, 20, 25);
        QCOMPARE(view->runValues.last(), 50); // 20 of 40 s
        QVERIFY(TestFiles::writeBytes(engine->OutputFile, "copied"));
        engine->finish(true);
        QCOMPARE(view->endings(), 1);
        QVERIFY(!view->lastEndAborted());
        QCOMPARE(run->finalFile(), dest() + QStringLiteral("joined.avi"));
        QVERIFY(!scenarioApplied);
        QVERIFY(!QFileInfo::exists(dest() + QStringLiteral("tmp")));
    }

    void abortInEachStage_data()
    {
        QTest::addColumn<int>("stage"); // 1 bridging, 2 joining, 3 converting
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("stageAfter");
        QTest::newRow("bridging") << 1 << 1 << int(Stage::Bridging);
        QTest::newRow("joining") << 2 << 2 << int(Stage::Converting);
        QTest::newRow("converting") << 3 << 3 << int(Stage::None);
    }

    void abortInEachStage()
    {
        QFETCH(int, stage);
        QFETCH(int, jobs);
        QFETCH(int, stageAfter);
        QVERIFY(run->Start(settings));
        if (stage == 1) {
            run->AbortNow();
            QVERIFY(engine->calls.contains(QStringLiteral("AbortConversion")));
            engine->finish(false);
        } else {
            const QByteArray big(200000, 'x');
            view->onLabel = [this, stage](const QString &text) {
                if (stage == 2 && text.startsWith(QStringLiteral("Joining - ")))
                    run->AbortNow();
            };
            finishBridge(big);
            finishBridge(big);
            QTRY_COMPARE(stages.contains(Stage::Converting) || view->endings() > 0, true);
            if (stage == 3) {
                QCOMPARE(engine->jobs.size(), 3);
                run->AbortNow();
                engine->finish(false);
            }
        }
        QCOMPARE(view->endings(), 1);
        QVERIFY(view->lastEndAborted());
        QCOMPARE(engine->jobs.size(), jobs);
        QCOMPARE(int(run->stage()), stageAfter);
        QVERIFY(run->finalFile().isEmpty());
        QVERIFY(!QFile::exists(dest() + QStringLiteral("joined.mp4")));
        if (stage == 2) {
            QVERIFY(view->current().startsWith(QStringLiteral("Joining - ")));
            QVERIFY(QFileInfo(dest() + QStringLiteral("tmp/TempJoinedFile.mpeg")).size() < 400000);
        }
        run->RemoveWorkFiles();
        QVERIFY(QDir(dest() + QStringLiteral("tmp")).entryList(QDir::Files).isEmpty());
    }

    // An existing bridged file: No joins the old file without a log line for
    // it; an existing final file: No ends the run with " - Done.".
    void overwriteAnswers()
    {
        QDir().mkpath(dest() + QStringLiteral("tmp"));
        QVERIFY(TestFiles::writeBytes(dest() + QStringLiteral("tmp/1_One.avi.mpeg"), "old-"));
        QVERIFY(TestFiles::writeBytes(dest() + QStringLiteral("joined.mp4"), "kept"));
        dialogs->answers = {MsgAnswer::No, MsgAnswer::No};
        QVERIFY(run->Start(settings));
        QCOMPARE(engine->jobs.size(), 1); // item 1 skipped, item 2 started
        QCOMPARE(engine->jobs[0][QStringLiteral("OutputFile")].toString(), dest() + QStringLiteral("tmp/2_Two.mp4.mpeg"));
        finishBridge("new");
        QTRY_COMPARE(view->endings(), 1);
        QCOMPARE(engine->jobs.size(), 1);
        QFile joined(dest() + QStringLiteral("tmp/TempJoinedFile.mpeg"));
        QVERIFY(joined.open(QIODevice::ReadOnly));
        QCOMPARE(joined.readAll(), QByteArray("old-new"));
        QCOMPARE(view->log.count(QStringLiteral(" - Success.")), 1);
        QCOMPARE(view->log.last(), QStringLiteral(" - Done."));
        QVERIFY(!view->lastEndAborted());
        QFile kept(dest() + QStringLiteral("joined.mp4"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        // The user's own file in the work folder is not a file of the run.
        run->RemoveWorkFiles();
        QVERIFY(QFile::exists(dest() + QStringLiteral("tmp/1_One.avi.mpeg")));
        QVERIFY(!QFile::exists(dest() + QStringLiteral("tmp/2_Two.mp4.mpeg")));
    }

    // A bridged piece that is missing ends the run at the raw join with its
    // error, and no final conversion runs.
    void rawJoinErrorEndsTheRun()
    {
        QVERIFY(run->Start(settings));
        finishBridge("one");
        engine->finish(false); // item 2 gives no file
        QTRY_COMPARE(view->endings(), 1);
        QVERIFY(view->lastEndAborted());
        QCOMPARE(engine->jobs.size(), 2);
        QVERIFY(view->log.contains(QStringLiteral("Cannot open source file:-1 (-5)")));
        QVERIFY(view->tally.runError);
        QCOMPARE(int(run->stage()), int(Stage::Joining));
    }

    void sourceThatCannotBeOpenedHalts()
    {
        engine->openResult = 1;
        QVERIFY(run->Start(settings));
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("Error opening the source file.")});
        QVERIFY(run->isHalted() && engine->jobs.isEmpty());
        run->AbortNow();
        QCOMPARE(view->endings(), 1);
        QVERIFY(!run->isRunning());
    }

    // The bridge's picture: every item at its own size and shape, at one
    // rate (the destination's when it fixes one, else the first item's),
    // with a bit rate by its size and no ceiling; whatever the bridging
    // scenario asked is replaced, and nothing of the bridge reaches the
    // final conversion.
    void bridgePicture_data()
    {
        QTest::addColumn<QString>("destinationFps"); // VideoFPS of the destination
        QTest::addColumn<QString>("manualFps");      // its VideoFPSx
        QTest::addColumn<double>("fps");             // the bridge's rate
        QTest::newRow("the first item's") << QStringLiteral("As Default") << QStringLiteral("-1") << 29.97;
        QTest::newRow("a preset's") << QStringLiteral("25 fps PAL") << QStringLiteral("-1") << 25.0;
        QTest::newRow("an MP4 preset's") << QStringLiteral("15 fps Mobile (MP4)") << QStringLiteral("-1") << 15.0;
        QTest::newRow("a manual rate") << QStringLiteral("Manual") << QStringLiteral("50") << 50.0;
        QTest::newRow("a preset naming none") << QStringLiteral("High Quality MP4") << QStringLiteral("-1") << 30.0;
    }

    void bridgePicture()
    {
        QFETCH(QString, destinationFps);
        QFETCH(QString, manualFps);
        QFETCH(double, fps);
        settings.destination.setValue(QStringLiteral("VideoFPS"), destinationFps);
        settings.destination.setValue(QStringLiteral("VideoFPSx"), manualFps);
        settings.applyScenario = [](Stage stage, MediaEngine &e) {
            if (stage != Stage::Bridging)
                return; // a destination that keeps everything as it is
            // The old stock bridge: 352x288 at 25 fps, 1200 kbps at most 2400.
            e.VideoResolution = Choice::resolution("352x288");
            e.VideoFPSPreset = Choice::frameRate("25");
            e.VideoBitrate = 1200;
            e.VideoMaxRate = e.VideoBufferSize = 2400;
        };
        engine->InfoVideoFPS = QStringLiteral("29.97");
        engine->InfoVideoResolution = QStringLiteral("1280x720");
        QVERIFY(run->Start(settings));
        engine->InfoVideoFPS = QStringLiteral("25");
        engine->InfoVideoResolution = QStringLiteral("640x360");
        finishBridge("first-");
        finishBridge("second");
        QTRY_COMPARE(engine->jobs.size(), 3);
        const QList<int> pixels{1280 * 720, 640 * 360};
        for (int i = 0; i < 2; ++i) {
            const QVariantMap &job = engine->jobs[i];
            QCOMPARE(job[QStringLiteral("VideoResolution")].toInt(), Choice::resolution("same"));
            QCOMPARE(job[QStringLiteral("VideoAspect")].toInt(), Choice::aspect("default")); // the item's own shape
            QCOMPARE(job[QStringLiteral("VideoFPSPreset")].toInt(), Choice::frameRate("default"));
            QCOMPARE(job[QStringLiteral("VideoFPS")].toDouble(), fps);
            QCOMPARE(job[QStringLiteral("VideoBitrate")].toLongLong(),
                     qint64(std::lround(pixels[i] * fps * JoinBridge::kBitsPerPixel / 1000)));
            QCOMPARE(job[QStringLiteral("VideoMaxRate")].toInt(), -1);
            QCOMPARE(job[QStringLiteral("VideoBufferSize")].toInt(), -1);
        }
        const QVariantMap &final = engine->jobs[2];
        QCOMPARE(final[QStringLiteral("VideoResolution")].toInt(), Choice::resolution("default"));
        QCOMPARE(final[QStringLiteral("VideoFPS")].toDouble(), -1.0);
        QCOMPARE(final[QStringLiteral("VideoBitrate")].toInt(), -1);
        // Sound alone, or a picture beyond any encoder: the rate stays in bounds.
        QCOMPARE(JoinBridge::BitrateKbps(QString(), 25), JoinBridge::kMinKbps);
        QCOMPARE(JoinBridge::BitrateKbps(QStringLiteral("7680x4320"), 60), JoinBridge::kMaxKbps);
    }

    // Items of one name in two folders bridge into pieces of their own:
    // no question, both in the joined file, in order.
    void itemsNamedAlikeKeepTheirPieces()
    {
        items.items = {Item(QStringLiteral("Clip.avi"), env->path(QStringLiteral("a/Clip.avi"))),
                       Item(QStringLiteral("Clip.avi"), env->path(QStringLiteral("b/Clip.avi")))};
        QVERIFY(run->Start(settings));
        finishBridge("from-a-");
        finishBridge("from-b");
        QTRY_COMPARE(engine->jobs.size(), 3);
        QCOMPARE(engine->jobs[0][QStringLiteral("OutputFile")].toString(), dest() + QStringLiteral("tmp/1_Clip.avi.mpeg"));
        QCOMPARE(engine->jobs[1][QStringLiteral("OutputFile")].toString(), dest() + QStringLiteral("tmp/2_Clip.avi.mpeg"));
        QVERIFY(view->overwriteAsked.isEmpty());
        QVERIFY(dialogs->messages().isEmpty());
        QFile joined(dest() + QStringLiteral("tmp/TempJoinedFile.mpeg"));
        QVERIFY(joined.open(QIODevice::ReadOnly));
        QCOMPARE(joined.readAll(), QByteArray("from-a-from-b"));
    }

    // The final conversion's bars and time left follow the joined file's
    // length, its pieces' together, not the first piece's that the engine
    // reads from the file (its times start again in every piece).
    void finalStageFollowsTheJoinedLength()
    {
        engine->InfoDurationSeconds = 30; // every piece, and the joined file as the engine reads it
        QVERIFY(run->Start(settings));
        finishBridge("one");
        finishBridge("two");
        QTRY_COMPARE(engine->jobs.size(), 3);
        QCOMPARE(run->joinedSeconds(), 60L);
        QCOMPARE(run->lDurationSec, 60L);
        engine->emitProgress(99, 30, 25); // the engine's share of what it takes for the whole file
        QCOMPARE(view->itemText, QStringLiteral("50 %"));
        QCOMPARE(view->runText(), QStringLiteral("50 %"));
        QCOMPARE(view->runValue(), 50);
        run->lElapsedSec = 9;
        run->TimerTick(); // 10 s for the first 30 s: 10 s for the 30 s left
        QCOMPARE(view->timeLeft, RunTexts::timeLeft(10));
        engine->emitProgress(99, 59, 25);
        QCOMPARE(view->runValue(), 98);
        QVERIFY(TestFiles::writeBytes(engine->OutputFile, "final"));
        engine->finish(true);
        QCOMPARE(run->finalOutcome(), RunOutcome::Done);
        QCOMPARE(run->finalFile(), dest() + QStringLiteral("joined.mp4"));
    }

    // Three clips of different containers, sizes and rates, the second
    // without sound, joined through the stock bridge into an MP4: every
    // second of each is there, in order, with sound as long as the picture.
    void joinsRealClipsInStep()
    {
        Installer::InstallApplicationFolder();
        struct Clip
        {
            QString name;
            MediaFixtures::ClipSpec spec;
        };
        QList<Clip> clips(3);
        clips[0].name = QStringLiteral("a.avi");
        clips[0].spec.seconds = 2;
        clips[1].name = QStringLiteral("b.mp4");
        clips[1].spec.container = QStringLiteral("mp4");
        clips[1].spec.seconds = 1.6;
        clips[1].spec.width = 320;
        clips[1].spec.height = 240;
        clips[1].spec.audio = false;
        clips[2].name = QStringLiteral("c.mpeg");
        clips[2].spec.container = QStringLiteral("mpeg");
        clips[2].spec.seconds = 2;
        clips[2].spec.width = 176;
        clips[2].spec.height = 144;
        clips[2].spec.sampleRate = 48000;
        items.items.clear();
        double total = 0;
        for (const Clip &clip : clips) {
            QVERIFY(MediaFixtures::makeClip(env->path(clip.name), clip.spec));
            items.items << Item(clip.name, env->path(clip.name));
            total += clip.spec.seconds;
        }
        MediaEngine *real = CreateMediaEngine();
        JoinRun join(*real, items, *view);
        const ScenarioSettings bridge = StockScenario(QStringLiteral("A Joining Bridge (MPEG)"));
        const ScenarioSettings mp4 = StockScenario(QStringLiteral("Video MP4 - Phones and Web (H.264, AAC)"));
        settings.destinationFormat = mp4.value(QStringLiteral("ConvertTo"));
        settings.applyScenario = [&](Stage stage, MediaEngine &e) {
            ApplyScenarioToEngine(stage == Stage::Bridging ? bridge : mp4, e);
        };
        QVERIFY(join.Start(settings));
        QTRY_VERIFY_WITH_TIMEOUT(view->endings() == 1, 240000);
        QVERIFY2(!view->lastEndAborted() && !view->tally.runError, qPrintable(view->log.join(QLatin1Char('\n'))));
        const QString final = join.finalFile();
        QCOMPARE(final, dest() + QStringLiteral("joined.mp4"));

        const Lengths lengths = StreamLengths(final);
        QVERIFY2(qAbs(lengths.video - total) <= 0.5 * clips.size(),
                 qPrintable(QStringLiteral("video %1 s of %2 s").arg(lengths.video).arg(total)));
        QVERIFY2(qAbs(lengths.audio - lengths.video) <= 0.2,
                 qPrintable(QStringLiteral("audio %1 s, video %2 s").arg(lengths.audio).arg(lengths.video)));
        // Each clip restarts its frame counter where the one before ends.
        const QList<QPair<double, int>> frames = FrameNumbers(final);
        double start = 0;
        for (const Clip &clip : clips) {
            const int shown = FrameAt(frames, start + 0.4);
            QVERIFY2(qAbs(shown - 10) <= 3,
                     qPrintable(QStringLiteral("%1 at %2 s shows frame %3").arg(clip.name).arg(start + 0.4).arg(shown)));
            start += clip.spec.seconds;
        }
        delete real;
        join.RemoveWorkFiles();
        QVERIFY(QDir(dest() + QStringLiteral("tmp")).entryList(QDir::Files).isEmpty());
    }

    // A 1280x720 16:9 clip and a 640x360 one joined with the stock MP4
    // scenario: the joined file keeps the first item's size and display
    // shape, and each item's pictures are within 1 dB PSNR of that item
    // converted alone with the same scenario (the second compared at the
    // joined size, its source and its lone conversion scaled there the
    // engine's way). The clips carry light grain, as camera pictures do: on
    // a flat drawing the stock scenario comes near 45 dB, finer than the
    // MPEG-2 bridge can carry.
    void joinKeepsSizeShapeAndQuality()
    {
        Installer::InstallApplicationFolder();
        MediaFixtures::ClipSpec wide;
        wide.seconds = 1;
        wide.width = 1280;
        wide.height = 720;
        wide.noise = true;
        wide.noiseAmplitude = 6;
        MediaFixtures::ClipSpec small = wide;
        small.width = 640;
        small.height = 360;
        const QString first = env->path(QStringLiteral("wide.avi")), second = env->path(QStringLiteral("small.avi"));
        QVERIFY(MediaFixtures::makeClip(first, wide));
        QVERIFY(MediaFixtures::makeClip(second, small));
        items.items = {Item(QStringLiteral("wide.avi"), first), Item(QStringLiteral("small.avi"), second)};
        const ScenarioSettings bridge = StockScenario(QStringLiteral("A Joining Bridge (MPEG)"));
        const ScenarioSettings mp4 = StockScenario(QStringLiteral("Video MP4 - Phones and Web (H.264, AAC)"));
        QVERIFY(ConvertAlone(first, env->path(QStringLiteral("wide.mp4")), mp4));
        QVERIFY(ConvertAlone(second, env->path(QStringLiteral("small.mp4")), mp4));

        std::unique_ptr<MediaEngine> real(CreateMediaEngine());
        JoinRun join(*real, items, *view);
        settings.destinationFormat = mp4.value(QStringLiteral("ConvertTo"));
        settings.destination = mp4;
        settings.applyScenario = [&](Stage stage, MediaEngine &e) {
            ApplyScenarioToEngine(stage == Stage::Bridging ? bridge : mp4, e);
        };
        QVERIFY(join.Start(settings));
        QTRY_VERIFY_WITH_TIMEOUT(view->endings() == 1, 240000);
        QVERIFY2(!view->lastEndAborted() && !view->tally.runError, qPrintable(view->log.join(QLatin1Char('\n'))));
        const QString final = join.finalFile();
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(final);
        QCOMPARE(facts.width, 1280);
        QCOMPARE(facts.height, 720);
        const int sarNum = facts.sarNum > 0 ? facts.sarNum : 1, sarDen = facts.sarDen > 0 ? facts.sarDen : 1;
        QCOMPARE(qint64(facts.width) * sarNum * 9, qint64(facts.height) * sarDen * 16);

        const auto joined = MediaFixtures::decodePictures(final);
        const auto wideSource = MediaFixtures::decodePictures(first);
        const double wideJoined = MeanPsnr(joined, 0, wideSource);
        const double wideAlone = MeanPsnr(MediaFixtures::decodePictures(env->path(QStringLiteral("wide.mp4"))), 0,
                                          wideSource);
        QVERIFY2(wideJoined >= wideAlone - 1.0,
                 qPrintable(QStringLiteral("1280x720: %1 dB joined, %2 dB alone").arg(wideJoined).arg(wideAlone)));
        const auto smallSource = PicturesAt(second, 1280, 720);
        const double smallJoined = MeanPsnr(joined, int(wideSource.size()), smallSource);
        const double smallAlone = MeanPsnr(PicturesAt(env->path(QStringLiteral("small.mp4")), 1280, 720), 0, smallSource);
        QVERIFY2(smallJoined >= smallAlone - 1.0,
                 qPrintable(QStringLiteral("640x360: %1 dB joined, %2 dB alone").arg(smallJoined).arg(smallAlone)));
        join.RemoveWorkFiles();
    }

    // Two clips of one name in two folders, one red and one blue, joined for
    // real: the first half of the joined file is red, the second blue.
    void itemsNamedAlikeBothInTheJoin()
    {
        Installer::InstallApplicationFolder();
        MediaFixtures::ClipSpec red;
        red.seconds = 1;
        red.chromaU = 90;
        red.chromaV = 240;
        MediaFixtures::ClipSpec blue = red;
        blue.chromaU = 240;
        blue.chromaV = 110;
        QDir().mkpath(env->path(QStringLiteral("red")));
        QDir().mkpath(env->path(QStringLiteral("blue")));
        QVERIFY(MediaFixtures::makeClip(env->path(QStringLiteral("red/clip.avi")), red));
        QVERIFY(MediaFixtures::makeClip(env->path(QStringLiteral("blue/clip.avi")), blue));
        items.items = {Item(QStringLiteral("clip.avi"), env->path(QStringLiteral("red/clip.avi"))),
                       Item(QStringLiteral("clip.avi"), env->path(QStringLiteral("blue/clip.avi")))};
        const ScenarioSettings bridge = StockScenario(QStringLiteral("A Joining Bridge (MPEG)"));
        const ScenarioSettings mp4 = StockScenario(QStringLiteral("Video MP4 - Phones and Web (H.264, AAC)"));
        std::unique_ptr<MediaEngine> real(CreateMediaEngine());
        JoinRun join(*real, items, *view);
        settings.destinationFormat = mp4.value(QStringLiteral("ConvertTo"));
        settings.applyScenario = [&](Stage stage, MediaEngine &e) {
            ApplyScenarioToEngine(stage == Stage::Bridging ? bridge : mp4, e);
        };
        QVERIFY(join.Start(settings));
        QTRY_VERIFY_WITH_TIMEOUT(view->endings() == 1, 240000);
        QVERIFY2(view->overwriteAsked.isEmpty() && !view->tally.runError, qPrintable(view->log.join(QLatin1Char('\n'))));
        const auto pictures = MediaFixtures::decodePictures(join.finalFile());
        QVERIFY(pictures.size() >= 45);
        for (const auto &[index, redFirst] : {std::pair{12, true}, std::pair{int(pictures.size()) - 12, false}}) {
            const MediaFixtures::Picture &p = pictures[index];
            const int x = p.width * 3 / 4, y = p.height * 3 / 4; // outside the frame-number block
            const int redness = p.red(x, y) - p.blue(x, y);
            QVERIFY2(redFirst ? redness > 40 : redness < -40,
                     qPrintable(
                         QStringLiteral("picture %1: red %2, blue %3").arg(index).arg(p.red(x, y)).arg(p.blue(x, y))));
        }
        join.RemoveWorkFiles();
    }
};

QTEST_GUILESS_MAIN(TestJoinRun)
#include "tst_joinrun.moc"
