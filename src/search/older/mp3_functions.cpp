/*
 * Holds the drive root and disc serial given at construction and checks requests against them in
 * SearchAndPlay, reporting through Songname and blnCDNOTFOUND. StartPlayMP3 only records the path.
 */
#include "search/older/mp3_functions.h"

#include "platform/forms/message_boxes.h"
#include "search/browser/browse_paths.h"

#include <utility>

namespace kelvane::search {

clsMP3Functions::clsMP3Functions(forms::MessageBoxes* boxes, QString driveRoot, QString cdSerial)
    : boxes_(boxes), driveRoot_(std::move(driveRoot)), cdSerial_(std::move(cdSerial)) {}

void clsMP3Functions::StartPlayMP3(const QString& FilePath) {
    filePath_ = FilePath;
}

void clsMP3Functions::SearchAndPlay(const QString& FileNamewithPath, const QString& CDSerialNumber,
                                    const QString& InsertCorrectCDMessage) {
    // The serial is checked first, so a wrong disc shows the box even when no drive root is set;
    // the box appears only when boxes_ was given.
    if (CDSerialNumber != cdSerial_) {
        blnCDNOTFOUND = true;
        if (boxes_)
            boxes_->show(InsertCorrectCDMessage, forms::MsgButtons::OK, forms::MsgIcon::Information,
                         QStringLiteral("Insert Correct CD"));
        return;
    }
    if (driveRoot_.isEmpty()) {
        blnCDNOTFOUND = true;
        return;
    }
    QString onDisc = FileNamewithPath;
    // Leading slashes are stripped so the path joins below the root: "/a/b.mp3" becomes "a/b.mp3".
    // Songname keeps its old value on both failure paths.
    while (onDisc.startsWith(QLatin1Char('/')))
        onDisc.remove(0, 1);
    Songname = EntryPath(driveRoot_, onDisc);
    blnCDNOTFOUND = false;
}

} // namespace kelvane::search
