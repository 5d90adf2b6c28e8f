#pragma once

#include "run/EngineJobDriver.h"
#include "run/RunItem.h"
#include "scenarios/ScenarioSettings.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class cFileTools;

// One join: every item of the list, in order, is bridged by the engine into
// an MPEG file in the work folder (the destination's "tmp/"), the bridged
// files are appended byte for byte into "TempJoinedFile.mpeg", and that
// file is converted with the destination scenario into the final file.
// The bridging jobs take their container and codecs from the bridging
// scenario and their picture from JoinBridge: the final conversion decides
// the joined file's size, shape and quality. The window and
// quorvane-convert both run it. The engine's events, errors,
// the halt and Abort are the driver's (EngineJobDriver); "Abort
// operation?" holds the next bridging job and the next stage. The typed
// events count the bridging jobs by their item rows and the final
// conversion as row N + 1 (a stream copy, one job, as row 1).
class JoinRun : public EngineJobDriver
{
    Q_OBJECT

public:
    enum class Stage { None, Bridging, Joining, Converting };

    struct Settings
    {
        QString destinationFolder;   // "/" is added when missing
        QString listName;            // named by "Nothing to join."
        QString nameTemplate;        // of the final file (BuildJoinedFileName)
        QString destinationFormat;   // the destination scenario's format text
        ScenarioSettings destination; // the destination scenario (its frame rate sets the bridge's)
        // The final file's path; empty: the destination folder and the name
        // template, named when the run starts.
        QString finalFile;
        // Called when a stage starts (bridging or converting), before the
        // run error is cleared: store the default, load the stage's scenario.
        std::function<void(Stage)> loadScenario;
        // Gives the engine the stage's scenario.
        std::function<void(Stage, MediaEngine &)> applyScenario;
        // Stream copy (quorvane-convert --copy): the items, each whole or
        // its range, are copied one after the other into the final file as
        // they are stored (the engine's CopyPieces, cut at key frames), in
        // one job of the converting stage: no bridging, no raw join, no
        // work folder, no scenario. destinationFormat then holds the first
        // item's extension, which [dest_extension] names.
        bool streamCopy = false;
    };

    static constexpr qint32 kJoinBufferSize = 24576;

    JoinRun(MediaEngine &engine, const RunItemSource &items, JobRunView &view, QObject *parent = nullptr);
    ~JoinRun() override;

    // Starts a join; with fewer than two items shows "Nothing to join." and
    // returns false.
    bool Start(const Settings &settings);

    Stage stage() const { return m_stage; }
    // The final file once the run converted it; empty otherwise (also when
    // the final job was skipped: finalOutcome says so).
    QString finalFile() const { return m_finalFile; }
    // What became of the final conversion of the last run (Pending when
    // the run did not reach it).
    const RunItemResult &finalResult() const { return m_finalResult; }
    RunOutcome finalOutcome() const { return m_finalResult.outcome; }
    // Seconds of the joined file: the sum of its pieces, measured when the
    // final conversion starts (0 before).
    long joinedSeconds() const { return m_joinedSeconds; }
    // The final file's path the settings give: the destination folder and
    // the name template, named now.
    static QString FinalFileName(const Settings &settings);
    // A bridged piece's name in the work folder: the row and the display
    // name, so items named alike in different folders keep their own.
    static QString BridgedName(int row, const QString &displayName);
    // Deletes the temporary files the runs of this object made (the work
    // folder itself stays). Refused while a run goes.
    void RemoveWorkFiles();

    static QString NothingToJoinText(const QString &listName);
    static QString JoinedTempName() { return QStringLiteral("TempJoinedFile.mpeg"); }

signals:
    // The stage changed (the window's title strip shows it); None at the end.
    void stageChanged(JoinRun::Stage stage);
    // The raw join reported progress (the main window's caption follows).
    void joinProgress(int file, int percent);

protected:
    void nextStep() override;
    bool nextStepEndsRun() const override;
    void jobEnded(const RunItemResult &result) override;
    void jobProgress(long percent) override;
    long jobPercent(long percent, long position) const override;
    void abortIdle() override;
    int jobCount() const override { return m_settings.streamCopy ? 1 : N() + 1; }

private:
    void setStage(Stage stage);
    void startStage(Stage stage);
    void bridgeNextItem();
    void endBridging();
    void joinFiles();
    void onJoinProgress(const QString &file, qint32 number, qint32 percent);
    void onJoinError(qint32 code, const QString &text);
    void onJoinDone();
    void convertJoinedFile();
    void copyItems();
    void endOfRun();
    void endAborted();
    void setTags(int row);
    long measureJoinedSeconds();
    QString workFolder() const { return m_settings.destinationFolder + QStringLiteral("tmp/"); }
    QString bridgedFile(int row) const;
    int N() const;

    const RunItemSource &m_items;
    Settings m_settings;
    Stage m_stage = Stage::Bridging;
    QPointer<cFileTools> m_fileTools;
    QSet<QString> m_madeFiles;
    QString m_finalFile;
    QString m_finalName; // the final file's path, fixed when the run starts
    QString m_firstFps;  // the first bridged item's frame rate
    RunItemResult m_finalResult;
    long m_joinedSeconds = 0;
    bool m_joinEnded = false;
};
