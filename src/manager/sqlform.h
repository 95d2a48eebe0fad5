#pragma once

#include "gridexport.h"
#include "sqlconsole.h"
#include "sqlhistory.h"

#include <QDialog>

class DataSet;
class QAction;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class SqlRows;
class Tdatalar;

// The SQL console "SQL İşlemleri": any statement against the system's database, run
// by SqlConsole on its own thread and connection, its rows under captions the user
// types; any table to browse and edit; results and tables exported to files; SQL
// texts kept in the "Documents" folder, with the statements last run a keystroke away.
class TSQLform : public QDialog
{
    Q_OBJECT
public:
    static const QString kIpucu; // the hint above the caption list

    TSQLform(Tdatalar &datalar, QWidget *parent = nullptr);
    ~TSQLform() override;

    // Commands.
    void calistirbutonClick(); // "Çalıştır    ": the selected text, or the whole text
    void RUN(const QString &sql);
    void durdur();
    void yeniSorgu();
    void kaydet();
    void ac();
    void tabloAc(); // the table selected in the table list
    void KapaButonClick();
    void Dosyayaaktar(QTableView *grid, GridExport::Kind kind);

    SqlConsole &console() { return m_console; }
    QPlainTextEdit *SQLText() const { return m_sqlText; }
    QPlainTextEdit *Alanisimleri() const { return m_alanIsimleri; }
    QPlainTextEdit *HataText() const { return m_hataText; }
    QTableView *tablolar() const { return m_tablolar; }
    QTabWidget *sayfalar() const { return m_sayfalar; }
    QTableView *sonucGrid() const { return m_sonucGrid; }
    QLabel *sonucAlti() const { return m_sonucAlti; }
    QWidget *tabloPaneli() const { return m_tabloPaneli; }
    QTableView *alanlarGrid() const { return m_alanlarGrid; }
    QTableView *verilerGrid() const { return m_verilerGrid; }
    DataSet *veriler() const { return m_veriler; }
    QAction *calistir() const { return m_calistir; }
    QAction *durdurKomutu() const { return m_durdur; }
    bool sonucSecilebilir() const;

    static QString belgeKlasoru(); // "Documents/" in the program folder

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arayuzKur();
    QWidget *sorguAlani();
    QWidget *tabloPaneliKur();
    QWidget *aktarmaDugmeleri(QTableView *grid);
    void FormShow();
    void sonucuGoster();
    void satirlarGeldi();
    void durumuGuncelle();
    void setSonucSecilebilir(bool secilebilir);
    static void doldur(QStandardItemModel *model, const SqlRows &rows);

    Tdatalar &m_datalar;
    SqlConsole m_console;
    SqlHistory m_gecmis;
    QString m_basliklar; // the caption list as it was when the query ran

    QAction *m_calistir = nullptr;
    QAction *m_durdur = nullptr;
    QTableView *m_tablolar = nullptr;
    QStandardItemModel *m_tabloModel = nullptr;
    QStackedWidget *m_sag = nullptr;
    QTabWidget *m_sayfalar = nullptr;
    QPlainTextEdit *m_sqlText = nullptr;
    QPlainTextEdit *m_alanIsimleri = nullptr;
    QPlainTextEdit *m_hataText = nullptr;
    QTableView *m_sonucGrid = nullptr;
    QLabel *m_sonucAlti = nullptr;
    QWidget *m_tabloPaneli = nullptr;
    QTableView *m_alanlarGrid = nullptr;
    QStandardItemModel *m_alanlar = nullptr;
    QTableView *m_verilerGrid = nullptr;
    DataSet *m_veriler = nullptr;
    QWidget *m_verilerNavigator = nullptr;
    QTabWidget *m_tabloSayfalari = nullptr;
};
