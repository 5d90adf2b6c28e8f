/*
 * Scenario helpers that need no window: the default name, lookups in the scenario store, the main
 * scenario stored under sub-key General, and name tests for the editor and joiner. Each routine is
 * a stateless call into ScenarioStore, RegistryRoutines or the output formats table.
 */
#include "scenarios/mdlScens.h"

#include "base/RegistryRoutines.h"
#include "engine/FormatsTable.h"
#include "scenarios/ScenarioStore.h"

QString DefaultScenarioName()
{
    return QStringLiteral("A General");
}

QString ReadScenarioField(const QString &tag, const QString &name)
{
    return ScenarioStore::read(name).field(tag);
}

bool ScenarioExists(const QString &name)
{
    return ScenarioStore::exists(name);
}

void CheckScens()
{
    ScenarioStore::ensureFolder();
}

QString ReadMainScen()
{
    RegistryRoutines reg;
    reg.Subkey = QStringLiteral("General");
    return reg.GetText(QStringLiteral("MainScen"), DefaultScenarioName());
}

bool WriteMainScen(const QString &name)
{
    RegistryRoutines reg;
    reg.Subkey = QStringLiteral("General");
    return reg.SetRegistryValue(QStringLiteral("MainScen"), name, RegistryRoutines::REG_SZ);
}

bool IsProtectedScenario(const QString &name)
{
    // The prefix test is case-sensitive and needs the blank, so "A Cheap" is protected while
    // "Alpha" or "a cheap" are not.
    if (name == DefaultScenarioName() || name.startsWith(QLatin1String("A ")))
        return true;
    const OutputFormatsTable &formats = OutputFormats();
    if (name == formats.defaultEntry.description)
        return true;
    // The first-entry test runs only on a non-empty table, so first() is never reached on an empty
    // list.
    return !formats.entries.isEmpty() && name == formats.entries.first().description;
}

int BridgingScenarioIndex(const QStringList &names)
{
    // Index 0 is never examined: with {"X Joining Bridge", "Y", "Joining Bridge 2"} the result is
    // 2.
    for (qsizetype i = 1; i < names.size(); ++i)
        if (names.at(i).contains(QStringLiteral("Joining Bridge"), Qt::CaseSensitive))
            return int(i);
    return -1;
}
