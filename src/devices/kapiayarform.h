#pragma once

#include "kapiformu.h"

#include <QHash>

class IZKEM;
class QPushButton;
class QSqlRecord;

// The smallest terminal number no row holds: 1, then up while the numbers, in
// ascending order, hold the candidate.
int enKucukBosCihazNo(QList<int> cihazNolari);
// The rate of a baud-rate code: 1 9600, 2 19200, 3 38400, 4 57600, 5 115200, else 0.
int baudRate(int kod);
// What a terminal shows for an allowed pass: the verdict, the card text after five
// blanks, the name centred on sixteen places (up to 20 characters each).
QStringList izinSatirlari(const QString &kartno, const QString &isim);

// The door window of network (and serial) terminals driven through the terminal
// control: one control per terminal row, connected at creation when device control is
// on, and by hand with "Bağlan"; each pass judged, each verdict carried out on the
// terminal (door, sound, text).
class Tkapiayarform : public KapiFormu
{
    Q_OBJECT
public:
    Tkapiayarform(Tdatalar &datalar, const Clock &clock, QWidget *parent = nullptr);
    ~Tkapiayarform() override;

    void cihazagonder(int cihazno, int gecisdurum) override;
    void baglantikes() override;

    // The control of a terminal, none when it has none.
    IZKEM *zkem(int cihazno) const { return m_zkem.value(cihazno); }
    QPushButton *baglanButonu() const { return m_baglan; }
    void baglanbutonClick();

private:
    IZKEM *zkemOlustur(int cihazno);
    // Connects one terminal row's control; true when the link is up.
    bool baglan(IZKEM *zkem, const QSqlRecord &satir, int olayMaskesi);
    void durumYaz(int cihazno, bool bagli);
    void yeniCihaz();
    void cihazSiliniyor();

    qint64 m_versiyon = 0;
    QHash<int, IZKEM *> m_zkem; // children of the window
    QPushButton *m_baglan;
};
