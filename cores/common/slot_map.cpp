/*
 * Lays out the constant tables that give each entry slot its kind, its routine and its name. A
 * row's position is its slot number, so adding or dropping one entry shifts all later rows to
 * wrong slots. The 8-bit table of the first generation is a patched copy of that generation's
 * general table, so a change there reaches both.
 */
#include "cores/common/slot_map.h"

namespace kz::core {

namespace {
// The routine field still says Own here, so kind must be tested first to tell an empty row from a
// served one.
constexpr SlotRow E{RowKind::Empty, RowRoutine::Own, ""};
// Rows built by own() share one routine value and differ in their names alone, whereas the stub
// rows below carry a routine value of their own.
constexpr SlotRow own(const char* n) { return {RowKind::Far, RowRoutine::Own, n}; }
// A near return pops no selector, so a row of this kind must not be entered by a far call.
constexpr SlotRow near(const char* n) { return {RowKind::Near, RowRoutine::Own, n}; }
constexpr SlotRow R100{RowKind::Far, RowRoutine::StubReturn100, "StubReturn100"};
constexpr SlotRow ONE{RowKind::Far, RowRoutine::StubReturnOne, "StubReturnOne"};
constexpr SlotRow NO{RowKind::Far, RowRoutine::StubDecline, "StubDecline"};
constexpr SlotRow PSC{RowKind::Far, RowRoutine::PrivateStackCall, "PrivateStackCall"};
}  // namespace

const SlotMap kGen1SlotMap = {{
    R100, own("EngineSetup"), own("EngineReset"), ONE,                                // 0-3
    own("HwBitBltDst"), own("HwBitBltSrc"), own("HwBitBltPat"), own("HwBitBltSrcPat"),  // 4-7
    own("SwBitBltDst"), own("SwBitBltSrc"), own("SwBitBltPat"), own("SwBitBltSrcPat"),  // 8-11
    near("MonoBitBlt"), own("GlyphCacheRealize"), own("HwExtTextOut"), E,              // 12-15
    own("OffscreenHeapInit"), own("OffscreenEvictAll"), own("OffscreenAllocBitmap"),    // 16-18
    own("OffscreenFreeBitmap"), near("OffscreenNotify"), own("GammaRamp"), E, E,        // 19-23
    E, E, E, E, E, E, E, E,                                                            // 24-31
    own("MonoBitBltFar"), own("OutputDispatch"), own("HwScanLR"), own("SwScanLR"),      // 32-35
    own("HwSetDIBitsToDevice"), own("HwPixel"), own("SwPixel"), own("HwSaveScreenBitmap"),  // 36-39
    own("StretchBltDispatch"), NO, own("StretchDIBitsDispatch"), NO,                   // 40-43
    NO, ONE, PSC, own("ClearScreen"),                                                  // 44-47
}};

// Copies the table above and replaces three rows: 3 and 45 held the stub that returns one and get
// real routines, while 21 loses GammaRamp to that stub.
const SlotMap kGen1Depth8SlotMap = [] {
  SlotMap m = kGen1SlotMap;
  m[3] = own("HwSetPalette");
  m[21] = ONE;
  m[45] = own("HwUpdateColors");
  return m;
}();

const SlotMap kGen2SlotMap = {{
    R100, own("EngineSetup"), own("EngineReset"), own("HwSetPalette"),  // 0-3
    E, E, E, E,                                                         // 4-7
    own("HwBitBlt"), E, E, E, E, E, E, E,                               // 8-15
    own("OffscreenHeapInit"), own("OffscreenEvictAll"), own("OffscreenAllocBitmap"),
    own("OffscreenFreeBitmap"), near("OffscreenNotify"), own("GammaRamp"),
    own("OffscreenAllocForHost"), own("OffscreenFreeForHost"),          // 16-23
    E, E, E, E, E, E, E, E,                                             // 24-31
    E, own("OutputDispatch"), E, E, own("HwSetDIBitsToDevice"), E, E, E,  // 32-39
    own("StretchBltDispatch"), NO, own("StretchDIBitsDispatch"), NO,    // 40-43
    NO, own("HwUpdateColors"), PSC, E,                                  // 44-47
}};

}  // namespace kz::core
