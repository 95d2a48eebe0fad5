#pragma once

#include <QDialog>

class KuralListesi;
class Tdatalar;

// "Molalar": the breaks of the day type selected in the day-type window. A break that
// lies in none of the day type's windows is marked.
class Tmolaform : public QDialog
{
    Q_OBJECT
public:
    Tmolaform(Tdatalar &datalar, QWidget *parent);

    KuralListesi *molalar() const { return m_molalar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    KuralListesi *m_molalar;
};
