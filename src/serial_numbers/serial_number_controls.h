// The serial-number controls of the page "    系统控制    ": the group "序列号" with the read
// (E_ReadSerialNum, B_ReadSerialNum) and the write controls (E_WriteSerialNum,
// B_WriteSerialNum, hidden until the maintenance view shows them), with their handlers and
// the 0x90 answer.
#pragma once

#include "widgets/host.h"

class QWidget;

namespace qor::serial_numbers {

// Puts the controls into `area` (a widget of the page without a layout of its own) and
// registers the answer's handler on the session.
void AddSerialNumberControls(widgets::Host& host, QWidget* area);

}  // namespace qor::serial_numbers
