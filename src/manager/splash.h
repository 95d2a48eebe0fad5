#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

// The splash window: the program's picture in its own shape, with the description and
// version, shown while the program starts and again, modally, as the about box. It has
// no window shape of its own: when shown it copies the desktop behind it and blends
// the picture over that copy through the mask.
class TfrmSplash : public QDialog
{
    Q_OBJECT
public:
    // Reads the version texts from `programFile` (the running program by default).
    explicit TfrmSplash(QWidget *parent = nullptr, const QString &programFile = {});

    QString surumMetni() const { return m_surum; }       // `FileVersion`
    QString aciklamaMetni() const { return m_aciklama; } // `FileDescription`
    QString etiketMetni() const;                         // the version label
    QImage resim() const { return m_resim; }             // the composed picture

    static QImage about();     // "ABOUT"
    static QImage aboutMask(); // "ABOUTMASK"

    // Per channel: screen × m / 255 + about × (255 − m) / 255, m the mask's blue byte,
    // integer divisions; over the size of `about`. White mask shows the screen.
    static QImage compose(const QImage &screen, const QImage &about, const QImage &mask);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage ekranKopyasi() const;

    QString m_surum;
    QString m_aciklama;
    QLabel *m_etiket;
    QImage m_resim;
};
