/*
 * Lists the archived personnel in m_arsiv and offers restoring a card, by button, context menu or
 * double click, or deleting it for good through a tool button placed in the navigator. Both
 * actions read the archive's current id, do nothing without one, call PersonelArsivi, and then
 * yenile reloads the personnel list, the result table and the archive. Every action runs through
 * Command.
 */
#include "silinenpersonelform.h"

#include "command.h"
#include "datalar.h"
#include "grid.h"
#include "gridsutunlari.h"
#include "listcommands.h"
#include "messages.h"
#include "personelarsivi.h"
#include "recordnavigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

const QString TSilinenPersonelForm::kSilmeSorusu = QStringLiteral(
    "Bu personelin bilgilerini tamamen silmek üzeresiniz...\nBu işlem sonucu seçili personel'e ait tüm kayıtlar geri "
    "alınamayacak şekilde silinecektir.  \n\nPersonelin kaydını silmek istediğinize emin misiniz?");

TSilinenPersonelForm::TSilinenPersonelForm(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent)
    , m_datalar(datalar)
    , m_arsiv(datalar.SilinenPersonelTable())
{
    setWindowTitle(QStringLiteral("Silinen Personeller"));
    // The archive as it is now: cards may have moved since the program started.
    Command::run(parent, [this] { m_arsiv->refresh(); });
    m_liste = new QTableView(this);
    m_liste->setModel(m_arsiv);
    Grid::applyStyle(m_liste);
    m_liste->verticalHeader()->show(); // the row indicator
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QList<QPair<const char *, const char *>> sutunlar
        = {{"kartno", "Kart No"},        {"adi", "Adı"},           {"soyadi", "Soyadı"},
           {"hesap_kod", "Hesap Grubu"}, {"sirket_kod", "Şirket"}, {"departman_kod", "Departman"},
           {"bolum_kod", "Bölüm"}};
    // Only these columns are shown, under these headings.
    gridSutunlari(m_liste, m_arsiv, sutunlar);
    Grid::followCurrentRow(m_liste, m_arsiv);

    auto *geriAl = new QPushButton(QStringLiteral("Personeli Geri Al"), this);
    Command::connect(geriAl, this, [this] { GeriAl(); });
    auto *menuGeriAl = new QAction(QStringLiteral("Personelin Kaydını Geri Al"), this);
    Command::connect(menuGeriAl, this, [this] { GeriAl(); });
    m_liste->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each request around the one shared action and lives until exec returns.
    connect(m_liste, &QWidget::customContextMenuRequested, this, [this, menuGeriAl](const QPoint &p) {
        QMenu menu(this);
        menu.addAction(menuGeriAl);
        menu.exec(m_liste->viewport()->mapToGlobal(p));
    });
    // The double click goes through Command::run like the button and the menu action.
    connect(m_liste, &QAbstractItemView::doubleClicked, this, [this] { Command::run(this, [this] { GeriAl(); }); });

    // The navigator: the archive is not added to by hand; its deletion is the
    // permanent delete.
    auto *komutlar = new ListCommands(m_arsiv, this);
    auto *navigator = new RecordNavigator(m_arsiv, this);
    auto *sil = new QToolButton(navigator);
    sil->setIcon(komutlar->sil()->icon());
    sil->setToolTip(QStringLiteral("Kaydı tamamen sil"));
    sil->setAutoRaise(true);
    Command::connect(sil, this, [this] { TamamenSil(); });
    auto *yenile = new QToolButton(navigator);
    yenile->setDefaultAction(komutlar->yenile());
    yenile->setAutoRaise(true);
    // The navigator's layout is taken as a horizontal box; the two buttons go in at positions 4
    // and 5 among its own.
    auto *nl = static_cast<QHBoxLayout *>(navigator->layout());
    nl->insertWidget(4, sil);
    nl->insertWidget(5, yenile);

    auto *alt = new QHBoxLayout;
    alt->addWidget(navigator, 1);
    alt->addWidget(geriAl);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_liste);
    layout->addLayout(alt);
    resize(720, 420);
}

void TSilinenPersonelForm::GeriAl()
{
    const QVariant id = m_arsiv->currentId();
    // No current archive row gives a null or invalid id, and nothing is restored.
    if (id.isNull() || !id.isValid())
        return;
    PersonelArsivi::geriAl(m_datalar.isci(), id.toLongLong());
    yenile();
}

void TSilinenPersonelForm::TamamenSil()
{
    const QVariant id = m_arsiv->currentId();
    if (id.isNull() || !id.isValid())
        return;
    // Nothing is removed unless the user confirms.
    if (!Messages::question(this, kSilmeSorusu))
        return;
    PersonelArsivi::tamamenSil(m_datalar.isci(), id.toLongLong());
    yenile();
}

void TSilinenPersonelForm::yenile()
{
    // The detail lists follow the personnel list by themselves.
    m_datalar.personeltable()->refresh();
    m_datalar.hesapsonuctable()->refresh();
    // The archive is reloaded last, after the personnel and result tables.
    m_arsiv->refresh();
}
