/*
 * Builds the "Parametre Ayarları" dialog from two KuralListesi lists, the group DataSet and the
 * plan DataSet of Tdatalar, set side by side in titled boxes, with a day types button and a close
 * button below. Deleting a group first deletes its plan rows through the worker session and
 * refreshes the plan dataset. The plan's "Yeni" toolbar button is swapped for an action that opens
 * the plan generation window for the selected group. The windows the buttons open arrive later
 * through setPencereler; until then those buttons do nothing. showEvent puts both lists back in
 * their starting state each time the dialog appears.
 */
#include "ayarlarform.h"

#include "command.h"
#include "datalar.h"
#include "gunform.h"
#include "kurallistesi.h"
#include "listcommands.h"
#include "messages.h"
#include "planlamaform.h"
#include "silmesorulari.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

const QString Tayarlarform::kTopluSilSorusu = QStringLiteral("Tüm kayıtları silmek istediğinizden eminmisiniz?");

Tayarlarform::Tayarlarform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent)
    , m_datalar(datalar)
{
    setWindowTitle(QStringLiteral("Parametre Ayarları"));
    DataSet *gruplar = datalar.gruptable();
    DataSet *plan = datalar.plantable();

    m_gruplar = new KuralListesi(gruplar, this);
    m_gruplar->sutunlar()->sutun(QStringLiteral("aciklama"), QStringLiteral("Grup Adı"));
    // The initializer empties the aciklama field of the current row.
    m_gruplar->setBaslangic([](DataSet &ds) {
        ds.setData(ds.index(ds.currentRow(), ds.fieldIndex(QStringLiteral("aciklama"))), QString());
    });
    // The question is built when a delete is asked for, from the group's id and description at
    // that moment.
    m_gruplar->setSilmeSorusu([this, gruplar] {
        return SilmeSorusu::grup(m_datalar.isci(), gruplar->currentId(),
                                 gruplar->currentValue(QStringLiteral("aciklama")).toString());
    });
    // A group's plan goes before the group; the cards that name it keep the number.
    m_gruplar->setOnceSil([this, plan, gruplar] {
        // The id goes into the statement as quoted text; the refresh keeps the plan list from
        // showing rows that no longer exist.
        m_datalar.isci().exec(
            QStringLiteral("delete  from plan where grup_id=%1").arg(sql::quote(gruplar->currentId().toString())));
        plan->refresh();
    });
    m_gruplar->sutunlariGoster();

    m_plan = new KuralListesi(plan, this);
    m_plan->sutunlar()->sutun(QStringLiteral("tarih"), QStringLiteral("Tarih"));
    DataSet *gunler = datalar.guntable();
    m_plan->sutunlar()->sutun(QStringLiteral("gun_id"), QStringLiteral("Plan"), SutunModeli::Tur::Secim, false,
                              [gunler] { return satirSecenekleri(gunler, QStringLiteral("aciklama")); });
    m_plan->sutunlariGoster();
    // "Yeni" of the plan generates it for a range of dates instead of adding one row.
    QAction *listeYeni = m_plan->komutlar()->yeni();
    // The new action copies the icon and text, so the button looks unchanged; the list's own
    // action still exists in komutlar, but no button triggers it any more.
    auto *yeni = new QAction(listeYeni->icon(), listeYeni->text(), this);
    connect(yeni, &QAction::triggered, this, [this, gruplar] {
        // With no plan window set or no group selected, the click does nothing.
        if (m_planlamaform && !gruplar->currentId().isNull())
            m_planlamaform->exec();
    });
    // Buttons are matched by their default action; removing the old action leaves the new one as
    // the button's only action.
    for (QToolButton *b : m_plan->findChildren<QToolButton *>()) {
        if (b->defaultAction() == listeYeni) {
            b->setDefaultAction(yeni);
            b->removeAction(listeYeni);
        }
    }
    // "Yenile" of the plan reads the groups again too (the plan then follows).
    connect(m_plan->komutlar()->yenile(), &QAction::triggered, this,
            [this, gruplar] { Command::run(this, [gruplar] { gruplar->refresh(); }); });
    m_topluSil = new QPushButton(QStringLiteral("Toplu Sil"), this);
    // Inserting at count() - 1 puts the button before the layout's last item; with three items it
    // lands at index 2.
    m_plan->dugmeler()->insertWidget(m_plan->dugmeler()->count() - 1, m_topluSil);
    connect(m_topluSil, &QPushButton::clicked, this, &Tayarlarform::TopluSilClick);

    // Wraps a widget in a titled group box owned by the dialog.
    auto kutu = [this](const QString &baslik, QWidget *icerik) {
        auto *box = new QGroupBox(baslik, this);
        auto *l = new QVBoxLayout(box);
        l->addWidget(icerik);
        return box;
    };
    auto *kutular = new QHBoxLayout;
    // Equal stretch factors give the two boxes equal widths.
    kutular->addWidget(kutu(QStringLiteral("Personel Grupları"), m_gruplar), 1);
    kutular->addWidget(kutu(QStringLiteral("Grup Planı"), m_plan), 1);

    m_gunluk = new QPushButton(QStringLiteral("Günlük Hesap Planları"), this);
    connect(m_gunluk, &QPushButton::clicked, this, [this] {
        if (m_gunform)
            m_gunform->exec();
        // The repaint runs even when no day types window is set.
        m_plan->grid()->viewport()->update(); // day type names may have changed
    });
    auto *kapat = new QPushButton(QStringLiteral("Kapat"), this);
    connect(kapat, &QPushButton::clicked, this, &QDialog::accept);
    auto *alt = new QHBoxLayout;
    alt->addWidget(m_gunluk);
    alt->addStretch();
    alt->addWidget(kapat);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(kutular, 1);
    layout->addLayout(alt);
    setFixedSize(900, 560);
}

void Tayarlarform::setPencereler(Tgunform *gunform, Tplanlamaform *planlamaform)
{
    m_gunform = gunform;
    m_planlamaform = planlamaform;
}

void Tayarlarform::TopluSilClick()
{
    // The group is read at click time and captured by value, so the command deletes that group's
    // plan even if the selection changes meanwhile.
    const QVariant grup = m_datalar.gruptable()->currentId();
    // With no group selected, no question is asked and nothing is deleted.
    if (grup.isNull() || !Messages::question(this, kTopluSilSorusu))
        return;
    Command::run(this, [this, grup] {
        m_datalar.isci().exec(QStringLiteral("delete from plan where grup_id = %1").arg(sql::quote(grup.toString())));
        m_datalar.plantable()->refresh();
    });
}

void Tayarlarform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show resets both lists, so the state left from an earlier opening is not carried over.
    m_gruplar->baslangicDurumu();
    m_plan->baslangicDurumu();
}
