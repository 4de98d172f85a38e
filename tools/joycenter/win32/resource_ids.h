// Identifiers of the utility's resources (qrax.rc).
#pragma once

#define KZ_QRAX_ICON 1
#define KZ_QRAX_BANNER 101
#define KZ_QRAX_CANCEL_GLYPH 102
#define KZ_QRAX_CENTER_GLYPH 103
