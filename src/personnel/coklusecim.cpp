/*
 * Turns a combo box into a multi-select list. Each entry is a checkable item holding its shown
 * text and, in Qt::UserRole, its value. The closed box paints the ticked values joined by commas,
 * or kFarketmez when none is ticked. Mouse events on the popup's viewport are filtered so a click
 * toggles an entry without closing the list. Every tick change, whether by click or by setTikli,
 * reaches tiklerDegisti through the model's itemChanged; doldur refills without the signal, while
 * temizle emits it once.
 */
#include "coklusecim.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

const QString CokluSecim::kFarketmez = QStringLiteral("Farketmez");

CokluSecim::CokluSecim(QWidget *parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // A click ticks the entry and leaves the list open for the next one.
    view()->viewport()->installEventFilter(this);
    // A single connection serves both clicks and setTikli: it repaints for the new text and
    // notifies listeners.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this] {
        update();
        Q_EMIT tiklerDegisti();
    });
}

void CokluSecim::doldur(const QList<QPair<QString, QString>> &girdiler)
{
    // The model's signals are blocked during the refill, so doldur never emits tiklerDegisti;
    // every entry starts unticked.
    const QSignalBlocker sessiz(m_model);
    m_model->clear();
    for (const auto &[gosterilen, deger] : girdiler) {
        auto *item = new QStandardItem(gosterilen);
        item->setData(deger, Qt::UserRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_model->appendRow(item);
    }
    update();
}

void CokluSecim::temizle()
{
    {
        // The blocker covers only the clear, so the tiklerDegisti below is emitted once, after the
        // repaint is scheduled.
        const QSignalBlocker sessiz(m_model);
        m_model->clear();
    }
    update();
    Q_EMIT tiklerDegisti();
}

void CokluSecim::setTikli(const QString &deger, bool tikli)
{
    for (int i = 0; i < m_model->rowCount(); ++i) {
        QStandardItem *item = m_model->item(i);
        // Every entry carrying that value is changed, not just the first; an unknown value changes
        // nothing.
        if (item->data(Qt::UserRole).toString() == deger)
            item->setCheckState(tikli ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList CokluSecim::degerler() const
{
    QStringList out;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const QStandardItem *item = m_model->item(i);
        if (item->checkState() == Qt::Checked)
            out << item->data(Qt::UserRole).toString();
    }
    return out;
}

QString CokluSecim::metin() const
{
    const QStringList d = degerler();
    // Example: ticked values "1" and "3" give "1,3"; with nothing ticked, the result is
    // "Farketmez".
    return d.isEmpty() ? kFarketmez : d.join(QLatin1Char(','));
}

void CokluSecim::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The label text is replaced by metin() and the icon is cleared, so the box never shows a
    // current item the way a plain combo does.
    opt.currentText = metin();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

bool CokluSecim::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport()) {
        const auto tiklanan = [this, event] {
            return view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // the second press of two quick clicks
            m_basilan = tiklanan();
            // Presses are swallowed so the combo's own handling neither selects the item nor
            // closes the popup; only the pressed entry is remembered.
            return true;
        case QEvent::MouseButtonRelease: {
            // Only a click begun on the entry ticks it: the release of the click that
            // opened the list lands on the entry under the pointer, and must not.
            const QModelIndex index = tiklanan();
            // A release over a different entry than the press, or with no press recorded, toggles
            // nothing; the stored index is reset either way.
            const bool girdide = m_basilan.isValid() && index == m_basilan;
            m_basilan = QPersistentModelIndex();
            if (QStandardItem *item = girdide ? m_model->itemFromIndex(index) : nullptr)
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CokluSecim::showPopup()
{
    // Cleared on each opening so that a press left from an earlier opening cannot pair with the
    // first release of this one.
    m_basilan = QPersistentModelIndex();
    QComboBox::showPopup();
}
