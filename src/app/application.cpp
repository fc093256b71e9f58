/*
 * Sets process-wide state through static QApplication calls and the prompts helper: the
 * application name, the Fusion style, and a title passed through common::Tr so it comes out in the
 * current translation.
 */
#include "app/application.h"

#include <QApplication>
#include <QStyleFactory>

#include "common/tr.h"
#include "widgets/prompts.h"

namespace qor::app {

void ConfigureApplication() {
    QApplication::setApplicationName(QStringLiteral("qorbms"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    widgets::SetApplicationTitle(common::Tr(QOR_TEXT("app", "QOR电源管理上位机：")));
}

}  // namespace qor::app
