#pragma once

#include "ayarlar.h"
#include "inifile.h"
#include "komutlar.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class HareketModel;
class NavigationBar;
class Pencereler;
class QCheckBox;
class QSystemTrayIcon;
class QTableView;
class QTextBrowser;
class QTimer;
class QToolBar;
class Tdatalar;

// The main window: navigation bar, menu and toolbar that open every other window, the
// start page, the live view of the movement log, the notification-area icon and the
// ways to leave the program. It holds the program-wide values the other windows read.
//
// The windows come from the registry by type; the door window of the terminal family
// takes part through KapiPenceresi (started when the window shows with device control
// on, its links ended before the toolbar exit). The code-table form `Tbolumform` reads
// its table from its property "tablo" when shown; the report form reads raportipi().
class Tanaform : public QMainWindow
{
    Q_OBJECT
public:
    enum class Cikis {
        Arac, // the toolbar's "Çıkış": the door form ends its connections first
        Duz,  // "Programı Kapat" and the notification area's "Kapat"
    };

    static const QString kBaslik;      // "Zentravo Sorvani Takip Sistemi "
    static const QString kCikisSorusu; // the exit question
    static const QString kBaglantiYok; // in the status bar while the database server is away

    Tanaform(const QString &surumMetni, Pencereler &pencereler, QWidget *parent = nullptr);
    ~Tanaform() override;

    // The program-wide values.
    QString programKlasoru() const { return m_programKlasoru; }
    QString pencereBasligi() const { return m_pencereBasligi; }
    // The settings file, kept open for the run (only the PDKS settings window writes it).
    IniFile &ayarDosyasi() { return m_ayarDosyasi; }
    // The settings, as the data module read them once.
    const Ayarlar &ayarlar() const;
    // The report kind the last report command chose.
    int raportipi() const { return m_raportipi; }

    // The data module, owned from here on and released when the program ends.
    void setDatalar(std::unique_ptr<Tdatalar> datalar);
    Tdatalar *datalar() const { return m_datalar.get(); }
    bool bagli() const;

    // Called once the windows of the run exist: commands follow them.
    void komutlariGuncelle();

    // Commands.
    void HareketTimerTimer();
    void deneme11Click(); // "Tabloyu Temizle"
    void neden();         // "Neden?": the current pass of the grid explained
    void cikis(Cikis tur);
    void oneGetir(); // to the front, from the notification area too
    void hakkinda();

    // Where the desktop has no notification area the close button minimises instead.
    void setTepsiVar(bool var) { m_tepsiVar = var; }

    QCheckBox *tazelebox() const { return m_tazelebox; }
    QTimer *HareketTimer() const { return m_timer; }
    QTableView *v_Hareket() const { return m_grid; }
    QTextBrowser *html() const { return m_html; }
    NavigationBar *navigationBar() const { return m_nav; }
    QSystemTrayIcon *trayikon() const { return m_tray; }
    QToolBar *toolBar() const { return m_toolBar; }

Q_SIGNALS:
    void bitti(); // an exit command was confirmed; the program ends

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QString &surumMetni);
    void FormShow();
    void arayuzKur();
    void baslangicSayfasi();
    void sutunlariSigdir();
    void programiBitir();
    void komutlariTanimla();
    // Opens the window of type T, usable while it exists.
    template<typename T> Komutlar::Komut pencereKomutu(const QIcon &ikon);
    void pencereAc(QWidget *form);

    Pencereler &m_pencereler;
    std::unique_ptr<Tdatalar> m_datalar;
    IniFile m_ayarDosyasi;
    QString m_programKlasoru;
    QString m_pencereBasligi;
    bool m_tepsiVar = false;
    bool m_bitti = false;
    bool m_tikSuruyor = false;

    Komutlar m_komutlar{this};
    int m_raportipi = 0;
    QList<QAction *> m_bagliMenuler; // menus disabled without a connection
    NavigationBar *m_nav = nullptr;
    QToolBar *m_toolBar = nullptr;
    QTextBrowser *m_html = nullptr;
    QCheckBox *m_tazelebox = nullptr;
    QTableView *m_grid = nullptr;
    HareketModel *m_hareketModel = nullptr;
    QTimer *m_timer = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
