// The per-user settings store: text values under an application name, a section and a key, kept in
// an INI file per application in the user's configuration folder (Kelvane/<application>.ini). Tests
// point a store at a folder of their own.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kelvane::forms {

class SettingsStore {
public:
    // folder: where the store keeps its files; empty for the user's configuration folder.
    explicit SettingsStore(QString folder = {}) : folder_(std::move(folder)) {}

    // Writes the value and flushes it to disk. False, with nothing written, when a name is empty or the
    // file cannot be written.
    bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                     const QString& value) const;
    // Writes every key and value of one section and flushes them to disk once: a long list is written
    // in one pass rather than the whole file again per key. False, with nothing written, when a name
    // is empty or the file cannot be written.
    bool SaveSettings(const QString& appName, const QString& section,
                      const QList<QPair<QString, QString>>& values) const;
    // The stored value, or defaultValue when there is none.
    QString GetSetting(const QString& appName, const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;

    // The file that holds appName's settings.
    QString fileName(const QString& appName) const;

private:
    QString folder_;
};

// The same on the user's own store.
bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});

} // namespace kelvane::forms
