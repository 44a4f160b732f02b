// Access keys (Alt + the underlined letter) of the controls a person can
// reach at one time: the menu bar, the side bar's panel of the connected
// logger in the state it is in, and the active chart window. Two controls
// sharing a letter make the key ambiguous: it moves the focus between them
// or does nothing. Checked in English and in German.

#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

#include "german_table_support.h"
#include "shell/ControlTexts.h"
#include "shell/Language.h"
#include "shell/LanguageFile.h"

namespace {

using shell::Language::LangLine;

// The letter Qt underlines: after the first "&" that is not "&&".
QString AccessKey(const std::string& caption)
{
    const QString text = QString::fromStdString(caption);
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

// Controls (object names) that are enabled and shown together.
using Group = std::vector<std::string>;
const Group kMenuBar = {"mnuFile", "mnuChart", "mnuLogger", "mnuOptions", "mnuWindow", "mnuHelp"};
const Group kTimerMenu = {"mnuTimer"};  // while a REZ 128 is connected
const Group kChart = {"cbAll", "ckDWM_0", "ckDWM_1", "ckDWM_2"};
const Group kRez128Stopped = {"cbStart", "cbDownload", "opInterval1", "opInterval5", "opModeT", "opModeTH"};
const Group kRez128Recording = {"cbStop"};
const Group kRez500Idle = {"cbDownload5", "cbClear5",  "opInterval10", "opInterval60",
                           "opInterval300", "opMode5T", "opMode5TH"};
const Group kRez500Recording = {"cbDownload5"};

std::vector<Group> ReachableTogether()
{
    const auto join = [](std::initializer_list<const Group*> groups) {
        Group all;
        for (const Group* group : groups)
            all.insert(all.end(), group->begin(), group->end());
        return all;
    };
    return {join({&kMenuBar, &kTimerMenu, &kRez128Stopped, &kChart}),
            join({&kMenuBar, &kTimerMenu, &kRez128Recording, &kChart}),
            join({&kMenuBar, &kRez500Idle, &kChart}), join({&kMenuBar, &kRez500Recording, &kChart})};
}

// Every control that carries an access key, by object name, with its
// caption in English and in German.
struct Captions {
    std::string english, german;
};
std::map<std::string, Captions> KeyedControls()
{
    const shell::LangTable german(shell::LanguageFileLines(shelltest::GermanTableBytes()));
    std::map<std::string, Captions> out;
    for (const auto* lines : {&shell::Language::LangDefMain(), &shell::Language::LangDefPlot()})
        for (const LangLine& line : *lines) {
            if (line.IsStringItem() || line.IsSeparator())
                continue;
            const shell::ControlText& control = *line.control;
            // Items inside a menu are reached only with their menu open.
            const bool inAMenu = control.kind == shell::ControlKind::Menu && !control.parent.empty();
            if (inAMenu || control.role == shell::MenuRole::Submenu || AccessKey(line.caption).isEmpty())
                continue;
            const std::string fields = german.LangItem(line.key);
            out[shell::ObjectName(control)] = {line.caption, fields.substr(0, fields.find('|'))};
        }
    return out;
}

TEST(AccessKeys, NoTwoControlsReachableTogetherShareALetterInEitherLanguage)
{
    const std::map<std::string, Captions> controls = KeyedControls();
    std::set<std::string> grouped;
    for (const Group& group : ReachableTogether())
        for (const bool inGerman : {false, true}) {
            std::map<QString, std::string> taken;
            for (const std::string& name : group) {
                grouped.insert(name);
                const auto found = controls.find(name);
                ASSERT_NE(found, controls.end()) << name << " has an access key";
                const std::string& caption = inGerman ? found->second.german : found->second.english;
                const QString key = AccessKey(caption);
                ASSERT_FALSE(key.isEmpty()) << caption;
                const auto [other, fresh] = taken.emplace(key, caption);
                EXPECT_TRUE(fresh) << "Alt+" << key.toStdString() << ": \"" << caption << "\" and \""
                                   << other->second << "\"";
            }
        }
    // A control with an access key that is in no group was forgotten here.
    for (const auto& [name, captions] : controls)
        EXPECT_TRUE(grouped.contains(name)) << name << " (\"" << captions.english << "\")";
}

} // namespace
