// zelvon-layout benchmark: layout records per second on a kernel-sized DWARF input, against
// pahole (run as a program) on the same file in the same run.
//
//   layout_bench [--runs N] [--tool PATH] [FILE]
//
// FILE defaults to a kernel image with debug information installed by a Debian
// linux-image-*-dbg package (/usr/lib/debug/boot/vmlinux-*); without one, a program of the
// same shape is generated and built here: many compilation units that each repeat a large
// shared header, as a kernel's do. Figures are ratios to compare runs with, never a pass or a
// fail.
#include "platform/os/command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Quote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Timed {
    int status = -1;
    double seconds = 0;
};

// The median wall time of `runs` runs of a command line.
Timed Time(const std::string &line, int runs) {
    std::vector<double> times;
    Timed t;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        t.status = RunCommandLine(line.c_str());
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (t.status != 0)
            break;
    }
    std::sort(times.begin(), times.end());
    t.seconds = times[times.size() / 2];
    return t;
}

// Lines of `path` that begin with one of `heads` and, when `tail` is not empty, end with it.
size_t CountLines(const std::string &path, const std::vector<std::string> &heads,
                  const std::string &tail) {
    std::ifstream in(path);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) {
        for (const std::string &h : heads)
            if (line.rfind(h, 0) == 0 && (tail.empty() || (line.size() >= tail.size() &&
                                                           line.compare(line.size() - tail.size(),
                                                                        tail.size(), tail) == 0))) {
                ++n;
                break;
            }
    }
    return n;
}

std::string InstalledKernelImage() {
    std::error_code ec;
    std::string best;
    for (const auto &e : fs::directory_iterator("/usr/lib/debug/boot", ec))
        if (e.path().filename().string().rfind("vmlinux-", 0) == 0)
            best = std::max(best, e.path().string());
    return best;
}

// A program shaped like a kernel: `units` compilation units each including one header of
// `shared` structures (so every unit carries its own copy of their types), plus structures of
// its own.
std::string GenerateProgram(const fs::path &dir, int units, int shared, int own) {
    fs::create_directories(dir);
    std::mt19937 rng(12345);
    auto body = [&](std::ostream &o, const std::string &tag, int index) {
        o << "struct " << tag << " {\n";
        const int members = 4 + int(rng() % 20);
        for (int m = 0; m < members; ++m) {
            switch (rng() % 8) {
            case 0: o << "  char c" << m << "[" << 1 + rng() % 40 << "];\n"; break;
            case 1: o << "  unsigned b" << m << " : " << 1 + rng() % 15 << ";\n"; break;
            case 2: o << "  struct list_node n" << m << ";\n"; break;
            case 3: o << "  union { long l; void *p; } u" << m << ";\n"; break;
            case 4:
                if (index > 0)
                    o << "  struct s" << rng() % index << " *ptr" << m << ";\n";
                else
                    o << "  void *ptr" << m << ";\n";
                break;
            case 5: o << "  unsigned long long q" << m << ";\n"; break;
            case 6: o << "  short h" << m << "[2][3];\n"; break;
            default: o << "  int i" << m << ";\n"; break;
            }
        }
        o << "};\n";
    };
    {
        std::ofstream h(dir / "shared.h");
        h << "struct list_node { struct list_node *next, *prev; };\n";
        for (int s = 0; s < shared; ++s)
            body(h, "s" + std::to_string(s), s);
        h << "struct all_shared {\n";
        for (int s = 0; s < shared; ++s)
            h << "  struct s" << s << " m" << s << ";\n";
        h << "};\n";
    }
    for (int u = 0; u < units; ++u) {
        const std::string name = "unit" + std::to_string(u);
        std::ofstream c(dir / (name + ".c"));
        c << "#include \"shared.h\"\n";
        for (int s = 0; s < own; ++s)
            body(c, name + "_own" + std::to_string(s), 0);
        c << "struct all_shared " << name << "_all;\n";
        for (int s = 0; s < own; ++s)
            c << "struct " << name << "_own" << s << " " << name << "_v" << s << ";\n";
        if (u == 0)
            c << "int main(void) { return 0; }\n";
    }
    // Eight compilers at a time: the machine is shared.
    const std::string build = "cd " + Quote(dir.string()) +
                              " && ls unit*.c | xargs -P 8 -n 1 sh -c 'gcc -g -O0 -c \"$0\" "
                              "-o \"${0%.c}.o\"' && gcc -o program unit*.o";
    std::printf("building a generated program: %d units, %d shared structures, %d of their "
                "own each...\n",
                units, shared, own);
    std::fflush(stdout);
    if (RunCommandLine(build.c_str()) != 0)
        return "";
    return (dir / "program").string();
}

} // namespace

int main(int argc, char **argv) {
    int runs = 3;
    std::string tool, file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--tool" && i + 1 < argc)
            tool = argv[++i];
        else
            file = a;
    }
    if (tool.empty()) {
        std::error_code ec;
        const fs::path self = fs::canonical(fs::path(argv[0]), ec);
        tool = (self.parent_path().parent_path() / "tools/zelvon-layout/zelvon-layout").string();
    }
    const fs::path scratch = fs::temp_directory_path() /
                             ("zelvon-layout-bench-" + std::to_string(std::random_device()()));
    fs::create_directories(scratch);
    if (file.empty())
        file = InstalledKernelImage();
    if (file.empty()) {
        std::printf("no kernel image with debug information in /usr/lib/debug/boot (a Debian "
                    "linux-image-*-dbg package installs one)\n");
        file = GenerateProgram(scratch / "generated", 200, 3000, 20);
        if (file.empty()) {
            std::fprintf(stderr, "layout_bench: the generated program did not build\n");
            fs::remove_all(scratch);
            return 1;
        }
    }
    std::printf("input: %s (%.1f MB)\n", file.c_str(), double(fs::file_size(file)) / 1e6);

    const std::string ours = (scratch / "layout.lst").string();
    const std::string theirs = (scratch / "pahole.txt").string();
    const Timed t1 =
        Time(Quote(tool) + " " + Quote(file) + " > " + Quote(ours) + " 2>/dev/null", runs);
    if (t1.status != 0) {
        std::fprintf(stderr, "layout_bench: zelvon-layout failed with status %d\n", t1.status);
        fs::remove_all(scratch);
        return 1;
    }
    const size_t ourRecords = CountLines(ours, {"Aggregate "}, "");
    const size_t ourMembers = CountLines(ours, {"| "}, "") - ourRecords; // less title rows
    // One tag, the one with the longest table: the index of every tag is still built.
    std::string biggest;
    {
        std::ifstream in(ours);
        std::string line, tag;
        size_t lines = 0, most = 0;
        while (std::getline(in, line)) {
            if (line.rfind("Aggregate ", 0) == 0) {
                const size_t at = line.find(", structure ") + 12;
                tag = line.substr(at, line.find(' ', at) - at);
                lines = 0;
            } else if (line.rfind("| ", 0) == 0 && ++lines > most) {
                most = lines;
                biggest = tag;
            }
        }
    }
    const Timed one =
        Time(Quote(tool) + " " + Quote(file) + " " + Quote(biggest) + " > /dev/null 2>&1", runs);

    std::printf("\n%-34s %10s %12s %10s %14s\n", "", "records", "member lines", "seconds",
                "records/s");
    std::printf("%-34s %10zu %12zu %10.3f %14.0f\n", "zelvon-layout, every structure", ourRecords,
                ourMembers, t1.seconds, double(ourRecords) / t1.seconds);
    std::printf("%-34s %10s %12s %10.3f\n", ("zelvon-layout, one tag " + biggest).c_str(), "", "",
                one.seconds);

    const Timed t2 = Time("pahole -F dwarf " + Quote(file) + " > " + Quote(theirs), runs);
    if (t2.status == 127) {
        std::printf("pahole is not installed (Debian package dwarves): no baseline\n");
    } else if (t2.status != 0) {
        std::printf("pahole failed with status %d: no baseline\n", t2.status);
    } else {
        const size_t paRecords = CountLines(theirs, {"struct ", "union ", "class "}, "{");
        std::printf("%-34s %10zu %12s %10.3f %14.0f\n", "pahole -F dwarf (baseline)", paRecords, "",
                    t2.seconds, double(paRecords) / t2.seconds);
        std::printf("\nrecords per second, zelvon-layout / pahole: %.2f\n",
                    (double(ourRecords) / t1.seconds) / (double(paRecords) / t2.seconds));
        std::printf("wall time, pahole / zelvon-layout: %.2f\n", t2.seconds / t1.seconds);
    }
    std::printf("(median of %d runs each)\n", runs);
    fs::remove_all(scratch);
    return 0;
}
