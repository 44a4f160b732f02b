/*
 * Converts raw file-name bytes to a QString and back without loss: text that decodes as UTF-8 is
 * kept as characters, and each byte that does not becomes one lone surrogate from U+DC80 to
 * U+DCFF, which FileNameBytes maps back to the byte and FileNameForDisplay shows as U+FFFD.
 */
#include "platform/qt/FileNames.h"

#include "platform/Text.h"

namespace platform {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;  // + the byte (0x80..0xFF)

bool IsKeptByte(char16_t unit)
{
    return unit >= kKeptByteBase + 0x80 && unit <= kKeptByteBase + 0xFF;
}

} // namespace

QString FileNameFromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (std::size_t at = 0; at < view.size();) {
        const std::optional<text::Utf8Char> c = text::DecodeUtf8At(view, at);
        // When no valid sequence starts at this byte, only that one byte is kept, as U+DC00 plus
        // its value, and decoding resumes at the next byte.
        if (!c) {
            name += QChar(static_cast<char16_t>(kKeptByteBase + static_cast<unsigned char>(view[at])));
            ++at;
            continue;
        }
        name += QString::fromUcs4(&c->cp, 1);
        at += c->length;
    }
    return name;
}

QByteArray FileNameBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    // The loop runs one step past the end so the last run of ordinary text is flushed; each kept
    // unit first flushes the run before it, then adds its byte. Example: "K", U+DCFC, "che" gives
    // "K", byte 0xFC, "che".
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsKeptByte(name[i].unicode()))
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        if (i < name.size())
            bytes += static_cast<char>(name[i].unicode() - kKeptByteBase);
        runStart = i + 1;
    }
    return bytes;
}

QString FileNameForDisplay(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown)
        if (IsKeptByte(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    return shown;
}

} // namespace platform
