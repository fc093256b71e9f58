/*
 * Builds a frameless about dialog and uses its constructor to give the main window and the
 * application their caption. The constructor lays out a drawn frame that holds a bold title, a
 * two-column grid of caption and value rows filled by AddRow from the AboutTexts member, and a
 * centred OK button that accepts the dialog. The value labels and the caption binding both
 * translate their source text through widgets::Tr in the "editions" context. Each time the box
 * appears, showEvent places it in the middle of the primary screen.
 */
#include "editions/about_box.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "widgets/captions.h"
#include "widgets/prompts.h"

namespace qor::editions {
namespace {

// The value follows the language too: the name and rights are texts of the "editions" context.
QLabel* AddRow(QGridLayout* grid, int row, const char* captionName, TrText caption,
               const char* valueName, const QString& value) {
    auto* captionLabel = new QLabel;
    widgets::SetText(captionLabel, caption);
    captionLabel->setObjectName(QString::fromLatin1(captionName));
    auto* valueLabel = new QLabel;
    // The lambda captures the untranslated value by copy. Each run therefore translates the same
    // source text, and the label does not depend on the caller's string staying alive.
    widgets::BindCaption(valueLabel, QStringLiteral("text"), [valueLabel, value] {
        valueLabel->setText(widgets::Tr("editions", value));
    });
    valueLabel->setObjectName(QString::fromLatin1(valueName));
    // Plain text keeps a name or rights line that contains < or & from being read as rich text.
    valueLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(captionLabel, row, 0);
    grid->addWidget(valueLabel, row, 1);
    // Only the caption label is returned. The author row uses it to hide its caption, and its
    // value label has to be found separately.
    return captionLabel;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TAboutBox"));
    widgets::SetWindowTitle(this, QOR_TEXT("editions", "关于程序"));
    // The fixed size also fixes the offsets showEvent uses to centre the box: half of 370 by 208
    // is 185 by 104.
    setFixedSize(370, 208);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a window border the box draws its own frame.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("AboutFrame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    outer->addWidget(frame);

    auto* column = new QVBoxLayout(frame);
    auto* title = new QLabel(frame);
    widgets::SetText(title, QOR_TEXT("editions", "关于程序"));
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    AddRow(grid, 0, "L_NameCaption", QOR_TEXT("editions", "名    称："), "ProductName",
           texts_.name);
    AddRow(grid, 1, "L_VersionCaption", QOR_TEXT("editions", "版    本："), "Version",
           texts_.version);
    AddRow(grid, 2, "L_DateCaption", QOR_TEXT("editions", "日    期："), "Date", texts_.date);
    AddRow(grid, 3, "L_RightsCaption", QOR_TEXT("editions", "版    权："), "Copyright",
           texts_.rights);
    // The tool links Qt Charts, which is GPL-3: the box says under which licence it comes.
    AddRow(grid, 4, "L_LicenseCaption", QOR_TEXT("editions", "许    可："), "License",
           QStringLiteral("GPL-3.0-or-later"));
    QLabel* author =
        AddRow(grid, 5, "L_AuthorCaption", QOR_TEXT("editions", "作    者："), "Author", QString());
    // This hides only the caption of the author row; the value label named "Author" is hidden
    // after the grid has joined the column.
    author->hide();
    column->addLayout(grid);

    auto* ok = new QPushButton(frame);
    widgets::SetText(ok, QOR_TEXT("editions", "确定"));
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

    // The caption joins the translated name and the untranslated version with no separator in
    // between. A null mainWindow only skips the window title; the application title is still set.
    widgets::BindCaption(this, QStringLiteral("caption"), [this, mainWindow] {
        const QString caption = widgets::Tr("editions", texts_.name) + texts_.version;
        if (mainWindow) mainWindow->setWindowTitle(caption);
        widgets::SetApplicationTitle(caption);
    });
}

void TAboutBox::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With an available area of 1920 by 1040 at the origin, center() is (959, 519) and the box
        // moves to (774, 415). Without a primary screen the box stays where Qt placed it.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

}  // namespace qor::editions
