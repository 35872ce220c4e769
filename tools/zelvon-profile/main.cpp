// zelvon-profile: shows and sets single fields of a Zelvon profile file by name.
#include "platform/os/profile_store.h"
#include "settings/preferences.h"
#include "settings/profile_fields.h"
#include "settings/user_profile.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Runs one command, show, get or set, against a profile file and reports the outcome as the exit
// status. Names go through find_field, which resolves each to a record field or a preference, and
// the two then take separate paths: fields are changed in a local copy of the record, while
// preferences are set and read through calls that take no record. Arguments are checked first,
// then the stored state is loaded over defaults, assignments are applied, and writing and printing
// come last. Even show and get write when the file held no stored record or no stored preferences.
enum : int { EXIT_OK = 0, EXIT_IO = 1, EXIT_USAGE = 2 };

static void usage() {
    std::fputs("usage: zelvon-profile [--file F] show\n"
               "       zelvon-profile [--file F] get FIELD\n"
               "       zelvon-profile [--file F] set FIELD=VALUE...\n"
               "F defaults to ZELVON.INI in the current directory; a missing profile is\n"
               "created with the built-in defaults. Field names are those 'show' prints,\n"
               "e.g. portName, functionKeys[3].text, windowPlacement.x; after the record's\n"
               "fields come the preferences stored beside it, e.g. dumpDialect.\n",
               stderr);
}

static int fail(int status, const std::string &message) {
    std::fprintf(stderr, "zelvon-profile: %s\n", message.c_str());
    return status;
}

// A field of the record or a preference, by name.
struct Named {
    // After a successful find_field exactly one of these is set; after a failed one both are null.
    const ProfileField *field = nullptr;
    const Preference *preference = nullptr;
};

// A record field hides a preference of the same name, since preferences are searched only when no
// field matches. *why is written only on failure.
static bool find_field(std::string_view name, Named *out, std::string *why) {
    out->field = FindProfileField(name);
    out->preference = out->field ? nullptr : FindPreference(name);
    if (out->field || out->preference)
        return true;
    *why = "unknown field \"" + std::string(name) + "\" (see 'zelvon-profile show')";
    return false;
}

static std::string choices_of(const Preference &p) {
    std::string list;
    for (const PreferenceChoice &c : p.choices)
        list += (list.empty() ? "" : ", ") + std::string(c.value);
    return list;
}

static void print_field(const UserProfileStruct &p, const ProfileField &f, bool withName) {
    const std::string value = FormatProfileField(p, f);
    if (withName)
        std::printf("%s=%s\n", f.name.c_str(), value.c_str());
    else
        std::printf("%s\n", value.c_str());
}

int main(int argc, char **argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string path = "ZELVON.INI";
    // The option counts only as the first argument and with a value after it. Erasing both leaves
    // the command at args[0]: "--file F get x" becomes "get x".
    if (args.size() >= 2 && args[0] == "--file") {
        path = std::string(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        usage();
        return EXIT_USAGE;
    }
    const std::string_view command = args[0];
    const bool show = command == "show" && args.size() == 1;
    const bool get = command == "get" && args.size() == 2;
    const bool set = command == "set" && args.size() >= 2;
    if (!show && !get && !set) {
        usage();
        return EXIT_USAGE;
    }

    // Check every argument before the file is touched, so a bad one changes nothing.
    std::string why;
    Named wanted;
    if (get && !find_field(args[1], &wanted, &why))
        return fail(EXIT_USAGE, why);
    struct Assignment {
        Named target;
        std::string_view value;
    };
    std::vector<Assignment> assignments;
    bool preferencesSet = false;
    for (size_t i = 1; set && i < args.size(); ++i) {
        // The first "=" splits the argument, so a value may hold more of them: "a=b=c" gives the
        // name "a" and the value "b=c".
        const size_t eq = args[i].find('=');
        if (eq == std::string_view::npos)
            return fail(EXIT_USAGE, "expected FIELD=VALUE, got \"" + std::string(args[i]) + "\"");
        Named target;
        if (!find_field(args[i].substr(0, eq), &target, &why))
            return fail(EXIT_USAGE, why);
        const std::string_view value = args[i].substr(eq + 1);
        // Only preference values are checked here; a record field's value is checked when
        // SetProfileField applies it below, still ahead of both writes.
        if (target.preference && FindPreferenceChoice(*target.preference, value) < 0)
            return fail(EXIT_USAGE, "\"" + std::string(value) + "\" is no value of " +
                                        target.preference->name + " (one of " +
                                        choices_of(*target.preference) + ")");
        preferencesSet = preferencesSet || target.preference;
        assignments.push_back({target, value});
    }

    ProfileHandle file = ProfileOpen(path);
    if (!file)
        return fail(EXIT_IO, "cannot open or create the profile " + path);
    UserProfileStruct record;
    // No window system here: a zero placement, which the program replaces at start-up by
    // the placement the desktop proposes.
    BuildDefaultProfile(&record, WindowPlacement{});
    const bool stored = ReadStoredProfile(file.get(), &record);
    // Reset and read come before the assignments, so that neither can undo a value set on the
    // command line.
    ResetPreferences();
    const bool preferencesStored = ReadStoredPreferences(file.get());

    // Assignments go into this copy in command-line order. Show and get have none, so for them it
    // equals what was loaded.
    UserProfileStruct changed = record;
    for (const Assignment &a : assignments) {
        if (a.target.preference)
            SetPreference(*a.target.preference, a.value);
        else if (!SetProfileField(&changed, *a.target.field, a.value, &why))
            return fail(EXIT_USAGE, why);
    }
    // A set writes the record even if it names only preferences, whereas preferences are written
    // only if one was set or none were stored.
    if ((set || !stored) && !WriteStoredProfile(file.get(), changed))
        return fail(EXIT_IO, "cannot write the profile " + path);
    if ((preferencesSet || !preferencesStored) && !WriteStoredPreferences(file.get()))
        return fail(EXIT_IO, "cannot write the profile " + path);

    if (show) {
        for (const ProfileField &f : ProfileFields())
            print_field(changed, f, true);
        for (const Preference &p : PreferenceTable())
            std::printf("%s=%s\n", p.name, PreferenceValue(p));
    }
    // At most one of these two prints, because wanted holds a field or a preference, not both.
    if (get && wanted.field)
        print_field(changed, *wanted.field, false);
    if (get && wanted.preference)
        std::printf("%s\n", PreferenceValue(*wanted.preference));
    return EXIT_OK;
}
