/*
 * Probes a REZ 128 logger behind an FTDI chip through libftdi. It lists the FTDI devices found,
 * opens one by kRez128Description and sets its line, then prints the USB and EEPROM texts with a
 * verdict on the serial number. It then sends "V", "A" and "Z" and prints each reply raw and
 * decoded. One FtdiLibftdiBackend serves the listing, the Ftd128Io handle and the byte stream, so
 * the handle must be opened and configured before PrintEeprom and AskThree use FtHandle. The
 * result is true only when every question got a frame or a bare NAK.
 */
#include "Rez128Probe.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "comm/FtdiByteStream.h"
#include "comm/FtdiLibftdiBackend.h"
#include "comm/MKxCVx.h"
#include "comm/m_FTD128IO.h"
#include "logger/core/Rez128Conversation.h"
#include "platform/Text.h"

namespace rezprobe {

namespace {

using m_FTD128IO::ReplyKind;

// Each byte becomes a space and two uppercase hex digits, so the bytes 0x02 0x41 give " 02 41"; an
// empty reply gives " (none)" so the caller's line still reads.
std::string Hex(std::string_view bytes)
{
    std::string out;
    for (const unsigned char c : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", c);
        out += hex;
    }
    return out.empty() ? " (none)" : out;
}

const char* KindText(const m_FTD128IO::Rez128Reply& reply)
{
    switch (reply.kind) {
    case ReplyKind::Frame: return "a frame";
    // NotAFrame is split further: a reply equal to NAK() is told apart from any other bytes that
    // did not parse.
    case ReplyKind::NotAFrame: return reply.raw == m_FTD128IO::NAK() ? "a bare NAK" : "no valid frame";
    case ReplyKind::NoReply: return "no reply within 100 ms";
    case ReplyKind::WriteFailed: return "the command could not be written";
    case ReplyKind::ReadFailed: return "the read failed";
    }
    // Reached only for a kind value outside the five cases above.
    return "?";
}

std::string DateText(vb::OleDate date)
{
    return vb::FormatDate(date, "yyyy-mm-dd hh:nn:ss", vb::RegionalFormat::English());
}

void ListCandidates(comm::FtdiLibftdiBackend& backend)
{
    std::printf("\nREZ 128 (FTDI, through libftdi1)\n");
    std::vector<comm::FtdiLibftdiBackend::Candidate> found;
    // A false return means libftdi/libusb is unusable, which is reported apart from an empty list.
    if (!backend.FindCandidates(found)) {
        std::printf("libftdi/libusb cannot be used on this machine.\n");
        return;
    }
    if (found.empty())
        std::printf("No FTDI device with USB ID 0403:E0EC or 0403:6001 is plugged in.\n");
    for (const auto& c : found) {
        std::printf("  USB 0403:%04X\n", c.product);
        // Both texts empty is taken as no access to the device rather than blank texts, and that
        // entry's other fields are skipped.
        if (c.description.empty() && c.serialNumber.empty()) {
            std::printf("      texts unreadable: no access to the device (are the udev rules installed?)\n");
            continue;
        }
        std::printf("      description  \"%s\"%s\n", c.description.c_str(),
                    c.description == m_FTD128IO::kRez128Description ? "   <- the program opens this one" : "");
        std::printf("      manufacturer \"%s\"\n", c.manufacturer.c_str());
        std::printf("      serial       \"%s\"\n", c.serialNumber.c_str());
    }
}

void PrintEeprom(m_FTD128IO::Ftd128Io& io, comm::FtdiLibftdiBackend& backend)
{
    io.FTReadEE();
    std::printf("  USB texts (what the program reads every second): status %d\n", io.FtStatus);
    std::printf("      manufacturer \"%s\"\n      description  \"%s\"\n      serial       \"%s\"\n",
                text::TrimBlanks(io.FtManufacturer).c_str(), text::TrimBlanks(io.FtDescription).c_str(),
                text::TrimBlanks(io.FtSerialNumber).c_str());
    comm::FtEepromStrings image;
    const comm::FtStatusValue status = backend.ReadEepromImageStrings(io.FtHandle, image);
    std::printf("  EEPROM image texts: status %d\n", status);
    // The image is compared with the trimmed USB texts only when it was read with kFtOk.
    if (status == comm::kFtOk) {
        const bool same = image.manufacturer == text::TrimBlanks(io.FtManufacturer) &&
                          image.description == text::TrimBlanks(io.FtDescription) &&
                          image.serialNumber == text::TrimBlanks(io.FtSerialNumber);
        std::printf("      \"%s\" / \"%s\" / \"%s\"  %s\n", image.manufacturer.c_str(), image.description.c_str(),
                    image.serialNumber.c_str(), same ? "(the same)" : "(DIFFERENT from the USB texts)");
    }
    // Indexed by the integer value of CheckSerial's result, so the entries follow that result's
    // order.
    const char* verdict[] = {"valid", "invalid: it holds a control character",
                             "invalid: it is empty or ends in three equal characters"};
    std::printf("  serial number %s\n",
                verdict[static_cast<int>(logger::rez128::CheckSerial(text::TrimBlanks(io.FtSerialNumber)))]);
}

void PrintDecoded(char letter, const m_FTD128IO::Rez128Reply& reply)
{
    if (letter == 'V') {
        // A bare NAK to "V" means recording; a frame's payload goes through CVI, so 215 prints as
        // 2.15.
        if (reply.raw == m_FTD128IO::NAK())
            std::printf("      version 21 (bare NAK): the logger is recording\n");
        else if (reply.IsFrame())
            std::printf("      version %d (%.2f): the logger is stopped\n", MKxCVx::CVI(reply.payload),
                        MKxCVx::CVI(reply.payload) / 100.0);
    } else if (letter == 'A' && reply.IsFrame()) {
        // Only the first two payload bytes are used, narrowed to uint16_t so the count prints as 0
        // to 65535.
        std::printf("      %u readings stored\n",
                    static_cast<unsigned>(static_cast<std::uint16_t>(MKxCVx::CVL(reply.payload.substr(0, 2)))));
    } else if (letter == 'Z' && reply.IsFrame()) {
        const auto status = m_FTD128IO::REZ128Status::Unpack(reply.payload);
        // Unpack gives an empty result for a payload too short to be a status.
        if (!status) {
            std::printf("      fewer than 16 bytes: not a status\n");
            return;
        }
        const logger::rez128::LoggerStatus decoded = logger::rez128::DecodeStatus(*status);
        std::printf("      start %s, mode %d, interval %d min, stop %s\n", DateText(decoded.start).c_str(),
                    decoded.mode, decoded.interval,
                    decoded.stop ? DateText(*decoded.stop).c_str() : "none stored (recording, or stopped by itself)");
    }
}

bool AskThree(m_FTD128IO::Ftd128Io& io, comm::FtdiLibftdiBackend& backend)
{
    // Static, so both are built on the first call and kept for the program's life.
    static platform::SystemClock clock;
    static platform::ThreadSleeper sleeper;
    // The 100 ms read and write timeouts are set before the stream is built, matching the 100 ms
    // limit given to each Exchange.
    io.FTSetTimeouts(100, 100);
    comm::FtdiByteStream stream(backend, io.FtHandle, sleeper, 100);
    bool answered = true;
    for (const char letter : {'V', 'A', 'Z'}) {
        const auto from = std::chrono::steady_clock::now();
        const m_FTD128IO::Rez128Reply reply = m_FTD128IO::Exchange(stream, clock, letter, {}, platform::Millis(100));
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
        std::printf("  \"%c\" -> %s, %zu bytes in %lld ms:%s\n", letter, KindText(reply), reply.raw.size(),
                    static_cast<long long>(ms), Hex(reply.raw).c_str());
        PrintDecoded(letter, reply);
        // A bare NAK counts as an answer; any other failure makes the result false, but the later
        // letters are still asked.
        answered = answered && (reply.IsFrame() || reply.raw == m_FTD128IO::NAK());
    }
    return answered;
}

} // namespace

bool ProbeRez128()
{
    comm::FtdiLibftdiBackend backend;
    ListCandidates(backend);
    m_FTD128IO::Ftd128Io io(&backend);
    // On failure only the status is printed and false is returned; nothing further is sent.
    if (!io.FTOpen(m_FTD128IO::kRez128Description)) {
        std::printf("No \"%s\" could be opened (status %d).\n", std::string(m_FTD128IO::kRez128Description).c_str(),
                    io.FtStatus);
        return false;
    }
    std::printf("\n== \"%s\"\n", std::string(m_FTD128IO::kRez128Description).c_str());
    io.FTSetParams(m_FTD128IO::kBaud, m_FTD128IO::kDataBits, m_FTD128IO::kParity, m_FTD128IO::kStopBits,
                   m_FTD128IO::kFlow);
    // The line settings in this message are fixed text; only the status comes from FTSetParams.
    std::printf("  line 38400 baud, 8 data bits, parity code 2, stop-bits code 1: status %d\n", io.FtStatus);
    PrintEeprom(io, backend);
    const bool answered = AskThree(io, backend);
    io.FTClose();
    return answered;
}

} // namespace rezprobe
