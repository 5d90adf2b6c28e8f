#include "options/OptionsStore.h"

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "options/OptionsRecord.h"

namespace {

// A stored flag: empty is off, a number is on when not 0, anything else
// keeps `current`.
bool StoredFlag(const QString &stored, bool current)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok ? n != 0 : current;
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString FileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

OptionsStore::Loaded LoadGeneral(OptionsRecord &o)
{
    const RegistryRoutines reg(ProductKeyPath(), QStringLiteral("General"));
    const auto flag = [&reg](const char *name, bool &value) {
        value = StoredFlag(reg.GetText(QLatin1String(name)), value);
    };
    flag("chkCloseAddWindowAfterAddingFiles", o.bCloseAddWindow);
    flag("chkDisplayPlayer", o.bDisplayPlayer);
    flag("chkDisplayGridHotTrack", o.bDisplayGridHotTrack);
    flag("chkDisplayTitle", o.bDisplayTitle);
    flag("chkDisplayGridLine", o.bDisplayGridLines);
    flag("chkDisplaySplash", o.bDisplaySplash);
    flag("chkOpenAddMenu", o.bOpenAddMenu);
    o.lAppColor = reg.GetText(QStringLiteral("picColor")).trimmed().toLongLong();
    o.lFontColor = reg.GetText(QStringLiteral("picTextColor")).trimmed().toLongLong();
    o.lPlayerMode = reg.GetText(QStringLiteral("VideoPlayerMode")) == QLatin1String("1") ? 1 : 0;
    o.lWidth = reg.GetText(QStringLiteral("l_Width")).trimmed().toLong();
    o.lHeight = reg.GetText(QStringLiteral("l_Height")).trimmed().toLong();
    OptionsStore::Loaded loaded;
    o.sItemsListsFolder = reg.GetText(QStringLiteral("txtToPath"));
    if (o.sItemsListsFolder.isEmpty()) {
        o.sItemsListsFolder = AppPaths::applicationFolder() + QStringLiteral("/Main/");
        loaded.defaultItemsListsFolder = true;
    }
    return loaded;
}

void LoadEvents(OptionsRecord &o)
{
    const RegistryRoutines reg(ProductKeyPath(), QStringLiteral("Events"));
    o.bOpenDestFolder = StoredFlag(reg.GetText(QStringLiteral("chkOpenDestFolder")), o.bOpenDestFolder);
    o.bTurnOffComputer = StoredFlag(reg.GetText(QStringLiteral("chkTurnOffComputer")), o.bTurnOffComputer);
    o.bPlaySound = StoredFlag(reg.GetText(QStringLiteral("chkPlaySound")), o.bPlaySound);
    o.sSoundFile = reg.GetText(QStringLiteral("txtPlayAtEnd"));
    if (FileNamePart(o.sSoundFile).isEmpty())
        o.sSoundFile = AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav"));
    o.bNoticeApp = StoredFlag(reg.GetText(QStringLiteral("chkNoticeApp")), o.bNoticeApp);
    o.sNoticeApp = reg.GetText(QStringLiteral("txtAppNotice"));
}

void LoadTags(OptionsRecord &o)
{
    const RegistryRoutines reg(ProductKeyPath(), QStringLiteral("IDv Tags"));
    o.sTagTitle = reg.GetText(QStringLiteral("txtIDvTitle"));
    o.sTagAuthor = reg.GetText(QStringLiteral("txtIDvAuthor"));
    o.sTagComment = reg.GetText(QStringLiteral("txtIDvComment"));
}

} // namespace

OptionsStore::Loaded OptionsStore::Load(OptionsRecord &record)
{
    const Loaded loaded = LoadGeneral(record);
    LoadEvents(record);
    LoadTags(record);
    return loaded;
}

SaveResult OptionsStore::Save(const OptionsRecord &o)
{
    QVector<RegistryRoutines::Write> writes;
    QString subkey;
    const auto put = [&](const char *name, const QString &value) {
        writes.append({subkey, QLatin1String(name), value, RegistryRoutines::REG_SZ});
    };
    subkey = QStringLiteral("General");
    put("chkDisplayPlayer", FlagText(o.bDisplayPlayer));
    put("chkDisplayGridHotTrack", FlagText(o.bDisplayGridHotTrack));
    put("chkDisplayTitle", FlagText(o.bDisplayTitle));
    put("chkDisplayGridLine", FlagText(o.bDisplayGridLines));
    put("picColor", QString::number(o.lAppColor));
    put("picTextColor", QString::number(o.lFontColor));
    put("chkCloseAddWindowAfterAddingFiles", FlagText(o.bCloseAddWindow));
    put("chkDisplaySplash", FlagText(o.bDisplaySplash));
    put("chkOpenAddMenu", FlagText(o.bOpenAddMenu));
    put("VideoPlayerMode", FlagText(o.lPlayerMode == 1));
    put("txtToPath", o.sItemsListsFolder);
    subkey = QStringLiteral("Events");
    put("chkOpenDestFolder", FlagText(o.bOpenDestFolder));
    put("chkTurnOffComputer", FlagText(o.bTurnOffComputer));
    put("chkPlaySound", FlagText(o.bPlaySound));
    put("txtPlayAtEnd", o.sSoundFile);
    put("chkNoticeApp", FlagText(o.bNoticeApp));
    put("txtAppNotice", o.sNoticeApp);
    subkey = QStringLiteral("IDv Tags");
    put("txtIDvTitle", o.sTagTitle);
    put("txtIDvAuthor", o.sTagAuthor);
    put("txtIDvComment", o.sTagComment);
    return RegistryRoutines().SetRegistryValues(writes);
}

SaveResult OptionsStore::SaveMainSize(long width, long height)
{
    const RegistryRoutines reg(ProductKeyPath(), QStringLiteral("General"));
    return reg.SetRegistryValues(
        {{QString(), QStringLiteral("l_Width"), QString::number(width), RegistryRoutines::REG_SZ},
         {QString(), QStringLiteral("l_Height"), QString::number(height), RegistryRoutines::REG_SZ}});
}
