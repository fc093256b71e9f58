/*
 * Paints each tool bar icon anew into a transparent 32-pixel square whenever it is asked for, with
 * no caching. ToolImageIcon rejects indexes outside the enum. Paint turns on antialiasing, sets a
 * one-pixel ink pen and switches to one drawing routine per ToolImage value. The port and lock
 * routines each serve two images, chosen by a flag.
 */
#include "app/tool_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qor::app {
namespace {

constexpr int kSize = 32;
const QColor kInk{40, 60, 90};
const QColor kRed{200, 50, 50};
const QColor kGreen{40, 150, 60};

void DrawSave(QPainter& p) {
    p.setBrush(QColor(70, 110, 180));
    // A disk shape: a blue body, a white label at the top and a grey plate at the bottom.
    p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 5, 14, 8));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(9, 17, 14, 10));
}

void DrawLoad(QPainter& p) {
    p.setBrush(QColor(240, 200, 90));
    QPainterPath folder;
    folder.moveTo(4, 9);
    folder.lineTo(12, 9);
    folder.lineTo(14, 12);
    folder.lineTo(28, 12);
    folder.lineTo(28, 27);
    folder.lineTo(4, 27);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setBrush(kGreen);
    // The arrow's tip is at y 14 above its base at y 25, so it points up out of the folder.
    QPolygonF arrow{{16, 14}, {22, 20}, {18, 20}, {18, 25}, {14, 25}, {14, 20}, {10, 20}};
    p.drawPolygon(arrow);
}

void DrawExit(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree. Starting at 120° and sweeping 300° leaves a
    // gap from 60° to 120° at the top, where the vertical stroke completes a power symbol.
    p.drawArc(QRectF(6, 7, 20, 20), 120 * 16, 300 * 16);
    p.drawLine(QPointF(16, 4), QPointF(16, 16));
}

void DrawSettings(QPainter& p) {
    p.setBrush(QColor(150, 150, 160));
    // Eight teeth 45° apart, each reaching from radius 7 to 13 around the centre (16, 16), then
    // covered by the disc.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(16, 16);
        p.rotate(45.0 * i);
        p.drawRect(QRectF(-2.5, -13, 5, 6));
        p.restore();
    }
    p.drawEllipse(QPointF(16, 16), 9, 9);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 4, 4);
}

// A serial connector; `open` draws it plugged with a green lamp, else unplugged and red.
void DrawPort(QPainter& p, bool open) {
    p.setBrush(QColor(90, 100, 120));
    QPolygonF shell{{4, 9}, {24, 9}, {21, 21}, {7, 21}};
    p.drawPolygon(shell);
    p.setBrush(Qt::white);
    // Two rows of 4 and 3 pins, 3.8 pixels apart, with the lower row shifted 2 pixels right.
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(8.5 + 3.8 * i, 13), 1.2, 1.2);
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(10.5 + 3.8 * i, 17), 1.2, 1.2);
    p.setBrush(open ? kGreen : kRed);
    p.drawEllipse(QPointF(25, 25), 5, 5);
    p.setPen(QPen(Qt::white, 2));
    // A tick over the green lamp when open, a cross over the red one when closed.
    if (open) {
        p.drawLine(QPointF(22.5, 25), QPointF(24.5, 27));
        p.drawLine(QPointF(24.5, 27), QPointF(27.5, 23));
    } else {
        p.drawLine(QPointF(23, 23), QPointF(27, 27));
        p.drawLine(QPointF(27, 23), QPointF(23, 27));
    }
}

// A padlock: closed and green while logged in, open and grey while logged out.
void DrawLock(QPainter& p, bool loggedIn) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 3));
    // Logged in, the shackle sits centred over the body (x 9 to 23). Logged out, it shifts right
    // and up (x 15 to 29) to look open.
    if (loggedIn)
        p.drawArc(QRectF(9, 4, 14, 16), 0, 180 * 16);
    else
        p.drawArc(QRectF(15, 2, 14, 16), 0, 180 * 16);
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(9, 12), QPointF(9, 15));
    p.setBrush(loggedIn ? kGreen : QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(6, 14, 20, 14), 2, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 20), 2, 2);
}

QPixmap Paint(int index) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1));
    switch (index) {
        case kImageSave:
            DrawSave(p);
            break;
        case kImageLoad:
            DrawLoad(p);
            break;
        case kImageExit:
            DrawExit(p);
            break;
        case kImageSettings:
            DrawSettings(p);
            break;
        case kImagePortClosed:
            DrawPort(p, false);
            break;
        case kImagePortOpen:
            DrawPort(p, true);
            break;
        case kImageLoggedIn:
            DrawLock(p, true);
            break;
        case kImageLoggedOut:
            DrawLock(p, false);
            break;
        // An unknown index leaves the pixmap transparent.
        default:
            break;
    }
    return pixmap;
}

}  // namespace

QIcon ToolImageIcon(int index) {
    // Indexes outside 0..7 get a null icon without painting.
    if (index < 0 || index >= kToolImageCount) return {};
    return QIcon(Paint(index));
}

}  // namespace qor::app
