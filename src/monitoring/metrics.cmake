# qor_monitoring_metrics: the Prometheus endpoint (the exposition page and the HTTP service on
# QTcpServer; Qt Core and Network).
find_package(Qt6 REQUIRED COMPONENTS Network)
# Qt headers are system headers for our warning flags.
get_target_property(qor_qt_network_inc Qt6::Network INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(Qt6::Network PROPERTIES
                      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${qor_qt_network_inc}")

add_library(qor_monitoring_metrics STATIC metrics_exposition.cpp metrics_listen.cpp
            metrics_service.cpp)
target_include_directories(qor_monitoring_metrics PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qor_monitoring_metrics PUBLIC qor_monitoring_core Qt6::Network
                      PRIVATE qor_warnings)
