# The MQTT publisher: options and messages without a network, then the publisher against a
# throw-away mosquitto broker (tests/support/mosquitto_broker.h).
add_library(qor_mosquitto_broker STATIC ${PROJECT_SOURCE_DIR}/tests/support/mosquitto_broker.cpp)
target_include_directories(qor_mosquitto_broker PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qor_mosquitto_broker PUBLIC qor_free_port Qt6::Core PkgConfig::MOSQUITTO
                      PRIVATE qor_warnings)
set_target_properties(qor_mosquitto_broker PROPERTIES AUTOMOC OFF)

# A process that publishes one state and sleeps until it is killed (the last-will test).
add_executable(mqtt_publishing_child mqtt_publishing_child.cpp)
target_link_libraries(mqtt_publishing_child PRIVATE qor_monitoring_mqtt qor_warnings)
set_target_properties(mqtt_publishing_child PROPERTIES AUTOMOC OFF)

qor_add_test(monitoring_mqtt
             SOURCES mqtt_options_test.cpp mqtt_messages_test.cpp mqtt_publisher_test.cpp
             LIBS qor_monitoring_mqtt qor_mosquitto_broker Qt6::Core)
target_compile_definitions(test_monitoring_mqtt PRIVATE
                           QOR_MQTT_CHILD="$<TARGET_FILE:mqtt_publishing_child>")
add_dependencies(test_monitoring_mqtt mqtt_publishing_child)
