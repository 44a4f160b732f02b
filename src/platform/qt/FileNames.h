#pragma once
// File names as the system keeps them, bytes, in a QString and back without
// loss. Linux names need not be UTF-8 (a stick written elsewhere may hold
// "K\xfcche.rez"); QFile::decodeName would turn such a byte into U+FFFD and
// the name could never be opened again. Here each byte that is not part of
// valid UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80), which no
// valid text holds, and FileNameBytes turns it back into that byte.

#include <QByteArray>
#include <QString>

namespace platform {

QString FileNameFromBytes(const QByteArray& bytes);
QByteArray FileNameBytes(const QString& name);

// The name for a message: what FileNameFromBytes gives, with each kept byte
// shown as U+FFFD.
QString FileNameForDisplay(const QString& name);

} // namespace platform
