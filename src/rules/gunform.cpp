/*
 * Builds the "Günlük Parametreler" dialog: the day types list above, sorted by id, with a Molalar
 * button, and below it the time windows list on gun_detay. Deleting a day type first deletes its
 * windows and refreshes the window dataset. Before windows are posted, each one crossing midnight
 * must be split after a question, and a refusal throws DbError to stop the post. Each window row's
 * warning comes from KuralDenetimi::pencereler over all windows. The breaks window is given later
 * through setMolaform; until then the Molalar button does nothing.
 */
#include "gunform.h"

#include "datalar.h"
#include "dataset.h"
#include "dberror.h"
#include "kurallistesi.h"
#include "kuralsatirlari.h"
#include "messages.h"
#include "molaform.h"
#include "silmesorulari.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

Tgunform::Tgunform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent)
    , m_datalar(datalar)
{
    setWindowTitle(QStringLiteral("Günlük Parametreler"));
    DataSet *gunler = datalar.guntable();
    DataSet *pencereler = datalar.gundetaytable();
    // Sorting by id keeps day types in the order they were numbered.
    gunler->setSortColumn(QStringLiteral("id"));

    m_gunler = new KuralListesi(gunler, this);
    m_gunler->sutunlar()->sutun(QStringLiteral("aciklama"), QStringLiteral("Açıklama"));
    m_gunler->sutunlar()->sutun(QStringLiteral("gun_donum"), QStringLiteral("Gün Dönümü"), SutunModeli::Tur::Saat,
                                true);
    m_gunler->setBaslangic([](DataSet &ds) {
        ds.setData(ds.index(ds.currentRow(), ds.fieldIndex(QStringLiteral("aciklama"))), QString());
    });
    m_gunler->setSilmeSorusu([this, gunler] {
        return SilmeSorusu::gun(m_datalar.isci(), gunler->currentId(),
                                gunler->currentValue(QStringLiteral("aciklama")).toString());
    });
    // The day type's windows go with it; its breaks and the plan rows that name it stay.
    m_gunler->setOnceSil([this, gunler, pencereler] {
        m_datalar.isci().exec(
            QStringLiteral("delete  from gun_detay where gun_id=%1").arg(sql::quote(gunler->currentId().toString())));
        // The refresh keeps the lower list from showing windows of the deleted day type.
        pencereler->refresh();
    });
    m_gunler->sutunlariGoster();
    m_molalar = new QPushButton(QStringLiteral("Molalar"), this);
    connect(m_molalar, &QPushButton::clicked, this, [this] {
        // With no breaks window set, the click does nothing.
        if (m_molaform)
            m_molaform->exec();
    });

    m_pencereler = new KuralListesi(pencereler, this);
    SutunModeli *s = m_pencereler->sutunlar();
    s->sutun(QStringLiteral("tip"), QStringLiteral("Hesap Tipi"), SutunModeli::Tur::Secim, false, hesapTipleri);
    s->sutun(QStringLiteral("basla"), QStringLiteral("Başla"), SutunModeli::Tur::Saat);
    s->sutun(QStringLiteral("bitis"), QStringLiteral("Bitiş"), SutunModeli::Tur::Saat);
    s->sutun(QStringLiteral("sure"), QStringLiteral("Süre"), SutunModeli::Tur::Saat);
    s->sutun(QStringLiteral("giris_sayisi"), QStringLiteral("Giriş Sayısı"));
    m_pencereler->setBaslangic(
        [](DataSet &ds) { ds.setData(ds.index(ds.currentRow(), ds.fieldIndex(QStringLiteral("tip"))), 0); });
    // Every call checks all windows again and picks this row's text; value(row) gives an empty
    // text for a row outside the list.
    s->setUyari([pencereler](int row) { return KuralDenetimi::pencereler(sureler(pencereler)).value(row); });
    // A window past midnight is stored only as its two parts: the rules all read a window as
    // running from its start to its end on one date.
    pencereler->setBeforePost([pencere = QPointer<QWidget>(this), pencereler] {
        // Crossing rows are asked in turn; the first refusal throws, so rows already split stay
        // split and later rows are left as they were.
        for (const int row : geceyiGecenler(pencereler)) {
            if (!Messages::question(pencere, geceBolmeSorusu(pencereler, row)))
                throw DbError(0, KuralDenetimi::kGeceReddi);
            geceyiBol(pencereler, row);
        }
    });
    m_pencereler->sutunlariGoster();
    m_pencereler->setSilmeSorusu([this, pencereler] {
        return SilmeSorusu::pencere(m_datalar.isci(), pencereler->currentValue(QStringLiteral("gun_id")),
                                    pencereler->currentValue(QStringLiteral("basla")),
                                    pencereler->currentValue(QStringLiteral("bitis")));
    });

    auto *ust = new QHBoxLayout;
    ust->addWidget(m_gunler, 1);
    auto *sag = new QVBoxLayout;
    sag->addWidget(m_molalar);
    sag->addStretch();
    ust->addLayout(sag);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(ust, 2);
    layout->addWidget(m_pencereler, 3);
    setFixedSize(760, 600);
}

void Tgunform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show resets both lists to their starting state.
    m_gunler->baslangicDurumu();
    m_pencereler->baslangicDurumu();
}
