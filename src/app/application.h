// The process-wide settings of the window application.
#pragma once

namespace qor::app {

// The application name "qorbms" (it names the user's data location), the Fusion style and
// the application title "QOR电源管理上位机：" (the about box replaces it). No application
// display name: Qt would append it to the caption of every window, and the captions are
// exactly the tool's own texts.
void ConfigureApplication();

}  // namespace qor::app
