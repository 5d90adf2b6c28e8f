#pragma once

#include "tools/ToolRun.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class cFileTools;
class RunItemSource;

// One join: every item of the list, in order, is bridged by the engine into
// an MPEG file in the work folder (the destination's "tmp/"), the bridged
// files are appended byte for byte into "TempJoinedFile.mpeg", and that
// file is converted with the destination scenario into the final file.
// The window and quorvane-convert both run it.
class JoinRun : public ToolRun
{
    Q_OBJECT

public:
    using Stage = ToolRunView::Stage;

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

    JoinRun(MediaEngine &engine, const RunItemSource &items, ToolRunView &view, QObject *parent = nullptr);
    ~JoinRun() override;

    // Starts a join; with fewer than two items shows "Nothing to join." and
    // returns false.
    bool Start(const Settings &settings);

    Stage stage() const { return m_stage; }
    // The final file once the run converted it; empty otherwise.
    QString finalFile() const { return m_finalFile; }
    // Deletes the temporary files the runs of this object made (the work
    // folder itself stays). Refused while a run goes.
    void RemoveWorkFiles();

    static QString NothingToJoinText(const QString &listName);
    static QString JoinedTempName() { return QStringLiteral("TempJoinedFile.mpeg"); }

signals:
    // The raw join reported progress (the main window's caption follows).
    void joinProgress(int file, int percent);

protected:
    void jobEnded(bool started) override;
    void progress(long percent) override;
    void abortExtra() override;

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
    void endOfRun();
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
    QString m_windowCaption;
    bool m_joinEnded = false;
};
