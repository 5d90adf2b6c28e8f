// The effects creator's scripts read by the script reader: texts and paths
// with double quotes (written in triple quotes) come back unchanged, the
// script opens and its subtitle is drawn.
#include "effects/AvsScript.h"
#include "effects/EffectLines.h"
#include "engine/script/ScriptRender.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QTemporaryDir>
#include <QtTest>

using MediaFixtures::Picture;

namespace {

// The first picture of a script file, or the reader's error.
Picture firstPicture(const QString &script, QString *error)
{
    // The script is loaded and built into a renderer. A failure at either step fills the error and
    // gives an empty picture.
    avs::ClipPtr clip;
    std::string why;
    avs::ScriptRender renderer;
    if (!avs::loadScriptFile(script.toStdString(), &clip, &why) || !renderer.build(clip, &why)) {
        *error = QString::fromStdString(why);
        return {};
    }
    AVFrame *frame = av_frame_alloc();
    bool video = false;
    Picture picture;
    int rc;
    // The first video frame is kept, other frames are skipped, and the frame is unreferenced each
    // pass so it can be reused. The loop also ends when next() returns 0, which leaves the empty
    // picture.
    while ((rc = renderer.next(frame, &video)) > 0) {
        const bool done = video;
        if (video)
            picture = MediaFixtures::pictureOf(frame);
        av_frame_unref(frame);
        if (done)
            break;
    }
    av_frame_free(&frame);
    // A negative result reports the renderer's own error.
    if (rc < 0)
        *error = QString::fromStdString(renderer.error());
    return picture;
}

} // namespace

class TestScriptWriter : public QObject
{
    Q_OBJECT

private:
    // The test environment is shared by every slot of the class.
    TestEnvironment m_env;
    // The clip and scripts are kept here, all under one folder removed at the end.
    QTemporaryDir m_dir;
    QString m_clip;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        MediaFixtures::ClipSpec spec;
        spec.seconds = 1;
        spec.width = 160;
        spec.height = 120;
        spec.audio = false;
        spec.container = QStringLiteral("avi");
        // FFV1 is lossless, so pictures from the two scripts differ only where text is drawn.
        spec.videoEncoder = QStringLiteral("ffv1");
        // A file name with double quotes and a comma: the source line holds
        // it in triple quotes too.
        m_clip = m_dir.filePath(QStringLiteral("clip \"1\", a.avi"));
        QVERIFY(MediaFixtures::makeClip(m_clip, spec));
    }

    void quotedTextsRoundTripAndDraw_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "HELLO";
        QTest::newRow("quoted word") << "say \"hi\" now";
        QTest::newRow("ends in a quote") << "say \"hi\"";
        QTest::newRow("starts with a quote") << "\"A\", B";
        QTest::newRow("single quote mark") << "12\" TV";
    }
    void quotedTextsRoundTripAndDraw()
    {
        QFETCH(QString, text);
        EffectFields fields = InitialEffectFields(QStringLiteral("SubTitle"));
        fields.fields[QStringLiteral("txtSubTitleText")] = text;
        fields.fields[QStringLiteral("txtSubTitleFont")] = QStringLiteral("DejaVu \"Sans\"");
        fields.fields[QStringLiteral("txtSubTitleX")] = QStringLiteral("4");
        fields.fields[QStringLiteral("txtSubTitleY")] = QStringLiteral("60");
        fields.fields[QStringLiteral("txtSubTitleSize")] = QStringLiteral("24");
        fields.fields[QStringLiteral("txtSubTitleColor")] = QStringLiteral("16777215");
        const BuiltEffectLine built = BuildEffectLine(fields);
        QVERIFY2(built.problem.isEmpty(), qPrintable(built.problem));
        const QString script = m_dir.filePath(QStringLiteral("s.avs"));
        const QString plainScript = m_dir.filePath(QStringLiteral("plain.avs"));
        // The same clip with and without the subtitle. The plain script is the reference for the
        // pixel comparison.
        QVERIFY(AvsScript::WriteScriptFile(script, AvsScript::CreateAVS({m_clip}, {built.line}, false)));
        QVERIFY(AvsScript::WriteScriptFile(plainScript, AvsScript::CreateAVS({m_clip}, {}, false)));

        // The script reader takes the text, font and path back unchanged.
        avs::ClipPtr clip;
        std::string why;
        QVERIFY2(avs::loadScriptFile(script.toStdString(), &clip, &why), why.c_str());
        // The loaded clip's top node must be the subtitle itself.
        QVERIFY(clip->op == avs::ClipNode::Subtitle);
        QCOMPARE(QString::fromStdString(clip->text), text);
        QCOMPARE(QString::fromStdString(clip->font), QStringLiteral("DejaVu \"Sans\""));

        // So does the creator's own reading of its file.
        AvsScript::Contents contents;
        QString error;
        QVERIFY2(AvsScript::ReadScriptFile(script, contents, error), qPrintable(error));
        QCOMPARE(contents.videoPaths, QStringList{m_clip});
        QCOMPARE(contents.effectLines, QStringList{built.line});
        // The line read back must give the same page, option and boxes that were set.
        QCOMPARE(ParseEffectLine(built.line), fields);

        // And the text is drawn where it was placed.
        const Picture drawn = firstPicture(script, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Picture plain = firstPicture(plainScript, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(drawn.width, plain.width);
        // Pixels are counted where green differs from the plain picture by more than 40. Rows 30
        // to 67 hold the text placed at y 60 with size 24. Any change outside those rows fails the
        // test.
        int inside = 0, outside = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                (y >= 30 && y < 68 ? inside : outside) += std::abs(drawn.green(x, y) - plain.green(x, y)) > 40;
        QVERIFY2(inside > 40, qPrintable(QStringLiteral("%1 pixels of text").arg(inside)));
        QCOMPARE(outside, 0);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestScriptWriter)
#include "tst_scriptwriter.moc"
