// Renders the application icon (SVG) into the PNG sizes of the hicolor theme:
//   qorbms_render_icon ICON.svg OUTDIR SIZE...   writes OUTDIR/SIZE/qorbms.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Needs the SVG, the output folder and at least one size; returns 2 for bad usage or a size that
// is not positive, and 1 for an invalid SVG or a failed write.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    // The offscreen platform lets QGuiApplication start on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s: not a valid SVG\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        // toInt gives 0 for text that is not a number, which the next line rejects; sizes already
        // rendered stay written.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0) return 2;
        // A square, fully transparent ARGB image, so areas the SVG leaves empty stay transparent
        // in the PNG.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // render with no target rectangle draws the whole document over the painter's device,
        // scaling it to size by size pixels.
        svg.render(&painter);
        // The painter must be done with the image before it is saved.
        painter.end();
        // For example, OUTDIR/48 for size 48.
        const QString dir = QStringLiteral("%1/%2").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        // mkpath also creates missing parent folders and succeeds when the folder already exists.
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/qorbms.png"))) return 1;
    }
    return 0;
}
