/*
 * Builds the breaks list over the breaks data set, with start and end as centred time columns. A
 * new break starts at 00:00. Each row's warning is judged against the day type's windows data set,
 * and deleting a stored break first asks the question built by SilmeSorusu::mola from the current
 * row.
 */
#include "molaform.h"

#include "datalar.h"
#include "kurallistesi.h"
#include "kuralsatirlari.h"
#include "silmesorulari.h"

#include <QVBoxLayout>

Tmolaform::Tmolaform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Molalar"));
    DataSet *molalar = datalar.molatable();
    DataSet *pencereler = datalar.gundetaytable();
    m_molalar = new KuralListesi(molalar, this);
    SutunModeli *s = m_molalar->sutunlar();
    s->sutun(QStringLiteral("basla"), QStringLiteral("Başla"), SutunModeli::Tur::Saat, true);
    s->sutun(QStringLiteral("bitis"), QStringLiteral("Bitiş"), SutunModeli::Tur::Saat, true);
    m_molalar->setBaslangic([](DataSet &ds) {
        ds.setData(ds.index(ds.currentRow(), ds.fieldIndex(QStringLiteral("basla"))), QStringLiteral("00:00:00"));
    });
    s->setUyari([molalar, pencereler](int row) {
        // The whole list is judged again for each row asked about; `value` gives an empty text for
        // a row outside the result.
        return KuralDenetimi::molalar(sureler(molalar), sureler(pencereler)).value(row);
    });
    m_molalar->sutunlariGoster();
    m_molalar->setSilmeSorusu([&datalar, molalar] {
        return SilmeSorusu::mola(datalar.isci(), molalar->currentValue(QStringLiteral("gun_id")),
                                 molalar->currentValue(QStringLiteral("basla")),
                                 molalar->currentValue(QStringLiteral("bitis")));
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_molalar);
    setFixedSize(420, 380);
}

void Tmolaform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the window shows, Kaydet is disabled and the new-row mark is cleared.
    m_molalar->baslangicDurumu();
}
