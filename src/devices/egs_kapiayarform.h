#pragma once

#include "egsprotocol.h"
#include "kapiformu.h"

#include <QPointer>
#include <QSerialPort>
#include <QTimer>

class Thesapform;
class QPushButton;

// The door window of the EGS bus: numbers the terminals on the bus ("Otomatik Adresle"),
// starts the bus, takes the card passes off the line and answers each with its verdict
// frame. The sequencer decides what each 250 ms tick does; this window carries it out on
// the serial port and the terminal table.
class Tegs_kapiayarform : public KapiFormu, private EgsBus
{
    Q_OBJECT
public:
    Tegs_kapiayarform(Tdatalar &datalar, const Clock &clock, QWidget *parent = nullptr);
    ~Tegs_kapiayarform() override;

    // The start sequence (the main window, when it shows with device control on).
    void baslat() override;
    void cihazagonder(int cihazno, int gecisdurum) override;

    void otoadresbutonClick();
    const EgsSequencer &sira() const { return m_sira; }
    QPushButton *otoadresButonu() const { return m_otoadres; }
    // The program's progress window, shown while the terminals answer their addressing;
    // without one the window makes its own.
    void setHesapform(Thesapform *hesapform);
    // The tick, shortened by tests; the sequence stays the same.
    void setTikAraligi(int ms) { m_tik.setInterval(ms); }

private:
    bool reopen() override;
    void send(const EgsFrame &frame) override;
    QList<Terminal> terminals() override;

    void Timer1Timer();
    void ComPortRxChar();
    void dsrDenetle();
    void olay(const EgsSequencer::Event &e);
    void adreslemeBitti();

    QSerialPort m_port;
    QTimer m_tik;
    QTimer m_dsr;
    bool m_dsrAcik = false;
    EgsSequencer m_sira;
    EgsFramer m_cerceveler;
    QPushButton *m_otoadres;
    QPointer<Thesapform> m_hesapform;
};
