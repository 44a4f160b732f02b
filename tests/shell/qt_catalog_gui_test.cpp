// Qt's own dialogs speak the interface language: after switching to German
// the file dialog, the print dialog, a question and an input box show no
// caption they show in English (only the few that are the same in both
// languages), and switching back brings English back.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include "platform/SettingsStore.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/Ui.h"
#include "shell/Language.h"
#include "shell/LanguageCatalog.h"
#include "shell/Languages.h"
#include "support/TestSupport.h"

using namespace shell;

namespace {

const testsupport::IsolatedUser kUser;

TEST(LanguageCatalog, FindsTheLocaleOfALanguageByItsEnglishOrOwnName)
{
    const std::pair<const char*, QLocale::Language> cases[] = {
        {"Deutsch", QLocale::German},   {"&Deutsch", QLocale::German},  {"german", QLocale::German},
        {"English", QLocale::English},  {"Fran\u00e7ais", QLocale::French}, {"Francais", QLocale::French},
        {"ESPA\u00d1OL", QLocale::Spanish}, {"Nederlands", QLocale::Dutch}, {"polski", QLocale::Polish},
    };
    for (const auto& [name, language] : cases) {
        const std::optional<QLocale> locale = LocaleOfLanguage(name);
        ASSERT_TRUE(locale) << name;
        EXPECT_EQ(locale->language(), language) << name;
    }
    for (const char* unknown : {"", "  ", "Klingonisch", "Deutsch (Schweiz)"})
        EXPECT_FALSE(LocaleOfLanguage(unknown)) << unknown;
}

// Every caption a dialog shows: its title, labels, buttons, group and tab
// titles, column heads, combo box entries and tool tips, without "&" and
// a trailing ":" (a text without a letter, such as "...", is no caption).
std::set<QString> Captions(QDialog& dialog)
{
    std::set<QString> captions;
    const auto add = [&](QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        if (text.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
            captions.insert(text);
    };
    add(dialog.windowTitle());
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        add(w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            add(group->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                add(header->model()->headerData(i, header->orientation()).toString());
    }
    return captions;
}

// Opens a dialog through run and notes the captions of the modal dialog it
// shows, then closes it.
std::set<QString> CaptionsOf(const std::function<void()>& run)
{
    std::set<QString> captions;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        captions = Captions(*dialog);
        dialog->reject();
    });
    run();
    return captions;
}

class QtCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path() / "prog");
        ASSERT_TRUE(languages.SaveLang("2.20"));
        languages.ChkLang();
        printer.setOutputFormat(QPrinter::PdfFormat);  // the same dialog with or without CUPS printers
    }
    void TearDown() override
    {
        languages.SetLang("English");
        Language::CurrentTable() = LangTable();
    }

    // The captions of each standard dialog the program shows.
    std::map<std::string, std::set<QString>> Dialogs()
    {
        platform::QtUi qt;
        platform::FileDialogPlan open;
        open.title = QStringLiteral("Varomet");
        open.folder = QString::fromStdString(dir.path().string()) + QLatin1Char('/');
        open.nameFilters = {QStringLiteral("REZ (*.rez)")};
        platform::FileDialogPlan save = open;
        save.mode = platform::FileDialogMode::Save;
        save.fileName = QStringLiteral("chart");
        return {
            {"open", CaptionsOf([&] { qt.FileDialog(open, nullptr); })},
            {"save", CaptionsOf([&] { qt.FileDialog(save, nullptr); })},
            {"print", CaptionsOf([&] { qt.PrintDialog(printer, nullptr, platform::PrintDialogPlan{}); })},
            {"question", CaptionsOf([&] {
                 qt.MsgBox(QStringLiteral("Varomet"), platform::MsgStyle::YesNoCancel, QStringLiteral("Varomet"));
             })},
            {"input", CaptionsOf([&] { qt.InputBox(QStringLiteral("Varomet"), QStringLiteral("Varomet"), {}); })},
        };
    }

    testsupport::TempDir dir;
    platform::SettingsStore store{dir.file("config/registry")};
    ShellSettings settings{store};
    MainOptions options;
    StringLists lists;
    Languages languages{options, settings, lists, dir.file("prog/varomet.")};
    QPrinter printer;
};

TEST_F(QtCatalogTest, StandardDialogsShowNoEnglishCaptionInGerman)
{
    languages.SetLang("English");
    const auto english = Dialogs();
    languages.SetLang("Deutsch");
    const auto german = Dialogs();
    // Words that are the same in both languages, and our own texts.
    const std::set<QString> same = {QStringLiteral("OK"), QStringLiteral("Name"), QStringLiteral("Varomet"),
                                    QStringLiteral("REZ (*.rez)"), QStringLiteral("chart"), QStringLiteral("Duplex"),
                                    QStringLiteral("PDF"), QStringLiteral("A4")};
    for (const auto& [dialog, captions] : english) {
        SCOPED_TRACE(dialog);
        ASSERT_GT(captions.size(), 1u) << "the dialog was shown";
        QStringList untranslated;
        for (const QString& caption : captions)
            if (german.at(dialog).count(caption) && !same.count(caption) && !caption.startsWith(QLatin1Char('/')))
                untranslated << caption;
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QStringLiteral(" | ")).toStdString();
    }
    // The captions named by people who tried it.
    EXPECT_TRUE(german.at("open").count(QStringLiteral("Suchen in")));
    EXPECT_TRUE(german.at("question").count(QStringLiteral("Abbrechen")));
    EXPECT_TRUE(german.at("print").count(QStringLiteral("Drucken")));

    languages.SetLang("&English");
    EXPECT_TRUE(Dialogs().at("question").count(QStringLiteral("Cancel")));
}

} // namespace
