// What every decoder does alike before it decodes: the checks a file must pass whatever its type,
// and the reason handed back to the caller.
#pragma once

#include <QString>

namespace kelvane::audio {

void setError(QString* error, const QString& text);

// Present, a readable regular file, not empty; else false with the reason.
bool checkFile(const QString& path, QString* error);

} // namespace kelvane::audio
