// quorvane-convert: the converter without a window, for scripts and
// machines without a display.
#include "base/ProductProfile.h"
#include "cli/CommandLineConverter.h"
#include "core/Installer.h"

#include <QCoreApplication>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The install step, as the window program's "--install", for machines
    // (servers, container images) that have no window program.
    if (QCoreApplication::arguments().mid(1) == QStringList{QStringLiteral("--install")})
        return Installer::RunInstallCommand();
    const CliParseResult parsed = ParseConverterArguments(QCoreApplication::arguments().mid(1));
    const std::unique_ptr<CliConsole> console = StandardConsole();
    if (!parsed.ok) {
        console->err(QStringLiteral("quorvane-convert: ") + parsed.error + QStringLiteral("\n\n") + ConverterUsage());
        return CliExit::Usage;
    }
    if (parsed.options.version && !parsed.options.help) {
        SetProductProfile();
        console->out(QStringLiteral("quorvane-convert ") + g_sAppFullVersion + QLatin1Char('\n'));
        return CliExit::Ok;
    }
    // The libraries' own chatter would tear the progress line; the run reports
    // every failure itself (log, last_error.txt, summary).
    av_log_set_level(AV_LOG_FATAL);
    SetProductProfile();
    InstallInterruptHandlers();
    CommandLineConverter converter(*console);
    return converter.run(parsed.options);
}
