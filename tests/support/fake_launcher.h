// An outside-program launcher for tests: it finds the names it is given in /usr/bin and records
// what it is asked to start instead of starting it.
#pragma once

#include "mainwindow/services.h"

#include <QList>
#include <QStringList>

#include <utility>

namespace kelvane::testing {

class FakeLauncher final : public mainwindow::ProcessLauncher {
public:
    QStringList onPath;
    bool starts = true; // what start() answers
    QList<std::pair<QString, QStringList>> started;

    QString findExecutable(const QString& name) const override {
        return onPath.contains(name) ? "/usr/bin/" + name : QString();
    }
    bool start(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return starts;
    }
};

} // namespace kelvane::testing
