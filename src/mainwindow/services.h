// The services the main window is given rather than reaching for: the program's folder, the
// clock, message boxes, the audio engine, the CD device and its drives, outside programs, the
// per-user settings store and the way the program ends. The program's entry builds the real ones;
// a test builds the whole window on the offscreen platform with its own.
#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace kelvane::audio {
class Engine;
}
namespace kelvane::cdaudio {
class CdDevice;
}

namespace kelvane::mainwindow {

// Message boxes. The same message is never stacked: a box that is still open is not shown again
// while its nested event loop lets timers run into the same failure.
class MessageBoxes {
public:
    enum class Icon { None, Information, Exclamation, Critical };
    virtual ~MessageBoxes() = default;
    // An OK box; an empty title shows the application's title.
    virtual void message(QWidget* parent, const QString& text, const QString& title = {},
                         Icon icon = Icon::None) = 0;
};

// Qt's own message boxes.
class QtMessageBoxes final : public MessageBoxes {
public:
    void message(QWidget* parent, const QString& text, const QString& title, Icon icon) override;

private:
    QStringList open_;
};

// Starts outside programs with an argument list, never through a shell.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

class QtProcessLauncher final : public ProcessLauncher {
public:
    bool start(const QString& program, const QStringList& arguments) override;
};

// The per-user settings store: one value under an application, a section and a key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Returns false when the value could not be stored.
    virtual bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                             const QString& value) = 0;
    // Writes what was saved through to the store; false when that failed.
    virtual bool flush() = 0;
};

// The store in an INI file: the user's one (QSettings' user scope) or a given file.
class IniSettingsStore final : public SettingsStore {
public:
    IniSettingsStore() = default;                                       // the user's store, per application
    explicit IniSettingsStore(QString file) : file_(std::move(file)) {} // one file for all (tests)
    ~IniSettingsStore() override;
    bool SaveSetting(const QString& appName, const QString& section, const QString& key,
                     const QString& value) override;
    bool flush() override;

private:
    QSettings* open(const QString& appName);

    QString file_;
    std::vector<std::pair<QString, std::unique_ptr<QSettings>>> open_;
};

struct Form1Services {
    QString programFolder;            // the executable's folder: sounds, pictures, "Registry.dat"
    QString dataFolder;               // the per-user data folder, where the program's folder is read-only
    std::function<QDateTime()> clock; // the present time
    MessageBoxes* messageBoxes = nullptr;
    audio::Engine* engine = nullptr; // every player's voices
    cdaudio::CdDevice* cd = nullptr;
    std::function<QStringList()> cdDrives;   // the CD drives, in order
    std::function<bool()> outputDeviceProbe; // whether the audio system can open an output device
    ProcessLauncher* launcher = nullptr;
    SettingsStore* settings = nullptr;
    std::function<void()> endProgram; // leaves the event loop; the process then ends
};

} // namespace kelvane::mainwindow
