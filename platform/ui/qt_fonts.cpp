// The public font list (fixed-pitch families at each size, scalable ones) and each match's font.
#include "platform/ui/qt_fonts.h"

#include "platform/ui/paint.h"
#include "platform/ui/qt_latin1_glyphs.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Builds one table of fonts on first use and answers lookups from it. QueryPublicFonts hands out
// copies of the descriptions, and FontForMatch turns the match number in such a description back
// into the QFont it was measured with. Both rely on the two vectors growing in step, so that
// infos[i].match is i + 1 and 0 stays free to mean no font. ConsoleFontFace does not use the table
// and asks Qt for the system's fixed font.
struct FontTable {
    std::vector<FontInfo> infos;
    std::vector<QFont> fonts; // index = match - 1
};

// Modern desktops have few bitmap fonts, so every fixed-pitch family is offered at each
// size from 2 to 20 points as a sized entry with its real metrics; scalable families are
// listed once more as outline entries.
const FontTable &Table() {
    static std::once_flag once;
    static FontTable table;
    // Filled once even if several threads ask first, and not changed afterwards, so references and
    // font pointers into it stay valid. A scalable fixed-pitch family that comes first takes
    // matches 1 to 19 for its sizes and 20 for its outline entry.
    std::call_once(once, [] {
        QStringList families = QFontDatabase::families();
        for (const QString &family : families) {
            if (QFontDatabase::isPrivateFamily(family))
                continue;
            bool fixed = QFontDatabase::isFixedPitch(family);
            if (fixed) {
                for (int pt = 2; pt <= 20; ++pt) {
                    QFont f(family, pt);
                    f.setStyleHint(QFont::TypeWriter);
                    QFontMetrics fm(f);
                    FontInfo info;
                    std::strncpy(info.face, family.toLatin1().constData(), sizeof info.face - 1);
                    info.pointSizeTenths = pt * 10;
                    info.fixedPitch = true;
                    info.outline = false;
                    info.maxBaselineExt = fm.height();
                    info.lowerDescent = fm.descent();
                    info.avgCharWidth = fm.horizontalAdvance(QLatin1Char('x'));
                    // Kept in 64ths so that a fractional cell width survives in an integer: 7.5 is
                    // stored as 480.
                    info.cellWidth64 = int32_t(std::lround(LayoutCellWidth(f) * 64));
                    table.fonts.push_back(f);
                    // Read after the push, so the first font gets match 1.
                    info.match = uint32_t(table.fonts.size());
                    table.infos.push_back(info);
                }
            }
            if (QFontDatabase::isScalable(family)) {
                QFont f(family, 10);
                QFontMetrics fm(f);
                FontInfo info;
                std::strncpy(info.face, family.toLatin1().constData(), sizeof info.face - 1);
                // No size of its own; the metrics below are those at 10 points.
                info.pointSizeTenths = 0;
                info.fixedPitch = fixed;
                info.outline = true;
                info.maxBaselineExt = fm.height();
                info.lowerDescent = fm.descent();
                info.avgCharWidth = fm.averageCharWidth();
                table.fonts.push_back(f);
                info.match = uint32_t(table.fonts.size());
                table.infos.push_back(info);
            }
        }
    });
    return table;
}
} // namespace

// Returns the full count whatever max is, so a call with a null out tells how much room is needed.
uint32_t QueryPublicFonts(FontInfo *out, uint32_t max) {
    const FontTable &t = Table();
    if (out)
        for (uint32_t i = 0; i < max && i < t.infos.size(); ++i)
            out[i] = t.infos[i];
    return uint32_t(t.infos.size());
}

void ConsoleFontFace(char *buf, size_t size) {
    if (size == 0)
        return;
    QByteArray face = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toLatin1();
    std::strncpy(buf, face.constData(), size - 1);
    // strncpy adds no terminator when the name fills the buffer.
    buf[size - 1] = '\0';
}

const QFont *FontForMatch(uint32_t match) {
    const FontTable &t = Table();
    return match >= 1 && match <= t.fonts.size() ? &t.fonts[match - 1] : nullptr;
}
