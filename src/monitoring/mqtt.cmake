# The MQTT publisher with Home Assistant discovery (libmosquitto): options, the messages it
# sends (built without a network) and the publisher's own network thread.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MOSQUITTO REQUIRED IMPORTED_TARGET GLOBAL libmosquitto)

add_library(qor_monitoring_mqtt STATIC mqtt_options.cpp mqtt_messages.cpp mqtt_publisher.cpp)
target_include_directories(qor_monitoring_mqtt PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qor_monitoring_mqtt PUBLIC qor_monitoring_core qor_telemetry_core qor_common
                      Qt6::Core PRIVATE PkgConfig::MOSQUITTO qor_warnings)
set_target_properties(qor_monitoring_mqtt PROPERTIES AUTOMOC OFF)
