// The sound-effect buttons; see sound_effects.h.
#include "decks/panel/sound_effects.h"

#include "decks/panel/console_layout.h"
#include "decks/panel/console_look.h"
#include "platform/files/native_path.h"
#include "platform/forms/layout_scaler.h"

#include <filesystem>

namespace kelvane::decks {

// Makes one button per table entry, in table order, so buttons_[i], layout::EffectButton(i) and
// kSoundEffects[i] all refer to the same effect. Each click handler captures its own index i and
// plays that entry. When no parent is given, the object is owned by frame9 and is destroyed with
// the panel.
SoundEffects::SoundEffects(QWidget* frame9, forms::LayoutScaler& scaler, QString programFolder,
                           MediaControls* player, forms::MessageBoxes* boxes, QObject* parent)
    : QObject(parent ? parent : frame9), programFolder_(std::move(programFolder)), player_(player),
      boxes_(boxes) {
    for (int i = 0; i < static_cast<int>(kSoundEffects.size()); ++i) {
        const SoundEffect& effect = kSoundEffects[static_cast<std::size_t>(i)];
        auto* button = new look::ConsoleButton(QString::fromUtf8(effect.caption), frame9);
        button->setObjectName(QLatin1String(effect.button));
        scaler.add(button, layout::EffectButton(i), look::ConsoleFont(10, true));
        connect(button, &QPushButton::clicked, this, [this, i] { Play(i); });
        buttons_[static_cast<std::size_t>(i)] = button;
    }
}

QPushButton* SoundEffects::button(int i) const {
    return i >= 0 && i < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(i)] : nullptr;
}

// Matches against the object names set from the table's button field, checking each of the ten
// buttons in order.
QPushButton* SoundEffects::button(const QString& name) const {
    for (QPushButton* b : buttons_)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// The text is appended with no separator added; each table entry carries its own leading slash.
// For example, "/opt/k" and "/Thunder.mp3" give "/opt/k/Thunder.mp3". at() throws for an index
// outside the table.
QString SoundEffects::filePath(int i) const {
    return programFolder_ + QString::fromUtf8(kSoundEffects.at(static_cast<std::size_t>(i)).file);
}

void SoundEffects::Play(int i) {
    if (i < 0 || i >= static_cast<int>(kSoundEffects.size()))
        return;
    const QString path = filePath(i);
    // A file the player cannot find would play as silence with no word why.
    std::error_code unknown;
    // The error_code overload treats a path that cannot be examined as missing, rather than
    // throwing from a click handler.
    if (!std::filesystem::is_regular_file(files::FsPath(path), unknown)) {
        if (boxes_)
            boxes_->show(QStringLiteral("The sound effect \"%1\" cannot be played: the file\n%2\nis missing.")
                             .arg(QString::fromUtf8(kSoundEffects[static_cast<std::size_t>(i)].caption),
                                  files::DisplayPath(path)),
                         forms::MsgButtons::OK, forms::MsgIcon::Exclamation);
        return;
    }
    // A missing file is reported even without a player; with no player, an existing file plays
    // nothing.
    if (!player_)
        return;
    // The stop comes first, so a running effect or search preview is cut off before the new file
    // is loaded and played.
    player_->stop();
    player_->setURL(path);
    player_->play();
}

} // namespace kelvane::decks
