#include "app/application.h"

#include <QApplication>
#include <QStyleFactory>

namespace qor::app {

void ConfigureApplication() {
    QApplication::setApplicationName(QStringLiteral("qorbms"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

}  // namespace qor::app
