// The printer font scoring.
#include "output/print_fonts.h"

// A fixed-pitch font that fits none of the three kinds, such as a resident one of another size,
// still gets its style points, up to 20, so it can serve as a last resort.
uint32_t ScorePrintFont(const PrinterFontInfo &font, int32_t points) {
    if (!font.fixedPitch)
        return 0;
    uint32_t score = 0;
    if (font.match > 0 && font.outline)
        score += 65;
    if (font.match < 0 && !font.outline && font.pointSizeTenths == 10 * points)
        score += 70;
    if (font.match < 0 && font.outline)
        score += 75;
    if (!font.italic)
        score += 10;
    if (!font.bold)
        score += 10;
    return score;
}

int32_t ChoosePrintFont(std::span<const PrinterFontInfo> fonts, int32_t points) {
    int32_t best = -1;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < fonts.size(); ++i) {
        uint32_t score = ScorePrintFont(fonts[i], points);
        // Strictly greater, so the earlier font wins a tie: an upright, regular system outline
        // font (65 + 20) equals a bold, upright resident one (75 + 10).
        if (score > bestScore) {
            bestScore = score;
            best = int32_t(i);
        }
    }
    return best;
}
