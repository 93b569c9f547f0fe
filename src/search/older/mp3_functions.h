// clsMP3Functions: the player class of the older search window. Its play operations do nothing;
// SearchAndPlay checks that the right disc is in and, when it is, names the song on it.
//
// The disc's drive and serial are set when the class is made, and nothing in the program makes one
// with them: a class made without a drive finds no song (SearchAndPlay then reports the disc as not
// found, silently), instead of naming a song on a drive it does not know.
#pragma once

#include <QString>

class QObject;

namespace kelvane::forms {
class MessageBoxes;
}

namespace kelvane::search {

class clsMP3Functions {
public:
    // driveRoot: the folder the disc is mounted on; cdSerial: the serial it must have.
    explicit clsMP3Functions(forms::MessageBoxes* boxes, QString driveRoot = {}, QString cdSerial = {});

    void StartPlayMP3(const QString& FilePath);
    void StopPlayMP3() {}
    void PausePlay() {}
    // A disc with another serial: blnCDNOTFOUND set and InsertCorrectCDMessage shown in the box
    // "Insert Correct CD". The right disc: Songname is the file on the disc's drive (its path on the
    // disc, FileNamewithPath, below the drive's root) and blnCDNOTFOUND is cleared.
    void SearchAndPlay(const QString& FileNamewithPath, const QString& CDSerialNumber,
                       const QString& InsertCorrectCDMessage);
    void SearchAndStop() {}

    QObject* objVolume = nullptr; // nothing reads or writes it
    QString Songname;
    bool blnCDNOTFOUND = false;

private:
    forms::MessageBoxes* boxes_;
    QString driveRoot_;
    QString cdSerial_;
    QString filePath_; // the path StartPlayMP3 was given
};

} // namespace kelvane::search
