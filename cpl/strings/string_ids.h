// Ids of the string table that the frame and the pages load.
#pragma once

#include <cstdint>

namespace kz::cpl::str {

// Ties each text the code loads to its number in the string tables, so a number changed here must
// change there too. TableStrings chooses the language per block of 16 ids, so ids grouped here by
// use can be served from different tables. The Taiwan table ends at 618, so ids from 624 up come
// from the English one.
inline constexpr uint16_t kDesktopInfoProblem = 1;  // the display settings cannot be read

// Colour depths.
inline constexpr uint16_t kColours8 = 4;
inline constexpr uint16_t kColours16 = 5;
inline constexpr uint16_t kColours32 = 6;
inline constexpr uint16_t kColours4 = 7;
inline constexpr uint16_t kColoursUnknown = 8;
// Lies in block 512 to 527, the other depths in block 0 to 15. The numbers do not follow the
// depth, so an id cannot be computed from it.
inline constexpr uint16_t kColours24 = 514;

inline constexpr uint16_t kOn = 9;
inline constexpr uint16_t kOff = 10;
inline constexpr uint16_t kEnabled = 16;
inline constexpr uint16_t kDisabled = 17;
// The text names 4 bpp as well as 8 bpp.
inline constexpr uint16_t kNotAvailableAt8Bits = 18;

// Memory sizes: 1.0, 1.5, 2.0, 3.0 and 4.0 MB.
inline constexpr uint16_t kMemory1M = 19;
inline constexpr uint16_t kMemory1M5 = 20;
inline constexpr uint16_t kMemory2M = 21;
inline constexpr uint16_t kMemory3M = 22;
inline constexpr uint16_t kMemory4M = 23;

// Card-information page.
inline constexpr uint16_t kLibraryVersionLabel = 24;
inline constexpr uint16_t kDriverInformation = 515;
inline constexpr uint16_t kDriverVersionLabel = 516;
inline constexpr uint16_t kColorsLabel = 517;
inline constexpr uint16_t kExtensionVersionLabel = 518;
inline constexpr uint16_t kResolutionLabel = 520;
inline constexpr uint16_t kTitleTavrin = 521;
inline constexpr uint16_t kTitlePyrrel = 522;
inline constexpr uint16_t kTitleGavoth = 523;
inline constexpr uint16_t kTitleOrdane = 524;
inline constexpr uint16_t kMemorySizeLabel = 525;
inline constexpr uint16_t kBiosVersionLabel = 526;
inline constexpr uint16_t kManufacturerLabel = 527;
inline constexpr uint16_t kDesktopGammaLabel = 528;
inline constexpr uint16_t kRefreshRateLabel = 532;
inline constexpr uint16_t kFeatures = 539;
inline constexpr uint16_t kVideoChromaLabel = 562;
// Last id of block 592 to 607. That block has Taiwan translations, so the Taiwan table must hold
// this id too, and does so in English.
inline constexpr uint16_t kTitleOrdaneWithAddIn = 607;
inline constexpr uint16_t kTvFeaturesGroup = 614;
inline constexpr uint16_t kTitleSolvek = 658;
inline constexpr uint16_t kTvFeaturesLabel = 671;
// Starts a new block (672 / 16 = 42), while 671 belongs to block 41; translating one does not
// affect the other.
inline constexpr uint16_t kTvMonitorLabel = 672;
inline constexpr uint16_t kOnDot = 673;
inline constexpr uint16_t kOffDot = 674;

// Page titles.
inline constexpr uint16_t kCardPageTitle = 533;
inline constexpr uint16_t kMonitorPageTitle = 537;
// Shares block 608 to 623 with the translated 608. Dropping its English copy from the Taiwan table
// would give an empty title there, not the English one.
inline constexpr uint16_t kTvPageTitle = 613;

// Monitor-control page.
inline constexpr uint16_t kNewRatesWarning = 510;
// The follow-up to 510: that text announces the new rates, this one asks for OK or CANCEL once
// they are set.
inline constexpr uint16_t kNewRatesConfirm = 511;
inline constexpr uint16_t kScreenCentering = 540;
inline constexpr uint16_t kRefreshRateOverride = 541;
inline constexpr uint16_t kOverrideCheckBox = 597;
inline constexpr uint16_t kOverrideWarning = 604;
inline constexpr uint16_t kCurrentResolution = 608;

// TV-output page and its dialogs.
inline constexpr uint16_t kContrast = 547;
inline constexpr uint16_t kNotPresent = 618;
inline constexpr uint16_t kTvSetup = 626;
inline constexpr uint16_t kTvTypeLabel = 627;
inline constexpr uint16_t kVideoOutputLabel = 633;
inline constexpr uint16_t kDisplayTuning = 637;
inline constexpr uint16_t kSharpnessButton = 642;
inline constexpr uint16_t kFineTuningButton = 643;
// Block 640 to 655 has no Taiwan entry. Adding a translation for 644 alone would switch the whole
// block to that table, leaving 642, 643 and the others blank until they are added too.
inline constexpr uint16_t kContrastButton = 644;
inline constexpr uint16_t kTvCentering = 645;
inline constexpr uint16_t kDisplayResolutionLabel = 646;
inline constexpr uint16_t kTvEnable = 647;
inline constexpr uint16_t kLow = 650;
inline constexpr uint16_t kHigh = 651;
inline constexpr uint16_t kSharpness = 653;
inline constexpr uint16_t kEnhancedText = 654;
inline constexpr uint16_t kFineTuning = 655;
inline constexpr uint16_t kHelp = 659;
inline constexpr uint16_t kComposite = 662;
inline constexpr uint16_t kSVideo = 663;
inline constexpr uint16_t kPal = 665;
inline constexpr uint16_t kNtsc = 666;
inline constexpr uint16_t kOkButton = 668;
inline constexpr uint16_t kCancelButton = 669;
inline constexpr uint16_t kEdgeSharpnessBoost = 670;
inline constexpr uint16_t kDefaultButton = 675;

// Desktop-gamma and video-chroma pages.
inline constexpr uint16_t kDesktopGammaTitle = 534;
inline constexpr uint16_t kVideoChromaTitle = 563;
inline constexpr uint16_t kPressAnyKey = 561;

// Virtual-desktop and hardware-acceleration pages, and the monitor description.
inline constexpr uint16_t kUnknownDevice = 3;
inline constexpr uint16_t kAccelerationGroup = 576;
inline constexpr uint16_t kVirtualDesktop = 577;
inline constexpr uint16_t kVirtualResolution = 578;

}  // namespace kz::cpl::str
