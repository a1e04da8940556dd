// Renders the application icon's SVG as a square PNG of the given size, for the icon theme.
//   wavelorn-render-icon <input.svg> <output.png> <size>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fputs("usage: wavelorn-render-icon <input.svg> <output.png> <size>\n", stderr);
        return 2;
    }
    // No window: the offscreen platform is enough to rasterise.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int size = QByteArray(argv[3]).toInt();
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull() || image.size() != QSize(size, size)) {
        std::fprintf(stderr, "cannot render %s at %d px: %s\n", argv[1], size,
                     reader.errorString().toLocal8Bit().constData());
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
