// File names keep their bytes through a QString, whatever their encoding.

#include "platform/qt/FileNames.h"

#include <gtest/gtest.h>

namespace {

// FileNameFromBytes must hold any byte sequence, valid UTF-8 or not, so that FileNameBytes returns
// it exactly. For display, each byte outside a valid UTF-8 sequence becomes one U+FFFD, including
// overlong forms and encoded surrogates.
TEST(FileNames, EveryByteSequenceComesBackAsItWas)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString shown;  // what a message shows
    } cases[] = {
        {"ASCII", "/data/Cellar.rez", QStringLiteral("/data/Cellar.rez")},
        {"UTF-8", "/data/K\xC3\xBC" "che.rez", QStringLiteral("/data/Küche.rez")},
        {"Latin-1", "/data/K\xFC" "che.rez", QStringLiteral("/data/K\uFFFDche.rez")},
        {"four-byte UTF-8", "/\xF0\x9F\x8C\xA1.rez", QString::fromUtf8("/\xF0\x9F\x8C\xA1.rez")},
        {"overlong form", "/\xC0\xAF.rez", QStringLiteral("/\uFFFD\uFFFD.rez")},
        {"encoded surrogate", "/\xED\xA0\x80", QStringLiteral("/\uFFFD\uFFFD\uFFFD")},
        {"cut sequence at the end", "/a\xE2\x82", QStringLiteral("/a\uFFFD\uFFFD")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = platform::FileNameFromBytes(c.bytes);
        // A name read from the disk has to come back byte for byte so that the same file can be
        // opened again.
        EXPECT_EQ(platform::FileNameBytes(name), c.bytes);
        EXPECT_EQ(platform::FileNameForDisplay(name), c.shown);
    }
}

} // namespace
