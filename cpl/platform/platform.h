// Every platform service the extension uses, as one bundle of interfaces handed to the module.
#pragma once

#include "cpl/platform/debug_output.h"
#include "cpl/platform/dialog_controls.h"
#include "cpl/platform/drawing.h"
#include "cpl/platform/driver_channel.h"
#include "cpl/platform/profile.h"
#include "cpl/platform/property_sheets.h"
#include "cpl/platform/registry.h"
#include "cpl/platform/screen_caps.h"
#include "cpl/platform/string_resources.h"
#include "cpl/platform/system_files.h"
#include "cpl/platform/user_interface.h"
#include "cpl/platform/vga_ports.h"
#include "cpl/platform/window_manager.h"

namespace kz::cpl {

// Gathers the thirteen platform services as references, so one argument carries them all and logic
// reaches the system through replaceable interfaces. Each member must be bound when the struct is
// built and cannot be rebound later. It owns nothing: the implementations must outlive every use
// of it.
struct Platform {
  DriverChannel& driver;
  Registry& registry;
  Profile& profile;
  SystemFiles& files;
  VgaPorts& ports;
  UserInterface& ui;
  DialogControls& controls;
  WindowManager& windows;
  PropertySheets& sheets;
  StringResources& strings;
  ScreenCaps& screen;
  DebugOutput& debug;
  Drawing& drawing;
};

}  // namespace kz::cpl
