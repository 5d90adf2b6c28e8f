/*
 * Reads and writes registry-style values kept in the application's settings file. Each call reads
 * the file anew through SettingsFile, finds the key at fullKeyPath and converts between typed
 * stored bytes and QVariant. Writes go through SettingsFile::update and only into a key path that
 * already exists; expandable strings have their %NAME% references replaced on read.
 */
#include "core/RegistryRoutines.h"

#include "core/ProductProfile.h"
#include "platform/AppPaths.h"
#include "platform/RegFile.h"

#include <QStringList>

// No subkey, so values sit directly under the product key path.
RegistryRoutines::RegistryRoutines()
    : RegistryRoutines(ProductKeyPath(), QString())
{
}

RegistryRoutines::RegistryRoutines(const QString &keyRoot, const QString &subkey)
    : KeyRoot(keyRoot)
    , Subkey(subkey)
    , m_file(AppPaths::settingsFile())
{
}

QString RegistryRoutines::fullKeyPath() const
{
    // KeyRoot A with Subkey B gives hkey\A\B; an empty Subkey leaves hkey\A with no trailing
    // separator.
    QString path = hkey + QLatin1Char('\\') + KeyRoot;
    if (!Subkey.isEmpty())
        path += QLatin1Char('\\') + Subkey;
    return path;
}

bool RegistryRoutines::KeyExists() const
{
    const auto doc = SettingsFile::read(m_file);
    return doc && doc->keyExists(fullKeyPath());
}

QVariant RegistryRoutines::GetRegistryValue(const QString &ValueName, const QVariant &DefaultValue) const
{
    const auto doc = SettingsFile::read(m_file);
    if (!doc)
        return DefaultValue;
    const RegKey *key = doc->findKey(fullKeyPath());
    const RegValue *value = key ? key->find(ValueName) : nullptr;
    if (!value)
        return DefaultValue;
    switch (value->type) {
    case RegType::Sz:
    case RegType::MultiSz:
        return regStringFromBytes(value->data);
    // Expansion happens on read only; the stored text keeps its %NAME% references.
    case RegType::ExpandSz:
        return ExpandEnvironmentText(regStringFromBytes(value->data));
    case RegType::Binary:
        return value->data;
    case RegType::Dword: {
        // The value is stored little-endian: bytes 01 00 00 00 read as 1, and FF FF FF FF read as
        // -1 after the signed cast. Fewer than four bytes give the default.
        if (value->data.size() < 4)
            return DefaultValue;
        quint32 n = 0;
        for (int i = 0; i < 4; ++i)
            n |= quint32(uchar(value->data[i])) << (8 * i);
        return qint32(n);
    }
    default:
        return DefaultValue;
    }
}

QString RegistryRoutines::GetText(const QString &ValueName, const QString &DefaultValue) const
{
    // The default goes in as a QVariant, so a missing value comes back as DefaultValue's text;
    // binary data goes through QVariant's byte-array-to-string conversion.
    const QVariant v = GetRegistryValue(ValueName, DefaultValue);
    return v.isValid() ? v.toString() : QString();
}

namespace {

std::optional<RegValue> encodeValue(const QString &name, const QVariant &value, int DType)
{
    RegValue v;
    v.name = name;
    v.type = quint32(DType);
    switch (DType) {
    case RegistryRoutines::REG_SZ:
    case RegistryRoutines::REG_EXPAND_SZ:
        v.data = regStringBytes(value.toString());
        return v;
    case RegistryRoutines::REG_BINARY:
        v.data = value.toByteArray();
        return v;
    case RegistryRoutines::REG_DWORD: {
        bool ok = false;
        // Only the low 32 bits are stored, little-endian: -1 becomes FF FF FF FF and 4294967297
        // becomes 1. A value that is not a number fails the write.
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        v.data = QByteArray(4, 0);
        for (int i = 0; i < 4; ++i)
            v.data[i] = char((quint32(n) >> (8 * i)) & 0xFF);
        return v;
    }
    case RegistryRoutines::REG_MULTI_SZ: {
        // A string list is stored whole; any other value becomes a one-element list.
        const QStringList list = value.metaType().id() == QMetaType::QStringList
                                     ? value.toStringList()
                                     : QStringList{value.toString()};
        v.data = regMultiStringBytes(list);
        return v;
    }
    default:
        // An unknown type fails here, before the settings file is touched.
        return std::nullopt;
    }
}

} // namespace

bool RegistryRoutines::SetRegistryValue(const QString &ValueName, const QVariant &value, int DType) const
{
    const auto encoded = encodeValue(ValueName, value, DType);
    if (!encoded)
        return false;
    const QString path = fullKeyPath();
    return SettingsFile::update(m_file, [&](RegDocument &doc) {
        // When the key path does not exist, the callback answers false and nothing is added.
        if (!doc.keyExists(path))
            return false;
        RegKey *key = doc.findKey(path);
        if (!key)
            key = &doc.addKey(path);
        // A value of the same name is replaced, type included; a new name is appended.
        if (RegValue *old = key->find(ValueName))
            *old = *encoded;
        else
            key->values << *encoded;
        return true;
    });
}

QString ExpandEnvironmentText(const QString &text)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('%'), i);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        // Text after the last unpaired % is copied as it stands.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
            i = close + 1;
        } else {
            // An empty or unset name keeps its opening % and the name but not the closing one,
            // which is then tried as the next opening %: with A unset, %A%B% gives %A followed by
            // B's value.
            out += text.mid(open, close - open);
            i = close;
        }
    }
    return out;
}
