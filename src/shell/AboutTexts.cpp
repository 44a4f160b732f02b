/*
 * Builds the About box's texts and links and reads the driver facts away from the window thread.
 * GatherDriverFacts puts each caller on one shared waiting list under a mutex and starts a
 * detached scan thread only when none is running. RunDriverScan reads the facts once, posts them
 * to every receiver still on the list, and then empties the list. A receiver that is destroyed
 * removes itself from the list first. SupportMailLink percent-encodes the mail body, and
 * LinkAddress decodes a mail address again so it can be copied.
 */
#include "shell/AboutTexts.h"

#include <QObject>
#include <QUrl>
#include <mutex>
#include <thread>
#include <vector>

#include "comm/DRV.h"
#include "platform/Text.h"
#include "shell/LanguageCatalog.h"
#include "shell/StringTables.h"

namespace shell {

namespace {

// The day this version of the program was finished.
constexpr int kBuildYear = 2024, kBuildMonth = 7, kBuildDay = 1;

// The parts that are known, each after a separator but the first.
std::string JoinKnown(std::initializer_list<std::string> parts, std::string_view separator)
{
    // Empty parts add no separator, so {"A", "", "C"} with " ~ " gives "A ~ C", and all-empty
    // parts give "".
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += separator;
        joined += part;
    }
    return joined;
}

constexpr std::string_view kMailScheme = "mailto:";

bool IsMailLink(std::string_view link)
{
    // substr clamps to the link's length, so a link shorter than the scheme compares as unequal;
    // case is ignored, so "MAILTO:" also counts.
    return text::EqualsNoCase(link.substr(0, kMailScheme.size()), kMailScheme);
}

std::string Prefixed(std::string_view prefix, const std::string& value)
{
    return value.empty() ? std::string() : std::string(prefix) + value;
}

// Three cases: not read yet, no driver, or the known parts. For example, provider "P", an empty
// description and version "2.1" give "P ~ V2.1", and a date is added in parentheses.
std::string DriverMailLine(const std::optional<DriverFacts>& driver, const vb::RegionalFormat& region)
{
    if (!driver)
        return "not read yet";
    if (!driver->installed)
        return "none";
    const std::string date = DriverDateText(*driver, region);
    return JoinKnown({driver->provider, driver->description, Prefixed("V", driver->version)}, " ~ ") +
           (date.empty() ? std::string() : "  (" + date + ")");
}

// The scan that runs and who waits for it. Never destroyed: a scan held up
// by a hung device may outlive everything else.
struct DriverScan {
    struct Waiting {
        QObject* receiver;
        std::function<void(const DriverFacts&)> done;
    };
    std::mutex mutex;
    bool running = false;
    std::vector<Waiting> waiting;
};

DriverScan& TheDriverScan()
{
    static auto* scan = new DriverScan;
    return *scan;
}

// On the scan's thread: reads the facts and posts them to every receiver
// still there. The lock keeps a receiver from going between the look and
// the post; a post to a receiver that goes later is dropped with it.
void RunDriverScan(DriverScan& scan)
{
    // The slow read runs before the lock is taken, so callers that register meanwhile are not
    // blocked; they join the list and get this result.
    const DriverFacts facts = CurrentDriverFacts();
    const std::lock_guard lock(scan.mutex);
    for (DriverScan::Waiting& waiting : scan.waiting)
        QMetaObject::invokeMethod(
            waiting.receiver, [done = std::move(waiting.done), facts] { done(facts); }, Qt::QueuedConnection);
    scan.waiting.clear();
    // Reset under the same lock as the clear, so a caller arriving later sees false and starts a
    // fresh scan instead of waiting on one that has finished.
    scan.running = false;
}

} // namespace

std::string PercentEncode(std::string_view utf8)
{
    const QByteArray bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return QUrl::toPercentEncoding(QString::fromUtf8(bytes)).toStdString();
}

DriverFacts CurrentDriverFacts()
{
    const DRV::DrvInfo info = DRV::DrvFacts();
    return {info.found, info.ProviderName, info.DriverDesc, info.DriverVersion, info.DriverDate};
}

void GatherDriverFacts(QObject* receiver, std::function<void(const DriverFacts&)> done)
{
    DriverScan& scan = TheDriverScan();
    // Every entry of this receiver is erased, even if it asked more than once.
    QObject::connect(receiver, &QObject::destroyed, [&scan, receiver] {
        const std::lock_guard lock(scan.mutex);
        std::erase_if(scan.waiting, [receiver](const DriverScan::Waiting& w) { return w.receiver == receiver; });
    });
    const std::lock_guard lock(scan.mutex);
    scan.waiting.push_back({receiver, std::move(done)});
    // A scan is already running; this entry gets that scan's result.
    if (scan.running)
        return;
    scan.running = true;
    // std::ref hands the thread a reference to the scan object, which is never deleted.
    std::thread(RunDriverScan, std::ref(scan)).detach();
}

std::string DriverDateText(const DriverFacts& driver, const vb::RegionalFormat& region)
{
    // A date of 0 means unknown and gives an empty text.
    return driver.date == 0 ? std::string() : vb::FormatDate(driver.date, "Short Date", region);
}

std::string DriverLine(const DriverFacts& driver, const vb::RegionalFormat& region)
{
    if (!driver.installed)
        return {};
    const std::string date = DriverDateText(driver, region);
    // Unlike the mail line, the parts are separated by " · ", the version gets "V " with a blank,
    // and the date follows after two blanks.
    return JoinKnown({driver.provider, driver.description, Prefixed("V ", driver.version)}, "  \u00b7  ") +
           Prefixed("  ", date);
}

std::string VersionLine(std::string_view versionWord, std::string_view progVersion, const vb::RegionalFormat& region)
{
    const vb::OleDate built = vb::DateSerial(kBuildYear, kBuildMonth, kBuildDay);
    return std::string(versionWord) + " " + std::string(progVersion) + "   \u2022   " +
           vb::FormatDate(built, "Short Date", region);
}

std::string SupportMailLink(std::string_view address, const SupportMailFacts& facts, const vb::RegionalFormat& region)
{
    const std::string lines[] = {
        "PRG:  QM " + facts.appSection + "  v" + facts.progVersion,
        "DRV:  " + DriverMailLine(facts.driver, region),
        "SYS:  " + facts.systemShort,
    };
    std::string body;
    for (const std::string& line : lines)
        body += line + "\n";
    // The subject is encoded as well; the address is inserted as given.
    return "mailto:" + std::string(address) + "?subject=" + PercentEncode("REZ-128") + "&body=" + PercentEncode(body);
}

std::string ContactLink(std::string_view contact)
{
    const std::string link = text::TrimBlanks(contact);
    if (link.empty())
        return {};
    if (link.find('@') != std::string::npos)
        return "mailto:" + link;
    if (link.find("://") == std::string::npos)
        return "http://" + link;
    return link;
}

std::string ThanksText(std::string_view pattern, std::string_view name, std::string_view address)
{
    // "#2" is replaced first, so a "#1" inside the inserted address is then replaced by the name
    // too.
    std::string out = text::Replace(pattern, "#2", address);
    out = text::Replace(out, "#1", name);
    return text::Replace(out, "__", "\n");
}

std::string LinkAddress(std::string_view link)
{
    if (!IsMailLink(link))
        return std::string(link);
    // The scheme is dropped, anything from '?' on is cut, and the rest is decoded:
    // "mailto:a%40b?subject=x" gives "a@b".
    std::string_view address = link.substr(kMailScheme.size());
    address = address.substr(0, address.find('?'));
    return QUrl::fromPercentEncoding(QByteArray(address.data(), static_cast<qsizetype>(address.size()))).toStdString();
}

std::string LinkNotOpenedText(const StringLists& texts, std::string_view link)
{
    return MsgText(texts, IsMailLink(link) ? strMsg::MailLinkNotOpened : strMsg::WebLinkNotOpened, {LinkAddress(link)});
}

} // namespace shell
