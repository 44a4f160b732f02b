#include "shell/InstanceHandOver.h"

#include <QDir>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Numbers.h"
#include "platform/RegistryTree.h"
#include "platform/Text.h"
#include "platform/qt/FileNames.h"

namespace shell {

namespace {

constexpr char kOpenFile[] = "OpenFile";
constexpr char kReload[] = "Reload";
constexpr char kRaise[] = "Raise";

// The value as text: a text value as it is, a number as its decimal text,
// bytes as they are (a file name that is not UTF-8); empty for a missing
// value.
std::string TextOf(const platform::StoredValue* value)
{
    if (!value)
        return {};
    if (const auto* text = std::get_if<std::string>(&value->data))
        return *text;
    if (const auto* bytes = std::get_if<platform::RegBytes>(&value->data))
        return std::string(bytes->begin(), bytes->end());
    if (const auto* number = std::get_if<std::int32_t>(&value->data))
        return std::to_string(*number);
    return {};
}

} // namespace

std::optional<NotOpenable> WhyNotOpenable(const QString& path)
{
    if (path.isEmpty())
        return NotOpenable{strLabels::ReasonNoFileNamed};
    // stat, never open: opening a FIFO would wait for a writer.
    struct stat info {};
    if (::stat(platform::FileNameBytes(path).constData(), &info) != 0)
        return NotOpenable{strLabels::ReasonMissing, errno};
    if (S_ISDIR(info.st_mode))
        return NotOpenable{strLabels::ReasonFolder};
    if (!S_ISREG(info.st_mode))
        return NotOpenable{strLabels::ReasonNotRegular};
    if (info.st_size == 0)
        return NotOpenable{strLabels::ReasonEmpty};
    return std::nullopt;
}

std::string ReasonText(const StringLists& texts, const NotOpenable& why)
{
    return why.systemError != 0 ? SystemReason(texts, why.systemError) : texts[why.reason];
}

bool IsOpenableFile(const QString& path)
{
    return !WhyNotOpenable(path);
}

QString AbsoluteArgument(const QString& argument)
{
    if (argument.isEmpty())
        return {};
    if (argument.startsWith(u'/'))
        return QDir::cleanPath(argument);
    // The working folder as bytes too, so that no part of the name is lost.
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    return QDir::cleanPath(platform::FileNameFromBytes(QByteArray::fromStdString(here)) + u'/' + argument);
}

namespace {

// Waits until the running instance has taken value from "OpenFile"; when it
// has not by deadline, takes it back in one locked step (unless it is taken
// in that very moment), so that no later start opens it unasked.
HandOverResult AwaitTaking(platform::SettingsStore& store, std::string_view keyPath, const std::string& value,
                           const platform::Clock& clock, platform::Sleeper& sleeper,
                           platform::MonoTime deadline, platform::Millis pause)
{
    for (;;) {
        const platform::StoredValue current = store.Read(keyPath, kOpenFile);
        if (TextOf(&current) != value)
            return {};
        if (clock.Monotonic() >= deadline)
            break;
        sleeper.Sleep(pause);
    }
    bool takenBack = false;
    const platform::IoResult result = store.Update([&](platform::RegistryTree& tree) {
        if (TextOf(tree.Find(keyPath, kOpenFile)) != value)
            return false;
        tree.Delete(keyPath, kOpenFile);
        takenBack = true;
        return true;
    });
    if (!result)
        return {HandOverResult::Kind::WriteFailed, result.error};
    return takenBack ? HandOverResult{HandOverResult::Kind::NotTaken, {}} : HandOverResult{};
}

} // namespace

HandOverResult HandOverFile(platform::SettingsStore& store, std::string_view keyPath, const QString& path,
                            const platform::Clock& clock, platform::Sleeper& sleeper,
                            platform::Millis maxWait, platform::Millis pause)
{
    const QByteArray bytes = platform::FileNameBytes(path);
    const std::string value = bytes.toStdString();
    // A name that is not UTF-8 goes over as bytes: a text value would lose them.
    const platform::RegValue stored =
        text::IsValidUtf8(value) ? platform::RegValue(value) : platform::RegValue(platform::RegBytes(bytes.begin(), bytes.end()));
    const auto deadline = clock.Monotonic() + maxWait;
    for (;;) {
        bool written = false;
        const platform::IoResult result = store.Update([&](platform::RegistryTree& tree) {
            if (!TextOf(tree.Find(keyPath, kOpenFile)).empty())
                return false;  // an earlier hand-over is not taken yet
            written = tree.Write(keyPath, kOpenFile, stored);
            return written;
        });
        if (!result)
            return {HandOverResult::Kind::WriteFailed, result.error};
        if (written)
            return AwaitTaking(store, keyPath, value, clock, sleeper, clock.Monotonic() + maxWait, pause);
        if (clock.Monotonic() >= deadline)
            return {HandOverResult::Kind::GaveUp, {}};
        sleeper.Sleep(pause);
    }
}

std::optional<QString> TakeOpenFile(platform::SettingsStore& store, std::string_view keyPath, std::string* error)
{
    const platform::StoredValue current = store.Read(keyPath, kOpenFile);
    if (TextOf(&current).empty())
        return std::nullopt;
    std::string taken;
    const platform::IoResult result = store.Update([&](platform::RegistryTree& tree) {
        taken = TextOf(tree.Find(keyPath, kOpenFile));
        if (taken.empty())
            return false;
        tree.Delete(keyPath, kOpenFile);
        return true;
    });
    if (!result) {
        if (error)
            *error = result.error;
        return std::nullopt;
    }
    if (taken.empty())
        return std::nullopt;
    return platform::FileNameFromBytes(QByteArray::fromStdString(taken));
}

namespace {

// A flag value that is set (its number is not 0) is deleted: true then.
bool TakeFlag(platform::SettingsStore& store, std::string_view keyPath, std::string_view name)
{
    const platform::StoredValue value = store.Read(keyPath, name);
    if (value.type == platform::REG_NONE || vb::Val(TextOf(&value)) == 0)
        return false;
    store.Delete(keyPath, name);
    return true;
}

} // namespace

bool TakeReload(platform::SettingsStore& store, std::string_view keyPath)
{
    return TakeFlag(store, keyPath, kReload);
}

bool AskToRaise(platform::SettingsStore& store, std::string_view keyPath, const platform::Clock& clock,
                platform::Sleeper& sleeper, platform::Millis maxWait, platform::Millis pause)
{
    if (!store.Write(keyPath, kRaise, platform::RegValue(1)))
        return false;
    const auto deadline = clock.Monotonic() + maxWait;
    while (store.Read(keyPath, kRaise).type != platform::REG_NONE) {
        if (clock.Monotonic() >= deadline)
            return false;
        sleeper.Sleep(pause);
    }
    return true;
}

bool TakeRaise(platform::SettingsStore& store, std::string_view keyPath)
{
    return TakeFlag(store, keyPath, kRaise);
}

std::string HandOverNotice(const StringLists& texts, const HandOverResult& result, const QString& path,
                           std::chrono::seconds wait)
{
    // The second detail first: a file name may hold "#2" itself.
    const auto fill = [&](strMsg::Item item, std::string_view second) {
        return MsgCL(text::Replace(text::Replace(texts[item], "#2", second), "#1", path.toStdString()));
    };
    switch (result.kind) {
    case HandOverResult::Kind::HandedOver: return {};
    case HandOverResult::Kind::NoFile: return MsgCL(texts[strMsg::AlreadyRunning]);
    case HandOverResult::Kind::NotOpenable: return fill(strMsg::AlreadyRunningNotOpened, result.error);
    case HandOverResult::Kind::GaveUp: return fill(strMsg::HandOverBusy, {});
    case HandOverResult::Kind::NotTaken: return fill(strMsg::HandOverTakenBack, std::to_string(wait.count()));
    case HandOverResult::Kind::WriteFailed: return fill(strMsg::HandOverFailed, result.error);
    }
    return {};
}

} // namespace shell
