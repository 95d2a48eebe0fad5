#pragma once

#include <QDialog>

class KuralListesi;
class QPushButton;
class Tdatalar;
class Tmolaform;

// "Günlük Parametreler": the day types and, below, the time windows of the one
// selected. A window that starts after its end or overlaps another is marked.
class Tgunform : public QDialog
{
    Q_OBJECT
public:
    Tgunform(Tdatalar &datalar, QWidget *parent);

    void setMolaform(Tmolaform *molaform) { m_molaform = molaform; }

    KuralListesi *gunler() const { return m_gunler; }
    KuralListesi *pencereler() const { return m_pencereler; }
    QPushButton *molalar() const { return m_molalar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tdatalar &m_datalar;
    KuralListesi *m_gunler;
    KuralListesi *m_pencereler;
    QPushButton *m_molalar;
    Tmolaform *m_molaform = nullptr;
};
