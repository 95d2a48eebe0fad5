#pragma once

#include <QIdentityProxyModel>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class DataSet;
class ListCommands;
class QAbstractItemView;
class QAction;
class QHBoxLayout;
class QLabel;
class QTableView;

// A choice a cell offers: the value stored and the text shown.
struct Secenek
{
    QVariant deger;
    QString metin;
};
using Secenekler = std::function<QList<Secenek>()>;

// The stored rows of a data set as choices: their `id` shown as `metinSutunu`.
QList<Secenek> satirSecenekleri(DataSet *dataSet, const QString &metinSutunu);
// The two ways a time window, or a person's permission in its place, is counted (`tip`).
QList<Secenek> hesapTipleri();

// How the rules windows show a data set: the columns they name with their captions
// (the others hidden), times as hours and minutes, a choice column as its text, and a
// row that looks odd marked with what is odd.
class SutunModeli : public QIdentityProxyModel
{
    Q_OBJECT
public:
    enum class Tur {
        Metin,
        Saat,  // a TIME column, shown and edited as "hh:mm"
        Secim, // a value shown as the text of its choice
    };

    using QIdentityProxyModel::QIdentityProxyModel;

    void sutun(const QString &ad, const QString &baslik, Tur tur = Tur::Metin, bool ortali = false,
               Secenekler secenekler = {});
    bool gorunur(int column) const { return m_sutunlar.contains(column); }
    Tur tur(int column) const { return m_sutunlar.value(column).tur; }
    QList<Secenek> secenekler(int column) const;
    // Shows the model in a grid of the one grid style, each column edited as its kind
    // asks: a choice from its list, a time as hours and minutes, a date as "dd.MM.yyyy".
    void grideKoy(QAbstractItemView *grid);

    // What is odd about a row (empty: nothing).
    void setUyari(std::function<QString(int row)> uyari) { m_uyari = std::move(uyari); }
    QString uyari(int row) const { return m_uyari ? m_uyari(row) : QString(); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Sutun
    {
        QString baslik;
        Tur tur = Tur::Metin;
        bool ortali = false;
        Secenekler secenekler;
    };
    QMap<int, Sutun> m_sutunlar; // by the data set's column
    std::function<QString(int row)> m_uyari;
};

// One editable list of a rules window: the grid in the one grid style, the five list
// commands beneath it, and a line under them that says which rows look odd. Beyond
// the usual commands: "Yeni" gives the row its start values and puts the cell focus
// on the first column; "Sil" asks the list's question, then runs the list's extra
// deletion first; after a new row is stored the cursor goes to the last row.
class KuralListesi : public QWidget
{
    Q_OBJECT
public:
    KuralListesi(DataSet *dataSet, QWidget *parent);

    DataSet *dataSet() const { return m_dataSet; }
    SutunModeli *sutunlar() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    ListCommands *komutlar() const { return m_komutlar; }
    QAction *sil() const { return m_sil; }
    QAction *kaydet() const;
    // The row of buttons, for a window's own buttons beside the five.
    QHBoxLayout *dugmeler() const { return m_dugmeler; }
    QLabel *uyariSatiri() const { return m_uyariSatiri; }
    bool yeniSatir() const { return m_yeni; }

    // Set the new row's start values (after the master link is filled).
    void setBaslangic(std::function<void(DataSet &)> baslangic) { m_baslangic = std::move(baslangic); }
    // The question asked before the current stored row is deleted (Yes/No, "UYARI").
    void setSilmeSorusu(std::function<QString()> soru) { m_silmeSorusu = std::move(soru); }
    // Runs before the current stored row is deleted (a cascade).
    void setOnceSil(std::function<void()> onceSil) { m_onceSil = std::move(onceSil); }
    // Shows the columns the model names, fitted to the grid's width.
    void sutunlariGoster();
    // "Kaydet" disabled, the new-row mark cleared: as a window shows.
    void baslangicDurumu();
    // Reads the marks of odd rows again.
    void uyarilariGuncelle();

private:
    void ilkSutunaGit();

    DataSet *m_dataSet;
    SutunModeli *m_model;
    QTableView *m_grid;
    ListCommands *m_komutlar;
    QAction *m_sil;
    QHBoxLayout *m_dugmeler;
    QLabel *m_uyariSatiri;
    std::function<void(DataSet &)> m_baslangic;
    std::function<QString()> m_silmeSorusu;
    std::function<void()> m_onceSil;
    bool m_yeni = false;
};
