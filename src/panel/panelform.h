#pragma once

#include <QWidget>

class CihazGridModeli;
class ListCommands;
class Panel;
class QLabel;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTableView;
class RecordNavigator;

// The control panel's window: the device grid with its navigator, "Bağlantıları
// Güncelle" and "Çıkış", the notification-area icon, and the closing progress. It
// only wires: everything it shows and does is the Panel's. When the panel's closing
// sequence is over it ends the application.
class TPanelForm : public QWidget
{
    Q_OBJECT
public:
    static const QString kIpucu; // the icon's hint, "Zentravo Sorvani Takip Sistemi"

    explicit TPanelForm(Panel &panel, QWidget *parent = nullptr);
    ~TPanelForm() override;

    // The panel's start; a failure is shown and leaves only the exit usable.
    void FormCreate(const QString &ayarDosyasi);

    void GosterClick();      // "Göster", a double click on the icon, a second start
    void programkapa();      // "Çıkış", "Kapat": the exit question, then the closing
    void GuncelButonClick(); // "Bağlantıları Güncelle"

    QTableView *grid() const { return m_grid; }
    QPushButton *guncelButon() const { return m_guncel; }
    QPushButton *cikisButon() const { return m_cikis; }
    QProgressBar *ilerleme() const { return m_ilerleme; }
    QLabel *kapanisEtiketi() const { return m_kapanisEtiketi; }
    QLabel *cevrimdisiEtiketi() const { return m_cevrimdisiEtiketi; }
    RecordNavigator *navigator() const { return m_navigator; }
    QSystemTrayIcon *simge() const { return m_simge; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void kapanisIlerledi(int kapanan, int toplam);
    // The closing sequence is over: the program ends.
    void panelBitti();
    // Whether passes are judged offline, and how many wait for the database.
    void cevrimdisiGoster();

    Panel &m_panel;
    bool m_ilkGosterim = true;
    bool m_bitti = false;
    QTableView *m_grid;
    CihazGridModeli *m_model;
    QWidget *m_altSatir;
    RecordNavigator *m_navigator = nullptr;
    ListCommands *m_komutlar = nullptr;
    QPushButton *m_guncel;
    QPushButton *m_cikis;
    QProgressBar *m_ilerleme;
    QLabel *m_kapanisEtiketi;
    QLabel *m_cevrimdisiEtiketi;
    QSystemTrayIcon *m_simge = nullptr;
};

// The panel's picture: the window's and the notification-area icon.
QIcon panelSimgesi();
