#pragma once

#include "run/EngineJobDriver.h"
#include "run/RunItem.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class cFileTools;

// One join: every item of the list, in order, is bridged by the engine into
// an MPEG file in the work folder (the destination's "tmp/"), the bridged
// files are appended byte for byte into "TempJoinedFile.mpeg", and that
// file is converted with the destination scenario into the final file.
// The window and quorvane-convert both run it. The engine's events, errors,
// the halt and Abort are the driver's (EngineJobDriver); "Abort
// operation?" holds the next bridging job and the next stage. The typed
// events count the bridging jobs by their item rows and the final
// conversion as row N + 1.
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
        // Called when a stage starts (bridging or converting), before the
        // run error is cleared: store the default, load the stage's scenario.
        std::function<void(Stage)> loadScenario;
        // Gives the engine the stage's scenario.
        std::function<void(Stage, MediaEngine &)> applyScenario;
    };

    static constexpr qint32 kJoinBufferSize = 24576;

    JoinRun(MediaEngine &engine, const RunItemSource &items, JobRunView &view, QObject *parent = nullptr);
    ~JoinRun() override;

    // Starts a join; with fewer than two items shows "Nothing to join." and
    // returns false.
    bool Start(const Settings &settings);

    Stage stage() const { return m_stage; }
    // The final file once the run converted it; empty otherwise.
    QString finalFile() const { return m_finalFile; }
    // What became of the final conversion of the last run (Pending when
    // the run did not reach it).
    const RunItemResult &finalResult() const { return m_finalResult; }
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
    void jobFinished() override;
    void jobProgress(long percent) override;
    void haltAborted() override;
    void abortIdle() override;
    int jobCount() const override { return N() + 1; }

private:
    void setStage(Stage stage);
    void startStage(Stage stage);
    void bridgeNextItem();
    void setRange(const RunItem &item);
    void endBridging();
    void joinFiles();
    void onJoinProgress(const QString &file, qint32 number, qint32 percent);
    void onJoinError(qint32 code, const QString &text);
    void onJoinDone();
    void convertJoinedFile();
    void skipJob(const QString &output);
    void jobDone(const RunItemResult &result);
    void endOfRun();
    void endAborted();
    void setTags(int row);
    QString workFolder() const { return m_settings.destinationFolder + QStringLiteral("tmp/"); }
    QString bridgedFile(int row) const;
    int N() const;

    const RunItemSource &m_items;
    Settings m_settings;
    Stage m_stage = Stage::Bridging;
    QPointer<cFileTools> m_fileTools;
    QSet<QString> m_madeFiles;
    QString m_finalFile;
    RunItemResult m_finalResult;
    bool m_joinEnded = false;
};
