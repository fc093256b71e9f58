// A process that publishes one state of module "CHILD1" to 127.0.0.1:PORT and then sleeps until
// it is killed: the broker's last will says offline for it (`mqtt_publishing_child PORT`).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "monitoring/mqtt_publisher.h"

int main(int argc, char** argv) {
    using namespace qor::monitoring;
    if (argc != 2) {
        std::fprintf(stderr, "usage: mqtt_publishing_child PORT\n");
        return 2;
    }
    MqttPublisherOptions options;
    options.mqtt.url = QStringLiteral("mqtt://127.0.0.1:") + QString::fromLocal8Bit(argv[1]);
    options.mqtt.discovery = false;
    if (const QString error = CheckMqttOptions(options.mqtt); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 2;
    }
    MqttPublisher publisher(options,
                            MakeIdentity(QStringLiteral("CHILD1"), QStringLiteral("/dev/ttyUSB0")));
    publisher.start();
    publisher.answer(qor::telemetry::ModuleTelemetry{}, 0);
    for (;;) ::pause();
}
