#include "editions/about_box.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "widgets/prompts.h"

namespace qor::editions {
namespace {

QLabel* AddRow(QGridLayout* grid, int row, const char* captionName, const QString& caption,
               const char* valueName, const QString& value) {
    auto* captionLabel = new QLabel(caption);
    captionLabel->setObjectName(QString::fromLatin1(captionName));
    auto* valueLabel = new QLabel(value);
    valueLabel->setObjectName(QString::fromLatin1(valueName));
    valueLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(captionLabel, row, 0);
    grid->addWidget(valueLabel, row, 1);
    return captionLabel;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("关于程序"));
    setFixedSize(370, 208);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a window border the box draws its own frame.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("AboutFrame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    outer->addWidget(frame);

    auto* column = new QVBoxLayout(frame);
    auto* title = new QLabel(QStringLiteral("关于程序"), frame);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    AddRow(grid, 0, "L_NameCaption", QStringLiteral("名    称："), "ProductName", texts_.name);
    AddRow(grid, 1, "L_VersionCaption", QStringLiteral("版    本："), "Version", texts_.version);
    AddRow(grid, 2, "L_DateCaption", QStringLiteral("日    期："), "Date", texts_.date);
    AddRow(grid, 3, "L_RightsCaption", QStringLiteral("版    权："), "Copyright", texts_.rights);
    // The tool links Qt Charts, which is GPL-3: the box says under which licence it comes.
    AddRow(grid, 4, "L_LicenseCaption", QStringLiteral("许    可："), "License",
           QStringLiteral("GPL-3.0-or-later"));
    QLabel* author =
        AddRow(grid, 5, "L_AuthorCaption", QStringLiteral("作    者："), "Author", QString());
    author->hide();
    column->addLayout(grid);

    auto* ok = new QPushButton(QStringLiteral("确定"), frame);
    ok->setObjectName(QStringLiteral("TeEffectButton1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The author value label follows its caption.
    if (auto* authorValue = frame->findChild<QLabel*>(QStringLiteral("Author")))
        authorValue->hide();

    const QString caption = texts_.caption();
    if (mainWindow) mainWindow->setWindowTitle(caption);
    widgets::SetApplicationTitle(caption);
}

void TAboutBox::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

}  // namespace qor::editions
