// The command line's parsing and its overrides of the loaded settings.
#include "app/start_args.h"

#include "core/dialog_text.h"

StartOptions g_startOptions;

// The Parameters dialog stores at most this many characters of a link name.
static constexpr size_t kPortLimit = sizeof(UserProfileStruct::portName) - 1;

static ParsedStart bad(std::string why) {
    ParsedStart p;
    p.action = StartAction::Bad;
    p.error = std::move(why);
    return p;
}

static bool whole_rate(std::string_view text, int32_t *rate) {
    // ParseWholeNumber takes a sign; a rate is written without one.
    return !text.empty() && text[0] >= '0' && text[0] <= '9' && ParseWholeNumber(text, rate);
}

ParsedStart ParseStartArgs(std::span<const std::string_view> args,
                           bool (*isDirectory)(const std::string &path),
                           bool (*rateOk)(uint32_t bitsPerSecond)) {
    ParsedStart p;
    std::string_view positional[2];
    size_t count = 0;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            p.action = StartAction::Help;
            return p;
        } else if (options && a == "--version") {
            p.action = StartAction::Version;
            return p;
        } else if (options && (a == "--profile" || a.starts_with("--profile="))) {
            std::string_view dir;
            if (a == "--profile") {
                if (i + 1 == args.size())
                    return bad("--profile needs a directory");
                dir = args[++i];
            } else {
                dir = a.substr(std::string_view("--profile=").size());
            }
            if (dir.empty())
                return bad("--profile needs a directory");
            if (!isDirectory(std::string(dir)))
                return bad("--profile " + std::string(dir) + ": no such directory");
            p.options.profileDir = dir;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return bad("unknown option " + std::string(a));
        } else if (count == 2) {
            return bad("too many arguments: " + std::string(a) +
                       " (one PORT and one RATE at most)");
        } else {
            positional[count++] = a;
        }
    }
    if (count >= 1) {
        if (positional[0].empty())
            return bad("PORT is empty");
        for (char c : positional[0])
            if (static_cast<unsigned char>(c) < 0x20)
                return bad("PORT holds a control character");
        if (positional[0].size() > kPortLimit)
            return bad("PORT is longer than " + std::to_string(kPortLimit) + " characters");
        p.options.port = positional[0];
    }
    if (count == 2) {
        int32_t rate = 0;
        if (!whole_rate(positional[1], &rate) || rate <= 0 || !rateOk(uint32_t(rate)))
            return bad("RATE " + std::string(positional[1]) +
                       " is not a bit rate the line can be set to");
        p.options.bitRate = rate;
    }
    return p;
}

std::string StartUsage(std::string_view program) {
    const std::string name(program.empty() ? "zelvon" : program);
    return "Usage: " + name +
           " [--profile DIR] [PORT [RATE]]\n"
           "A windowed terminal for a kernel debugger on a serial line or a pipe.\n"
           "\n"
           "  --profile DIR  use DIR/ZELVON.INI for the settings (default: the current directory)\n"
           "  PORT           the port or pipe to open for this run, as File, Parameters takes it:\n"
           "                 COM1, /dev/ttyUSB0, \\PIPE\\NAME, a socket path, tcp:HOST:PORT,\n"
           "                 telnet:HOST:PORT, rfc2217://HOST:PORT\n"
           "  RATE           the bit rate for this run (9600, 115200, ...)\n"
           "  --help         show this text\n"
           "  --version      show the version\n"
           "\n"
           "PORT and RATE replace the stored ones and are stored with the settings when they are\n"
           "saved, as a change in File, Parameters is.\n";
}

std::string StartVersion(std::string_view version) {
    return "zelvon " + std::string(version) + "\n";
}

void ApplyStartOverrides(const StartOptions &options, UserProfileStruct *profile) {
    if (!options.port.empty())
        StoreText(profile->portName, options.port);
    if (options.bitRate > 0)
        profile->baudRate = options.bitRate;
}
