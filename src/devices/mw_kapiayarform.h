#pragma once

#include "kapiformu.h"
#include "mwprotocol.h"

#include <QSerialPort>
#include <QTimer>

class QPushButton;

// The door window of the MW line: polls the active terminals one after another, has
// the card of an answer judged and sends the verdict to the polled terminal. The poll
// list and the receive buffer decide; this window carries it out on the serial port
// and the answer timer.
class Tmw_kapiayarform : public KapiFormu
{
    Q_OBJECT
public:
    Tmw_kapiayarform(Tdatalar &datalar, const Clock &clock, QWidget *parent = nullptr);
    ~Tmw_kapiayarform() override;

    // "Güncelle": the poll list anew from the active terminals, polling from the first.
    void baslat() override;
    void baglantikes() override;
    void cihazagonder(int cihazno, int gecisdurum) override;

    const MwPollList &yoklama() const { return m_liste; }
    QPushButton *guncelButonu() const { return m_guncel; }
    bool portAcik() const { return m_port.isOpen(); }

private:
    void gonder();
    void Timer1Timer();
    void ComPortRxChar();

    QSerialPort m_port;
    QTimer m_cevap;
    MwPollList m_liste;
    MwReceiveBuffer m_tampon;
    QPushButton *m_guncel;
};
