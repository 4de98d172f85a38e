// The TV page's adjustment dialogs: sharpness (209), fine tuning (210) and contrast (211). Each
// change goes to the TV encoder at once ("TW"); OK stores the setting under "TV Features" for
// the driver; Cancel, the Esc key and the title bar's close button write the encoder's registers
// back as they were at opening.
#pragma once

#include <cstdint>
#include <string_view>

#include "cpl/frame/page_handler.h"

namespace kz::cpl {

// What the three dialogs share: caption, picture, OK, Cancel and Default.
struct AdjustmentLayout {
  uint16_t caption;  // string id
  int32_t picture;   // control where the bitmap is drawn
  uint16_t bitmap;
  int32_t ok;
  int32_t defaults;
};

class TvAdjustmentDialog : public PageHandler {
 public:
  explicit TvAdjustmentDialog(const AdjustmentLayout& layout) : layout_(layout) {}
  bool OnInitDialog(PageContext& c, intptr_t parameter) final;
  bool OnPaint(PageContext& c) final;
  bool OnCommand(PageContext& c, int32_t id, int32_t code) final;
  bool OnClose(PageContext& c) final;

 protected:
  virtual void Start(PageContext& c) = 0;     // the dialog's own texts and the encoder's values
  virtual void Confirm(PageContext& c) = 0;   // OK: store the setting
  virtual void Revert(PageContext& c) = 0;    // Cancel: the encoder as it was at opening
  virtual void Defaults(PageContext& c) = 0;  // Default
  virtual bool Choose(PageContext&, int32_t /*id*/) { return false; }  // another button

 private:
  void Cancel(PageContext& c);

  AdjustmentLayout layout_;
};

// Register 2: edge sharpness (bit 0 composite, bit 1 S-video); register 8: bit 7 enhanced text.
class SharpnessDialog final : public TvAdjustmentDialog {
 public:
  SharpnessDialog();
  uint8_t sharpness() const { return sharpness_; }
  uint8_t enhancedText() const { return enhancedText_; }

 private:
  void Start(PageContext& c) override;
  void Confirm(PageContext& c) override;
  void Revert(PageContext& c) override;
  void Defaults(PageContext& c) override;
  bool Choose(PageContext& c, int32_t id) override;
  // Register 2 as the encoder has it now, with `clear` cleared and `set` set, written.
  void ChangeSharpness(PageContext& c, uint8_t clear, uint8_t set);
  void ChangeEnhancedText(PageContext& c, bool on);

  int32_t output_ = 0;  // 1 composite, 2 S-video, 0 none
  uint8_t sharpnessOpened_ = 0, sharpness_ = 0;
  uint8_t enhancedTextOpened_ = 0, enhancedText_ = 0;
};

// One encoder register set with a trackbar.
struct TrackbarSetting {
  AdjustmentLayout layout;
  int32_t trackbar;
  uint16_t reg;
  int32_t min, max, ticEvery, defaultValue;
  std::string_view valueName;  // under "TV Features"
  bool followPosition;         // the trackbar is set to every new value
};

extern const TrackbarSetting kFineTuningDialog;  // register 3, 0 to 15, default 0
extern const TrackbarSetting kContrastDialog;    // register 4, 51 to 100, default 61

class TrackbarDialog final : public TvAdjustmentDialog {
 public:
  explicit TrackbarDialog(const TrackbarSetting& setting)
      : TvAdjustmentDialog(setting.layout), setting_(setting) {}
  bool OnScroll(PageContext& c, const ScrollEvent& event) override;
  int32_t value() const { return current_; }

 private:
  void Start(PageContext& c) override;
  void Confirm(PageContext& c) override;
  void Revert(PageContext& c) override;
  void Defaults(PageContext& c) override;
  void Set(PageContext& c, int32_t value);

  const TrackbarSetting& setting_;
  int32_t opened_ = 0;
  int32_t current_ = 0;
};

}  // namespace kz::cpl
