#pragma once

#include "kapipenceresi.h"
#include "numaraligecis.h"

#include <QDialog>

#include <memory>

class Clock;
class DataSet;
class HareketGorunumu;
class KolonModeli;
class ListCommands;
class QBoxLayout;
class QSerialPort;
class QTableView;
class Tdatalar;
struct GecisOrtami;

// What the door windows of the three terminal families share: the caption "Kapı / Cihaz
// Ayarları", the door grid with its navigator, a terminal grid over the terminal table,
// the buttons row ending in "Kapat", and the judging of a pass, whose verdict the engine
// hands back to the window through cihazagonder.
class KapiFormu : public QDialog, public KapiPenceresi
{
    Q_OBJECT
public:
    KapiFormu(Tdatalar &datalar, const Clock &clock, QWidget *parent = nullptr);
    ~KapiFormu() override;

    QWidget *pencere() override { return this; }
    QTableView *kapiGridi() const { return m_kapiGridi; }
    QTableView *cihazGridi() const { return m_cihazGridi; }
    ListCommands *cihazKomutlari() const { return m_cihazKomutlari; }

protected:
    // Judges a pass and records it; a failed statement ends the pass in the error box.
    void gecis(const QString &kartno, int cihazno);
    // The same for a pass that its terminal numbers: one recorded before is dropped. True
    // when the pass is recorded, now or before, so that the terminal may forget it. A pass
    // the terminal kept from before its link (`saklanan`) was swiped while no host was
    // linked: its door stayed shut, so its verdict is recorded as a door that did not open
    // and goes to no terminal (saklananGecis() tells cihazagonder so).
    bool numaraliGecis(const NumaraliGecis &gecis, bool saklanan = false);
    // Whether the pass being judged is one kept from before its terminal's link.
    bool saklananGecis() const { return m_saklanan; }
    bool veritabaniAcik() const;
    const GecisOrtami *ortam() const { return m_ortam.get(); }
    // Builds the terminal grid with these columns (the table's others are hidden).
    void cihazGridiKur(KolonModeli *model);
    // A button in the row above "Kapat".
    void dugmeEkle(QWidget *dugme);
    // The check-box, number and name columns of the serial families' terminal grids.
    static KolonModeli *seriCihazModeli(QObject *parent);
    // Opens `port` with its line settings (8 data bits, 1 stop bit, no handshake).
    static bool seriPortuAc(QSerialPort &port, qint32 baudRate, int parity);

    Tdatalar &m_datalar;
    DataSet *m_cihazlar;

private:
    std::unique_ptr<HareketGorunumu> m_hareketGorunumu;
    std::unique_ptr<GecisOrtami> m_ortam;
    QTableView *m_kapiGridi;
    QTableView *m_cihazGridi;
    ListCommands *m_cihazKomutlari = nullptr;
    QBoxLayout *m_cihazAlani;
    QBoxLayout *m_dugmeler;
    bool m_saklanan = false;
};
