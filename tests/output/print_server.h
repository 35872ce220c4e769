// The private CUPS daemon of the print tests (scripts/print-server.sh): its queues, the jobs
// they took and the text of the documents they wrote.
#pragma once

#include "platform/testing/test_devices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace printtest {

namespace fs = std::filesystem;

// A queue's name is also the stem of its output file and the last part of its printer URI, so
// zelvon-file writes out/zelvon-file.pdf under the server's directory.
constexpr const char *kFileQueue = "zelvon-file";
constexpr const char *kDefaultQueue = "zelvon-default";

// One row of the ipptool listing, its fields in the order id, state, name.
struct Job {
    int id = 0;
    std::string state; // "completed", "canceled", "pending", ...
    std::string name;
};

// Holds just the daemon's directory and neither starts nor stops the daemon. Call problem() first:
// the other methods build their paths from dir_ without checking that it is set.
class PrintServer {
  public:
    PrintServer() {
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null; the empty string used instead is what problem() tests for.
        const char *dir = std::getenv("ZELVON_PRINT_SERVER");
        dir_ = dir ? dir : "";
    }
    // Why the tests cannot run, or empty when the daemon answers.
    std::string problem() const {
        if (dir_.empty())
            return "ZELVON_PRINT_SERVER is not set: run the print tests through ctest "
                   "(fixture print_server) or scripts/test.sh";
        // Looks for the socket file and makes no connection.
        if (!fs::exists(dir_ + "/cups.sock"))
            return "no private cupsd at " + dir_;
        return "";
    }
    const std::string &dir() const { return dir_; }
    std::string output(const std::string &queue) const { return dir_ + "/out/" + queue + ".pdf"; }
    // scripts/print-server.sh COMMAND DIR: "queues" makes both queues, "clear" removes all.
    bool run(const std::string &command) const {
        // The script's output is collected but dropped; the result of the run alone decides.
        std::string out;
        return RunAndCapture({"bash", ZELVON_PRINT_SERVER_SCRIPT, command, dir_}, &out) == 0;
    }
    // Asks the daemon anew on each call, so a caller can poll it. ipptool's result is not checked:
    // a query that prints nothing gives an empty list, just like a queue without jobs.
    std::vector<Job> jobs(const std::string &queue) const {
        std::string uri = "ipp://" + encoded(dir_ + "/cups.sock") + "/printers/" + queue;
        std::string out;
        RunAndCapture({"ipptool", "-c", uri,
                       std::string(ZELVON_SOURCE_DIR) + "/tests/output/completed_jobs.test"},
                      &out);
        std::vector<Job> jobs;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            Job j;
            std::istringstream fields(line);
            std::string id;
            // Passes over lines whose first field is not a plain number, such as a heading, which
            // also keeps std::stoi from throwing on text.
            if (!std::getline(fields, id, ',') || id.empty() ||
                !std::all_of(id.begin(), id.end(), ::isdigit))
                continue;
            j.id = std::stoi(id);
            std::getline(fields, j.state, ',');
            // Reads to the end of the line, so commas in a job's name stay in it.
            std::getline(fields, j.name);
            jobs.push_back(j);
        }
        return jobs;
    }

  private:
    static std::string encoded(const std::string &path) {
        std::string s;
        for (char c : path)
            s += c == '/' ? std::string("%2F") : std::string(1, c);
        return s;
    }
    std::string dir_;
};

// Gives 0 when pdfinfo prints no "Pages:" line, as for a file it cannot read. std::stoi skips the
// padding before the number.
inline int PdfPageCount(const std::string &path) {
    std::string out;
    RunAndCapture({"pdfinfo", path}, &out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Pages:", 0) == 0)
            return std::stoi(line.substr(6));
    return 0;
}

// Returns the rest of the line, which may go on after the measurements, as in "612 x 792 pts
// (letter)"; compare its beginning rather than the whole.
inline std::string PdfPageSize(const std::string &path) {
    std::string out;
    RunAndCapture({"pdfinfo", path}, &out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Page size:", 0) == 0) {
            std::string size = line.substr(10);
            return size.substr(size.find_first_not_of(' '));
        }
    return "";
}

// The names of the fonts a PDF file uses.
inline std::vector<std::string> PdfFonts(const std::string &path) {
    std::string out;
    RunAndCapture({"pdffonts", path}, &out);
    std::vector<std::string> fonts;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line); // the heading and its rule
    std::getline(lines, line);
    // The name is the first column, cut at the first blank. A subset font keeps its tag, as in
    // ABCDEF+Name.
    while (std::getline(lines, line))
        if (!line.empty())
            fonts.push_back(line.substr(0, line.find(' ')));
    return fonts;
}

// The non-empty lines of one page's text, trailing blanks removed.
inline std::vector<std::string> PdfPageLines(const std::string &path, int page) {
    std::string out;
    const std::string p = std::to_string(page);
    // The same number for -f and -l limits the text to one page, and the final "-" sends it to
    // standard output.
    RunAndCapture({"pdftotext", "-q", "-layout", "-f", p, "-l", p, path, "-"}, &out);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f' || line.back() == '\r'))
            line.pop_back();
        // pdftotext ends a page with a form feed, which can land in front of a line's text.
        // Leading blanks are kept as indentation; a line left empty is skipped, so empty printed
        // lines do not appear in the result.
        size_t start = line.find_first_not_of("\f");
        if (start == std::string::npos)
            continue;
        lines.push_back(line.substr(start));
    }
    return lines;
}

// The words of one page as pdftotext finds them, each with its box's left and right edges and
// its top, in points, in the order of the text.
struct PdfWord {
    // Copied as it stands in the markup: an entity such as &amp; is not decoded.
    std::string text;
    double x = 0, right = 0, y = 0;
};
inline std::vector<PdfWord> PdfPageWords(const std::string &path, int page) {
    std::string out;
    const std::string p = std::to_string(page);
    RunAndCapture({"pdftotext", "-q", "-bbox", "-f", p, "-l", p, path, "-"}, &out);
    std::vector<PdfWord> words;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t x = line.find("<word xMin=\""), y = line.find("yMin=\"");
        const size_t right = line.find("xMax=\"");
        // When x is npos this search yields npos too, and the test below skips the line.
        const size_t open = line.find('>', x), close = line.find("</word>");
        if (x == std::string::npos || y == std::string::npos || right == std::string::npos ||
            close == std::string::npos)
            continue;
        PdfWord w;
        // The offsets 12 and 6 are the lengths of the searched prefixes, and std::stod stops at
        // the closing quote: xMin="72.5" gives 72.5.
        w.x = std::stod(line.substr(x + 12));
        w.right = std::stod(line.substr(right + 6));
        w.y = std::stod(line.substr(y + 6));
        w.text = line.substr(open + 1, close - open - 1);
        words.push_back(w);
    }
    return words;
}

} // namespace printtest
