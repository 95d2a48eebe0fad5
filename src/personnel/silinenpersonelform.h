#pragma once

#include <QDialog>

class DataSet;
class QTableView;
class Tdatalar;

// "Silinen Personeller": the archived cards, from which a card is restored with all
// its rows, or removed for good.
class TSilinenPersonelForm : public QDialog
{
    Q_OBJECT
public:
    static const QString kSilmeSorusu;

    TSilinenPersonelForm(Tdatalar &datalar, QWidget *parent = nullptr);

    QTableView *liste() const { return m_liste; }

    // Restores the selected archived card; nothing without one.
    void GeriAl();
    // Asks, then removes the selected archived card and its rows for good.
    void TamamenSil();

private:
    void yenile();

    Tdatalar &m_datalar;
    DataSet *m_arsiv;
    QTableView *m_liste;
};
