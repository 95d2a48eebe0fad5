/*
 * A frameless splash dialog sized to the built-in about picture and centred on the primary screen,
 * with version and fixed text labels laid over it. Its soft edges are faked: on show it copies the
 * screen under its own rectangle and blends it with the picture through the mask. After that it
 * only paints this composite image. A click closes it when it runs modally.
 */
#include "splash.h"

#include "versioninfo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(QWidget *parent, const QString &programFile)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // An empty programFile means the running program's own file is read for the version texts.
    const QString file = programFile.isEmpty() ? programDosyasi() : programFile;
    m_surum = VersiyonBilgisi(file, QStringLiteral("FileVersion"));
    m_aciklama = VersiyonBilgisi(file, QStringLiteral("FileDescription"));

    // The window's size comes from the picture, so every label geometry below assumes its
    // 574-pixel width and panel layout.
    const QSize size = about().size();
    setFixedSize(size);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + s.width() / 2 - size.width() / 2, s.top() + s.height() / 2 - size.height() / 2);
    }

    // The texts sit on the panel below the picture's title; clicks go through them to
    // the window.
    m_etiket = new QLabel(QStringLiteral("%1 %2").arg(m_aciklama, m_surum), this);
    QFont bold = m_etiket->font();
    bold.setBold(true);
    bold.setPixelSize(11);
    m_etiket->setFont(bold);
    m_etiket->setAlignment(Qt::AlignHCenter);
    m_etiket->setStyleSheet(QStringLiteral("color: #10263F; background: transparent;"));
    // At y 196 the label sits on the light lower body of the picture's panel, which begins at 186.
    m_etiket->setGeometry(0, 196, size.width(), 16);

    auto *cizgi = new QWidget(this);
    cizgi->setStyleSheet(QStringLiteral("background: black;"));
    // A one-pixel black rule with 60 pixels of margin on each side, between the version label and
    // the lines below.
    cizgi->setGeometry(60, 216, size.width() - 120, 1);

    const QStringList satirlar = {
        QStringLiteral("Personel sorvani kullanım takibi, geçiş denetimi ve kesinti hesabı"),
        QStringLiteral("Kart okuyucular, PDKS bağlantısı ve raporlar"),
        QStringLiteral("© Zentravo Yazılım. Tüm hakları saklıdır."),
    };
    // The three lines sit at y 222, 237 and 252, each 15 pixels tall.
    int y = 222;
    QFont small = font();
    small.setPixelSize(11);
    for (const QString &text : satirlar) {
        auto *satir = new QLabel(text, this);
        satir->setFont(small);
        satir->setAlignment(Qt::AlignHCenter);
        satir->setStyleSheet(QStringLiteral("color: #1C3F6E; background: transparent;"));
        satir->setGeometry(0, y, size.width(), 15);
        y += 15;
    }
    // Every child label and the rule let clicks pass, so mousePressEvent on the dialog sees any
    // click on the window.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString TfrmSplash::etiketMetni() const
{
    return m_etiket->text();
}

QImage TfrmSplash::about()
{
    return QImage(QStringLiteral(":/splash/about.png")).convertToFormat(QImage::Format_RGB888);
}

QImage TfrmSplash::aboutMask()
{
    return QImage(QStringLiteral(":/splash/aboutmask.png")).convertToFormat(QImage::Format_RGB888);
}

QImage TfrmSplash::compose(const QImage &screenImage, const QImage &aboutImage, const QImage &maskImage)
{
    const QImage screen = screenImage.convertToFormat(QImage::Format_RGB888);
    const QImage picture = aboutImage.convertToFormat(QImage::Format_RGB888);
    const QImage mask = maskImage.convertToFormat(QImage::Format_RGB888);
    QImage out(picture.size(), QImage::Format_RGB888);
    out.fill(Qt::black);
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *a = picture.constScanLine(y);
        const uchar *s = y < screen.height() ? screen.constScanLine(y) : nullptr;
        const uchar *m = y < mask.height() ? mask.constScanLine(y) : nullptr;
        uchar *o = out.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            // RGB888 keeps red, green, blue; the mask's "blue byte" is the third.
            const int w = (m && x < mask.width()) ? m[3 * x + 2] : 0;
            for (int c = 0; c < 3; ++c) {
                // Screen pixels outside the copy count as black, blending toward dark at soft
                // edges.
                const int sc = (s && x < screen.width()) ? s[3 * x + c] : 0;
                o[3 * x + c] = uchar(sc * w / 255 + a[3 * x + c] * (255 - w) / 255);
            }
        }
    }
    return out;
}

QImage TfrmSplash::ekranKopyasi() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QPixmap shot;
    if (screen) {
        const QPoint origin = screen->geometry().topLeft();
        // Window 0 grabs the whole screen, and the coordinates are relative to that screen, hence
        // the origin is subtracted from the dialog's position.
        shot = screen->grabWindow(0, x() - origin.x(), y() - origin.y(), width(), height());
    }
    // A copy of another size is not used as it stands: whatever part exists is drawn at the top
    // left over the palette colour.
    if (shot.isNull() || shot.size() != size()) {
        // No screen to copy (an offscreen session): the window's own background.
        QImage plain(size(), QImage::Format_RGB888);
        plain.fill(palette().color(QPalette::Window));
        if (!shot.isNull()) {
            QPainter p(&plain);
            p.drawPixmap(0, 0, shot);
        }
        return plain;
    }
    return shot.toImage();
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    // The screen is copied once per show, so changes under the splash afterwards are not reflected
    // in its edges.
    m_resim = compose(ekranKopyasi(), about(), aboutMask());
    QDialog::showEvent(event);
}

void TfrmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_resim);
}

void TfrmSplash::mousePressEvent(QMouseEvent *event)
{
    // Modal: a click rejects and closes the dialog. Otherwise the click gets the dialog's usual
    // handling.
    if (isModal())
        reject();
    else
        QDialog::mousePressEvent(event);
}
