#include "platform/qt/Regional.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// A Qt date/time pattern as pieces: Basic fields, literal text, and parts
// that a Basic pattern cannot or must not carry (time zone, milliseconds).
enum class PieceKind { Field, Literal, TimeZone, Milliseconds };

struct Piece {
    PieceKind kind;
    QString text;
};

bool IsBlank(QChar c)
{
    return c == u' ' || c == QChar(0x00A0);
}

// Locale data may use a narrow no-break space (before AM/PM, say) or
// direction marks; the program writes dates into Windows-1252 files, where
// neither exists, so they become a blank or go.
QString Normalized(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        if (c == QChar(0x202F) || c == QChar(0x2009))
            out += u' ';
        else if (c != QChar(0x200E) && c != QChar(0x200F) && c != QChar(0x061C))
            out += c;
    }
    return out;
}

void AddLiteral(std::vector<Piece>& pieces, const QString& text)
{
    if (!pieces.empty() && pieces.back().kind == PieceKind::Literal)
        pieces.back().text += text;
    else
        pieces.push_back({PieceKind::Literal, text});
}

// Quoted text of a Qt pattern from the opening quote at pos: the text ('' is
// one quote) and the position after the closing quote.
std::pair<QString, qsizetype> QuotedText(const QString& pattern, qsizetype pos)
{
    QString text;
    qsizetype i = pos + 1;
    while (i < pattern.size()) {
        if (pattern[i] == u'\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                text += u'\'';
                i += 2;
                continue;
            }
            return {text, i + 1};
        }
        text += pattern[i++];
    }
    return {text, i};
}

// The Basic field for a run of one Qt pattern letter; years always get four
// digits. Kind Literal means the letter is no field.
Piece FieldFor(QChar letter, qsizetype run)
{
    const auto repeat = [&](char c, qsizetype most) { return QString(std::min(run, most), QChar::fromLatin1(c)); };
    switch (letter.unicode()) {
    case 'd': return {PieceKind::Field, repeat('d', 4)};
    case 'M': return {PieceKind::Field, repeat('m', 4)};
    case 'y': return {PieceKind::Field, QStringLiteral("yyyy")};
    case 'h':
    case 'H': return {PieceKind::Field, repeat('h', 2)};
    case 'm': return {PieceKind::Field, repeat('n', 2)};
    case 's': return {PieceKind::Field, repeat('s', 2)};
    case 't': return {PieceKind::TimeZone, {}};
    case 'z': return {PieceKind::Milliseconds, {}};
    }
    return {PieceKind::Literal, QString(run, letter)};
}

std::vector<Piece> ParseQtPattern(const QString& rawPattern)
{
    const QString pattern = Normalized(rawPattern);
    std::vector<Piece> pieces;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                AddLiteral(pieces, QStringLiteral("'"));
                i += 2;
            } else {
                const auto [text, next] = QuotedText(pattern, i);
                AddLiteral(pieces, text);
                i = next;
            }
            continue;
        }
        if (c == u'a' || c == u'A') { // "AP", "ap", "A", "a": the locale's AM/PM text
            const bool pair = i + 1 < pattern.size() && (pattern[i + 1] == u'p' || pattern[i + 1] == u'P');
            pieces.push_back({PieceKind::Field, QStringLiteral("AMPM")});
            i += pair ? 2 : 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        const Piece piece = FieldFor(c, run);
        if (piece.kind == PieceKind::Literal)
            AddLiteral(pieces, piece.text);
        else
            pieces.push_back(piece);
        i += run;
    }
    return pieces;
}

QString* LiteralAt(std::vector<Piece>& pieces, std::size_t index)
{
    return index < pieces.size() && pieces[index].kind == PieceKind::Literal ? &pieces[index].text : nullptr;
}

// Drops a time-zone part with the blanks and the brackets around it, so
// "h:mm:ss AP t" is "h:mm:ss AP" and "H:mm:ss (t)" is "H:mm:ss"; a blank
// stays when text follows on both sides.
void DropTimeZone(std::vector<Piece>& pieces, std::size_t index)
{
    QString* before = index > 0 ? LiteralAt(pieces, index - 1) : nullptr;
    QString* after = LiteralAt(pieces, index + 1);
    QString noLeft, noRight;
    QString& left = before ? *before : noLeft;
    QString& right = after ? *after : noRight;
    const auto trimBlanks = [&] {
        while (!left.isEmpty() && IsBlank(left.back())) left.chop(1);
        while (!right.isEmpty() && IsBlank(right.front())) right.remove(0, 1);
    };
    const bool blankAround = (!left.isEmpty() && IsBlank(left.back())) || (!right.isEmpty() && IsBlank(right.front()));
    trimBlanks();
    if (!left.isEmpty() && !right.isEmpty() && (left.back() == u'(' || left.back() == u'[') &&
        (right.front() == u')' || right.front() == u']')) {
        left.chop(1);
        right.remove(0, 1);
        trimBlanks();
    }
    const bool textBefore = !left.isEmpty() || (before ? index - 1 : index) > 0;
    const bool textAfter = !right.isEmpty() || (after ? index + 2 : index + 1) < pieces.size();
    if (blankAround && textBefore && textAfter) {
        if (before)
            left.append(u' ');
        else
            right.prepend(u' ');
    }
}

// Basic has no milliseconds: ".zzz" goes with its point or comma.
void DropMilliseconds(std::vector<Piece>& pieces, std::size_t index)
{
    if (QString* before = index > 0 ? LiteralAt(pieces, index - 1) : nullptr)
        if (!before->isEmpty() && (before->back() == u'.' || before->back() == u','))
            before->chop(1);
}

std::vector<Piece> WithoutDroppedParts(std::vector<Piece> pieces)
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == PieceKind::TimeZone)
            DropTimeZone(pieces, i);
        else if (pieces[i].kind == PieceKind::Milliseconds)
            DropMilliseconds(pieces, i);
    }
    std::vector<Piece> kept;
    for (const Piece& piece : pieces) {
        if (piece.kind == PieceKind::Field)
            kept.push_back(piece);
        else if (piece.kind == PieceKind::Literal && !piece.text.isEmpty())
            AddLiteral(kept, piece.text);
    }
    return kept;
}

// The separator a pattern puts after its first field ("." in "dd.MM.yy");
// the fallback when there is none or it is no punctuation.
std::string SeparatorOf(const std::vector<Piece>& pieces, const char* fallback)
{
    const auto field = std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.kind == PieceKind::Field; });
    if (field == pieces.end() || field + 1 == pieces.end() || (field + 1)->kind != PieceKind::Literal)
        return fallback;
    const QChar c = (field + 1)->text.front();
    if (c.isLetterOrNumber() || c.isSpace() || c == u'"' || c == u'\\')
        return fallback;
    return QString(c).toStdString();
}

// Literal text in Basic syntax: letters quoted, quote and backslash
// escaped, "/" and ":" escaped unless they are the region's separators.
std::string BasicLiteral(const QString& text, const vb::RegionalFormat& region)
{
    QString out;
    bool inQuotes = false;
    for (const QChar c : text) {
        const bool asciiLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (asciiLetter != inQuotes) {
            out += u'"';
            inQuotes = asciiLetter;
        }
        if (c == u'"' || c == u'\\' || (c == u'/' && region.dateSeparator != "/") ||
            (c == u':' && region.timeSeparator != ":"))
            out += u'\\';
        out += c;
    }
    if (inQuotes)
        out += u'"';
    return out.toStdString();
}

std::string BasicPattern(const std::vector<Piece>& pieces, const vb::RegionalFormat& region)
{
    std::string out;
    for (const Piece& piece : pieces)
        out += piece.kind == PieceKind::Field ? piece.text.toStdString() : BasicLiteral(piece.text, region);
    return out;
}

bool UsesAmPm(const std::vector<Piece>& pieces)
{
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const Piece& p) { return p.kind == PieceKind::Field && p.text == u"AMPM"; });
}

std::string WithoutTrailingPoint(QString name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    return name.toStdString();
}

void SetNames(vb::RegionalFormat& region, const QLocale& locale)
{
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // Qt counts from Monday = 1
        region.dayNames[static_cast<std::size_t>(i)] = Normalized(locale.dayName(qtDay)).toStdString();
        // The program puts its own point after an abbreviated day name.
        region.abbrDayNames[static_cast<std::size_t>(i)] =
            WithoutTrailingPoint(Normalized(locale.standaloneDayName(qtDay, QLocale::ShortFormat)));
    }
    for (int m = 1; m <= 12; ++m) {
        region.monthNames[static_cast<std::size_t>(m - 1)] = Normalized(locale.monthName(m)).toStdString();
        region.abbrMonthNames[static_cast<std::size_t>(m - 1)] =
            Normalized(locale.standaloneMonthName(m, QLocale::ShortFormat)).toStdString();
    }
}

} // namespace

vb::RegionalFormat RegionalFormatFrom(const QLocale& locale)
{
    vb::RegionalFormat region;
    SetNames(region, locale);
    const auto shortDate = WithoutDroppedParts(ParseQtPattern(locale.dateFormat(QLocale::ShortFormat)));
    const auto longDate = WithoutDroppedParts(ParseQtPattern(locale.dateFormat(QLocale::LongFormat)));
    const auto longTime = WithoutDroppedParts(ParseQtPattern(locale.timeFormat(QLocale::LongFormat)));
    const auto shortTime = WithoutDroppedParts(ParseQtPattern(locale.timeFormat(QLocale::ShortFormat)));
    region.dateSeparator = SeparatorOf(shortDate, "/");
    region.timeSeparator = SeparatorOf(longTime, ":");
    region.shortDatePattern = BasicPattern(shortDate, region);
    region.longDatePattern = BasicPattern(longDate, region);
    region.longTimePattern = BasicPattern(longTime, region);
    region.shortTimePattern = "hh:nn";
    const bool twelveHour = UsesAmPm(longTime) || UsesAmPm(shortTime);
    region.amDesignator = twelveHour ? Normalized(locale.amText()).toStdString() : std::string();
    region.pmDesignator = twelveHour ? Normalized(locale.pmText()).toStdString() : std::string();
    region.firstDayOfWeek = static_cast<int>(locale.firstDayOfWeek()) % 7 + 1;
    return region;
}

vb::RegionalFormat SystemRegionalFormat()
{
    return RegionalFormatFrom(QLocale::system());
}

} // namespace platform
