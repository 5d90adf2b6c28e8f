#pragma once

#include "base/AtomicFile.h"

#include <QString>
#include <QVariant>
#include <QVector>

// Accessor for one key of the machine-wide settings tree, kept in the
// settings file. A caller sets Subkey before each group of reads or writes;
// the key addressed is KeyRoot + "\" + Subkey below the root hkey.
//
// Reads never fail: a missing key or value gives the default. Writes go only
// to keys that exist; the program never creates keys.
class RegistryRoutines
{
public:
    // Registry data types a caller passes to SetRegistryValue as DType.
    enum DataType { REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7 };

    // Defaults to the product's key below HKEY_LOCAL_MACHINE.
    RegistryRoutines();
    RegistryRoutines(const QString &keyRoot, const QString &subkey);

    QString hkey = QStringLiteral("HKEY_LOCAL_MACHINE");
    QString KeyRoot;
    QString Subkey;

    bool KeyExists() const;

    // REG_SZ: text; REG_EXPAND_SZ: text with %VARIABLES% expanded;
    // REG_BINARY: QByteArray; REG_DWORD: qint32; REG_MULTI_SZ: the text up
    // to the first NUL. Missing key or value: DefaultValue.
    QVariant GetRegistryValue(const QString &ValueName, const QVariant &DefaultValue = QVariant()) const;

    // Text form of GetRegistryValue, for the many callers that want text;
    // it ends at its first NUL (a binary value read as text stops there).
    QString GetText(const QString &ValueName, const QString &DefaultValue = QString()) const;

    // DType 1, 2, 3, 4 or 7; any other DType, a missing key or a failed
    // write returns false and writes nothing. A write that fails for any
    // other reason than a missing key (a full disk, the file locked by
    // another program for too long, a damaged or refused file) is also
    // reported to the user as a message, and kept in LastSaveResult().
    bool SetRegistryValue(const QString &ValueName, const QVariant &value, int DType) const;

    // Several values in one locked read and one write, each under its own
    // sub-key (an empty sub-key: the accessor's Subkey). A value whose key
    // is missing is skipped without a message, as with SetRegistryValue.
    // A failed write is returned (and not shown: the caller says what
    // could not be saved).
    struct Write
    {
        QString subkey;
        QString name;
        QVariant value;
        int type = REG_SZ;
    };
    SaveResult SetRegistryValues(const QVector<Write> &writes) const;

    // The outcome of the last write by this accessor.
    const SaveResult &LastSaveResult() const { return m_lastSave; }

    // The path of the settings file this accessor reads.
    QString settingsFile() const { return m_file; }

private:
    QString fullKeyPath() const;
    QString keyPathOf(const QString &subkey) const;
    QString m_file;
    mutable SaveResult m_lastSave;
};

// Expands %NAME% references to environment variables; unknown names stay.
QString ExpandEnvironmentText(const QString &text);
