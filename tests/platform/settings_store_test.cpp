/*
 * Tests a store that keeps registry-style keys and values in one text file written as a Windows
 * registry export, both through SettingsStore itself and through the mRegistry2 path functions,
 * which split "HKCU\\Key\\Value" paths and act on whichever store UseStore installed. The Registry
 * fixture installs a store on a file in a fresh temporary folder for each test. The tests go from
 * path splitting and value round trips to the file's layout and the foreign exports it accepts,
 * then to files that are damaged or cannot be read, whose trouble is handed out once through
 * TakeDamage, and on to links, read-only folders and several stores or processes sharing one file.
 */
#include "platform/SettingsStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RegistryText.h"
#include "platform/mRegistry2.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

using mRegistry2::RegEnumKeys2;
using mRegistry2::RegRead2;
using mRegistry2::RegValueType2;
using mRegistry2::RegWrite2;
using platform::RegBytes;
using platform::RegistryTree;
using platform::RegValue;
using platform::RootKey;
using platform::SettingsDamage;
using platform::SettingsStore;
using Names = std::vector<std::string>;

namespace platform {
// Lives in namespace platform so googletest finds it beside SettingsDamage and prints every field
// of a record when a comparison of two records fails.
void PrintTo(const SettingsDamage& damage, std::ostream* out)
{
    *out << "{kind " << static_cast<int>(damage.kind) << ", file " << damage.file << ", error " << damage.error
         << ", line " << damage.line << ", copy " << damage.copy << ", copyError " << damage.copyError << "}";
}
} // namespace platform

namespace {

// Only kind and file are set; every other field keeps its default, and each test sets just the
// fields it expects to be filled.
SettingsDamage Damage(SettingsDamage::Kind kind, const std::string& file)
{
    SettingsDamage damage;
    damage.kind = kind;
    damage.file = file;
    return damage;
}

RegValue Text(const char* text)
{
    return RegValue(std::string(text));
}

// Gives 0 when stat fails; comparing inodes tells a file replaced by a new one from one changed or
// left in place.
ino_t InodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A store on a file in a fresh folder (created by the first write), installed
// behind the path functions.
class Registry : public ::testing::Test {
protected:
    // The path functions reach this fixture's store only between SetUp and TearDown; the null in
    // TearDown keeps later tests off a store that is destroyed with the fixture.
    void SetUp() override { mRegistry2::UseStore(&store); }
    void TearDown() override { mRegistry2::UseStore(nullptr); }
    std::string FileText() const { return testsupport::ReadFileBytes(file); }

    // Members are built in declaration order, so dir exists before file names a path inside it,
    // and store is opened on that path.
    testsupport::TempDir dir;
    std::string file = dir.file("config/registry");
    SettingsStore store{file};
};

} // namespace

// Root names match long or short, in any case and with spaces around them; HKU and HKCC are not
// roots here, while their long forms are. The last segment is the value name unless the path ends
// in a backslash, and a single segment after the root is a key. A doubled backslash marks the end
// of the key path so the value name can hold backslashes; the rows fix where the split falls for
// one, two and three in a row.
TEST(RegistryPath, SplitsAsTheRulesSay)
{
    struct Case {
        const char* path;
        RootKey root;
        const char* keyPath;
        const char* valueName;
    };
    const Case cases[] = {
        {"HKLM", RootKey::LocalMachine, "", ""},
        {"  hklm  ", RootKey::LocalMachine, "", ""},
        {"HKCU\\Name", RootKey::CurrentUser, "Name", ""},
        {"HKCU\\", RootKey::CurrentUser, "", ""},
        {"HKCU\\A\\B\\C", RootKey::CurrentUser, "A\\B", "C"},
        {"HKCU\\A\\B\\", RootKey::CurrentUser, "A\\B", ""},
        {"HKCU\\A\\\\B\\C", RootKey::CurrentUser, "A", "B\\C"},
        {"HKCU\\X\\A\\\\B\\\\C", RootKey::CurrentUser, "X\\A\\\\B", "C"},
        {"HKCU\\A\\\\\\B", RootKey::CurrentUser, "A", "\\\\B"},
        {"hkey_local_machine \\SOFTWARE\\X\\Y", RootKey::LocalMachine, "SOFTWARE\\X", "Y"},
        {"HKEY_USERS\\.DEFAULT\\Control Panel\\International\\Locale", RootKey::Users,
         ".DEFAULT\\Control Panel\\International", "Locale"},
        {"HKU\\.DEFAULT\\Locale", RootKey::None, ".DEFAULT", "Locale"},
        {"HKCC\\X", RootKey::None, "X", ""},
        {"HKEY_CURRENT_CONFIG", RootKey::CurrentConfig, "", ""},
        {"HKCR\\.rez\\", RootKey::ClassesRoot, ".rez", ""},
        {"HKPD", RootKey::PerformanceData, "", ""},
        {"HKEY_DYN_DATA\\x", RootKey::DynData, "x", ""},
        {"", RootKey::None, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const mRegistry2::RegPath split = mRegistry2::RegSplitPath2(c.path);
        EXPECT_EQ(split.root, c.root);
        EXPECT_EQ(split.keyPath, c.keyPath);
        EXPECT_EQ(split.valueName, c.valueName);
        // RegRootKey2 must agree with the root that RegSplitPath2 finds.
        EXPECT_EQ(mRegistry2::RegRootKey2(c.path), c.root);
    }
}

// Text stops at its first zero byte; integers of every width come back as DWORD, while doubles,
// booleans and the empty variant are stored as text.
TEST_F(Registry, EveryKindOfValueComesBackFromTheFile)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        RegValue expected;
        std::uint32_t type;
    };
    const Case cases[] = {
        {"Plain", [](auto& p) { RegWrite2(p, "REZ-128"); }, Text("REZ-128"), platform::REG_SZ},
        {"Escapes", [](auto& p) { RegWrite2(p, "C:\\Daten\\ \"quoted\" Grüße ÄÖÜ\\"); },
         Text("C:\\Daten\\ \"quoted\" Grüße ÄÖÜ\\"), platform::REG_SZ},
        {"LineBreaks", [](auto& p) { RegWrite2(p, "first\r\nsecond\nthird\r"); }, Text("first\r\nsecond\nthird\r"),
         platform::REG_SZ},
        {"NotUtf8", [](auto& p) { RegWrite2(p, Text("/home/\xff\xfe/a\xc3.rez")); }, Text("/home/\xff\xfe/a\xc3.rez"),
         platform::REG_SZ},
        {"ZeroEndsText", [](auto& p) { RegWrite2(p, RegValue(std::string("ab\0cd", 5))); }, Text("ab"),
         platform::REG_SZ},
        {"EmptyText", [](auto& p) { RegWrite2(p, ""); }, Text(""), platform::REG_SZ},
        {"Dword", [](auto& p) { RegWrite2(p, 10); }, RegValue(10), platform::REG_DWORD},
        {"Negative", [](auto& p) { RegWrite2(p, -1); }, RegValue(-1), platform::REG_DWORD},
        {"Int16", [](auto& p) { RegWrite2(p, std::int16_t{5}); }, RegValue(5), platform::REG_DWORD},
        {"Byte", [](auto& p) { RegWrite2(p, std::uint8_t{255}); }, RegValue(255), platform::REG_DWORD},
        {"Bytes", [](auto& p) { RegWrite2(p, RegValue(RegBytes{0, 1, 0xFF})); }, RegValue(RegBytes{0, 1, 0xFF}),
         platform::REG_BINARY},
        {"NoBytes", [](auto& p) { RegWrite2(p, RegValue(RegBytes{})); }, RegValue(RegBytes{}), platform::REG_BINARY},
        {"Double", [](auto& p) { RegWrite2(p, 1.5); }, Text("1.5"), platform::REG_SZ},
        {"True", [](auto& p) { RegWrite2(p, true); }, Text("True"), platform::REG_SZ},
        {"False", [](auto& p) { RegWrite2(p, false); }, Text("False"), platform::REG_SZ},
        {"EmptyVariant", [](auto& p) { RegWrite2(p, RegValue{}); }, Text(""), platform::REG_SZ},
    };
    const std::string key = "HKCU\\Software\\Test\\";
    for (const Case& c : cases)
        c.write(key + c.name);
    // The doubled backslash lets the value name hold a backslash and quotes; it is read back below
    // by its plain name through Read.
    RegWrite2("HKCU\\Software\\Test\\\\odd \"name\" with\\backslash", 7);

    SettingsStore fresh(file);
    // The second reader has only the file to go on, so the file alone must carry every value and
    // its type.
    for (SettingsStore* reader : {&store, &fresh}) {
        mRegistry2::UseStore(reader);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(RegRead2(key + c.name), c.expected);
            // The key path in lower case shows that the type lookup ignores case too.
            EXPECT_EQ(RegValueType2(RootKey::CurrentUser, "software\\test", c.name), static_cast<std::int32_t>(c.type));
        }
        EXPECT_EQ(reader->Read("Software\\Test", "odd \"name\" with\\backslash").data, RegValue(7));
    }
}

// Keys appear from the root down, parents without values as empty sections, each key's values in
// the order they were first written and its subkeys right after them, so the sibling whose name
// only adds a space and a letter comes last although it was written first.
TEST_F(Registry, FileIsARegistryExportInTreeOrder)
{
    RegWrite2("HKCU\\Software\\ZA-Duravuri B\\X", 1);
    RegWrite2("HKCU\\Software\\ZA-Duravuri\\Count", 10);
    RegWrite2("HKCU\\Software\\ZA-Duravuri\\", "top");
    RegWrite2("HKCU\\Software\\ZA-Duravuri\\Path", "C:\\x \"y\"");
    RegWrite2("HKCU\\Software\\ZA-Duravuri\\Raw", RegValue(RegBytes{0x00, 0x1F, 0xFF}));
    RegWrite2("HKCU\\Software\\ZA-Duravuri\\Lines", "a\nb");
    RegWrite2("HKCU\\Software\\ZA-Duravuri\\Sub\\V", -1);
    // DWORDs are eight lower-case hex digits, -1 being ffffffff; bytes use hex:, text has
    // backslashes and quotes escaped, and text with a line break is stored as hex(1) UTF-16LE
    // bytes with a closing zero.
    EXPECT_EQ(FileText(), "Windows Registry Editor Version 5.00\n"
                          "\n"
                          "[HKEY_CURRENT_USER]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri]\n"
                          "\"Count\"=dword:0000000a\n"
                          "@=\"top\"\n"
                          "\"Path\"=\"C:\\\\x \\\"y\\\"\"\n"
                          "\"Raw\"=hex:00,1f,ff\n"
                          "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri\\Sub]\n"
                          "\"V\"=dword:ffffffff\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri B]\n"
                          "\"X\"=dword:00000001\n"
                          "\n");
}

TEST_F(Registry, ReadsAnExportWrittenOnWindows)
{
    // The export has a byte order mark, CR LF endings, a comment, a value under another root, a
    // hex list continued on the next line, text and DWORD values in hex form, a deletion, a
    // garbage line, a bad DWORD and a key marked for deletion.
    const std::string exported =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; settings brought over by hand\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
        "\"Foreign\"=\"not ours\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri\\REZ-128 Varomet]\r\n"
        "@=\"default\"\r\n"
        "\"DataPath\"=\"C:\\\\Daten\\\\\"\r\n"
        "\"Umlaut\"=\"Grüße\"\r\n"
        "\"WinLeft\"=dword:00000010\r\n"
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17\r\n"
        "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
        "\"Wide\"=hex(1):48,00,e4,00,00,00\r\n"
        "\"Four\"=hex(4):2a,00,00,00\r\n"
        "\"Gone\"=-\r\n"
        "this line is garbage\r\n"
        "\"Broken\"=dword:xyz\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Deleted]\r\n"
        "\"Hidden\"=\"x\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri\\REZ-128 Varomet\\Sub]\r\n";
    std::filesystem::create_directories(dir.file("config"));
    testsupport::WriteFileBytes(file, exported);

    const std::string key = "HKCU\\Software\\ZA-Duravuri\\REZ-128 Varomet\\";
    // The blob holds the bytes 0 to 23, the 24 values spread over the two lines of the continued
    // hex list.
    RegBytes blob(24);
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<std::uint8_t>(i);
    // Run on the imported file and again, through a fresh store, after a write, so the rewrite
    // must keep every imported value.
    const auto expectContent = [&] {
        EXPECT_EQ(RegRead2(key), Text("default"));
        EXPECT_EQ(RegRead2(key + "DataPath"), Text("C:\\Daten\\"));
        EXPECT_EQ(RegRead2(key + "Umlaut"), Text("Grüße"));
        EXPECT_EQ(RegRead2(key + "WinLeft"), RegValue(16));
        EXPECT_EQ(RegRead2(key + "Blob"), RegValue(blob));
        EXPECT_EQ(RegRead2(key + "Wide"), Text("H\xC3\xA4"));
        EXPECT_EQ(RegRead2(key + "Four"), RegValue(42));
        // A type this program does not use reads as empty but keeps its type.
        EXPECT_EQ(RegRead2(key + "Expand"), RegValue{});
        EXPECT_EQ(RegValueType2(RootKey::CurrentUser, "Software\\ZA-Duravuri\\REZ-128 Varomet", "Expand"), 2);
        // A deletion line and an unparsable DWORD leave no value behind.
        for (const char* missing : {"Gone", "Broken"})
            EXPECT_EQ(RegValueType2(RootKey::CurrentUser, "Software\\ZA-Duravuri\\REZ-128 Varomet", missing), 0);
        // A key marked for deletion and a key under another root yield nothing, and neither shows
        // among the subkeys.
        EXPECT_EQ(RegRead2("HKCU\\Software\\Deleted\\Hidden"), RegValue{});
        EXPECT_EQ(RegRead2("HKLM\\SOFTWARE\\Other\\Foreign"), RegValue{});
        EXPECT_EQ(RegEnumKeys2("HKCU\\Software"), Names{"ZA-Duravuri"});
        EXPECT_EQ(RegEnumKeys2(key), Names{"Sub"});
    };
    expectContent();

    // Writing keeps everything that was read, the unused type byte for byte.
    RegWrite2(key + "New", "1");
    SettingsStore fresh(file);
    mRegistry2::UseStore(&fresh);
    expectContent();
    EXPECT_EQ(RegRead2(key + "New"), Text("1"));
    // The unused type is written back with its bytes unchanged, now with LF line ends.
    EXPECT_NE(FileText().find("\n\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\n"), std::string::npos);
}

TEST_F(Registry, NamesMatchWithoutRegardToCase)
{
    // Names match regardless of case, also for letters outside ASCII; a write spelt otherwise
    // replaces the value and keeps the spelling of the first write.
    RegWrite2("HKCU\\Software\\Äpfel\\Sorte", "Boskop");
    EXPECT_EQ(RegRead2("hkey_current_user\\SOFTWARE\\äPFEL\\sORTE"), Text("Boskop"));
    RegWrite2("hkcu\\software\\ÄPFEL\\SORTE", "Elstar");
    EXPECT_EQ(RegRead2("HKCU\\Software\\Äpfel\\Sorte"), Text("Elstar"));
    EXPECT_EQ(RegEnumKeys2("HKCU\\SOFTWARE"), Names{"Äpfel"});
    // One value, spelt as first written.
    EXPECT_NE(FileText().find("[HKEY_CURRENT_USER\\Software\\Äpfel]\n\"Sorte\"=\"Elstar\"\n\n"), std::string::npos);
}

// Values are found by name however many a key holds; one taken out of the
// middle leaves the others found, in their order and spelling.
TEST(RegistryValues, AValueRemovedFromTheMiddleLeavesTheOthersFoundInOrder)
{
    // Values are kept in write order. Removing the second leaves the rest found by name in any
    // case; rewriting one keeps its place and spelling, as index 1 shows, and a new name goes to
    // the end.
    RegistryTree tree;
    for (const char* name : {"Erste", "Zweite", "Dritte", "Vierte"})
        ASSERT_TRUE(tree.Write("K", name, RegValue(std::string(name))));
    tree.Delete("k", "ZWEITE");
    ASSERT_TRUE(tree.Write("K", "dritte", RegValue(3)));
    ASSERT_TRUE(tree.Write("K", "Fünfte", RegValue(5)));
    EXPECT_EQ(tree.Find("K", "zweite"), nullptr);
    ASSERT_NE(tree.Find("K", "VIERTE"), nullptr);
    EXPECT_EQ(tree.Find("K", "VIERTE")->data, RegValue(std::string("Vierte")));
    EXPECT_EQ(tree.Find("K", "FÜNFTE")->data, RegValue(5));
    Names names;
    for (const RegistryTree::Value& value : tree.keys().at("K").values)
        names.push_back(value.name);
    EXPECT_EQ(names, (Names{"Erste", "Dritte", "Vierte", "Fünfte"}));
    EXPECT_EQ(tree.keys().at("K").values[1].value.data, RegValue(3));
}

TEST_F(Registry, CreatesAndListsKeys)
{
    // Creating a deep key also creates the keys above it; a trailing backslash, spaces around the
    // path and the bare root are accepted.
    EXPECT_TRUE(mRegistry2::RegCreateKey2("HKCU\\Software\\Tree\\b\\deep"));
    EXPECT_TRUE(mRegistry2::RegCreateKey2("HKCU\\Software\\Tree\\C\\"));
    EXPECT_TRUE(mRegistry2::RegCreateKey2(" HKCU\\Software\\Tree\\A "));
    EXPECT_TRUE(mRegistry2::RegCreateKey2("HKCU"));
    // Subkeys are listed ignoring case, so A, b, C, and a trailing backslash on the path changes
    // nothing.
    EXPECT_EQ(RegEnumKeys2("HKCU\\Software\\Tree"), (Names{"A", "b", "C"}));
    EXPECT_EQ(RegEnumKeys2("HKCU\\Software\\Tree\\"), (Names{"A", "b", "C"}));
    EXPECT_EQ(RegEnumKeys2("HKCU"), Names{"Software"});
    // No subkeys, a missing key, another root: one empty name; no path: nothing.
    EXPECT_EQ(RegEnumKeys2("HKCU\\Software\\Tree\\A"), Names{""});
    EXPECT_EQ(RegEnumKeys2("HKCU\\Software\\Nothing"), Names{""});
    EXPECT_EQ(RegEnumKeys2("HKLM\\Software"), Names{""});
    EXPECT_EQ(RegEnumKeys2("  "), Names{});

    // Keys outside HKCU, an empty path and a name with a control character cannot be created.
    EXPECT_FALSE(mRegistry2::RegCreateKey2("HKLM\\Software\\X"));
    EXPECT_FALSE(mRegistry2::RegCreateKey2("HKU\\X"));
    EXPECT_FALSE(mRegistry2::RegCreateKey2(""));
    EXPECT_FALSE(mRegistry2::RegCreateKey2("HKCU\\Bad\x01Name"));
}

TEST_F(Registry, OtherRootsAreEmptyAndReadOnly)
{
    // Writes to other roots or to an empty path are dropped without creating the file.
    RegWrite2("HKLM\\Software\\X\\Y", "v");
    RegWrite2("HKU\\.DEFAULT\\Y", "v");
    RegWrite2("", "v");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(RegRead2("HKLM\\Software\\X\\Y"), RegValue{});
    EXPECT_EQ(RegRead2("HKLM"), RegValue{});
    EXPECT_EQ(RegValueType2(RootKey::LocalMachine, "Software\\X", "Y"), 0);
}

TEST_F(Registry, CorruptFileReadsEmptyAndIsReplacedOnlyByAWrite)
{
    // Binary garbage, a file without its header and one with another version number all count as
    // damaged.
    const std::string cases[] = {
        std::string("\0\x01\xFF\xFE garbage\0", 14),
        "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=\"b\"\n",  // no header
        "Windows Registry Editor Version 6.00\n[HKEY_CURRENT_USER\\X]\n",
    };
    std::filesystem::create_directories(dir.file("config"));
    std::string copy = file + ".corrupt";
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad);
        testsupport::WriteFileBytes(file, bad);
        // A damaged file reads as empty, and a write to another root leaves it untouched.
        EXPECT_EQ(RegRead2("HKCU\\Software\\X\\a"), RegValue{});
        EXPECT_EQ(RegEnumKeys2("HKCU"), Names{""});
        RegWrite2("HKLM\\Software\\X\\a", "ignored");
        EXPECT_EQ(FileText(), bad);

        // A real write replaces the file with a fresh export after keeping the damaged content as
        // a copy.
        RegWrite2("HKCU\\Software\\X\\a", "new");
        EXPECT_EQ(RegRead2("HKCU\\Software\\X\\a"), Text("new"));
        EXPECT_EQ(FileText().rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
        EXPECT_EQ(testsupport::ReadFileBytes(copy), bad) << "each damaged file keeps a copy of its own";
        // &bad - cases is the index of this row, so after row 0 the next copy is expected at
        // .corrupt.2 and after row 1 at .corrupt.3.
        copy = file + ".corrupt." + std::to_string(&bad - cases + 2);
    }
}

// A person moving from Windows may put a registry export in the file's
// place: regedit's "5.00" export is UTF-16LE with a byte order mark, its
// "REGEDIT4" export is in the Windows code page.
TEST_F(Registry, ReadsWindowsExportsInTheirOwnEncodingAndWritesItsOwnForm)
{
    const std::string folder = "/home/anna/D\xC3\xA4rten \xC3\x9F/";  // UTF-8
    // utf16 builds UTF-16LE text behind its byte order mark: each ASCII character followed by a
    // zero byte, each char16_t of tail as low byte then high byte.
    const auto utf16 = [](std::string_view ascii, std::u16string_view tail) {
        std::string out = "\xFF\xFE";
        for (const char c : ascii)
            out += {c, '\0'};
        for (const char16_t c : tail)
            out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return out;
    };
    // Both exports share this ASCII start; the rest of the path is code-page bytes in the REGEDIT4
    // form and UTF-16 units in the 5.00 form, and both must read as the same UTF-8 folder.
    const std::string head = "[HKEY_CURRENT_USER\\Software\\X]\r\n\"DataPath\"=\"/home/anna/D";
    const std::string exports[] = {
        "REGEDIT4\r\n\r\n" + head + "\xE4rten \xDF/\"\r\n",
        utf16("Windows Registry Editor Version 5.00\r\n\r\n" + head, u"\u00E4rten \u00DF/\"\r\n"),
    };
    std::filesystem::create_directories(dir.file("config"));
    for (const std::string& exported : exports) {
        SCOPED_TRACE(exported.substr(0, 8));
        // Removing any copy left by the previous row lets the check below show that this export
        // made none.
        std::filesystem::remove(file + ".corrupt");
        testsupport::WriteFileBytes(file, exported);
        EXPECT_EQ(RegRead2("HKCU\\Software\\X\\DataPath"), Text(folder.c_str()));
        // A foreign encoding is not damage: nothing is reported and no copy is kept.
        EXPECT_EQ(store.TakeDamage(), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(file + ".corrupt"));

        RegWrite2("HKCU\\Software\\X\\Other", "x");
        const std::string written = FileText();
        // After a write the file is in the program's own form: the 5.00 header with LF, and the
        // path in UTF-8.
        EXPECT_EQ(written.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
        EXPECT_NE(written.find("\"DataPath\"=\"" + folder + "\""), std::string::npos) << written;
        EXPECT_EQ(RegRead2("HKCU\\Software\\X\\DataPath"), Text(folder.c_str()));
    }
}

// A socket bound at path (and closed again: the file stays).
bool BindSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    // path.copy writes no terminator, but the address was zeroed and the length was checked to be
    // below the size of sun_path, so the name stays terminated.
    path.copy(address.sun_path, path.size());
    // Closing the socket leaves its file on disk, which is what the test needs in the settings
    // file's place.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The names in a folder.
std::set<std::string> NamesIn(const std::string& folder)
{
    // Used to show that nothing was made beside the settings file.
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Settings that are there and cannot be read (another user's file, a read
// that fails, a folder, FIFO or device in the file's place, a link whose
// target is missing, a link to itself, a path under a file) read as empty,
// are said once, naming what stands there or why, and are never written:
// every write is refused, and nothing is made in their place or beside
// them, not even the lock, nor at a missing link's target. Only a path
// where nothing at all stands means that there are no settings yet.
TEST_F(Registry, SettingsThatCannotBeReadAreNeverWrittenOver)
{
    namespace fs = std::filesystem;
    using Standing = SettingsDamage::Standing;
    const std::string key = "Software\\ZA-Duravuri\\REZ-128 Varomet";
    const std::string settings = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + key +
                                 "]\n\"Language\"=\"Deutsch\"\n";
    const fs::path folder = dir.file("config");
    // The link's target in a share that is not mounted.
    const fs::path share = dir.path() / "share";
    enum class Kind { AnotherUsersFile, FailingRead, Folder, Fifo, Socket, BrokenLink, LinkLoop, UnderAFile };
    // Each case gives the errno and the kind of thing standing there that the damage record must
    // carry; a FIFO and a socket are named by what stands there, with error 0.
    struct Case {
        const char* what;
        Kind kind;
        int error;
        Standing standing;
    } const cases[] = {
        {"another user's file", Kind::AnotherUsersFile, EACCES, Standing::File},
        {"a read that fails", Kind::FailingRead, EIO, Standing::File},
        {"a folder in its place", Kind::Folder, EISDIR, Standing::Folder},
        {"a FIFO in its place", Kind::Fifo, 0, Standing::Fifo},
        {"a socket in its place", Kind::Socket, 0, Standing::Socket},
        {"a link into a share that is not mounted", Kind::BrokenLink, ENOENT, Standing::BrokenLink},
        {"a link to itself", Kind::LinkLoop, ELOOP, Standing::File},
        {"a path under a file", Kind::UnderAFile, ENOTDIR, Standing::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // For UnderAFile the settings file is a plain file and the store is opened on a path
        // beneath it, which fails with ENOTDIR.
        const std::string where = c.kind == Kind::UnderAFile ? file + "/registry" : file;
        // failing is filled only for FailingRead, with the EIO that the record must then carry,
        // and reset before the checks.
        std::optional<testsupport::FailingReads> failing;
        switch (c.kind) {
        case Kind::AnotherUsersFile:
            // The open modes given to the folders leave the file's own mode as the only bar to
            // reading, and as the folder stays writable a refused write shows the store declining
            // by itself; as root, mode 0 would not stop a read, so the file keeps 0600 and the
            // other user is kept out by that.
            testsupport::WriteFileBytes(file, settings);
            // Without root the test's own user stands for the other user:
            // it may not read a file of mode 0000 either.
            ::chmod(file.c_str(), ::geteuid() == 0 ? 0600 : 0);
            ::chmod(dir.path().c_str(), 0755);
            ::chmod(folder.c_str(), 0777);
            break;
        case Kind::FailingRead:
            testsupport::WriteFileBytes(file, settings);
            failing.emplace(file, EIO);
            break;
        case Kind::Folder:
            fs::create_directory(file);
            testsupport::WriteFileBytes(file + "/inside", settings);
            break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
        case Kind::Socket: ASSERT_TRUE(BindSocket(file)); break;
        case Kind::BrokenLink: fs::create_symlink(share / "registry", file); break;
        case Kind::LinkLoop: fs::create_symlink("registry", file); break;
        case Kind::UnderAFile: testsupport::WriteFileBytes(file, settings); break;
        }
        // The snapshot is taken before the store is made, so anything it creates, a lock included,
        // shows in the comparison below.
        const std::set<std::string> before = NamesIn(folder.string());
        // Only the first case runs as another user, and only from here on, so the setup above was
        // done by the test's own user.
        std::optional<testsupport::AsAnotherUser> user;
        if (c.kind == Kind::AnotherUsersFile)
            user.emplace();
        SettingsStore there(where);

        EXPECT_EQ(there.Read(key, "Language").type, platform::REG_NONE);
        SettingsDamage unreadable = Damage(SettingsDamage::Kind::Unreadable, where);
        unreadable.error = c.error;
        unreadable.standing = c.standing;
        EXPECT_EQ(there.TakeDamage(), unreadable);
        EXPECT_EQ(there.TakeDamage(), std::nullopt) << "said once";
        // Each kind of change must be refused, with the path in quotes in its error text.
        const platform::IoResult refusals[] = {
            there.Write(key, "Language", Text("English")),
            there.WriteBatch(key, {{"WinTop", Text("16")}}),
            there.Delete(key, "Language"),
            there.CreateKey(key + "\\Plot"),
            there.Update([&](RegistryTree& tree) { return tree.Write(key, "OpenFile", Text("/data/1.rez")); }),
        };
        for (const platform::IoResult& refused : refusals) {
            EXPECT_FALSE(refused);
            EXPECT_NE(refused.error.find("\"" + where + "\""), std::string::npos) << refused.error;
        }
        EXPECT_EQ(there.Read(key, "Language").type, platform::REG_NONE);
        // The other user and the failing reads end before the file is looked at.
        user.reset();
        failing.reset();

        EXPECT_EQ(NamesIn(folder.string()), before) << "nothing made in its place or beside it";
        // Each thing must stand as before; the file of mode 0 is given 0600 again so its content
        // can be compared, then falls through to the same check.
        switch (c.kind) {
        case Kind::AnotherUsersFile:
            ::chmod(file.c_str(), 0600);
            [[fallthrough]];
        case Kind::FailingRead:
        case Kind::UnderAFile: EXPECT_EQ(FileText(), settings); break;
        case Kind::Folder: EXPECT_EQ(testsupport::ReadFileBytes(file + "/inside"), settings); break;
        case Kind::Fifo: EXPECT_TRUE(fs::is_fifo(file)); break;
        case Kind::Socket: EXPECT_TRUE(fs::is_socket(file)); break;
        case Kind::BrokenLink:
            EXPECT_EQ(fs::read_symlink(file), share / "registry");
            EXPECT_FALSE(fs::exists(share)) << "nothing made at its target";
            break;
        case Kind::LinkLoop: EXPECT_EQ(fs::read_symlink(file), "registry"); break;
        }
    }

    // A FIFO is never opened in a way that waits for a writer.
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ::alarm(20);  // a read that blocks on the FIFO ends the test instead of hanging it
    EXPECT_EQ(RegRead2("HKCU\\Software\\X\\a"), RegValue{});
    RegWrite2("HKCU\\Software\\X\\a", "new");
    ::alarm(0);
    EXPECT_TRUE(fs::is_fifo(file));

    // Nothing at all there, also in a folder that is missing: no settings
    // yet, and the first write makes them.
    fs::remove_all(folder);
    // Neither share nor its config folder exists, as the broken-link case checked, so this means
    // no settings yet: no damage, and the first write makes the folders.
    SettingsStore none((share / "config" / "registry").string());
    EXPECT_EQ(none.TakeDamage(), std::nullopt);
    EXPECT_TRUE(none.Write(key, "Language", Text("Deutsch")));
    EXPECT_EQ(none.Read(key, "Language").data, Text("Deutsch"));
}

// A settings file that is a link to a file (a settings file kept in a
// synchronised folder) is read through the link and written through it:
// the file it leads to, through every link on the way, is replaced by a
// new one made beside it, and the link stays as it was. A damaged file
// behind a link keeps its copy beside itself, where the next write does not
// reach it.
TEST_F(Registry, ALinkToAFileIsWrittenThrough)
{
    namespace fs = std::filesystem;
    const std::string key = "Software\\ZA-Duravuri\\REZ-128 Varomet";
    const fs::path synced = dir.path() / "synced";
    const fs::path target = synced / "settings" / "registry";
    fs::create_directories(target.parent_path());
    fs::create_directories(dir.file("config"));
    // A separate store makes the target file; its lock is removed so that only the file stands in
    // that folder for the check further on.
    ASSERT_TRUE(SettingsStore(target.string()).Write(key, "Language", Text("Deutsch")));
    fs::remove(target.string() + ".lock");
    ::chmod(target.c_str(), 0640);
    // Two links on the way, one of them relative.
    fs::create_symlink("settings/registry", synced / "current");
    // file points by absolute path at synced/current, which points relatively at
    // settings/registry.
    fs::create_symlink(synced / "current", file);
    const ino_t written = InodeOf(target.string());

    EXPECT_EQ(store.Read(key, "Language").data, Text("Deutsch"));
    ASSERT_TRUE(store.Write(key, "WinTop", Text("16")));
    EXPECT_EQ(fs::read_symlink(file), synced / "current") << "the link stays";
    EXPECT_EQ(fs::read_symlink(synced / "current"), "settings/registry");
    // A new inode shows the target was replaced by a new file rather than rewritten in place, yet
    // it keeps mode 0640.
    EXPECT_NE(InodeOf(target.string()), written) << "replaced whole";
    SettingsStore fresh(target.string());
    EXPECT_EQ(fresh.Read(key, "Language").data, Text("Deutsch"));
    EXPECT_EQ(fresh.Read(key, "WinTop").data, Text("16"));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "its permissions kept";
    EXPECT_EQ(NamesIn(target.parent_path().string()), std::set<std::string>{"registry"}) << "nothing left beside it";
    // The lock is made beside the link in config, not beside the target.
    EXPECT_EQ(NamesIn(dir.file("config")), (std::set<std::string>{"registry", "registry.lock"}));

    // What others write through the link is seen.
    ASSERT_TRUE(fresh.Write(key, "WinTop", Text("32")));
    EXPECT_EQ(store.Read(key, "WinTop").data, Text("32"));

    // Garbage at the target is reported under the link's path while its copy lies beside the
    // target, and the next write leaves that copy alone.
    testsupport::WriteFileBytes(target.string(), "garbage");
    SettingsDamage notSettings = Damage(SettingsDamage::Kind::NotSettings, file);
    notSettings.copy = target.string() + ".corrupt";
    EXPECT_EQ(store.TakeDamage(), notSettings);
    ASSERT_TRUE(store.Write(key, "WinTop", Text("48")));
    EXPECT_EQ(testsupport::ReadFileBytes(target.string() + ".corrupt"), "garbage");
    EXPECT_EQ(fs::read_symlink(file), synced / "current");
    EXPECT_EQ(SettingsStore(target.string()).Read(key, "WinTop").data, Text("48"));
}

// Settings in a folder this user may not write: they are read, every write
// fails and says why, and the file stays as it was.
TEST_F(Registry, SettingsInAFolderThatCannotBeWrittenAreReadAndLeftAsTheyAre)
{
    namespace fs = std::filesystem;
    const std::string key = "Software\\ZA-Duravuri\\REZ-128 Varomet";
    ASSERT_TRUE(store.Write(key, "Language", Text("Deutsch")));
    // The lock is removed so that the folder holds only the settings file, which the last check
    // relies on.
    fs::remove(file + ".lock");
    const std::string before = FileText();
    const ino_t inode = InodeOf(file);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    ::chmod(dir.file("config").c_str(), 0555);
    {
        // The other user may read the file but not write in its folder: reads work with no damage,
        // and the write fails with an error naming the file and the text for EACCES.
        testsupport::AsAnotherUser user;
        SettingsStore shared(file);
        EXPECT_EQ(shared.Read(key, "Language").data, Text("Deutsch"));
        EXPECT_EQ(shared.TakeDamage(), std::nullopt);
        const platform::IoResult refused = shared.Write(key, "Language", Text("English"));
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.error.find(file), std::string::npos) << refused.error;
        EXPECT_NE(refused.error.find(std::strerror(EACCES)), std::string::npos) << refused.error;
        EXPECT_EQ(shared.Read(key, "Language").data, Text("Deutsch"));
    }
    ::chmod(dir.file("config").c_str(), 0755);
    // Afterwards the file has the same content and inode, and no lock or temporary file was left
    // in the folder.
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(InodeOf(file), inode);
    EXPECT_EQ(NamesIn(dir.file("config")), std::set<std::string>{"registry"});
}

TEST_F(Registry, AnUnreadableFileIsReportedOnceWithWhereItsCopyIs)
{
    std::filesystem::create_directories(dir.file("config"));
    // TakeDamage already finds the garbage and has its copy kept before any write.
    testsupport::WriteFileBytes(file, "garbage");
    SettingsDamage notSettings = Damage(SettingsDamage::Kind::NotSettings, file);
    notSettings.copy = file + ".corrupt";
    EXPECT_EQ(store.TakeDamage(), notSettings);
    EXPECT_EQ(testsupport::ReadFileBytes(file + ".corrupt"), "garbage");
    EXPECT_EQ(FileText(), "garbage");  // the file itself waits for the next write
    EXPECT_EQ(store.TakeDamage(), std::nullopt);
    RegWrite2("HKCU\\Software\\X\\a", "new");
    // The write replaces the file without reporting anything new.
    EXPECT_EQ(store.TakeDamage(), std::nullopt);

    // The next damaged file keeps a copy of its own beside the first.
    testsupport::WriteFileBytes(file, "garbage again");
    notSettings.copy = file + ".corrupt.2";
    EXPECT_EQ(store.TakeDamage(), notSettings);
    EXPECT_EQ(testsupport::ReadFileBytes(file + ".corrupt"), "garbage");
    EXPECT_EQ(testsupport::ReadFileBytes(file + ".corrupt.2"), "garbage again");

    // Where no copy can be kept (every name for one is taken), why is said
    // instead.
    for (int number = 3; number <= platform::kMostKeptCopies; ++number)
        testsupport::WriteFileBytes(file + ".corrupt." + std::to_string(number), "");
    // With .corrupt, .corrupt.2 and every number from 3 up to kMostKeptCopies taken, no name is
    // free: the record has no copy and copyError EEXIST instead.
    testsupport::WriteFileBytes(file, "garbage a third time");
    SettingsDamage notKept = Damage(SettingsDamage::Kind::NotSettings, file);
    notKept.copyError = EEXIST;
    EXPECT_EQ(store.TakeDamage(), notKept);

    // A file that cannot be read at all (here a link to itself) is said
    // too, and left alone.
    std::filesystem::remove(file);
    // A link to itself gives ELOOP, is reported as unreadable once, and the link stays.
    std::filesystem::create_symlink(file, file);
    SettingsDamage unreadable = Damage(SettingsDamage::Kind::Unreadable, file);
    unreadable.error = ELOOP;
    EXPECT_EQ(store.TakeDamage(), unreadable);
    EXPECT_EQ(store.TakeDamage(), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(file));
}

// A key line cut before its "]" (the end of a line lost) takes the values
// below it with it: what can be read is read, and the rest is not lost
// without a word: the file is kept as a copy and the person told.
TEST_F(Registry, ADamagedKeyLineIsReportedAndTheFileKeptWhileTheRestIsRead)
{
    const std::string damaged = "Windows Registry Editor Version 5.00\n"
                                "\n"
                                "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri\\REZ-128 Varomet\\Plot]\n"
                                "\"Unit\"=\"F\"\n"
                                "\n"
                                "[HKEY_CURRENT_USER\\Software\\ZA-Duravuri\\REZ-128 Varomet\n"
                                "\"DataPath\"=\"/home/anna/Daten/\"\n"
                                "\"Update.Check\"=\"1\"\n"
                                "\n"
                                "[HKEY_CURRENT_USER\\Software\\Other]\n"
                                "\"x\"=dword:00000001\n";
    std::filesystem::create_directories(dir.file("config"));
    testsupport::WriteFileBytes(file, damaged);

    SettingsDamage atLine = Damage(SettingsDamage::Kind::DamagedAtLine, file);
    atLine.line = 6;
    atLine.copy = file + ".corrupt";
    // The copy is made at once and holds the damaged text byte for byte.
    EXPECT_EQ(store.TakeDamage(), atLine);
    EXPECT_EQ(testsupport::ReadFileBytes(file + ".corrupt"), damaged);
    EXPECT_EQ(RegRead2("HKCU\\Software\\ZA-Duravuri\\REZ-128 Varomet\\Plot\\Unit"), Text("F"));
    EXPECT_EQ(RegRead2("HKCU\\Software\\Other\\x"), RegValue(1));
    EXPECT_EQ(RegRead2("HKCU\\Software\\ZA-Duravuri\\REZ-128 Varomet\\DataPath"), RegValue{});
    EXPECT_EQ(store.TakeDamage(), std::nullopt) << "said once";

    RegWrite2("HKCU\\Software\\ZA-Duravuri\\REZ-128 Varomet\\Lang", "Deutsch");
    EXPECT_NE(FileText().find("\"Unit\"=\"F\""), std::string::npos) << "what was read is written back";
    EXPECT_EQ(testsupport::ReadFileBytes(file + ".corrupt"), damaged) << "the copy stays";
    EXPECT_EQ(store.TakeDamage(), std::nullopt);
}

TEST(RegistryText, TellsTheFirstLineItCouldNotPlace)
{
    struct Case {
        const char* lines;  // after the header and a key line of the user's root
        std::size_t damagedLine;
    };
    const Case cases[] = {
        {"\"a\"=\"b\"\n; a comment\n", 0},
        {"\"a\"=-\n[-HKEY_CURRENT_USER\\Gone]\n\"b\"=\"c\"\n", 0},               // an import's deletions
        {"[HKEY_LOCAL_MACHINE\\Software]\n\"a\"=\"b\"\n", 0},                    // another root
        {"[HKEY_CURRENT_USER\\Cut\n\"a\"=\"b\"\n", 3},                             // no "]"
        {"\"a\"=\"b\"\n[HKEY_CURENT_USER\\Typo]\n\"c\"=\"d\"\n", 4},           // no such root
        {"\"a\"=dword:xyz\n", 3},
        {"\"a\"=\"open\n", 3},
        {"garbage\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // 99 starts it off every expected value, so the parser must set it, even to 0.
        std::size_t damagedLine = 99;
        const auto tree = platform::ParseRegistryText(
            std::string("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n") + c.lines, &damagedLine);
        ASSERT_TRUE(tree);
        EXPECT_EQ(damagedLine, c.damagedLine);
    }
    std::size_t damagedLine = 99;
    // Without a header there is no tree at all.
    EXPECT_TRUE(platform::ParseRegistryText("\"a\"=\"b\"\n", &damagedLine) == std::nullopt);
    EXPECT_TRUE(platform::ParseRegistryText("Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", &damagedLine));
    EXPECT_EQ(damagedLine, 2u) << "a value before any key";
}

TEST(RegistryText, NoInputCrashesTheReader)
{
    // Every prefix of this file is parsed, so tokens are cut at each possible byte.
    const std::string valid = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                              "@=\"x\"\n\"b\"=hex:01,02,\\\n  03\n\"c\"=hex(1):41,00\n\"d\"=dword:1\n";
    for (std::size_t n = 0; n <= valid.size(); ++n)
        (void)platform::ParseRegistryText(valid.substr(0, n));
    const char* lines[] = {"\"a\"=hex(",        "\"a\"=hex(ffffffffff):00", "\"a",      "[",
                           "[]",                "@",                         "@=",       "\"a\"=\"open",
                           "\"a\"=hex:1,2,\\",  "\"a\"=hex:100",             "\"a\"=hex:,", "\"a\"=dword:123456789",
                           "\"a\"=hex(1):41",   "[HKEY_CURRENT_USER\\\\x]",  "\"\\",     "\"a\"=\"b\" tail"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Each odd line follows a REGEDIT4 header and a key line with the short root name, which
        // must still be read.
        const auto tree = platform::ParseRegistryText(std::string("REGEDIT4\n[HKCU\\K]\n") + line + "\n");
        ASSERT_TRUE(tree);
        ASSERT_TRUE(tree->HasKey("K"));
        // Only the odd-length UTF-16 text is a value (its stray byte dropped).
        EXPECT_EQ(tree->keys().at("K").values.size(), std::string_view(line) == "\"a\"=hex(1):41" ? 1u : 0u);
    }
}

TEST_F(Registry, AnUnwritableFolderFailsQuietlyThroughThePathFunctions)
{
    testsupport::WriteFileBytes(dir.file("plain"), "x");
    // The store's folder would lie beneath a plain file: Write fails and names the path, and the
    // path functions drop the write without a word, leaving the value unread.
    SettingsStore blocked(dir.file("plain/registry"));
    const auto result = blocked.Write("Software\\X", "a", Text("b"));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("plain/registry"), std::string::npos);
    mRegistry2::UseStore(&blocked);
    RegWrite2("HKCU\\Software\\X\\a", "b");
    EXPECT_EQ(RegRead2("HKCU\\Software\\X\\a"), RegValue{});
}

TEST_F(Registry, ReadsSeeWhatOthersWroteAndWritesKeepIt)
{
    // Two stores on one file: each read sees what the other wrote, and a write merges with the
    // file as it is now, so store's write of y keeps other's later x of 4 and its z.
    SettingsStore other(file);
    ASSERT_TRUE(store.Write("Software\\S", "x", RegValue(1)));
    EXPECT_EQ(other.Read("Software\\S", "x").data, RegValue(1));
    ASSERT_TRUE(other.Write("Software\\S", "x", RegValue(2)));
    ASSERT_TRUE(other.Write("Software\\S", "z", RegValue(3)));
    EXPECT_EQ(store.Read("Software\\S", "x").data, RegValue(2));
    // store has not looked since; its write must not bring back what it saw.
    ASSERT_TRUE(other.Write("Software\\S", "x", RegValue(4)));
    ASSERT_TRUE(store.Write("Software\\S", "y", RegValue(5)));
    EXPECT_EQ(other.Read("Software\\S", "x").data, RegValue(4));
    EXPECT_EQ(other.Read("Software\\S", "y").data, RegValue(5));
    EXPECT_EQ(other.Read("Software\\S", "z").data, RegValue(3));

    // An editor that rewrites the file in place is noticed too.
    std::string edited = FileText();
    // The 14 characters of dword:00000005 are replaced by a quoted text, rewriting the file in
    // place; the next read must see it.
    edited.replace(edited.find("dword:00000005"), 14, "\"edited by hand\"");
    testsupport::WriteFileBytes(file, edited);
    EXPECT_EQ(store.Read("Software\\S", "y").data, Text("edited by hand"));
}

TEST_F(Registry, UpdateLooksAndWritesAsOneStep)
{
    const std::string key = "Software\\ZA-Duravuri\\REZ-128 Varomet";
    // The hand-over of a file to the running instance: only into an empty slot.
    const auto handOver = [&](SettingsStore& s, const std::string& path) {
        bool handed = false;
        // Update hands the current tree to the callback, which fills the slot only if it is
        // missing or empty. Update reports success even when the callback declines, and then
        // writes nothing.
        EXPECT_TRUE(s.Update([&](RegistryTree& tree) {
            const platform::StoredValue* slot = tree.Find(key, "OpenFile");
            if (slot && slot->data != Text(""))
                return false;
            return handed = tree.Write(key, "OpenFile", RegValue(path));
        }));
        return handed;
    };
    SettingsStore second(file);
    EXPECT_TRUE(handOver(store, "/data/1.rez"));
    const ino_t written = InodeOf(file);
    EXPECT_FALSE(handOver(second, "/data/2.rez"));
    EXPECT_EQ(InodeOf(file), written);  // a refused update writes nothing
    ASSERT_TRUE(store.Write(key, "OpenFile", Text("/data/1.rez")));
    EXPECT_EQ(InodeOf(file), written);  // nor does one that changes nothing
    EXPECT_EQ(store.Read(key, "OpenFile").data, Text("/data/1.rez"));
    // Delete matches the name in any case, freeing the slot for the second store.
    ASSERT_TRUE(store.Delete(key, "openfile"));
    EXPECT_TRUE(handOver(second, "/data/2.rez"));
    EXPECT_EQ(store.Read(key, "OpenFile").data, Text("/data/2.rez"));

    // A batch is all or nothing.
    EXPECT_FALSE(store.WriteBatch(key, {{"A", RegValue(1)}, {"bad\nname", RegValue(2)}}));
    // A name with a line break fails the whole batch, so the valid value A written with it is
    // absent too.
    EXPECT_EQ(store.Read(key, "A").type, platform::REG_NONE);
    ASSERT_TRUE(store.WriteBatch(key, {{"A", RegValue(1)}, {"B", Text("b")}}));
    EXPECT_EQ(second.Read(key, "A").data, RegValue(1));
    EXPECT_EQ(second.Read(key, "B").data, Text("b"));
}

TEST(SettingsStoreProcesses, TwoProcessesWritingAtOnceLoseNothing)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("registry");
    constexpr int kEach = 60;
    const auto name = [](const char* who, int i) { return who + std::to_string(i); };

    // The child writes 60 values through its own store while the parent writes 60 and reads
    // between writes; all 120 must survive.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store(file);
        bool ok = true;
        // ok comes last so that each write runs even after one failed; _exit ends the child
        // without atexit handlers, reporting only through its exit status.
        for (int i = 0; i < kEach; ++i)
            ok = store.Write("Software\\Race", name("child", i), RegValue(i)).ok && ok;
        ::_exit(ok ? 0 : 1);
    }
    SettingsStore store(file);
    for (int i = 0; i < kEach; ++i) {
        ASSERT_TRUE(store.Write("Software\\Race", name("parent", i), RegValue(i)));
        (void)store.Read("Software\\Race", name("child", i));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(store.Read("Software\\Race", name("child", i)).data, RegValue(i)) << i;
        EXPECT_EQ(store.Read("Software\\Race", name("parent", i)).data, RegValue(i)) << i;
    }
}

// An absolute XDG_CONFIG_HOME is used; a relative one is ignored as if unset, falling back to
// HOME/.config. The saved value is put back at the end, and if there was none the variable stays
// unset.
TEST(SettingsStorePath, FollowsXdgConfigHome)
{
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedXdg ? savedXdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), "/srv/conf/ZA-Duravuri/registry");
    ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), home + "/.config/ZA-Duravuri/registry");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::DefaultPath(), home + "/.config/ZA-Duravuri/registry");
    if (savedXdg)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
