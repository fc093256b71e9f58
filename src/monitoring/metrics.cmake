# qor_monitoring_metrics: the Prometheus endpoint (the exposition page and the HTTP service on
# QTcpServer; Qt Core and Network).
# Qt6::Network is found with the other Qt parts at the top.
add_library(qor_monitoring_metrics STATIC metrics_exposition.cpp metrics_listen.cpp
            metrics_service.cpp)
target_include_directories(qor_monitoring_metrics PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qor_monitoring_metrics PUBLIC qor_monitoring_core Qt6::Network
                      PRIVATE qor_warnings)
