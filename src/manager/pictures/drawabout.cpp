// Draws the splash window's pictures "ABOUT" and "ABOUTMASK" (574 × 290) into the
// folder given, at build time: a panel with curved corners, with a rising half sun and
// its rays on the panel's upper left edge. In the mask black is the picture, white the
// desktop, greys the soft edges.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// The picture's size; the splash window takes its size from the image drawn here.
constexpr int kWidth = 574;
constexpr int kHeight = 290;
// The panel's top edge (y 78) is the line the sun's half disc stands on.
const QRectF kPanel(8, 78, 558, 204);
const QPointF kSun(128, 78);
constexpr double kSunRadius = 56;
constexpr double kPanelRadius = 26;

QPainterPath panelPath()
{
    QPainterPath path;
    path.addRoundedRect(kPanel, kPanelRadius, kPanelRadius);
    return path;
}

QPainterPath sunPath()
{
    QPainterPath path;
    path.moveTo(kSun);
    // Positive angles run counterclockwise on screen. With the y axis pointing down, 0 to 180
    // degrees is the upper half, from the right end over the top to the left. Starting at the
    // centre and closing back to it makes a half disc whose flat side lies on y 78.
    path.arcTo(QRectF(kSun.x() - kSunRadius, kSun.y() - kSunRadius, 2 * kSunRadius, 2 * kSunRadius), 0, 180);
    path.closeSubpath();
    return path;
}

void drawRays(QPainter &p, const QColor &color)
{
    p.setPen(QPen(color, 8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 9; ++i) {
        // Nine rays from 12 to 168 degrees (12 + 8 × 19.5), spread evenly over the half disc's
        // arc.
        const double angle = (12 + i * 19.5) * M_PI / 180;
        // The sine is negated because image y grows downward, so every ray points up, above the
        // panel's edge.
        const QPointF dir(std::cos(angle), -std::sin(angle));
        // Each ray runs from 10 to 24 pixels beyond the sun's rim, i.e. from radius 66 to 80,
        // leaving a gap.
        p.drawLine(kSun + dir * (kSunRadius + 10), kSun + dir * (kSunRadius + 24));
    }
    p.setPen(Qt::NoPen);
}

QImage drawMask()
{
    QImage mask(kWidth, kHeight, QImage::Format_RGB888);
    // White is the desktop in the mask, so everything starts as see-through before the shape is
    // painted black.
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Panel and sun drawn as one united shape, with the rays added as black strokes.
    p.drawPath(panelPath().united(sunPath()));
    drawRays(p, Qt::black);
    p.end();

    // Soften the edges a little more than antialiasing alone does.
    QImage soft = mask;
    // A 3×3 box blur that reads only the unblurred mask and writes to a copy, so blurred values
    // never feed each other. The outer one-pixel border keeps its first values.
    for (int y = 1; y < kHeight - 1; ++y) {
        for (int x = 1; x < kWidth - 1; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += mask.constScanLine(y + dy)[3 * (x + dx)];
            // A rim pixel with 3 black and 6 white neighbours gets 6 × 255 / 9 = 170, a light
            // grey.
            const uchar v = uchar(sum / 9);
            uchar *o = soft.scanLine(y) + 3 * x;
            o[0] = o[1] = o[2] = v;
        }
    }
    return soft;
}

QImage drawAbout()
{
    QImage about(kWidth, kHeight, QImage::Format_RGB888);
    about.fill(QColor(0x2F, 0x6D, 0xB5));
    QPainter p(&about);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);

    // Rays and sun behind the panel's edge.
    drawRays(p, QColor(0xF2, 0x9A, 0x1F));
    QRadialGradient sun(kSun, kSunRadius);
    sun.setColorAt(0, QColor(0xFF, 0xE0, 0x6A));
    sun.setColorAt(1, QColor(0xF2, 0x8A, 0x1A));
    p.setBrush(sun);
    p.drawPath(sunPath());

    // The panel: a deep blue head with the name, a light body for the texts.
    QLinearGradient head(0, kPanel.top(), 0, 188);
    head.setColorAt(0, QColor(0x3E, 0x82, 0xD0));
    head.setColorAt(1, QColor(0x1C, 0x3F, 0x6E));
    p.setBrush(head);
    p.drawPath(panelPath());
    QPainterPath body;
    // The body is cut from y 186 to the panel's bottom. Intersecting it with the rounded panel
    // keeps the lower corners curved.
    body.addRect(QRectF(kPanel.left(), 186, kPanel.width(), kPanel.bottom() - 186));
    QLinearGradient light(0, 186, 0, kPanel.bottom());
    light.setColorAt(0, QColor(0xEA, 0xF3, 0xFB));
    light.setColorAt(1, QColor(0xC9, 0xDD, 0xF2));
    p.setBrush(light);
    p.drawPath(panelPath().intersected(body));
    p.setBrush(QColor(0xF2, 0x9A, 0x1F));
    p.drawRect(QRectF(kPanel.left(), 184, kPanel.width(), 3));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x14, 0x2E, 0x52), 2));
    // The outline is drawn last, so it lies over both the head and the body fill.
    p.drawPath(panelPath());

    // The name.
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(13);
    small.setBold(true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    p.setFont(small);
    p.setPen(QColor(0xFE, 0xD5, 0x47));
    p.drawText(QRectF(200, 92, 340, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZENTRAVO"));
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(40);
    big.setBold(true);
    p.setFont(big);
    // A translucent black copy 2 pixels right and down of the white title gives it a drop shadow.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRectF(202, 112, 360, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sorvani Takip"));
    p.setPen(Qt::white);
    p.drawText(QRectF(200, 110, 360, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sorvani Takip"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(0xD9, 0xEA, 0xF7));
    p.drawText(QRectF(202, 160, 340, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Geçiş Denetimi ve Kesinti Sistemi"));

    // A door mark on the left of the head, under the sun.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEA, 0xF3, 0xFB));
    p.drawRoundedRect(QRectF(96, 104, 64, 72), 4, 4);
    p.setBrush(QColor(0x2F, 0x6D, 0xB5));
    p.drawRoundedRect(QRectF(104, 112, 48, 64), 2, 2);
    p.setBrush(QColor(0xF2, 0x9A, 0x1F));
    p.drawEllipse(QPointF(143, 146), 4, 4);
    p.end();
    return about;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The last argument names the folder, so any earlier arguments are ignored. With none, the
    // current directory is used.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[argc - 1]) : QDir::currentPath();
    QDir().mkpath(folder);
    // If the about picture fails to save, the mask is not drawn at all, and the exit code is 1 for
    // either failure.
    if (!drawAbout().save(folder + QStringLiteral("/about.png"))
        || !drawMask().save(folder + QStringLiteral("/aboutmask.png")))
        return 1;
    return 0;
}
