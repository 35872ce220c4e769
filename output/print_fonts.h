// Choosing the printer font: each font of the printer scored, the first best one wins.
#pragma once

#include "platform/print/printer.h"

#include <cstdint>
#include <span>

// Score of a font for printing at `points`: 0 for a font that is not fixed-pitch; else 65 for
// a system outline font, 70 for a printer-resident sized font of exactly `points`, 75 for a
// printer-resident outline font, plus 10 if upright and 10 if not bold.
uint32_t ScorePrintFont(const PrinterFontInfo &font, int32_t points);
// Index of the first font with the highest score, or -1 when no font scores above 0.
int32_t ChoosePrintFont(std::span<const PrinterFontInfo> fonts, int32_t points);
