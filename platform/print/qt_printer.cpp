// Print queues and jobs over Qt PrintSupport and CUPS. A job is drawn into a private PDF file on
// the queue's own page and handed to the spooler only at its end, so an abandoned job never
// reaches the spooler (Qt's native CUPS engine cannot abort: it submits whatever was drawn).
#include "platform/print/printer.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cups/cups.h>
#include <mutex>

namespace {
struct FontEntry {
    QString family, style;
    int pointSize = 0; // 0: an outline font
};

struct FontTable {
    std::vector<PrinterFontInfo> infos;
    std::vector<FontEntry> entries; // index = match - 1
};

// The system's fonts serve every printer: a CUPS printer has no fonts of its own. Each
// style of a family is one entry; fonts that only come in fixed sizes get one per size.
const FontTable &Fonts() {
    static std::once_flag once;
    static FontTable table;
    std::call_once(once, [] {
        for (const QString &family : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(family))
                continue;
            QByteArray face = family.toLatin1();
            for (const QString &style : QFontDatabase::styles(family)) {
                PrinterFontInfo info;
                std::strncpy(info.face, face.constData(), sizeof info.face - 1);
                info.fixedPitch = QFontDatabase::isFixedPitch(family, style);
                info.outline = QFontDatabase::isSmoothlyScalable(family, style);
                // QFontDatabase::italic() answers only for "Italic" styles; an oblique
                // style slants just the same.
                const QFont font = QFontDatabase::font(family, style, 12);
                info.italic = font.style() != QFont::StyleNormal;
                info.bold = QFontDatabase::weight(family, style) > QFont::Medium;
                auto add = [&](int points) {
                    table.entries.push_back({family, style, points});
                    info.pointSizeTenths = points * 10;
                    info.match = int32_t(table.entries.size());
                    table.infos.push_back(info);
                };
                if (info.outline)
                    add(0);
                else
                    for (int points : QFontDatabase::pointSizes(family, style))
                        add(points);
            }
        }
    });
    return table;
}

// Qt's print support and libcups keep per-process state; the engine (jobs) and the
// user-interface thread (the queue list) reach the spooler one at a time.
std::mutex g_spooler;

QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::string ToLatin1(const QString &text) {
    QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), size_t(bytes.size()));
}
} // namespace

struct PrintJob {
    QString queue;
    QPageLayout layout;
    int resolution = 1200;
    QTemporaryFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter; // ended before the writer and the file go
    QFont font;
    QByteArray title;
};

void PrintJobDeleter::operator()(PrintJob *job) const {
    if (job->painter.isActive())
        job->painter.end();
    delete job;
}

std::vector<PrintQueueInfo> ListPrintQueues() {
    std::lock_guard lock(g_spooler);
    std::vector<PrintQueueInfo> queues;
    for (const QPrinterInfo &p : QPrinterInfo::availablePrinters())
        queues.push_back(
            {ToLatin1(p.printerName()), ToLatin1(p.description()), ToLatin1(p.makeAndModel())});
    return queues;
}

std::string DefaultPrintQueueName() {
    std::lock_guard lock(g_spooler);
    return ToLatin1(QPrinterInfo::defaultPrinterName());
}

PrintJobPtr PrintJobOpen(std::string_view queue) {
    std::lock_guard lock(g_spooler);
    QPrinterInfo info = QPrinterInfo::printerInfo(FromLatin1(queue));
    if (info.isNull())
        return nullptr;
    PrintJobPtr job(new PrintJob);
    job->queue = info.printerName();
    // The queue's printer description gives the page: its default size and the margins the
    // printer cannot print on.
    QPrinter probe(info, QPrinter::HighResolution);
    QPageSize size = info.defaultPageSize();
    if (size.isValid())
        probe.setPageSize(size);
    job->layout = probe.pageLayout();
    job->layout.setMargins(job->layout.minimumMargins());
    job->resolution = probe.resolution() > 0 ? probe.resolution() : 1200;
    return job;
}

bool PrintJobBegin(PrintJob *job, std::string_view name) {
    job->file.setFileTemplate(QDir::tempPath() + QStringLiteral("/zelvon-print-XXXXXX.pdf"));
    if (!job->file.open())
        return false;
    job->title = QByteArray(name.data(), qsizetype(name.size()));
    job->writer = std::make_unique<QPdfWriter>(&job->file);
    job->writer->setResolution(job->resolution);
    job->writer->setPageLayout(job->layout);
    job->writer->setTitle(FromLatin1(name));
    job->writer->setCreator(QStringLiteral("Zelvon"));
    return job->painter.begin(job->writer.get());
}

PrintPageInfo PrintJobPage(const PrintJob *job) {
    PrintPageInfo page;
    if (!job->writer)
        return page;
    page.dpiX = page.dpiY = job->writer->resolution();
    page.width = job->writer->width();
    page.height = job->writer->height();
    return page;
}

std::vector<PrinterFontInfo> PrintJobFonts(const PrintJob *) {
    return Fonts().infos;
}

bool PrintJobSelectFont(PrintJob *job, std::string_view face, int32_t match) {
    const FontTable &t = Fonts();
    bool outline;
    if (match > 0 && size_t(match) <= t.entries.size()) {
        const FontEntry &e = t.entries[size_t(match) - 1];
        outline = e.pointSize == 0;
        job->font = QFontDatabase::font(e.family, e.style, outline ? 12 : e.pointSize);
    } else {
        job->font = QFont(FromLatin1(face));
        job->font.setStyleHint(QFont::TypeWriter);
        QFontInfo found(job->font);
        outline = QFontDatabase::isSmoothlyScalable(found.family(), found.styleName());
    }
    job->painter.setFont(job->font);
    return outline;
}

void PrintJobSetCharBox(PrintJob *job, int32_t width, int32_t height) {
    if (height < 1)
        height = 1;
    job->font.setPixelSize(height);
    // The box's width scales the glyphs across, relative to an em as wide as it is high.
    int stretch = int(std::lround(100.0 * width / height));
    job->font.setStretch(std::clamp(stretch, 1, 4000));
    job->painter.setFont(job->font);
}

void PrintJobDrawRuns(PrintJob *job, int32_t x, int32_t y, std::span<const PrintRun> runs) {
    if (!job->painter.isActive())
        return;
    const double baseline = job->writer->height() - y;
    // The font and its stretch are those of the character box; a fixed-pitch font's 'x' is
    // as wide as each of its characters.
    double advance = 0;
    if (runs.size() > 1 || (!runs.empty() && runs[0].column > 0))
        advance = QFontMetricsF(job->painter.font(), job->writer.get())
                      .horizontalAdvance(QLatin1Char('x'));
    for (const PrintRun &run : runs)
        job->painter.drawText(QPointF(x + run.column * advance, baseline),
                              QString::fromUtf8(run.text.data(), qsizetype(run.text.size())));
}

bool PrintJobNewPage(PrintJob *job) {
    return job->writer && job->writer->newPage();
}

bool PrintJobEnd(PrintJob *job) {
    if (!job->painter.isActive() || !job->painter.end())
        return false;
    if (!job->file.flush())
        return false;
    QByteArray queue = job->queue.toLatin1();
    QByteArray path = QFile::encodeName(job->file.fileName());
    // The spooler copies the document before this returns; the file then goes with the job.
    std::lock_guard lock(g_spooler);
    int id = cupsPrintFile(queue.constData(), path.constData(), job->title.constData(), 0, nullptr);
    return id > 0;
}

void PrintJobAbort(PrintJob *job) {
    if (job->painter.isActive())
        job->painter.end();
}
