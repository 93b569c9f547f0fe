#include "platform/forms/settings.h"

#include <QDir>
#include <QSettings>

#include <memory>

namespace kelvane::forms {

namespace {

std::unique_ptr<QSettings> open(const QString& folder, const QString& appName) {
    if (folder.isEmpty())
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Kelvane", appName);
    return std::make_unique<QSettings>(QDir(folder).filePath("Kelvane/" + appName + ".ini"),
                                       QSettings::IniFormat);
}

// A name that would be read as a path inside the store, or is empty, is refused.
bool validName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\');
}

} // namespace

QString SettingsStore::fileName(const QString& appName) const {
    return open(folder_, appName)->fileName();
}

bool SettingsStore::SaveSetting(const QString& appName, const QString& section, const QString& key,
                                const QString& value) const {
    if (!validName(appName) || !validName(section) || !validName(key))
        return false;
    auto settings = open(folder_, appName);
    settings->beginGroup(section);
    settings->setValue(key, value);
    settings->endGroup();
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool SettingsStore::SaveSettings(const QString& appName, const QString& section,
                                 const QList<QPair<QString, QString>>& values) const {
    if (!validName(appName) || !validName(section))
        return false;
    for (const auto& [key, value] : values) {
        if (!validName(key))
            return false;
    }
    auto settings = open(folder_, appName);
    settings->beginGroup(section);
    for (const auto& [key, value] : values)
        settings->setValue(key, value);
    settings->endGroup();
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString SettingsStore::GetSetting(const QString& appName, const QString& section, const QString& key,
                                  const QString& defaultValue) const {
    if (!validName(appName) || !validName(section) || !validName(key))
        return defaultValue;
    auto settings = open(folder_, appName);
    settings->beginGroup(section);
    return settings->value(key, defaultValue).toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    return SettingsStore().SaveSetting(appName, section, key, value);
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    return SettingsStore().GetSetting(appName, section, key, defaultValue);
}

} // namespace kelvane::forms
