#include "shell/AboutTexts.h"

#include <QUrl>

#include "comm/DRV.h"
#include "platform/Text.h"

namespace shell {

namespace {

// The day this version of the program was finished.
constexpr int kBuildYear = 2024, kBuildMonth = 7, kBuildDay = 1;

} // namespace

std::string PercentEncode(std::string_view utf8)
{
    const QByteArray bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return QUrl::toPercentEncoding(QString::fromUtf8(bytes)).toStdString();
}

DriverFacts CurrentDriverFacts()
{
    return {DRV::DrvInstalled(), DRV::DrvProvider(), DRV::DrvDesc(), DRV::DrvVersion(), DRV::DrvDate()};
}

std::string DriverDateText(const DriverFacts& driver, const vb::RegionalFormat& region)
{
    return driver.date == 0 ? std::string() : vb::FormatDate(driver.date, "Short Date", region);
}

std::string DriverLine(const DriverFacts& driver, const vb::RegionalFormat& region)
{
    if (!driver.installed)
        return {};
    return driver.provider + "  \u00b7  " + driver.description + "  \u00b7  V " + driver.version + "  " +
           DriverDateText(driver, region);
}

std::string VersionLine(std::string_view versionWord, std::string_view progVersion, const vb::RegionalFormat& region)
{
    const vb::OleDate built = vb::DateSerial(kBuildYear, kBuildMonth, kBuildDay);
    return std::string(versionWord) + " " + std::string(progVersion) + "   \u2022   " +
           vb::FormatDate(built, "Short Date", region);
}

std::string SupportMailLink(std::string_view address, const SupportMailFacts& facts, const vb::RegionalFormat& region)
{
    const DriverFacts& d = facts.driver;
    const std::string lines[] = {
        "PRG:  QM " + facts.appSection + "  v" + facts.progVersion,
        "DRV:  " + d.provider + " ~ " + d.description + " ~ V" + d.version + "  (" + DriverDateText(d, region) + ")",
        "SYS:  " + facts.systemShort,
    };
    std::string body;
    for (const std::string& line : lines)
        body += line + "\n";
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
    std::string out = text::Replace(pattern, "#2", address);
    out = text::Replace(out, "#1", name);
    return text::Replace(out, "__", "\n");
}

} // namespace shell
