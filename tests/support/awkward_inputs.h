// The bad and awkward audio files a player meets in real collections, made by the tests on the
// spot: empty, cut, random and mislabelled files, joined files whose format changes in the middle,
// a tag that claims 200 MB, a WAV whose sizes lie, a MIDI file with a tempo of 0, a name full of
// quotes and commas, a FIFO. Each comes with what a player must make of it.
#pragma once

#include <QString>

#include <vector>

namespace kelvane::testing {

struct AwkwardInput {
    QString path;
    const char* what; // for messages
    bool plays;       // false: refused
    // Refused: a text the reason holds ("" for any reason). Plays: its true length in seconds, and
    // how far the measured one may be from it.
    const char* reason = "";
    double seconds = 0;
    double tolerance = 0;
};

// Makes every case in `dir` (one that names a missing file makes nothing). False when a file could
// not be made.
bool makeAwkwardInputs(const QString& dir, std::vector<AwkwardInput>& inputs);

} // namespace kelvane::testing
