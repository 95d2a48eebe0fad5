/*
 * The SQL window: a query editor with a box for result captions, a result grid fed straight from
 * an SqlConsole, the list of the database's tables, and a panel that shows a chosen table's fields
 * and data. Statements typed here run on the console's own thread and connection; the window
 * learns of each step through the console's signals. The usual order is RUN, then finished
 * reaching sonucuGoster, which calls satirlarGeldi to write the footer and the message. The table
 * list, field list and table data are read over the program's connection (m_datalar), not the
 * console's.
 */
#include "sqlform.h"

#include "command.h"
#include "datalar.h"
#include "dataset.h"
#include "filedialogs.h"
#include "grid.h"
#include "ikonlar.h"
#include "listcommands.h"
#include "programfolder.h"
#include "recordnavigator.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

// Shown above the caption box; the text typed there is split by SqlConsole::captions on commas or
// line breaks, one caption per result column in order.
const QString TSQLform::kIpucu = QStringLiteral("Sonuç tablosunda çıkacak alan başlıklarını sırayla aşağıdaki bölüme "
                                                "yazınız. Alan isimlerini birbirinden virgül ile ayırın.");

namespace {

const QString kSqlFiltresi = QStringLiteral("SQL sorgusu (*.sql);;Metin Belgesi (*.txt)");
// Index of the result tab in m_sayfalar: sorguAlani adds the query tab first (0) and the result
// tab second (1).
const int kSonucSayfasi = 1;

// A read-only grid in the program's style with its last column stretched; used for the table list,
// the field list and the query result.
QTableView *yeniGrid(QWidget *parent)
{
    auto *grid = new QTableView(parent);
    Grid::applyStyle(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// m_console takes the login parameters and opens its own connection on its own thread. m_gecmis
// keeps the statement history in a file under the documents folder.
TSQLform::TSQLform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_datalar(datalar)
    , m_console(datalar.ayarlar().login)
    , m_gecmis(belgeKlasoru() + QStringLiteral("sql-gecmisi.json"))
{
    arayuzKur();
    connect(&m_console, &SqlConsole::columnsChanged, this, [this] {
        // Uses m_basliklar, the caption text saved when the run began, so editing the caption box
        // during a run does not change the headers of that run's result.
        m_console.model()->setCaptions(SqlConsole::captions(m_basliklar, m_console.model()->columns()));
    });
    connect(&m_console, &SqlConsole::rowsAdded, this, &TSQLform::satirlarGeldi);
    connect(&m_console, &SqlConsole::finished, this, &TSQLform::sonucuGoster);
    connect(&m_console, &SqlConsole::stopFailed, this, [this](const QString &hata) {
        m_hataText->setPlainText(QStringLiteral("Sorgu durdurulamadı, sunucuda sürüyor:\n") + hata);
    });
    durumuGuncelle();
}

TSQLform::~TSQLform()
{
    // The table's rows are read over the program's connection: they go first.
    m_verilerGrid->setModel(nullptr);
    delete m_veriler;
}

// Default folder for saving, opening and exporting, and the place of the history file.
QString TSQLform::belgeKlasoru()
{
    return ProgramFolder::path() + QStringLiteral("Documents/");
}

void TSQLform::arayuzKur()
{
    setWindowTitle(QStringLiteral("SQL İşlemleri"));
    setWindowIcon(Ikonlar::ikon(Ikonlar::Ikon::Sql));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action's shortcut works anywhere in the window, so F9 runs while focus is in the
    // caption box or a grid.
    auto komut = [this, toolBar](QStyle::StandardPixmap resim, const QString &yazi, const QKeySequence &tus,
                                 std::function<void()> is) {
        auto *action = toolBar->addAction(style()->standardIcon(resim), yazi);
        action->setShortcut(tus);
        action->setShortcutContext(Qt::WindowShortcut);
        Command::connect(action, this, std::move(is));
        return action;
    };
    komut(QStyle::SP_DialogOpenButton, QStringLiteral("Aç"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { ac(); });
    komut(QStyle::SP_DialogSaveButton, QStringLiteral("Kaydet"), QKeySequence(Qt::CTRL | Qt::Key_S),
          [this] { kaydet(); });
    komut(QStyle::SP_FileIcon, QStringLiteral("Yeni Sorgu"), QKeySequence(Qt::CTRL | Qt::Key_N),
          [this] { yeniSorgu(); });
    toolBar->addSeparator();
    m_calistir = komut(QStyle::SP_MediaPlay, QStringLiteral("Çalıştır    "), QKeySequence(Qt::Key_F9),
                       [this] { calistirbutonClick(); });
    m_durdur = komut(QStyle::SP_MediaStop, QStringLiteral("Durdur"), QKeySequence(), [this] { durdur(); });
    layout->addWidget(toolBar);

    auto *bolme = new QSplitter(this);
    bolme->setChildrenCollapsible(false);
    m_tablolar = yeniGrid(bolme);
    m_tabloModel = new QStandardItemModel(this);
    m_tabloModel->setHorizontalHeaderLabels({QStringLiteral("Tablolar")});
    m_tablolar->setModel(m_tabloModel);
    m_tablolar->verticalHeader()->hide();
    // Double-clicking a table opens its fields and data in the right-hand panel.
    connect(m_tablolar, &QAbstractItemView::doubleClicked, this, [this] { Command::run(this, [this] { tabloAc(); }); });
    bolme->addWidget(m_tablolar);

    // Page 0 is the query area, page 1 the table panel; tabloAc shows page 1 and KapaButonClick
    // returns to page 0.
    m_sag = new QStackedWidget(bolme);
    m_sag->addWidget(sorguAlani());
    m_sag->addWidget(tabloPaneliKur());
    bolme->addWidget(m_sag);
    bolme->setSizes({200, 760});
    layout->addWidget(bolme, 1);

    setFixedSize(980, 660);
}

QWidget *TSQLform::sorguAlani()
{
    auto *alan = new QWidget(this);
    auto *layout = new QVBoxLayout(alan);
    layout->setContentsMargins(4, 4, 4, 4);

    m_sayfalar = new QTabWidget(alan);
    auto *sorgu = new QWidget(m_sayfalar);
    auto *sorguLayout = new QVBoxLayout(sorgu);
    m_sqlText = new QPlainTextEdit(sorgu);
    m_sqlText->setObjectName(QStringLiteral("SQLText"));
    QFont sabit(QStringLiteral("DejaVu Sans Mono"));
    sabit.setStyleHint(QFont::Monospace);
    m_sqlText->setFont(sabit);
    // Lets eventFilter take Ctrl+Up and Ctrl+Down for the history.
    m_sqlText->installEventFilter(this);
    sorguLayout->addWidget(m_sqlText, 3);
    auto *ipucu = new QLabel(kIpucu, sorgu);
    ipucu->setWordWrap(true);
    sorguLayout->addWidget(ipucu);
    m_alanIsimleri = new QPlainTextEdit(sorgu);
    m_alanIsimleri->setObjectName(QStringLiteral("Alanisimleri"));
    sorguLayout->addWidget(m_alanIsimleri, 1);
    m_sayfalar->addTab(sorgu, QStringLiteral("Sorgu"));

    auto *sonuc = new QWidget(m_sayfalar);
    auto *sonucLayout = new QVBoxLayout(sonuc);
    m_sonucGrid = yeniGrid(sonuc);
    // The view asks the console's model through canFetchMore/fetchMore as the user scrolls, so
    // each scroll past the last read row reads the next batch.
    m_sonucGrid->setModel(m_console.model());
    sonucLayout->addWidget(m_sonucGrid, 1);
    m_sonucAlti = new QLabel(sonuc); // the grid's footer: the rows read
    sonucLayout->addWidget(m_sonucAlti);
    sonucLayout->addWidget(aktarmaDugmeleri(m_sonucGrid));
    m_sayfalar->addTab(sonuc, QStringLiteral("Sonuç"));
    layout->addWidget(m_sayfalar, 3);

    m_hataText = new QPlainTextEdit(alan);
    m_hataText->setObjectName(QStringLiteral("HataText"));
    m_hataText->setReadOnly(true);
    m_hataText->setMaximumHeight(90);
    layout->addWidget(m_hataText);
    // The result tab stays disabled until a query returns rows (see sonucuGoster).
    setSonucSecilebilir(false);
    return alan;
}

QWidget *TSQLform::tabloPaneliKur()
{
    m_tabloPaneli = new QWidget(this);
    auto *layout = new QVBoxLayout(m_tabloPaneli);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *kapa = new QToolButton(m_tabloPaneli);
    kapa->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    kapa->setAutoRaise(true);
    kapa->setToolTip(QStringLiteral("Kapat"));
    Command::connect(kapa, this, [this] { KapaButonClick(); });
    m_tabloSayfalari = new QTabWidget(m_tabloPaneli);
    m_tabloSayfalari->setCornerWidget(kapa, Qt::TopRightCorner);

    m_alanlarGrid = yeniGrid(m_tabloSayfalari);
    m_alanlar = new QStandardItemModel(this);
    m_alanlarGrid->setModel(m_alanlar);
    // tabloAc reads the current row of m_tablolar, so a double-click on a field reopens the table
    // chosen in the list.
    connect(m_alanlarGrid, &QAbstractItemView::doubleClicked, this,
            [this] { Command::run(this, [this] { tabloAc(); }); });
    m_tabloSayfalari->addTab(m_alanlarGrid, QStringLiteral("Alanlar"));

    auto *veriler = new QWidget(m_tabloSayfalari);
    auto *verilerLayout = new QVBoxLayout(veriler);
    m_verilerGrid = new QTableView(veriler);
    Grid::applyStyle(m_verilerGrid);
    verilerLayout->addWidget(m_verilerGrid, 1);
    // Holds the RecordNavigator of the open table; KapaButonClick deletes its children when the
    // table is closed.
    m_verilerNavigator = new QWidget(veriler);
    m_verilerNavigator->setLayout(new QHBoxLayout);
    m_verilerNavigator->layout()->setContentsMargins(0, 0, 0, 0);
    verilerLayout->addWidget(m_verilerNavigator);
    verilerLayout->addWidget(aktarmaDugmeleri(m_verilerGrid));
    m_tabloSayfalari->addTab(veriler, QStringLiteral("Veriler"));
    layout->addWidget(m_tabloSayfalari);
    return m_tabloPaneli;
}

// One button per export kind for the given grid, each exporting that grid through Dosyayaaktar.
QWidget *TSQLform::aktarmaDugmeleri(QTableView *grid)
{
    auto *satir = new QWidget(this);
    auto *layout = new QHBoxLayout(satir);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    using K = GridExport::Kind;
    for (K kind : {K::Spreadsheet, K::Html, K::Text, K::Xml}) {
        auto *dugme = new QPushButton(GridExport::buttonText(kind), satir);
        Command::connect(dugme, this, [this, grid, kind] { Dosyayaaktar(grid, kind); });
        layout->addWidget(dugme);
    }
    return satir;
}

void TSQLform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The table list is read again each time the window is shown, after the base class has shown
    // it.
    Command::run(this, [this] { FormShow(); });
}

void TSQLform::hideEvent(QHideEvent *event)
{
    // A result left open holds its statement on the server: closing the window ends
    // it; the rows read stay.
    if (m_console.moreRows()) {
        m_console.endResult();
        // endResult cleared moreRows and set listingEnded, so this rewrites the footer without its
        // "+" and the message with its note that listing stopped.
        satirlarGeldi();
    }
    durumuGuncelle();
    QDialog::hideEvent(event);
}

void TSQLform::FormShow()
{
    const SqlRows tablolar = m_datalar.isci().select(QStringLiteral("Show Tables"));
    m_tabloModel->removeRows(0, m_tabloModel->rowCount());
    // The table names come in a column named after the database; if no column has that name, the
    // first column is used.
    int sutun = tablolar.column(QStringLiteral("Tables_in_") + m_datalar.ayarlar().login.database);
    if (sutun < 0)
        sutun = 0;
    for (int r = 0; r < tablolar.size(); ++r)
        m_tabloModel->appendRow(new QStandardItem(tablolar.value(r, sutun).toString()));
    m_sayfalar->setCurrentIndex(0);
    m_sqlText->setFocus();
}

// Whether the result tab is enabled also tells whether a query's result is on show.
bool TSQLform::sonucSecilebilir() const
{
    return m_sayfalar->isTabEnabled(kSonucSayfasi);
}

void TSQLform::setSonucSecilebilir(bool secilebilir)
{
    m_sayfalar->setTabEnabled(kSonucSayfasi, secilebilir);
}

void TSQLform::calistirbutonClick()
{
    QTextCursor secim = m_sqlText->textCursor();
    if (!secim.hasSelection()) {
        RUN(m_sqlText->toPlainText());
        return;
    }
    // A selection breaks its lines with the paragraph separator.
    RUN(secim.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

// Nothing happens while a statement runs. Otherwise the message box is cleared and the query tab
// shown even for blank text, which is then not sent. The statement goes into the history before it
// runs, whether it then succeeds or not.
void TSQLform::RUN(const QString &sql)
{
    if (m_console.isRunning())
        return;
    m_hataText->clear();
    m_sayfalar->setCurrentIndex(0);
    if (sql.trimmed().isEmpty())
        return;
    m_basliklar = m_alanIsimleri->toPlainText();
    m_gecmis.add(sql);
    m_console.run(sql);
    m_hataText->setPlainText(QStringLiteral("Çalışıyor..."));
    durumuGuncelle();
}

void TSQLform::durdur()
{
    // If a result was open, stop ends its listing at once and satirlarGeldi shows that. If a
    // statement runs, satirlarGeldi returns early, and finished follows once the statement ends.
    m_console.stop();
    satirlarGeldi();
    durumuGuncelle();
}

// Called on finished. A changed-rows statement disables the result tab, hiding the previous
// result; a failure leaves the tab as it was, as the console keeps the previous result.
void TSQLform::sonucuGoster()
{
    switch (m_console.outcome()) {
    case SqlConsole::Outcome::Rows:
        setSonucSecilebilir(true);
        m_sayfalar->setCurrentIndex(kSonucSayfasi);
        m_sonucGrid->resizeColumnsToContents();
        satirlarGeldi();
        break;
    case SqlConsole::Outcome::Changed:
        setSonucSecilebilir(false);
        m_hataText->setPlainText(QStringLiteral("%1 adet kayıt işlem gördü").arg(m_console.changed()));
        break;
    case SqlConsole::Outcome::Stopped:
        m_hataText->setPlainText(QStringLiteral("Sorgu durduruldu."));
        break;
    case SqlConsole::Outcome::Failed:
    case SqlConsole::Outcome::None:
        m_hataText->setPlainText(m_console.lastError());
        break;
    }
    durumuGuncelle();
}

// Returns while a run is in progress: the first batch's rowsAdded arrives before finished, and
// sonucuGoster calls this again after. Example: a first batch of 500 rows of a longer result gives
// the footer "500 kayıt+" and a note that the rest is read on scrolling. The message is written
// only for a query's result.
void TSQLform::satirlarGeldi()
{
    if (m_console.isRunning())
        return;
    const int satir = m_console.model()->rowCount();
    m_sonucAlti->setText(QStringLiteral("%1 kayıt").arg(satir)
                         + (m_console.moreRows() ? QStringLiteral("+") : QString()));
    if (m_console.outcome() != SqlConsole::Outcome::Rows)
        return;
    QString mesaj = QStringLiteral("%1 adet kayıt listelendi").arg(satir);
    if (m_console.moreRows())
        mesaj += QStringLiteral("\nKalan kayıtlar aşağı kaydırdıkça okunur.");
    else if (m_console.listingEnded())
        mesaj += QStringLiteral("\nListeleme durduruldu.");
    if (!m_console.lastError().isEmpty())
        mesaj += QLatin1Char('\n') + m_console.lastError();
    m_hataText->setPlainText(mesaj);
    durumuGuncelle();
}

void TSQLform::durumuGuncelle()
{
    m_calistir->setEnabled(!m_console.isRunning());
    // Stop is enabled while a statement runs and also while a result has unread rows, when it ends
    // the listing instead.
    m_durdur->setEnabled(m_console.isRunning() || m_console.moreRows());
}

void TSQLform::yeniSorgu()
{
    m_sqlText->clear();
}

void TSQLform::kaydet()
{
    const QString ad = FileDialogs::saveFileName(this, QStringLiteral("Kaydet"),
                                                 belgeKlasoru() + QStringLiteral("Yeni Sql Sorgusu.sql"), kSqlFiltresi);
    if (ad.isEmpty())
        return;
    // QSaveFile replaces the chosen file only on commit, so a failed write leaves the old file as
    // it was.
    QSaveFile dosya(ad);
    if (!dosya.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("%1 yazılamadı: %2").arg(ad, dosya.errorString()).toStdString());
    QString metin = m_sqlText->toPlainText();
    // Non-empty text is saved ending in a line break; empty text gives an empty file.
    if (!metin.isEmpty() && !metin.endsWith(QLatin1Char('\n')))
        metin += QLatin1Char('\n');
    dosya.write(metin.toUtf8());
    if (!dosya.commit())
        throw std::runtime_error(QStringLiteral("%1 yazılamadı: %2").arg(ad, dosya.errorString()).toStdString());
}

void TSQLform::ac()
{
    const QString ad = FileDialogs::openFileName(this, QStringLiteral("Aç"), belgeKlasoru(), kSqlFiltresi);
    if (ad.isEmpty())
        return;
    QFile dosya(ad);
    if (!dosya.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("%1 okunamadı: %2").arg(ad, dosya.errorString()).toStdString());
    // The file is read as UTF-8 and replaces the whole editor text.
    m_sqlText->setPlainText(QString::fromUtf8(dosya.readAll()));
}

void TSQLform::doldur(QStandardItemModel *model, const SqlRows &rows)
{
    // clear also removes the old headers; the new ones come from the rows' column names, and each
    // value is shown as its string form.
    model->clear();
    model->setHorizontalHeaderLabels(rows.columns());
    for (const QVariantList &satir : rows.rows()) {
        QList<QStandardItem *> items;
        for (const QVariant &deger : satir)
            items << new QStandardItem(deger.toString());
        model->appendRow(items);
    }
}

void TSQLform::tabloAc()
{
    const QModelIndex secili = m_tablolar->currentIndex();
    if (!secili.isValid())
        return;
    const QString tablo = m_tabloModel->index(secili.row(), 0).data().toString();
    doldur(m_alanlar, m_datalar.isci().select(QStringLiteral("show fields from ") + sql::identifier(tablo)));
    m_alanlarGrid->resizeColumnsToContents();

    // The new table is opened before the shown one is closed: if open throws, unique_ptr deletes
    // the new DataSet and the previous table stays on show.
    auto veriler = std::make_unique<DataSet>(tablo, m_datalar.baglanti());
    veriler->open();
    KapaButonClick();
    // Ownership passes to the window only after the old table is gone, so KapaButonClick cannot
    // delete the new one.
    m_veriler = veriler.release();
    m_veriler->setParent(this);
    m_verilerGrid->setModel(m_veriler);
    Grid::followCurrentRow(m_verilerGrid, m_veriler);
    auto *komutlar = new ListCommands(m_veriler, this);
    m_verilerNavigator->layout()->addWidget(new RecordNavigator(m_veriler, m_verilerNavigator, komutlar));
    m_verilerGrid->resizeColumnsToContents();
    m_sag->setCurrentWidget(m_tabloPaneli);
}

void TSQLform::KapaButonClick()
{
    // The view lets go of the model before it is deleted. Every navigator widget and every
    // ListCommands that is a direct child of the window goes with the table.
    m_verilerGrid->setModel(nullptr);
    if (m_veriler) {
        qDeleteAll(m_verilerNavigator->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        qDeleteAll(findChildren<ListCommands *>(Qt::FindDirectChildrenOnly));
        delete m_veriler;
        m_veriler = nullptr;
    }
    m_sag->setCurrentIndex(0);
}

void TSQLform::Dosyayaaktar(QTableView *grid, GridExport::Kind kind)
{
    // Exporting writes every row: the rows of the result not read yet are read first.
    struct Bekle
    {
        SqlResultModel *model;
        ~Bekle() { model->setWaitForRows(false); }
    } bekle{m_console.model()};
    // Only the console's result reads ahead; the table data grid is exported as its model holds
    // it.
    if (grid == m_sonucGrid)
        m_console.model()->setWaitForRows(true);
    GridExport::exportWithDialog(grid, kind, belgeKlasoru());
}

bool TSQLform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sqlText && event->type() == QEvent::KeyPress) {
        auto *tus = static_cast<QKeyEvent *>(event);
        // Only Ctrl alone counts (Ctrl+Shift+Up passes through). Up gives the older history entry,
        // Down the newer one, each found from the current text.
        if (tus->modifiers() == Qt::ControlModifier && (tus->key() == Qt::Key_Up || tus->key() == Qt::Key_Down)) {
            const QString metin = m_sqlText->toPlainText();
            const QString yeni = tus->key() == Qt::Key_Up ? m_gecmis.older(metin) : m_gecmis.newer(metin);
            if (yeni != metin) {
                m_sqlText->setPlainText(yeni);
                m_sqlText->moveCursor(QTextCursor::End);
            }
            // The key is consumed even when the history gives the same text, so the cursor does
            // not move.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
