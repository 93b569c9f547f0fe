// Text and number helpers shared by the jukebox, the search and the file browser: the shuffle's
// random pick, a case-insensitive replace, the folder part of a path and NUL-terminated buffers.
#pragma once

#include <QByteArray>
#include <QString>

namespace kelvane {

// A whole number from 1 to n, as a double. The generator is reseeded from the clock on every call.
// n = 0 gives 1.
double RandomIndex(double n);
// The same, with n read the way a typed number is read: the leading number of the text, 0 when the
// text does not start with one.
double RandomIndex(const QString& n);

// The leading number of a text ("12abc" is 12, " 3.5" is 3.5, "abc" is 0).
double LeadingNumber(const QString& text);

// Replaces every occurrence of find in source, ignoring case, stores the result back into source
// and returns it. Text inserted by a replacement is never searched again. An empty find changes
// nothing.
QString ReplaceText(QString& source, const QString& find, const QString& replacement);

// The folder part of a path, up to and including its last "/"; "" when it holds none.
QString GetDirectory(const QString& path);

// The buffer up to, not including, its first NUL; the whole buffer when it holds none.
QString GetStrFromANSIBuffer(const QByteArray& buffer);

// A NUL-terminated UTF-16 string as text; an empty text for a null pointer.
QString GetStrFromPtrW(const char16_t* text);

} // namespace kelvane
