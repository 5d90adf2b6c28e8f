#include "tools/JoinRun.h"

#include "base/ProductProfile.h"
#include "base/AppPaths.h"
#include "run/ConversionRun.h"
#include "engine/MediaEngine.h"
#include "run/EndEvents.h"
#include "tools/cFileTools.h"

#include <QFile>
#include <QTimer>

JoinRun::JoinRun(MediaEngine &engine, const RunItemSource &items, ToolRunView &view, QObject *parent)
    : ToolRun(engine, view, parent)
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

QString JoinRun::bridgedFile(int row) const
{
    QString name = m_items.runItem(row).displayName;
    name.replace(QLatin1Char('/'), QLatin1Char('_')); // a name never leaves the work folder
    return workFolder() + name + QStringLiteral(".mpeg");
}

bool JoinRun::Start(const Settings &settings)
{
    if (m_running)
        return false;
    bErrorShown = false;
    m_settings = settings;
    m_settings.destinationFolder = AppPaths::withTrailingSeparator(settings.destinationFolder);
    if (N() < 2) {
        m_view.showMessage(NothingToJoinText(settings.listName));
        return false;
    }
    m_finalFile.clear();
    setStage(Stage::Bridging);
    MakeFolderPath(workFolder());
    startStage(Stage::Bridging);
    return true;
}

void JoinRun::setStage(Stage stage)
{
    m_stage = stage;
    m_view.stage(stage);
}

void JoinRun::startStage(Stage stage)
{
    if (m_settings.loadScenario)
        m_settings.loadScenario(stage);
    beginRun();
    m_view.totalLabel(QStringLiteral("Total (1/%1)").arg(N()));
    if (m_settings.applyScenario)
        m_settings.applyScenario(stage, m_engine);
    m_view.itemBar(0, QStringLiteral("0 %"));
    showRunBar(0, stage == Stage::Bridging ? N() * 100 : 100, QStringLiteral("0 %"));
    if (stage == Stage::Bridging)
        bridgeNextItem();
    else
        convertJoinedFile();
}

void JoinRun::setTags(int row)
{
    const RunItem item = m_items.runItem(row);
    const NamingItem naming{row == 1 && m_stage == Stage::Converting ? 1 : lCurrentItem, item.displayName,
                            m_settings.destinationFormat};
    m_engine.TagsEnabled = true;
    m_engine.TagTitle = ExpandTagText(item.tagTitle, naming);
    m_engine.TagAuthor = ExpandTagText(item.tagAuthor, naming);
    m_engine.TagComment = ExpandTagText(item.tagComment, naming);
}

void JoinRun::bridgeNextItem()
{
    if (lCurrentItem > N() || bAborted) {
        endBridging();
        return;
    }
    m_view.totalLabel(QStringLiteral("Total (%1/%2)").arg(lCurrentItem).arg(N()));
    m_view.currentLabel(QStringLiteral("Preparing..."));
    m_view.itemBar(0, QStringLiteral("0 %"));
    const RunItem item = m_items.runItem(int(lCurrentItem));
    const QString output = bridgedFile(int(lCurrentItem));
    if (!askOverwriteIfExists(output)) {
        jobEnded(false);
        return;
    }
    m_engine.OutputFile = output;
    m_view.logLine(QStringLiteral(" - Opening ") + FileNameOfPath(item.sourcePath));
    if (!openSource(item.sourcePath))
        return; // halted until Abort
    m_engine.InputFile = item.sourcePath;
    m_view.currentLabel(QStringLiteral("Bridging - ") + ShownToolSourceName(FileNameOfPath(item.sourcePath)));
    if (item.rangeAll == QLatin1String("0")) {
        if (!item.rangeStart.isEmpty()) {
            m_engine.RangeStart = LenientWholeNumber(item.rangeStart);
            m_engine.RangeDuration = LenientWholeNumber(item.rangeLength);
        }
        if (!item.sizeLimit.isEmpty())
            m_engine.SizeLimit = LenientWholeNumber(item.sizeLimit);
    }
    setTags(int(lCurrentItem));
    m_engine.FillMissingStreams = true; // every piece holds sound and picture, so the join stays in step
    m_madeFiles.insert(output);
    startJob(QStringLiteral(" - Start bridging..."));
}

void JoinRun::jobEnded(bool started)
{
    m_view.timeLeftText(QStringLiteral("Time Left: 0:00:00"));
    ++lCurrentItem;
    stopClock();
    if (started) {
        reportEmptyOutput();
        if (!bAborted && !g_bRunError)
            m_view.logLine(QStringLiteral(" - Success."));
    }
    if (m_stage == Stage::Bridging)
        bridgeNextItem();
    else
        endOfRun();
}

void JoinRun::endBridging()
{
    stopClock();
    if (!bAborted && !g_bRunError)
        m_view.logLine(QStringLiteral(" - Done."));
    if (bAborted) {
        m_view.buttons(true, false, true);
        endRun();
        m_view.runEnded(true);
        return;
    }
    setStage(Stage::Joining);
    // The raw join starts from the event loop, not from inside the engine's
    // event that ended the last item.
    QTimer::singleShot(0, this, &JoinRun::joinFiles);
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
        endRun();
        m_view.runEnded(true);
    }
}

void JoinRun::onJoinProgress(const QString &file, qint32 number, qint32 percent)
{
    if (percent == 0)
        return;
    m_view.itemBar(percent, QStringLiteral("%1 %").arg(percent));
    showRunBar(number * 100 + percent - 100, N() * 100, runBarText());
    m_view.currentLabel(QStringLiteral("Joining - ") + FileNameOfPath(file));
    showCaptions();
    emit joinProgress(number, percent);
}

void JoinRun::onJoinError(qint32 code, const QString &text)
{
    stopClock();
    g_bRunError = true;
    m_view.buttons(true, false, true);
    const QString shown = text + QStringLiteral(" (%1)").arg(code);
    m_view.currentLabel(shown);
    m_view.logLine(shown);
    m_view.errorLinkVisible(true);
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
    m_view.buttons(true, false, true);
    endRun();
    m_view.runEnded(true);
}

void JoinRun::convertJoinedFile()
{
    m_view.currentLabel(QStringLiteral("Preparing..."));
    m_view.itemBar(0, QStringLiteral("0 %"));
    const QString output = m_settings.destinationFolder
                           + BuildJoinedFileName(m_settings.nameTemplate, m_settings.destinationFormat);
    const QString input = workFolder() + JoinedTempName();
    if (!askOverwriteIfExists(output)) {
        jobEnded(false);
        return;
    }
    m_engine.OutputFile = output;
    m_view.logLine(QStringLiteral(" - Opening ") + input);
    if (!openSource(input))
        return;
    m_engine.InputFile = input;
    m_view.currentLabel(QStringLiteral("Finishing - This may take some time, please wait... "));
    m_engine.RangeStart = m_engine.RangeDuration = m_engine.SizeLimit = -1;
    setTags(1);
    m_engine.FillMissingStreams = false;
    startJob(QStringLiteral(" - Start convert..."));
}

void JoinRun::progress(long percent)
{
    m_view.itemBar(int(percent), QStringLiteral("%1 %").arg(percent));
    if (m_stage == Stage::Bridging) {
        const long value = lCurrentItem * 100 + percent - 100;
        showRunBar(value, N() * 100, QStringLiteral("%1 %").arg(Nearest(double(value) / qMax(1, N()))));
    } else {
        showRunBar(percent, 100, QStringLiteral("%1 %").arg(percent));
    }
}

void JoinRun::endOfRun()
{
    stopClock();
    if (!bAborted && !g_bRunError)
        m_view.logLine(QStringLiteral(" - Done."));
    m_view.buttons(true, false, true);
    m_view.currentLabel(bAborted ? QStringLiteral("Aborted") : QStringLiteral("Ready"));
    m_view.mainCaption(ApplicationTitle());
    if (!bAborted && !m_engine.OutputFile.isEmpty() && QFile::exists(m_engine.OutputFile))
        m_finalFile = m_engine.OutputFile;
    setStage(Stage::None);
    endRun();
    m_view.runEnded(bAborted);
}

void JoinRun::abortExtra()
{
    if (m_stage == Stage::Joining && m_fileTools)
        m_fileTools->Abort();
}

void JoinRun::RemoveWorkFiles()
{
    if (m_running)
        return;
    for (const QString &file : std::as_const(m_madeFiles))
        QFile::remove(file);
    m_madeFiles.clear();
}
