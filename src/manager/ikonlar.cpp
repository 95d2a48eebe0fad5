/*
 * Draws the program's icons with QPainter: ikon renders each Ikon kind at 16, 24, 32 and 48 pixels
 * into transparent, antialiased pixmaps and caches the resulting QIcon, while draw picks one shape
 * per kind, scaled from the square it is given. The helpers person, gear and page draw shapes
 * shared by several kinds. None of them leaves a pen set, because draw fills its shapes without an
 * outline.
 */
#include "ikonlar.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Ikonlar {

namespace {

const QColor kMavi(0x2F, 0x6D, 0xB5);
const QColor kKoyu(0x1C, 0x3F, 0x6E);
const QColor kTuruncu(0xF2, 0x9A, 0x1F);

void person(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setBrush(c);
    // The head is an ellipse 40% of the box wide and tall, centred horizontally at the top; the
    // body is a closed curve from the bottom-left to the bottom-right corner with control points
    // at 45% of the height.
    p.drawEllipse(QRectF(r.center().x() - r.width() * 0.2, r.top(), r.width() * 0.4, r.height() * 0.4));
    QPainterPath body;
    body.moveTo(r.left(), r.bottom());
    body.cubicTo(r.left(), r.top() + r.height() * 0.45, r.right(), r.top() + r.height() * 0.45, r.right(), r.bottom());
    body.closeSubpath();
    p.drawPath(body);
}

void gear(QPainter &p, const QRectF &r, const QColor &c)
{
    // save and restore undo the translation and the eight 45-degree turns, leaving the caller's
    // painter unchanged afterwards.
    p.save();
    p.translate(r.center());
    p.setBrush(c);
    const double s = r.width() / 2;
    for (int i = 0; i < 8; ++i) {
        // Each tooth is drawn above the origin and the painter then turns 45 degrees, so eight
        // turns place eight teeth around a full circle.
        p.drawRoundedRect(QRectF(-s * 0.16, -s, s * 0.32, s * 0.4), 1, 1);
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), s * 0.72, s * 0.72);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), s * 0.3, s * 0.3);
    p.restore();
}

void page(QPainter &p, const QRectF &r, const QColor &lines)
{
    p.setBrush(Qt::white);
    p.setPen(QPen(kKoyu, r.width() / 24));
    p.drawRoundedRect(r.adjusted(r.width() * 0.15, 0, -r.width() * 0.15, 0), 2, 2);
    p.setPen(QPen(lines, r.height() / 14));
    for (int i = 1; i <= 4; ++i) {
        // For i from 1 to 4 the lines sit at 30%, 48%, 66% and 84% of the height; the fourth stops
        // shorter, 45% from the right.
        const double y = r.top() + r.height() * (0.12 + 0.18 * i);
        p.drawLine(QPointF(r.left() + r.width() * 0.28, y), QPointF(r.right() - r.width() * (i == 4 ? 0.45 : 0.28), y));
    }
    // The pen is cleared because draw fills every later shape without an outline.
    p.setPen(Qt::NoPen);
}

void draw(QPainter &p, Ikon which, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    switch (which) {
    case Ikon::Program: {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(0x4A, 0x8C, 0xD8));
        g.setColorAt(1, kKoyu);
        p.setBrush(g);
        p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
        p.setBrush(kTuruncu);
        p.drawPie(QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.2, r.width() * 0.5, r.height() * 0.5), 0,
                  180 * 16);
        p.setBrush(Qt::white);
        p.drawRect(
            QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.45, r.width() * 0.76, r.height() * 0.1));
        p.drawRect(
            QRectF(r.left() + r.width() * 0.56, r.top() + r.height() * 0.25, r.width() * 0.22, r.height() * 0.55));
        break;
    }
    case Ikon::Personel:
        // The first figure, offset right and up, is painted first so the second lies over it.
        person(p, r.adjusted(r.width() * 0.4, r.height() * 0.05, 0, -r.height() * 0.1), QColor(0x7F, 0xA8, 0xD9));
        person(p, r.adjusted(r.width() * 0.05, r.height() * 0.15, -r.width() * 0.25, 0), kMavi);
        break;
    case Ikon::Ayarlar:
        gear(p, r.adjusted(2, 2, -2, -2), QColor(0x5A, 0x6E, 0x85));
        break;
    case Ikon::Kapi: {
        p.setBrush(QColor(0x8B, 0x5A, 0x2B));
        const QRectF door = r.adjusted(r.width() * 0.22, r.height() * 0.04, -r.width() * 0.22, 0);
        p.drawRect(door);
        p.setBrush(QColor(0xB5, 0x7A, 0x40));
        p.drawRect(
            door.adjusted(door.width() * 0.12, door.height() * 0.08, -door.width() * 0.12, -door.height() * 0.55));
        p.drawRect(
            door.adjusted(door.width() * 0.12, door.height() * 0.52, -door.width() * 0.12, -door.height() * 0.06));
        p.setBrush(kTuruncu);
        p.drawEllipse(QPointF(door.right() - door.width() * 0.2, door.center().y()), r.width() * 0.05,
                      r.width() * 0.05);
        break;
    }
    case Ikon::Araclar: {
        p.save();
        p.translate(r.center());
        // The tool is drawn upright about the centre and then shows at 45 degrees; save and
        // restore keep that turn from reaching later drawing.
        p.rotate(45);
        const double s = r.width() / 2;
        p.setBrush(QColor(0x6B, 0x7B, 0x8C));
        p.drawRoundedRect(QRectF(-s * 0.14, -s * 0.5, s * 0.28, s * 1.45), 2, 2);
        QPainterPath head;
        head.addEllipse(QPointF(0, -s * 0.62), s * 0.38, s * 0.38);
        QPainterPath notch;
        notch.addRect(QRectF(-s * 0.13, -s * 1.05, s * 0.26, s * 0.45));
        // Subtracting the rectangle cuts a slot into the circle at its far end.
        p.drawPath(head.subtracted(notch));
        p.restore();
        break;
    }
    case Ikon::Rapor:
        page(p, r, kMavi);
        p.setBrush(kTuruncu);
        p.drawRect(
            QRectF(r.right() - r.width() * 0.42, r.bottom() - r.height() * 0.3, r.width() * 0.08, r.height() * 0.22));
        p.drawRect(
            QRectF(r.right() - r.width() * 0.3, r.bottom() - r.height() * 0.42, r.width() * 0.08, r.height() * 0.34));
        break;
    case Ikon::Cikis: {
        p.setBrush(QColor(0x9A, 0x9A, 0x9A));
        p.drawRect(r.adjusted(r.width() * 0.08, r.height() * 0.05, -r.width() * 0.45, -r.height() * 0.05));
        p.setBrush(QColor(0xC8, 0x2A, 0x2A));
        QPainterPath arrow;
        const double cy = r.center().y();
        // The arrow has seven points: a shaft from 32% to 62% of the width, then a head whose tip
        // stops 4% short of the right edge.
        arrow.moveTo(r.left() + r.width() * 0.32, cy - r.height() * 0.1);
        arrow.lineTo(r.left() + r.width() * 0.62, cy - r.height() * 0.1);
        arrow.lineTo(r.left() + r.width() * 0.62, cy - r.height() * 0.28);
        arrow.lineTo(r.right() - r.width() * 0.04, cy);
        arrow.lineTo(r.left() + r.width() * 0.62, cy + r.height() * 0.28);
        arrow.lineTo(r.left() + r.width() * 0.62, cy + r.height() * 0.1);
        arrow.lineTo(r.left() + r.width() * 0.32, cy + r.height() * 0.1);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case Ikon::Pdks: {
        p.setBrush(QColor(0x3C, 0x9A, 0x5A));
        p.drawEllipse(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
        p.setPen(QPen(Qt::white, r.width() / 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + r.width() * 0.3, r.center().y()),
                   QPointF(r.right() - r.width() * 0.3, r.center().y()));
        p.drawLine(QPointF(r.right() - r.width() * 0.42, r.top() + r.height() * 0.36),
                   QPointF(r.right() - r.width() * 0.3, r.center().y()));
        p.drawLine(QPointF(r.right() - r.width() * 0.42, r.bottom() - r.height() * 0.36),
                   QPointF(r.right() - r.width() * 0.3, r.center().y()));
        p.setPen(Qt::NoPen);
        break;
    }
    case Ikon::Tanim:
        page(p, r, QColor(0x3C, 0x9A, 0x5A));
        break;
    case Ikon::Yardim: {
        p.setBrush(kMavi);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        // The glyph is 70% of the icon's height, truncated: 16 px gives an 11 px font, 48 px a 33
        // px one.
        f.setPixelSize(int(r.height() * 0.7));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        p.setPen(Qt::NoPen);
        break;
    }
    case Ikon::Sql: {
        p.setBrush(QColor(0x5A, 0x6E, 0x85));
        const double h = r.height() * 0.22;
        // Discs go from bottom (i = 2) to top, so each upper one is painted over the one below; at
        // 1.6 times the step h they overlap, and only the top disc takes the lighter colour.
        for (int i = 2; i >= 0; --i) {
            const QRectF disc(r.left() + r.width() * 0.15, r.top() + r.height() * 0.12 + i * h, r.width() * 0.7,
                              h * 1.6);
            p.setBrush(i == 0 ? QColor(0x8F, 0xA8, 0xC4) : QColor(0x5A, 0x6E, 0x85));
            p.drawEllipse(disc);
        }
        break;
    }
    }
}

QPixmap pixmap(Ikon which, int size)
{
    QPixmap pm(size, size);
    // The transparent fill keeps everything outside the shapes see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, which, QRectF(0, 0, size, size));
    return pm;
}

} // namespace

QIcon ikon(Ikon which)
{
    // The cache is keyed by the kind's integer value and lives for the run, so each kind is
    // rendered once and later calls return the stored icon.
    static QHash<int, QIcon> cache;
    auto it = cache.find(int(which));
    if (it != cache.end())
        return *it;
    QIcon icon;
    // With four sizes stored, QIcon can pick the nearest pixmap for each place the icon is shown.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(pixmap(which, size));
    cache.insert(int(which), icon);
    return icon;
}

} // namespace Ikonlar
