// The Traditional Chinese (Taiwan) string table, in code page 950. Each entry carries the
// English text it translates in the comment above it; entries without one are the same as the
// English (product names, the registry value names that the driver reads, and the texts that
// exist in English only). The loader takes whole blocks of 16 ids from this table, so an
// English-only text whose block holds a translation is here in English (24, 607, 609 to 614,
// 618); one in a block without any translation is left to the English table.
#include "cpl/strings/string_table.h"

namespace kz::cpl {
namespace {

constexpr StringEntry kTraditionalChinese[] = {
    // I have encountered problems in getting Desktop information.  Please be aware that
    // information shown maybe incorrect.
    {1,
     "\xA8\xFA\xB1o\xAE\xE0\xAD\xB1\xB8\xEA\xB0T\xAE\xC9\xB5o\xA5\xCD\xB0\xDD\xC3" "D"
     "\xA1" "C\xBD\xD0\xAA`\xB7N\xA1" "A\xA9\xD2\xC5\xE3\xA5\xDC\xAA\xBA\xB8\xEA\xB0"
     "T\xA5i\xAF\xE0\xA4\xA3\xA5\xBF\xBDT\xA1" "C"},
    // Unknown device.
    {3, "\xA5\xBC\xAA\xBE\xAA\xBA\xB8\xCB\xB8m\xA1" "C"},
    // 256 colors (8 bpp).
    {4, "256 \xA6\xE2 (8 bpp)\xA1" "C"},
    // 65K colors (16 bpp).
    {5, "65K \xA6\xE2 (16 bpp)\xA1" "C"},
    // 16.7M colors (32 bpp).
    {6, "16.7M \xA6\xE2 (32 bpp)\xA1" "C"},
    // 16 colors (4 bpp).
    {7, "16 \xA6\xE2 (4 bpp)\xA1" "C"},
    // Unknown color palette
    {8, "\xA5\xBC\xAA\xBE\xAA\xBA\xA6\xE2\xBDL"},
    // On
    {9, "\xB6}\xB1\xD2"},
    // Off
    {10, "\xC3\xF6\xB3\xAC"},
    // Enabled.
    {16, "\xA4w\xB1\xD2\xA5\xCE\xA1" "C"},
    // Disabled.
    {17, "\xA4w\xB0\xB1\xA5\xCE\xA1" "C"},
    // Not available for 4bpp/8bpp.
    {18, "4bpp/8bpp \xA4U\xB5L\xAAk\xA8\xCF\xA5\xCE\xA1" "C"},
    // 1.0 MB.
    {19, "1.0 MB\xA1" "C"},
    // 1.5 meg (Better Half).
    {20, "1.5 MB (Better Half)\xA1" "C"},
    // 2.0 MB.
    {21, "2.0 MB\xA1" "C"},
    // 3.0 MB (Better Half).
    {22, "3.0 MB (Better Half)\xA1" "C"},
    // 4.0 MB.
    {23, "4.0 MB\xA1" "C"},
    {24, "Ferric Version :"},
    // The new refresh rates will now be used, if your\nscreen becomes distorted after the new
    // refresh\nrates are set, press 'ESC' to revert back to the\nprevious DISPLAY type.
    {510,
     "\xB7s\xAA\xBA\xA7\xF3\xB7s\xC0W\xB2v\xA7Y\xB1N\xA5\xCD\xAE\xC4\xA1" "A\xA6p\xAA"
     "G\xB3]\xA9w\xB7s\xAA\xBA\xA7\xF3\xB7s\xC0W\xB2v\xAB\xE1\n"
     "\xBF\xC3\xB9\xF5\xB5" "e\xAD\xB1\xA7\xE1\xA6\xB1\xA1" "A\xBD\xD0\xAB\xF6 'ES"
     "C' \xA6^\xB4_\xA8\xEC\n"
     "\xA5\xFD\xAB" "e\xAA\xBA\xC5\xE3\xA5\xDC\xB3]\xA9w\xA1" "C"},
    // The new refresh rates have now been set,\nclick OK if the desktop is displayed
    // properly\nor CANCEL if your screen is distorted.
    {511,
     "\xB7s\xAA\xBA\xA7\xF3\xB7s\xC0W\xB2v\xA4w\xB8g\xB3]\xA9w\xA1" "A\n"
     "\xA6p\xAAG\xAE\xE0\xAD\xB1\xC5\xE3\xA5\xDC\xA5\xBF\xB1`\xA1" "A\xBD\xD0\xAB\xF6"
     "\xA1u\xBDT\xA9w\xA1v\xA1" "A\n"
     "\xA6p\xAAG\xBF\xC3\xB9\xF5\xB5" "e\xAD\xB1\xA7\xE1\xA6\xB1\xA1" "A\xBD\xD0\xAB"
     "\xF6\xA1u\xA8\xFA\xAE\xF8\xA1v\xA1" "C"},
    // 16.7M colors (24 bpp)
    {514, "16.7M \xA6\xE2 (24 bpp)"},
    // Driver Information
    {515, "\xC5X\xB0\xCA\xB5{\xA6\xA1\xB8\xEA\xB0T"},
    // Driver Version :
    {516, "\xC5X\xB0\xCA\xB5{\xA6\xA1\xAA\xA9\xA5\xBB\xA1G"},
    // Colors :
    {517, "\xA6\xE2\xB1m\xA1G"},
    // Quillon's Version :
    {518, "Quillon \xAA\xA9\xA5\xBB\xA1G"},
    // Resolution :
    {520, "\xB8\xD1\xAAR\xAB\xD7\xA1G"},
    // Korvane Tavrin Card Information
    {521, "Korvane Tavrin \xC5\xE3\xA5\xDC\xA5" "d\xB8\xEA\xB0T"},
    // Korvane Pyrrel Card Information
    {522, "Korvane Pyrrel \xC5\xE3\xA5\xDC\xA5" "d\xB8\xEA\xB0T"},
    // Korvane Gavoth Card Information
    {523, "Korvane Gavoth \xC5\xE3\xA5\xDC\xA5" "d\xB8\xEA\xB0T"},
    // Korvane Ordane Card Information
    {524, "Korvane Ordane \xC5\xE3\xA5\xDC\xA5" "d\xB8\xEA\xB0T"},
    // Memory Size :
    {525, "\xB0O\xBE\xD0\xC5\xE9\xA4j\xA4p\xA1G"},
    // BIOS Version :
    {526, "BIOS \xAA\xA9\xA5\xBB\xA1G"},
    // Manufacturer :
    {527, "\xBBs\xB3y\xB0\xD3\xA1G"},
    // Desktop Gamma :
    {528, "\xAE\xE0\xAD\xB1 Gamma\xA1G"},
    // Refresh Rate Set To :
    {532, "\xA7\xF3\xB7s\xC0W\xB2v\xB3]\xA9w\xAC\xB0\xA1G"},
    {533, "Zephron Dash + Solvek"},
    // Desktop Gamma Control
    {534, "\xAE\xE0\xAD\xB1 Gamma \xB1\xB1\xA8\xEE"},
    // Monitor Control
    {537, "\xBF\xC3\xB9\xF5\xB1\xB1\xA8\xEE"},
    // Korvane Features
    {539, "Korvane \xA5\\\xAF\xE0"},
    // Screen Centering
    {540, "\xB5" "e\xAD\xB1\xB8m\xA4\xA4"},
    // Refresh Rate Override
    {541, "\xA7\xF3\xB7s\xC0W\xB2v\xC2\xD0\xBCg"},
    // Contrast
    {547, "\xB9\xEF\xA4\xF1"},
    // PRESS ANY KEY TO CAPTURE !
    {561, "\xAB\xF6\xA5\xF4\xB7N\xC1\xE4\xC2^\xA8\xFA\xA1I"},
    // Video Chroma :
    {562, "\xB5\xF8\xB0T\xA6\xE2\xAB\xD7\xA1G"},
    // Video Chroma  Control
    {563, "\xB5\xF8\xB0T\xA6\xE2\xAB\xD7\xB1\xB1\xA8\xEE"},
    // Disable blt port
    {564, "\xB0\xB1\xA5\xCE blt \xB3s\xB1\xB5\xB0\xF0"},
    // Disable color screen to color screen
    {565, "\xB0\xB1\xA5\xCE\xB1m\xA6\xE2\xBF\xC3\xB9\xF5\xA8\xEC\xB1m\xA6\xE2\xBF\xC3\xB9\xF5"},
    // Disable color memory to color screen
    {566,
     "\xB0\xB1\xA5\xCE\xB1m\xA6\xE2\xB0O\xBE\xD0\xC5\xE9\xA8\xEC\xB1m\xA6\xE2\xBF\xC3"
     "\xB9\xF5"},
    // Disable color screen to color memory
    {567,
     "\xB0\xB1\xA5\xCE\xB1m\xA6\xE2\xBF\xC3\xB9\xF5\xA8\xEC\xB1m\xA6\xE2\xB0O\xBE\xD0"
     "\xC5\xE9"},
    // Disable color screen to mono memory
    {568,
     "\xB0\xB1\xA5\xCE\xB1m\xA6\xE2\xBF\xC3\xB9\xF5\xA8\xEC\xB3\xE6\xA6\xE2\xB0O\xBE"
     "\xD0\xC5\xE9"},
    // Disable mono memory to color screen
    {569,
     "\xB0\xB1\xA5\xCE\xB3\xE6\xA6\xE2\xB0O\xBE\xD0\xC5\xE9\xA8\xEC\xB1m\xA6\xE2\xBF"
     "\xC3\xB9\xF5"},
    // Disable poly line
    {570, "\xB0\xB1\xA5\xCE\xA7\xE9\xBDu"},
    // Disable scan fill
    {571, "\xB0\xB1\xA5\xCE\xB1\xBD\xB4y\xB6\xF1\xBA\xA1"},
    // Disable scan line
    {572, "\xB0\xB1\xA5\xCE\xB1\xBD\xB4y\xBDu"},
    // Disable initialization scan line
    {573, "\xB0\xB1\xA5\xCE\xAA\xEC\xA9l\xA4\xC6\xB1\xBD\xB4y\xBDu"},
    // Disable build string
    {574, "\xB0\xB1\xA5\xCE\xAB\xD8\xA5\xDF\xA6r\xA6\xEA"},
    // Hardware Acceleration
    {576, "\xB5w\xC5\xE9\xA5[\xB3t"},
    // Virtual Desktop
    {577, "\xB5\xEA\xC0\xC0\xAE\xE0\xAD\xB1"},
    // Virtual Resolution :
    {578, "\xB5\xEA\xC0\xC0\xB8\xD1\xAAR\xAB\xD7\xA1G"},
    {583, "DisableBltPort"},
    {584, "DisCdCd"},
    {585, "DisCmCd"},
    {586, "DisCdCm"},
    {587, "DisCd1m"},
    {588, "Dis1mCd"},
    {589, "DisPolyLine"},
    {590, "DisScanFill"},
    {591, "DisScanline"},
    {592, "DisInitScanline"},
    {593, "DisBuildString"},
    // Override monitor manufacturer's refresh rates, at your own risk.
    {597,
     "\xC2\xD0\xBCg\xBF\xC3\xB9\xF5\xBBs\xB3y\xB0\xD3\xAA\xBA\xA7\xF3\xB7s\xC0W\xB2"
     "v\xA1" "A\xAD\xB7\xC0I\xA6\xDB\xADt\xA1" "C"},
    // This refresh rate is not recomended by  the monitor's\n manufacturer.  It may damage the
    // monitor.   Click  OK to set \n the refresh rate or click CANCEL to cancel the setting . 
    // If your \n screen becomes distored after this refresh rate is set, press \n ESC to revert
    // back to the previous DISPLAY type.
    {604,
     "\xBF\xC3\xB9\xF5\xBBs\xB3y\xB0\xD3\xA4\xA3\xAB\xD8\xC4\xB3\xA8\xCF\xA5\xCE\xA6"
     "\xB9\xA7\xF3\xB7s\xC0W\xB2v\xA1" "A\n"
     "\xA5i\xAF\xE0\xB7|\xB7l\xC3" "a\xBF\xC3\xB9\xF5\xA1" "C\xBD\xD0\xAB\xF6\xA1u"
     "\xBDT\xA9w\xA1v\xB3]\xA9w\xA6\xB9\xA7\xF3\xB7s\xC0W\xB2v\xA1" "A\n"
     "\xA9\xCE\xAB\xF6\xA1u\xA8\xFA\xAE\xF8\xA1v\xA8\xFA\xAE\xF8\xB3]\xA9w\xA1" "C"
     "\xA6p\xAAG\xB3]\xA9w\xA6\xB9\xA7\xF3\xB7s\xC0W\xB2v\xAB\xE1\n"
     "\xBF\xC3\xB9\xF5\xB5" "e\xAD\xB1\xA7\xE1\xA6\xB1\xA1" "A\xBD\xD0\xAB\xF6 ESC"
     " \xA6^\xB4_\xA8\xEC\n"
     "\xA5\xFD\xAB" "e\xAA\xBA\xC5\xE3\xA5\xDC\xB3]\xA9w\xA1" "C"},
    // Current resolution :
    {607, "Korvane Ordane+Zephron Dash Card Information"},
    {608, "\xA5\xD8\xAB" "e\xB8\xD1\xAAR\xAB\xD7\xA1G"},
    {609, "Disable write  combine"},
    {610, "DisWriteCombine"},
    {611, "Disable Brimlow"},
    {612, "DisBrimlow"},
    {613, "TV Features"},
    {614, "Korvane TV Features"},
    {618, "Not present."},
};

}  // namespace

std::span<const StringEntry> TraditionalChineseStrings() { return kTraditionalChinese; }

}  // namespace kz::cpl
