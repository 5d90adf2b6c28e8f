// Options reader: any settings file is read into the options record
// without a crash; what was read, saved into a clean settings file through
// the same table of keys, reads back the same, field by field.
#include "FuzzCheck.h"
#include "base/ProductProfile.h"
#include "options/OptionsKeys.h"
#include "options/OptionsRecord.h"
#include "options/OptionsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <variant>

namespace {

// A settings file of its own, in a folder of its own, for every input.
const QString &SettingsFile()
{
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString path = folder.filePath(QStringLiteral("settings.reg"));
        qputenv("QUORVANE_SETTINGS", path.toUtf8());
        qputenv("QUORVANE_HOME", folder.filePath(QStringLiteral("home")).toUtf8());
        SetProductProfile();
        return path;
    }();
    return file;
}

void Write(const QByteArray &bytes)
{
    QFile file(SettingsFile());
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// A settings file as the install step makes it: the product's key and its
// three sub-keys, no values.
QByteArray CleanSettingsFile()
{
    const QByteArray key = "[HKEY_LOCAL_MACHINE\\" + ProductKeyPath().toUtf8();
    return "Windows Registry Editor Version 5.00\r\n\r\n" + key + "]\r\n\r\n" + key + "\\General]\r\n\r\n" + key
           + "\\Events]\r\n\r\n" + key + "\\IDv Tags]\r\n\r\n";
}

bool SameField(const OptionsRecord &a, const OptionsRecord &b, const OptionsStore::OptionKey &key)
{
    return std::visit([&](auto member) { return a.*member == b.*member; }, key.member);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Write(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    OptionsRecord first;
    OptionsStore::Load(first);
    Write(CleanSettingsFile());
    FUZZ_CHECK(bool(OptionsStore::Save(first)));
    FUZZ_CHECK(bool(OptionsStore::SaveMainSize(first.lWidth, first.lHeight)));
    OptionsRecord second;
    OptionsStore::Load(second);
    for (const OptionsStore::OptionKey &key : OptionsStore::Keys())
        if (!SameField(first, second, key)) {
            std::fprintf(stderr, "%s\\%s does not read back\n", key.section, key.name);
            FUZZ_CHECK(SameField(first, second, key));
        }
    return 0;
}
