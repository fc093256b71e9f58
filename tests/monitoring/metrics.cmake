# The metrics endpoint: the page, the listen address, the HTTP service (checked with promtool)
# and a real Prometheus server scraping it (both started by the tests).
qor_add_test(monitoring_metrics
  SOURCES metrics_exposition_test.cpp metrics_listen_test.cpp metrics_service_test.cpp
          metrics_prometheus_test.cpp
  LIBS qor_monitoring_metrics qor_free_port Qt6::Network Qt6::Test)
