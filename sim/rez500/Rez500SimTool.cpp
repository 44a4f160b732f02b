/*
 * Command-line front end of the simulator: it parses the arguments into Rez500SimOptions, starts a
 * Rez500Session on the system clock, prints the device path and the two environment values, and
 * then waits. The wait ends when SIGINT or SIGTERM sets a flag or the simulated logger reports
 * itself unplugged. Parsing is kept apart from running, so ParseRez500SimArgs and Rez500SimUsage
 * work without starting anything. The stop flag is the only state shared between the signal
 * handler and the wait loop.
 */
#include "sim/rez500/Rez500SimTool.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <thread>

namespace rez500sim {

namespace {

// Written only by OnStopSignal and read by the polling loop in RunRez500Sim; volatile sig_atomic_t
// makes that plain store inside a handler well defined.
volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int)
{
    g_stopRequested = 1;
}

// Accepts only the whole text as a base-10 integer within [min, max]. A trailing character such as
// "12a", a leading '+' or blank, an empty text or an overflow all give nullopt. A leading '-'
// parses and is then range-checked, so "-5" with min 0 fails.
std::optional<long long> WholeNumber(std::string_view text, long long min, long long max)
{
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// "YYYY-MM-DD HH:MM:SS"
std::optional<vb::OleDate> DateTimeArg(std::string_view text)
{
    // The fixed layout is checked first, so each substring below holds exactly its field.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':')
        return std::nullopt;
    const auto year = WholeNumber(text.substr(0, 4), 2000, 2099);
    const auto month = WholeNumber(text.substr(5, 2), 1, 12);
    const auto day = WholeNumber(text.substr(8, 2), 1, 31);
    const auto hour = WholeNumber(text.substr(11, 2), 0, 23);
    const auto minute = WholeNumber(text.substr(14, 2), 0, 59);
    const auto second = WholeNumber(text.substr(17, 2), 0, 59);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // The time of day is added as a fraction of a day: 06:00:00 gives 21600 / 86400 = 0.25.
    return vb::DateSerial(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day))
         + static_cast<double>(*hour * 3600 + *minute * 60 + *second) / 86400.0;
}

} // namespace

std::string Rez500SimUsage()
{
    return "usage: rez-sim rez500 [options]\n"
           "Serves a simulated REZ 500 logger on a pseudo-terminal until Ctrl-C and\n"
           "prints the environment that makes the program find it.\n"
           "\n"
           "The logger:\n"
           "  --mode 0|1            0 temperature, 1 temperature and humidity (1)\n"
           "  --interval 0|1|2      10 s, 60 s, 300 s (0)\n"
           "  --records N|full      readings in memory (2000)\n"
           "  --start 'YYYY-MM-DD HH:MM:SS'  when the stored recording started\n"
           "                        (default: so that it ends now)\n"
           "  --recording           the logger records: a reading every interval\n"
           "  --count-per-block     while recording, the count grows a block at a time\n"
           "  --clock-offset S      logger clock minus PC clock in seconds (0)\n"
           "  --version TEXT        firmware text (REZ500 V1.07)\n"
           "  --no-beyond           no reply to block numbers past the memory (2048 up)\n"
           "  --paced               reply at the line rate of 115200 baud\n"
           "USB facts shown to discovery:\n"
           "  --tty NAME            ttyUSB0 .. ttyUSB254 (ttyUSB0; port = number + 1)\n"
           "  --serial TEXT, --product TEXT, --manufacturer TEXT\n"
           "  --sysfs DIR           write the fake sysfs here (default: a temporary folder)\n"
           "Faults (repeatable):\n"
           "  --fault KIND[@CMD[:BLOCK]][xN]  KIND: silent, short, long, wrongfirst,\n"
           "                        late, split, unplug; CMD: v o d a R C I T F;\n"
           "                        e.g. silent@F:3x11, late@a, unplug@F:100\n"
           "  --late-ms MS (3000), --split-pieces N (3), --split-gap-ms MS (5)\n";
}

// Walks argv from index 1, so argv[0] is ignored. A value is the next argument taken verbatim,
// even one that starts with "--": "--serial --paced" sets the serial to "--paced". The first bad
// or unknown option returns Error and leaves options partly filled. A repeated option overwrites
// the earlier value, except --fault, which appends one rule each time.
ParseOutcome ParseRez500SimArgs(int argc, char** argv, Rez500SimOptions& options, std::string& error)
{
    Rez500Config& device = options.device;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool hasValue = i + 1 < argc;
        // This only peeks at the next argument. Advancing i consumes it, and the value is empty
        // when nothing follows.
        const std::string_view value = hasValue ? std::string_view(argv[i + 1]) : std::string_view();
        auto bad = [&] {
            error = "bad or missing value for " + std::string(option);
            return ParseOutcome::Error;
        };
        // Consumes the next argument even when it does not parse; that is harmless because any
        // failure returns Error at once.
        auto number = [&](long long min, long long max) -> std::optional<long long> {
            if (!hasValue)
                return std::nullopt;
            ++i;
            return WholeNumber(value, min, max);
        };
        auto text = [&]() -> std::optional<std::string> {
            if (!hasValue)
                return std::nullopt;
            ++i;
            return std::string(value);
        };
        if (option == "--help" || option == "-h") {
            return ParseOutcome::Help;
        } else if (option == "--recording") {
            device.recording = true;
        } else if (option == "--count-per-block") {
            device.countMode = CountMode::PerBlock;
        } else if (option == "--no-beyond") {
            device.answerBeyondMemory = false;
        } else if (option == "--paced") {
            options.paced = true;
        } else if (option == "--mode") {
            const auto n = number(0, 1);
            if (!n)
                return bad();
            device.mode = static_cast<int>(*n);
        } else if (option == "--interval") {
            const auto n = number(0, 2);
            if (!n)
                return bad();
            device.intervalCode = static_cast<int>(*n);
        } else if (option == "--records") {
            // With no following argument the value is empty, not "full", so number reports it as
            // missing. "full" stores the same Capacity(0) that bounds an explicit count.
            if (value == "full") {
                ++i;
                device.records = Rez500Model::Capacity(0);  // the model keeps what its mode holds
            } else if (const auto n = number(0, Rez500Model::Capacity(0))) {
                device.records = static_cast<int>(*n);
            } else {
                return bad();
            }
        } else if (option == "--start") {
            const auto date = hasValue ? DateTimeArg(value) : std::nullopt;
            if (!date)
                return bad();
            ++i;
            device.startDate = *date;
        } else if (option == "--clock-offset") {
            // ±3,000,000,000 seconds is about ±95 years, beyond what a 32-bit int holds.
            const auto n = number(-3'000'000'000LL, 3'000'000'000LL);
            if (!n)
                return bad();
            device.clockOffsetSeconds = *n;
        } else if (option == "--late-ms") {
            const auto n = number(0, 600'000);
            if (!n)
                return bad();
            device.faultTiming.late = platform::Millis(*n);
        } else if (option == "--split-pieces") {
            const auto n = number(1, 257);
            if (!n)
                return bad();
            device.faultTiming.splitPieces = static_cast<int>(*n);
        } else if (option == "--split-gap-ms") {
            const auto n = number(0, 60'000);
            if (!n)
                return bad();
            device.faultTiming.splitGap = platform::Millis(*n);
        } else if (option == "--fault") {
            const auto rule = hasValue ? ParseFaultRule(value) : std::nullopt;
            if (!rule)
                return bad();
            ++i;
            device.faults.push_back(*rule);
        } else if (option == "--version" || option == "--serial" || option == "--product"
                   || option == "--manufacturer" || option == "--tty" || option == "--sysfs") {
            // These six share one branch: the next argument is stored unchecked, so even an empty
            // text is kept.
            const auto t = text();
            if (!t)
                return bad();
            if (option == "--version")
                device.version = *t;
            else if (option == "--serial")
                options.usb.serial = *t;
            else if (option == "--product")
                options.usb.product = *t;
            else if (option == "--manufacturer")
                options.usb.manufacturer = *t;
            else if (option == "--tty")
                options.usb.ttyName = *t;
            else
                options.sysfsDir = *t;
        } else {
            error = "unknown option " + std::string(option);
            return ParseOutcome::Error;
        }
    }
    return ParseOutcome::Run;
}

} // namespace rez500sim

// Exit status: 0 after help or a normal stop, 2 for bad arguments (with the usage on stderr), 1
// when the session cannot start.
int RunRez500Sim(int argc, char** argv)
{
    using namespace rez500sim;
    Rez500SimOptions options;
    std::string error;
    switch (ParseRez500SimArgs(argc, argv, options, error)) {
    case ParseOutcome::Help:
        std::fputs(Rez500SimUsage().c_str(), stdout);
        return 0;
    case ParseOutcome::Error:
        std::fprintf(stderr, "rez-sim rez500: %s\n%s", error.c_str(), Rez500SimUsage().c_str());
        return 2;
    case ParseOutcome::Run:
        break;
    }
    // The zeroed struct leaves the signal mask empty and sets no flags; the handlers are in place
    // before the session starts.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const platform::SystemClock clock;
    // The session is declared after clock and so is destroyed before it. Leaving this function
    // ends the session.
    const auto session = Rez500Session::Start(options, clock, &error);
    if (!session) {
        std::fprintf(stderr, "rez-sim rez500: %s\n", error.c_str());
        return 1;
    }
    const std::string ports = session->ComPortsEntry();
    const std::string sysfs = session->SysfsRoot().string();
    std::printf("device: %s\n"
                "REZ_COM_PORTS=%s\n"
                "REZ_SYSFS_ROOT=%s\n"
                "Start the program with:\n"
                "  env REZ_COM_PORTS=%s REZ_SYSFS_ROOT=%s varomet\n"
                "Serving a REZ 500 (%s, %d readings%s); Ctrl-C stops.\n",
                session->DevicePath().c_str(), ports.c_str(), sysfs.c_str(), ports.c_str(), sysfs.c_str(),
                options.device.mode == 0 ? "temperature" : "temperature and humidity",
                session->Host().Model().StoredCount(), options.device.recording ? ", recording" : "");
    // Flushed so that a program reading through a pipe sees the environment lines at once.
    std::fflush(stdout);
    // Polling every 50 ms means a signal or an unplug fault ends the wait within about that time.
    while (!g_stopRequested && !session->Host().Unplugged())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Checked again because the loop also ends on a signal; only an unplug prints this line.
    if (session->Host().Unplugged())
        std::printf("The logger was pulled out; the simulator ends.\n");
    return 0;
}
