// The names of controls that one feature looks up in another's pages: the controls the
// automatic query and the periodic ADC reading disable while they run, and the controls the
// start-up view and the maintenance view show, hide, enable and disable. Each name carries the
// feature whose page creates the control, so a test can check that every name of the features
// built so far resolves to exactly one control (a name that resolves to none would be skipped
// without a word at run time).
#pragma once

#include <array>
#include <string_view>

namespace qor::widgets {

// The feature that creates a control.
enum class Owner {
    Frame,          // the main window: tool bar, menus, page control
    Telemetry,      // "   遥测    " and "    自动查询    "
    Parameters,     // "遥调"
    Calibration,    // "    校准模块    "
    SystemControl,  // "    系统控制    "
    Adc,            // "    ADC参数    "
};

struct ControlName {
    std::string_view name;
    Owner owner;
};

// ---- the automatic query

// Disabled when the automatic query starts, enabled again when it stops.
inline constexpr std::array<ControlName, 24> kAutoQueryLocked{{
    {"CB_AutoQueryInterval", Owner::Telemetry},
    {"B_Query", Owner::Telemetry},
    {"B_ReadKB", Owner::Calibration},
    {"B_WriteKB", Owner::Calibration},
    {"B_SampleV", Owner::Calibration},
    {"B_SampleC", Owner::Calibration},
    {"B_CalcVK", Owner::Calibration},
    {"B_CalcCKB", Owner::Calibration},
    {"B_OpenChg", Owner::SystemControl},
    {"B_CloseChg", Owner::SystemControl},
    {"B_OpenDis", Owner::SystemControl},
    {"B_CloseDis", Owner::SystemControl},
    {"B_Setdistime", Owner::SystemControl},
    {"Openchlimit", Owner::SystemControl},
    {"Closechlimit", Owner::SystemControl},
    {"B_ReadADC", Owner::Adc},
    {"CB_AutoReadADC", Owner::Adc},
    {"CB_AutoReadADCInterval", Owner::Adc},
    {"TB_COMSwitch", Owner::Frame},
    {"TB_LOG", Owner::Frame},
    {"TB_Load", Owner::Frame},
    {"TB_Save", Owner::Frame},
    {"E_TempK", Owner::Calibration},
    {"B_SetHistory", Owner::SystemControl},
}};

// Left enabled during the run and enabled at the stop.
inline constexpr ControlName kAutoQueryStopEnables{"B_Checkdistime", Owner::SystemControl};

// ---- the periodic ADC reading

// Disabled when the periodic ADC reading starts; enabled again, with the box itself, when it
// stops.
inline constexpr std::array<ControlName, 26> kAdcReadLocked{{
    {"B_Query", Owner::Telemetry},
    {"B_ReadKB", Owner::Calibration},
    {"B_WriteKB", Owner::Calibration},
    {"B_ReadBMS", Owner::Parameters},
    {"B_ReadADC", Owner::Adc},
    {"B_SampleV", Owner::Calibration},
    {"B_SampleC", Owner::Calibration},
    {"B_CalcVK", Owner::Calibration},
    {"B_CalcCKB", Owner::Calibration},
    {"B_OpenChg", Owner::SystemControl},
    {"B_CloseChg", Owner::SystemControl},
    {"B_OpenDis", Owner::SystemControl},
    {"B_CloseDis", Owner::SystemControl},
    {"CB_AutoQuery", Owner::Telemetry},
    {"TB_COMSwitch", Owner::Frame},
    {"TB_LOG", Owner::Frame},
    {"TB_Load", Owner::Frame},
    {"TB_Save", Owner::Frame},
    {"TB_Exit", Owner::Frame},
    {"E_TempK", Owner::Calibration},
    {"CB_AutoQueryInterval", Owner::Telemetry},
    {"CB_AutoReadADCInterval", Owner::Adc},
    {"B_WriteSerialNum", Owner::SystemControl},
    {"B_ReadSerialNum", Owner::SystemControl},
    {"B_GetHistory", Owner::SystemControl},
    {"B_SetHistory", Owner::SystemControl},
}};
inline constexpr ControlName kAdcReadBox{"CB_AutoReadADC", Owner::Adc};

// ---- the start-up view (maintenance view off)

inline constexpr std::array<ControlName, 5> kStartupShown{{
    {"TB_LOG", Owner::Frame},
    {"TB_Load", Owner::Frame},
    {"TB_Save", Owner::Frame},
    {"B_Query", Owner::Telemetry},
    {"TeGroupBox15", Owner::Telemetry},
}};

inline constexpr std::array<ControlName, 6> kStartupHidden{{
    {"TeScrollingLabel2", Owner::Frame},
    {"CB_ModuleAddr", Owner::Frame},
    {"Detailinfo", Owner::Telemetry},
    {"B_SetHistory", Owner::SystemControl},
    {"TeEffectGroupBox5", Owner::SystemControl},
    {"TeEffectGroupBox3", Owner::SystemControl},
}};

inline constexpr std::array<ControlName, 1> kStartupEnabled{{
    {"B_Checkdistime", Owner::SystemControl},
}};

// The switch, delay and current-limit buttons: disabled at start-up and when the
// maintenance view is switched off.
inline constexpr std::array<ControlName, 7> kSwitchControls{{
    {"B_OpenChg", Owner::SystemControl},
    {"B_CloseChg", Owner::SystemControl},
    {"B_OpenDis", Owner::SystemControl},
    {"B_CloseDis", Owner::SystemControl},
    {"B_Setdistime", Owner::SystemControl},
    {"Openchlimit", Owner::SystemControl},
    {"Closechlimit", Owner::SystemControl},
}};

inline constexpr const auto& kStartupDisabled = kSwitchControls;

// Pages of the page control that the start-up view shows and hides.
inline constexpr std::array<std::string_view, 6> kStartupShownPages{
    "TS_TSBS", "TS_TBMS", "TS_AutoQuery", "TS_HisAlarm", "TS_AutoTSBSData", "TS_Trend"};
inline constexpr std::array<std::string_view, 4> kStartupHiddenPages{"TS_Adjust", "TS_Info",
                                                                     "TS_TADC", "TS_Monitor"};

// ---- the maintenance view, switched on and off with its password

inline constexpr std::array<ControlName, 11> kMaintenanceOnShown{{
    {"TB_LOG", Owner::Frame},
    {"TB_Load", Owner::Frame},
    {"TB_Save", Owner::Frame},
    {"Detailinfo", Owner::Telemetry},
    {"B_SetHistory", Owner::SystemControl},
    {"TeEffectGroupBox5", Owner::SystemControl},
    {"GB_ChgDisCtrl", Owner::SystemControl},
    {"GB_Disprotime", Owner::SystemControl},
    {"GB_Chlimitset", Owner::SystemControl},
    {"E_WriteSerialNum", Owner::SystemControl},
    {"B_WriteSerialNum", Owner::SystemControl},
}};
inline constexpr std::array<ControlName, 3> kMaintenanceOnHidden{{
    {"TeScrollingLabel2", Owner::Frame},
    {"CB_ModuleAddr", Owner::Frame},
    {"TeEffectGroupBox3", Owner::SystemControl},
}};
inline constexpr std::array<std::string_view, 8> kMaintenanceOnShownPages{
    "TS_Adjust", "TS_TBMS", "TS_AutoQuery", "TS_Monitor",
    "TS_Info",   "TS_TADC", "TS_TSBS",      "TS_Trend"};
inline constexpr std::array<ControlName, 8> kMaintenanceOnEnabled{{
    {"B_OpenChg", Owner::SystemControl},
    {"B_CloseChg", Owner::SystemControl},
    {"B_OpenDis", Owner::SystemControl},
    {"B_CloseDis", Owner::SystemControl},
    {"B_Checkdistime", Owner::SystemControl},
    {"B_Setdistime", Owner::SystemControl},
    {"Openchlimit", Owner::SystemControl},
    {"Closechlimit", Owner::SystemControl},
}};

inline constexpr std::array<ControlName, 5> kMaintenanceOffShown{{
    {"TB_LOG", Owner::Frame},
    {"TB_Load", Owner::Frame},
    {"TB_Save", Owner::Frame},
    {"GB_ChgDisCtrl", Owner::SystemControl},
    {"GB_Disprotime", Owner::SystemControl},
}};
inline constexpr std::array<ControlName, 8> kMaintenanceOffHidden{{
    {"TeScrollingLabel2", Owner::Frame},
    {"CB_ModuleAddr", Owner::Frame},
    {"Detailinfo", Owner::Telemetry},
    {"B_SetHistory", Owner::SystemControl},
    {"TeEffectGroupBox5", Owner::SystemControl},
    {"TeEffectGroupBox3", Owner::SystemControl},
    {"E_WriteSerialNum", Owner::SystemControl},
    {"B_WriteSerialNum", Owner::SystemControl},
}};
inline constexpr std::array<std::string_view, 1> kMaintenanceOffShownPages{"TS_TBMS"};
inline constexpr std::array<std::string_view, 5> kMaintenanceOffHiddenPages{
    "TS_AutoQuery", "TS_TADC", "TS_Monitor", "TS_Info", "TS_Adjust"};
inline constexpr std::array<ControlName, 2> kMaintenanceOffEnabled{{
    {"B_Checkdistime", Owner::SystemControl},
    {"Getchlimit", Owner::SystemControl},
}};
inline constexpr const auto& kMaintenanceOffDisabled = kSwitchControls;

// ---- the edition menu and the view toggle (menu items of the frame), and the box whose tick
// means the automatic query runs

inline constexpr ControlName kStandard3UItem{"CustomItem2", Owner::Frame};
inline constexpr ControlName kDiscreteBmsItem{"CustomItem3", Owner::Frame};
inline constexpr ControlName kConvertEditionItem{"M_ConvertEdition", Owner::Frame};
inline constexpr ControlName kAutoQueryBox{"CB_AutoQuery", Owner::Telemetry};

// ---- edition-dependent controls

// Shown for the discrete BMS edition only.
inline constexpr ControlName kRatedCapacityGroup{"TeGroupBox34", Owner::SystemControl};

}  // namespace qor::widgets
