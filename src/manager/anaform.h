#pragma once

#include "inifile.h"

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
// Door forms take part through methods they declare Q_INVOKABLE: `baglantikes` (the
// network door form ends its terminal connections before the toolbar exit),
// `gecisModunuBaslat` (the EGS form starts its pass handling when the window shows)
// and `guncelbutonClick` (the MW form's update, idem). The code-table form
// `Tbolumform` reads its table from its property "tablo" when shown; the report form
// reads `raportipi` from here.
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
    IniFile &ayarDosyasi() { return m_ayarDosyasi; }
    int cihazModel = 0;
    int tetiksuresi = 30;
    int izinlises = 0;
    int izinsizses = 2;
    bool ElleMudahale = false;
    bool CihazKontrol = true;
    int raportipi = 0;

    // The data module, owned from here on and released when the program ends.
    void setDatalar(std::unique_ptr<Tdatalar> datalar);
    Tdatalar *datalar() const { return m_datalar.get(); }
    bool bagli() const;

    // The window of the configured door family ("" for none).
    static QString kapiFormAdi(int cihazModel);
    // Called once the windows of the run exist: commands follow them.
    void komutlariGuncelle();

    // Commands.
    void HareketTimerTimer();
    void deneme11Click(); // "Tabloyu Temizle"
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
    void pencereAc(const QString &ad);
    void rapor(int tur);
    QAction *komut(const QString &caption, const QIcon &icon, std::function<void()> run,
                   std::function<bool()> kullanilabilir);

    struct Komut
    {
        QAction *action;
        std::function<bool()> kullanilabilir; // empty: an exit command, always usable
    };

    Pencereler &m_pencereler;
    std::unique_ptr<Tdatalar> m_datalar;
    IniFile m_ayarDosyasi;
    QString m_programKlasoru;
    QString m_pencereBasligi;
    bool m_tepsiVar = false;
    bool m_bitti = false;
    bool m_tikSuruyor = false;

    QList<Komut> m_komutlar;
    QList<QAction *> m_bagliMenuler; // menus disabled without a connection
    QAction *m_personelIslemleri = nullptr;
    QAction *m_tabloyuTemizle = nullptr;
    NavigationBar *m_nav = nullptr;
    QToolBar *m_toolBar = nullptr;
    QTextBrowser *m_html = nullptr;
    QCheckBox *m_tazelebox = nullptr;
    QTableView *m_grid = nullptr;
    HareketModel *m_hareketModel = nullptr;
    QTimer *m_timer = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
