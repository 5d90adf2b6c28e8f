/*
 * Reads and writes named values of one key in the settings file, addressed as hkey\KeyRoot\Subkey.
 * Every read and write loads the file afresh through SettingsFile, so between calls an accessor
 * keeps only its key path, the file path and the outcome of its last write. Stored values are
 * decoded by their stored type into a QVariant. For a write, encodeValue turns the caller's
 * QVariant and DType into stored data before anything is written. Writes go through
 * SettingsFile::update and set a value only inside a key that is already in the document.
 */
#include "base/RegistryRoutines.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/RegFile.h"

#include <QStringList>

#include <cerrno>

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
    return keyPathOf(Subkey);
}

// With KeyRoot "Root" and subkey "Audio" the path is "HKEY_LOCAL_MACHINE\Root\Audio"; an empty
// subkey adds no trailing backslash, so the path ends at KeyRoot.
QString RegistryRoutines::keyPathOf(const QString &subkey) const
{
    QString path = hkey + QLatin1Char('\\') + KeyRoot;
    if (!subkey.isEmpty())
        path += QLatin1Char('\\') + subkey;
    return path;
}

// False both when the file cannot be loaded and when it loads without this key.
bool RegistryRoutines::KeyExists() const
{
    const auto doc = SettingsFile::load(m_file);
    return doc && doc->keyExists(fullKeyPath());
}

QVariant RegistryRoutines::GetRegistryValue(const QString &ValueName, const QVariant &DefaultValue) const
{
    const auto doc = SettingsFile::load(m_file);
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
    case RegType::ExpandSz:
        return ExpandEnvironmentText(regStringFromBytes(value->data));
    case RegType::Binary:
        return value->data;
    // Four bytes, least significant first; bytes after the fourth are ignored, fewer than four
    // give the default, and FF FF FF FF reads as -1 because the result is signed.
    case RegType::Dword: {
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
    const QVariant v = GetRegistryValue(ValueName, DefaultValue);
    QString text = v.isValid() ? v.toString() : QString();
    // A text ends at its first NUL, as a stored text value does: a binary
    // value read as text stops there too, so what is read can be written
    // back and read the same.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    return text;
}

namespace {

// Nothing for a DType outside the five listed, or for a DWORD value that does not convert to a
// number; the callers then write nothing for it.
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
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Only the low 32 bits are kept, least significant byte first: -1 becomes FF FF FF FF and
        // 4294967296 becomes 00 00 00 00.
        v.data = QByteArray(4, 0);
        for (int i = 0; i < 4; ++i)
            v.data[i] = char((quint32(n) >> (8 * i)) & 0xFF);
        return v;
    }
    case RegistryRoutines::REG_MULTI_SZ: {
        // A QStringList is stored item by item; any other value becomes a one-item list of its
        // text.
        const QStringList list = value.metaType().id() == QMetaType::QStringList ? value.toStringList()
                                                                                 : QStringList{value.toString()};
        v.data = regMultiStringBytes(list);
        return v;
    }
    default:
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
    bool keyFound = false;
    // The lambda sets the value only in a key already in the document. keyFound records whether
    // the key was there, so a missing key gives false even when the save result is a success.
    m_lastSave = SettingsFile::update(m_file, [&](RegDocument &doc) {
        if (!doc.keyExists(path))
            return false;
        keyFound = true;
        doc.addKey(path).set(*encoded);
        return true;
    });
    // A missing key (or a missing file, which holds no key) is lost
    // silently: the program never creates keys. Anything else is a save
    // that did not happen and the user hears of it.
    if (!m_lastSave && m_lastSave.error != ENOENT)
        dialogs().messageBox(nullptr, SaveFailureMessage(QStringLiteral("the settings"), m_lastSave), MsgButtons::OK,
                             MsgIcon::Exclamation);
    return m_lastSave.ok && keyFound;
}

SaveResult RegistryRoutines::SetRegistryValues(const QVector<Write> &writes) const
{
    QVector<std::pair<QString, RegValue>> encoded;
    // A write whose value cannot be encoded is dropped here without notice; a write with an empty
    // sub-key goes to this accessor's Subkey.
    for (const Write &w : writes)
        if (const auto v = encodeValue(w.name, w.value, w.type))
            encoded.append({keyPathOf(w.subkey.isEmpty() ? Subkey : w.subkey), *v});
    // One update sets every encoded value whose key exists. The lambda returns false when no key
    // existed, as in SetRegistryValue.
    m_lastSave = SettingsFile::update(m_file, [&](RegDocument &doc) {
        bool changed = false;
        for (const auto &[path, v] : encoded) {
            if (!doc.keyExists(path))
                continue;
            doc.addKey(path).set(v);
            changed = true;
        }
        return changed;
    });
    // Any failure other than a missing file is returned as it is, without a message.
    if (!m_lastSave && m_lastSave.error == ENOENT)
        m_lastSave = SaveResult::success(); // no file, no key: nothing to write, silently
    return m_lastSave;
}

// Copies the text and replaces each %NAME% whose variable is set. An unset name keeps its percent
// signs, and its closing % is then tried as the opening of the next reference: with X unset and
// HOME set to /h, "%X%HOME%" gives "%X" and then "/h". "%%" and a % with no partner are copied
// unchanged.
QString ExpandEnvironmentText(const QString &text)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('%'), i);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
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
            out += text.mid(open, close - open);
            i = close;
        }
    }
    return out;
}
