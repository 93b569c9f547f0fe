// The real services: Qt's message boxes, QProcess and the INI settings store.
#include "mainwindow/services.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>

namespace kelvane::mainwindow {

void QtMessageBoxes::message(QWidget* parent, const QString& text, const QString& title, Icon icon) {
    if (open_.contains(text))
        return;
    open_ << text;
    QMessageBox box(parent);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    open_.removeOne(text);
}

bool QtProcessLauncher::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

IniSettingsStore::~IniSettingsStore() {
    flush();
}

QSettings* IniSettingsStore::open(const QString& appName) {
    for (auto& [name, settings] : open_) {
        if (name == appName)
            return settings.get();
    }
    auto settings = file_.isEmpty() ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                                  appName, appName)
                                    : std::make_unique<QSettings>(file_, QSettings::IniFormat);
    open_.emplace_back(appName, std::move(settings));
    return open_.back().second.get();
}

bool IniSettingsStore::SaveSetting(const QString& appName, const QString& section, const QString& key,
                                   const QString& value) {
    QSettings* settings = open(appName);
    // One file for every application keeps each under a group of its own name.
    const QString group = file_.isEmpty() ? section : appName + QLatin1Char('/') + section;
    settings->setValue(group + QLatin1Char('/') + key, value);
    return settings->status() == QSettings::NoError;
}

bool IniSettingsStore::flush() {
    bool ok = true;
    for (auto& entry : open_) {
        entry.second->sync();
        ok = ok && entry.second->status() == QSettings::NoError;
    }
    return ok;
}

} // namespace kelvane::mainwindow
