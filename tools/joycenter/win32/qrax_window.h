// The utility's window on the platform: built from kForm1 and kForm1Controls, with clicks and
// keys handed to TForm1 until it closes.
#pragma once

#include <windows.h>

#include "tools/joycenter/qrax_form.h"

namespace kz::joycenter {

// Shows the form and runs its messages until the form closes; returns the program's result.
int RunQraxWindow(HINSTANCE instance, TForm1& form);

}  // namespace kz::joycenter
