#include "tools/JoinRun.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "engine/MediaEngine.h"
#include "lists/ItemFormats.h"
#include "run/RunNumbers.h"
#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"
#include "tools/JoinBridge.h"
#include "tools/cFileTools.h"

#include <QFile>
#include <QTimer>

#include <memory>

JoinRun::JoinRun(MediaEngine &engine, const RunItemSource &items, JobRunView &view, QObject *parent)
    : EngineJobDriver(engine, view, parent)
    , m_items(items)
{
}

JoinRun::~JoinRun() = default;

int JoinRun::N() const
{
    return m_items.itemCount();
}

QString JoinRun::NothingToJoinText(const QString &listName)
{
    return QStringLiteral("Nothing to join.\r\n\r\nAdd more then one file to the '") + listName
           + QStringLiteral("' items list.") + QString(13, QLatin1Char(' '));
}

QString JoinRun::BridgedName(int row, const QString &displayName)
{
    QString name = displayName;
    name.replace(QLatin1Char('/'), QLatin1Char('_')); // a name never leaves the work folder
    return QString::number(row) + QLatin1Char('_') + name + QStringLiteral(".mpeg");
}

QString JoinRun::bridgedFile(int row) const
{
    return workFolder() + BridgedName(row, m_items.runItem(row).displayName);
}

QString JoinRun::FinalFileName(const Settings &settings)
{
    return AppPaths::withTrailingSeparator(settings.destinationFolder)
           + BuildJoinedFileName(settings.nameTemplate, settings.destinationFormat);
}

bool JoinRun::Start(const Settings &settings)
{
    if (isRunning())
        return false;
    m_settings = settings;
    m_settings.destinationFolder = AppPaths::withTrailingSeparator(settings.destinationFolder);
    if (N() < 2) {
        m_view.showMessage(NothingToJoinText(settings.listName));
        return false;
    }
    m_finalFile.clear();
    m_finalName = settings.finalFile.isEmpty() ? FinalFileName(m_settings) : settings.finalFile;
    m_finalResult = RunItemResult();
    m_firstFps.clear();
    m_joinedSeconds = 0;
    if (m_settings.streamCopy) {
        MakeFolderPath(m_settings.destinationFolder); // as the work folder's would
        setStage(Stage::Converting);
        startStage(Stage::Converting);
        return true;
    }
    setStage(Stage::Bridging);
    MakeFolderPath(workFolder());
    startStage(Stage::Bridging);
    return true;
}

void JoinRun::setStage(Stage stage)
{
    m_stage = stage;
    emit stageChanged(stage);
}

void JoinRun::startStage(Stage stage)
{
    if (m_settings.loadScenario && !m_settings.streamCopy)
        m_settings.loadScenario(stage);
    beginRun();
    m_view.totalLabel(RunTexts::total(1, N()));
    // Each stage starts from the engine's defaults: nothing the bridge was
    // given (its rate, bit rate) reaches the final conversion.
    static_cast<EngineSettings &>(m_engine) = EngineSettings();
    if (m_settings.applyScenario && !m_settings.streamCopy)
        m_settings.applyScenario(stage, m_engine);
    m_view.itemBar(0, RunTexts::percent(0));
    showRunBar(0, stage == Stage::Bridging ? N() * 100 : 100, RunTexts::percent(0));
    requestNext();
}

// Bridging: the next item, or the raw join after the last. Converting: the
// final job, then the end.
void JoinRun::nextStep()
{
    if (m_stage == Stage::Bridging) {
        if (lCurrentItem > N() || bAborted)
            endBridging();
        else
            bridgeNextItem();
    } else if (m_stage == Stage::Converting) {
        if (lCurrentItem > 1 || bAborted)
            endOfRun();
        else
            convertJoinedFile();
    }
}

bool JoinRun::nextStepEndsRun() const
{
    return bAborted || (m_stage == Stage::Converting && lCurrentItem > 1);
}

// The tags of the item at the row, numbered by the row (the final
// conversion takes the first item's).
void JoinRun::setTags(int row)
{
    const RunItem item = m_items.runItem(row);
    setJobTags(item, NamingItem{row, item.displayName, m_settings.destinationFormat});
}

void JoinRun::bridgeNextItem()
{
    const int row = int(lCurrentItem);
    m_view.totalLabel(RunTexts::total(row, N()));
    m_view.currentLabel(RunTexts::preparing());
    m_view.itemBar(0, RunTexts::percent(0));
    const RunItem item = m_items.runItem(row);
    NextJob job;
    job.row = row;
    job.outputPath = bridgedFile(row);
    job.sources = {{item.sourcePath}};
    job.startLine = QStringLiteral(" - Start bridging...");
    job.prepare = [this, row, item, output = job.outputPath] {
        if (m_firstFps.isEmpty())
            m_firstFps = m_engine.InfoVideoFPS;
        JoinBridge::Apply(m_engine, m_settings.destination, m_firstFps, m_engine.InfoVideoResolution);
        m_view.currentLabel(QStringLiteral("Bridging - ") + RunTexts::shownName(FileNameOfPath(item.sourcePath)));
        setJobRange(item);
        setTags(row);
        m_engine.FillMissingStreams = true; // every piece holds sound and picture, so the join stays in step
        m_madeFiles.insert(output);
    };
    takeJob(job);
}

// The job taken last ended: the final conversion's result is kept; the
// next bridging job or stage follows.
void JoinRun::jobEnded(const RunItemResult &result)
{
    if (m_stage == Stage::Converting) {
        m_finalResult = result;
        if (result.outcome == RunOutcome::Done && QFile::exists(m_finalName))
            m_finalFile = m_finalName;
    }
    ++lCurrentItem;
}

void JoinRun::endBridging()
{
    stopClock();
    if (!bAborted && !runError())
        m_view.logLine(RunTexts::done());
    if (bAborted) {
        endAborted();
        return;
    }
    setStage(Stage::Joining);
    // The raw join starts from the event loop, not from inside the engine's
    // event that ended the last item.
    QTimer::singleShot(0, this, &JoinRun::joinFiles);
}

// A join stopped before its final file: no end labels, no end-of-job events.
void JoinRun::endAborted()
{
    stopRun();
    m_view.buttons(true, false, true);
    announceRunEnd(false);
}

void JoinRun::joinFiles()
{
    auto *tools = new cFileTools(this);
    m_fileTools = tools;
    for (int row = 1; row <= N(); ++row)
        tools->FilesAdd(bridgedFile(row));
    showRunBar(0, N() * 100, runBarText());
    tools->setBufferSize(kJoinBufferSize);
    const QString joined = workFolder() + JoinedTempName();
    tools->setDestinationFile(joined);
    m_madeFiles.insert(joined);
    m_view.currentLabel(QStringLiteral("Joining..."));
    m_view.logLine(QStringLiteral(" - Start joining..."));
    connect(tools, &cFileTools::ProgressFileJoin, this, &JoinRun::onJoinProgress);
    connect(tools, &cFileTools::Error, this, &JoinRun::onJoinError);
    connect(tools, &cFileTools::Done, this, &JoinRun::onJoinDone);
    m_joinEnded = false;
    const qint32 status = tools->JoinFiles();
    tools->deleteLater();
    if (status != cFileTools::Completed && !m_joinEnded) {
        // A failed join raises no Done: the run ends here, without end-of-job events.
        m_joinEnded = true;
        stopRun();
        announceRunEnd(false);
    }
}

void JoinRun::onJoinProgress(const QString &file, qint32 number, qint32 percent)
{
    if (percent == 0)
        return;
    m_view.itemBar(percent, RunTexts::percent(percent));
    showRunBar(number * 100 + percent - 100, N() * 100, runBarText());
    m_view.currentLabel(QStringLiteral("Joining - ") + FileNameOfPath(file));
    showCaptions();
    emit joinProgress(number, percent);
}

void JoinRun::onJoinError(qint32 code, const QString &text)
{
    stopClock();
    m_view.buttons(true, false, true);
    const QString shown = text + RunTexts::errorCode(code);
    m_view.currentLabel(shown);
    m_view.logLine(shown);
    setRunError();
}

// Arrives while the raw join is still finishing, also after an abort.
void JoinRun::onJoinDone()
{
    m_joinEnded = true;
    setStage(Stage::Converting);
    if (!bAborted) {
        startStage(Stage::Converting);
        return;
    }
    endAborted();
}

void JoinRun::convertJoinedFile()
{
    if (m_settings.streamCopy) {
        copyItems();
        return;
    }
    m_view.currentLabel(RunTexts::preparing());
    m_view.itemBar(0, RunTexts::percent(0));
    const QString input = workFolder() + JoinedTempName();
    // The joined file's own length is that of its first piece (each piece
    // starts its times again); its pieces together give the real one.
    m_joinedSeconds = measureJoinedSeconds();
    NextJob job;
    job.row = N() + 1;
    job.outputPath = m_finalName;
    job.sources = {{input, input}};
    job.startLine = RunTexts::startConvert();
    job.prepare = [this] {
        lDurationSec = qMax(lDurationSec, m_joinedSeconds);
        m_view.currentLabel(QStringLiteral("Finishing - This may take some time, please wait... "));
        m_engine.RangeStart = m_engine.RangeDuration = m_engine.SizeLimit = -1;
        setTags(1);
        m_engine.FillMissingStreams = false;
    };
    takeJob(job);
}

// A stream copy: every item, whole or its range, into the final file in one
// job; the joined length is the items' lengths added up.
void JoinRun::copyItems()
{
    m_view.currentLabel(RunTexts::preparing());
    m_view.itemBar(0, RunTexts::percent(0));
    auto pieces = std::make_shared<QList<CopyPiece>>();
    auto seconds = std::make_shared<long>(0);
    NextJob job;
    job.row = 1;
    job.outputPath = m_finalName;
    for (int row = 1; row <= N(); ++row)
        job.sources << JobSource{m_items.runItem(row).sourcePath};
    job.startLine = RunTexts::startCopy();
    job.sourceOpened = [this, pieces, seconds](int index) {
        const RunItem item = m_items.runItem(index + 1);
        CopyPiece piece{item.sourcePath};
        long length = lDurationSec;
        if (item.rangeAll == QLatin1String("0") && !item.rangeStart.isEmpty()) {
            const long start = qBound(0L, long(LenientWholeNumber(item.rangeStart)), lDurationSec);
            const long wanted = LenientWholeNumber(item.rangeLength); // 0 or less, or none: to the end
            piece.start = double(start);
            length = wanted > 0 ? qMin(wanted, lDurationSec - start) : lDurationSec - start;
            if (wanted > 0)
                piece.end = double(start + wanted);
        }
        *seconds += length;
        *pieces << piece;
    };
    job.prepare = [this, pieces, seconds] {
        m_joinedSeconds = *seconds;
        lDurationSec = *seconds;
        m_engine.CopyPieces = *pieces; // after the opens, which clear it
        m_view.currentLabel(QStringLiteral("Copying - ") + RunTexts::shownName(FileNameOfPath(m_finalName)));
        setTags(1);
        m_engine.FillMissingStreams = false;
    };
    takeJob(job);
}

// The length of the joined file: its pieces' lengths added up.
long JoinRun::measureJoinedSeconds()
{
    double seconds = 0;
    for (int row = 1; row <= N(); ++row)
        if (m_engine.OpenFile(bridgedFile(row)) == 0)
            seconds += double(m_engine.InfoDurationSeconds);
    return NearestInt32(seconds);
}

long JoinRun::jobPercent(long percent, long position) const
{
    if (m_stage != Stage::Converting || m_joinedSeconds <= 0)
        return percent;
    return qBound(1L, long(NearestInt32(double(position) * 100.0 / double(m_joinedSeconds))), 99L);
}

void JoinRun::jobProgress(long percent)
{
    if (m_stage == Stage::Bridging)
        showRunShare(lCurrentItem * 100 + percent - 100, N(), N() * 100);
    else
        showRunBar(percent, 100, RunTexts::percent(percent));
}

void JoinRun::endOfRun()
{
    stopRunWithEndLines();
    setStage(Stage::None);
    announceRunEnd(!bAborted);
}

void JoinRun::abortIdle()
{
    if (m_stage == Stage::Joining && m_fileTools)
        m_fileTools->Abort();
}

void JoinRun::RemoveWorkFiles()
{
    if (isRunning())
        return;
    for (const QString &file : std::as_const(m_madeFiles))
        QFile::remove(file);
    m_madeFiles.clear();
}
