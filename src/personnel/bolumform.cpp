/*
 * Presents a fixed-size dialog with one stacked page per code table (company, department,
 * section). Each page has its own grid, list commands and record navigator over the data set from
 * Tdatalar. The "tablo" property names the page to show: ac sets it and the title before running
 * modally, and showEvent reads it to switch pages, so the page follows the property on every show.
 * tablo() reports the page currently shown.
 */
#include "bolumform.h"

#include "datalar.h"
#include "grid.h"
#include "kodtablosu.h"
#include "listcommands.h"
#include "recordnavigator.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

Tbolumform::Tbolumform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_sayfalar(new QStackedWidget(this))
{
    // One page per table, so that each keeps its own pending changes and commands.
    const QList<QPair<QString, DataSet *>> tablolar = {{QStringLiteral("kodlar_sirket"), datalar.sirkettable()},
                                                       {QStringLiteral("kodlar_departman"), datalar.departmantable()},
                                                       {QStringLiteral("kodlar_bolum"), datalar.bolumtable()}};
    // Pages are added in the same order as m_tablolar, so an index into m_tablolar is also the
    // stack index of that table's page.
    for (const auto &[tablo, ds] : tablolar) {
        auto *sayfa = new QWidget(m_sayfalar);
        auto *grid = new QTableView(sayfa);
        grid->setModel(ds);
        Grid::applyStyle(grid);
        ds->setHeaderData(ds->fieldIndex(QStringLiteral("aciklama")), Qt::Horizontal, QStringLiteral("Açıklama"));
        grid->setColumnHidden(ds->fieldIndex(QStringLiteral("id")), true);
        grid->horizontalHeader()->setStretchLastSection(true);
        Grid::followCurrentRow(grid, ds);
        auto *komutlar = new ListCommands(ds, sayfa);
        // New rows of each table get their id from KodTablosu, within 1..255.
        KodTablosu::numaralandir(*ds, datalar.isci());
        // The lambda captures datalar by reference and ds and tablo by value, so the Tdatalar
        // passed in must outlive this dialog.
        komutlar->setDeleteQuestionMaker([&datalar, ds, tablo] {
            return KodTablosu::silmeSorusu(datalar.isci(), tablo, ds->currentId(),
                                           ds->currentValue(QStringLiteral("aciklama")).toString());
        });
        auto *l = new QVBoxLayout(sayfa);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid);
        l->addWidget(new RecordNavigator(ds, sayfa, komutlar));
        m_sayfalar->addWidget(sayfa);
        m_tablolar << tablo;
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_sayfalar);
    setFixedSize(380, 420);
    // Defaults to the first table, kodlar_sirket, so a show without ac still finds a page.
    setProperty("tablo", m_tablolar.first());
}

void Tbolumform::ac(const QString &baslik, const QString &tablo)
{
    setWindowTitle(baslik);
    setProperty("tablo", tablo);
    exec();
}

QString Tbolumform::tablo() const
{
    return m_tablolar.value(m_sayfalar->currentIndex());
}

void Tbolumform::showEvent(QShowEvent *event)
{
    // An unknown name gives -1: the assert flags it in debug builds, and qMax falls back to the
    // first page otherwise.
    const int i = m_tablolar.indexOf(property("tablo").toString());
    Q_ASSERT_X(i >= 0, "Tbolumform", "not a code table");
    m_sayfalar->setCurrentIndex(qMax(0, i));
    QDialog::showEvent(event);
}
